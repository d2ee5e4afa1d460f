#pragma once
// VLLogCharacterDataImpl: the body of a character (characterdata.hpp). Its label, six statistics,
// the committed bases of maximum hit points, maximum mana, control limit and talismans, the
// per-character upgrade ceilings (-1 for none), the display-name id, the flags on stage, cameo and
// dead, the spell book and the linked wizard. The statistics and bases are held masked with a
// value drawn once per run: every read unmasks, every write masks, and the saved form is plain.
//
// Saved under "VLLogCharacterDataImpl": the label, the six statistics (maximum hit points, attack,
// defence, maximum mana, control limit, talismans) as 4 raw bytes each, the display-name id as a
// framed 32-bit "signed long", the three flags framed, then the four bases (maximum mana, maximum
// hit points, control limit, talismans) and the four ceilings in that order, 4 raw bytes each.
// The experience pot, spell book and inventory take their places in this body when they exist;
// the wizard is never saved.

#include "game/logic/scenario/characterlabel.hpp"

#include "persistence/persistence.hpp"

#include <array>
#include <cstdint>

class VLLogActor;
class VLLogPortmanteau;

enum VLLogCharacterStatistic : std::int32_t
{
    ATTACK = 0,
    DEFENCE = 1,
    MAX_HIT_POINTS = 2,
    MAX_MANA = 3,
    CONTROL_LIMIT = 4,
    TALISMANS = 5
};

class VLLogCharacterDataImpl
{
public:
    // The statistics, display name and cameo flag from the class data of the label's class
    // (zero for a class the data lack), talismans 0, no ceilings, the bases committed.
    explicit VLLogCharacterDataImpl(const VLLogCharacterLabel& label);
    // An empty label and no wizard; the rest is read.
    explicit VLLogCharacterDataImpl(PerConstructor);
    VLLogCharacterDataImpl(const VLLogCharacterDataImpl&) = delete;
    VLLogCharacterDataImpl& operator=(const VLLogCharacterDataImpl&) = delete;

    const VLLogCharacterLabel& label() const { return label_; }
    void setName(const string& name) { label_.name = name; }

    // Statistics 0 to 5, plain.
    std::int32_t statistic(VLLogCharacterStatistic which) const;
    void setStatistic(VLLogCharacterStatistic which, std::int32_t value);
    // Statistics 2 to 5: the value at the last commit.
    std::int32_t baseStatistic(VLLogCharacterStatistic which) const;
    void commitStatistics();

    // Statistics 2 to 5.
    bool hasUpgradeLimit(VLLogCharacterStatistic which) const { return upgradeLimit(which) != -1; }
    std::int32_t upgradeLimit(VLLogCharacterStatistic which) const;
    void setUpgradeLimit(VLLogCharacterStatistic which, std::int32_t ceiling);
    void clearUpgradeLimit(VLLogCharacterStatistic which) { setUpgradeLimit(which, -1); }

    std::int32_t displayNameId() const { return displayNameId_; }
    bool isOnStage() const { return onStage_; }
    void setOnStage(bool onStage) { onStage_ = onStage; }
    bool isCameo() const { return cameo_; }
    bool isDead() const { return dead_; }
    void setDead(bool dead) { dead_ = dead; }

    VLLogPortmanteau* portmanteau() const { return pPortmanteau_; }
    VLLogActor* wizard() const { return pWizard_; }

    static const char* perClassName() { return "VLLogCharacterDataImpl"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterDataImpl& body);
    friend void perRead(PerIstream& in, VLLogCharacterDataImpl& body);

private:
    // The index of a base or ceiling: maximum mana, maximum hit points, control limit, talismans.
    static int upgradableIndex(VLLogCharacterStatistic which);

    VLLogCharacterLabel label_;
    // Masked, by statistic index.
    std::array<std::int32_t, 6> statistics_{};
    std::int32_t displayNameId_ = 0;
    bool onStage_ = false;
    bool cameo_ = false;
    bool dead_ = false;
    // Masked, in saved order.
    std::array<std::int32_t, 4> bases_{};
    std::array<std::int32_t, 4> ceilings_{-1, -1, -1, -1};
    VLLogPortmanteau* pPortmanteau_ = nullptr;
    VLLogActor* pWizard_ = nullptr;
};
