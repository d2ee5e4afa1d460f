#pragma once
// VLLogCharacterDataImpl: the body of a character (characterdata.hpp). Its label, six statistics,
// the committed bases of maximum hit points, maximum mana, control limit and talismans, the
// per-character upgrade ceilings (-1 for none), the display-name id, the flags on stage, cameo and
// dead, the experience pot, the spell book (the public class owns it), the inventory between
// battles and the linked wizard, which it observes. The statistics and bases are held masked with
// a value drawn once per run: every read unmasks, every write masks, and the saved form is plain.
//
// Upgrades of statistic i with its general-data rule R, in integers truncating toward zero: the
// level is (value - R.stepOffset) / R.stepSize, the next step costs level x R.costStep +
// R.costBase and gives (level + 1) x R.stepSize + R.stepOffset. A rule whose step size is not
// positive has level 0 and allows no step.
//
// Saved under "VLLogCharacterDataImpl": the label, the six statistics (maximum hit points, attack,
// defence, maximum mana, control limit, talismans) as 4 raw bytes each, the display-name id as a
// framed 32-bit "signed long", the three flags framed, the experience pot, the spell book through
// a pointer, the inventory in place, then the four bases (maximum mana, maximum hit points,
// control limit, talismans) and the four ceilings in that order, 4 raw bytes each. The wizard is
// never saved.

#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "persistence/persistence.hpp"
#include "world/observer.hpp"

#include <array>
#include <cstdint>

class VLLogActor;
class VLLogPortmanteau;
struct VLPhysStatisticRule;

enum VLLogCharacterStatistic : std::int32_t
{
    ATTACK = 0,
    DEFENCE = 1,
    MAX_HIT_POINTS = 2,
    MAX_MANA = 3,
    CONTROL_LIMIT = 4,
    TALISMANS = 5
};

class VLLogCharacterDataImpl : public W4dObserver
{
public:
    // The statistics, display name and cameo flag from the class data of the label's class
    // (zero for a class the data lack), talismans 0, no ceilings, the bases committed.
    explicit VLLogCharacterDataImpl(const VLLogCharacterLabel& label);
    // An empty label and no wizard; the rest is read.
    explicit VLLogCharacterDataImpl(PerConstructor);
    // Stops observing the wizard; the spell book is left to the public class.
    ~VLLogCharacterDataImpl() override;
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

    // Statistics 2 to 5: the general data's rule.
    static const VLPhysStatisticRule& statisticRule(VLLogCharacterStatistic which);
    std::int32_t upgradeLevel(VLLogCharacterStatistic which) const;
    // The cost of the next step.
    std::int32_t upgradeCost(VLLogCharacterStatistic which) const;
    // The next step stays within the ceiling (the character's own, else the rule's maximum), and
    // the pot holds more than 0 points and at least the cost.
    bool canUpgrade(VLLogCharacterStatistic which, const VLLogExperiencePot& pot) const;
    // The pot pays the cost and the statistic takes the next step; nothing is tested.
    void applyUpgrade(VLLogCharacterStatistic which, VLLogExperiencePot& pot);
    // The base is below the current value.
    bool isUpgraded(VLLogCharacterStatistic which) const;
    // The statistic goes one step down and the pot gets back what that step cost; nothing is
    // tested.
    void refundUpgrade(VLLogCharacterStatistic which, VLLogExperiencePot& pot);
    // One step at a time while upgraded.
    void refundUpgrades(VLLogCharacterStatistic which, VLLogExperiencePot& pot);
    // Maximum hit points, maximum mana and control limit; talismans stay.
    void refundAllUpgrades(VLLogExperiencePot& pot);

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

    VLLogExperiencePot& experiencePot() { return experiencePot_; }
    const VLLogExperiencePot& experiencePot() const { return experiencePot_; }
    VLLogCharacterInventory& inventory() { return inventory_; }
    const VLLogCharacterInventory& inventory() const { return inventory_; }

    VLLogPortmanteau* portmanteau() const { return pPortmanteau_; }
    // The public class owns the spell book.
    void setPortmanteau(VLLogPortmanteau* pPortmanteau) { pPortmanteau_ = pPortmanteau; }

    VLLogActor* wizard() const { return pWizard_; }
    // Stores the wizard and observes it; an earlier wizard is no longer observed (its state is
    // not taken).
    void linkWizard(VLLogActor* pWizard);
    // Takes the wizard's state, stops observing it and forgets it.
    void unlinkWizard();
    // The wizard goes away: with no hit points left the character is dead and keeps what it had;
    // otherwise it is alive, its inventory takes the wizard's, and the wizard's positive
    // experience goes into the pot.
    void takeOverWizardState();

    // Event 0 (the wizard is being deleted): takes its state and forgets it.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    const char* className() const { return "VLLogCharacterDataImpl"; }

    static const char* perClassName() { return "VLLogCharacterDataImpl"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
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
    VLLogExperiencePot experiencePot_;
    // Masked, in saved order.
    std::array<std::int32_t, 4> bases_{};
    std::array<std::int32_t, 4> ceilings_{-1, -1, -1, -1};
    VLLogPortmanteau* pPortmanteau_ = nullptr;
    VLLogCharacterInventory inventory_;
    VLLogActor* pWizard_ = nullptr;
};
