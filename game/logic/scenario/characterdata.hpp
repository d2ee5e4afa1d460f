#pragma once
// VLLogCharacterData: a named wizard that outlives a single battle (the player's own, the
// campaign's other wizards, the wizard of each race in any game), held by the cast of characters
// under its label. It gives new actors their starting statistics (VLPhysStatisticsSource: maximum
// hit points, attack and defence). Its state lives in its VLLogCharacterDataImpl, which it owns;
// it is saved under "VLLogCharacterData" as a pointer to that body, and always written through
// pointers so that every holder shares one character.

#include "game/logic/actors/characterdataimpl.hpp"
#include "game/logic/scenario/characterlabel.hpp"

#include "game/data/objectdata.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogActor;
class VLLogPortmanteau;

class VLLogCharacterData : public VLPhysStatisticsSource
{
public:
    // The body built from the class data of the label's class.
    explicit VLLogCharacterData(const VLLogCharacterLabel& label);
    // Leaves the body to reading.
    explicit VLLogCharacterData(PerConstructor);
    ~VLLogCharacterData() override;
    VLLogCharacterData(const VLLogCharacterData&) = delete;
    VLLogCharacterData& operator=(const VLLogCharacterData&) = delete;

    const VLLogCharacterLabel& label() const { return pImpl_->label(); }
    // Changes the label's name; the cast that holds the character is told with
    // VLLogCastOfCharacters::rekey (the scenario's cast, once the scenario holds one).
    void rename(const string& newName);

    std::int32_t statistic(VLLogCharacterStatistic which) const { return pImpl_->statistic(which); }
    std::int32_t attack() const { return statistic(ATTACK); }
    std::int32_t defence() const { return statistic(DEFENCE); }
    std::int32_t maxHitPoints() const { return statistic(MAX_HIT_POINTS); }
    std::int32_t maxMana() const { return statistic(MAX_MANA); }
    std::int32_t controlLimit() const { return statistic(CONTROL_LIMIT); }
    std::int32_t talismanCount() const { return statistic(TALISMANS); }
    // Each sets one value and then commits all four bases.
    void setStatistic(VLLogCharacterStatistic which, std::int32_t value);
    void setMaxHitPoints(std::int32_t value) { setStatistic(MAX_HIT_POINTS, value); }
    void setMaxMana(std::int32_t value) { setStatistic(MAX_MANA, value); }
    void setControlLimit(std::int32_t value) { setStatistic(CONTROL_LIMIT, value); }
    void setTalismanCount(std::int32_t value) { setStatistic(TALISMANS, value); }
    // The current values of statistics 2 to 5 become their bases.
    void commitStatistics() { pImpl_->commitStatistics(); }

    // The statistics a new actor takes.
    std::int32_t hitPoints() const override { return maxHitPoints(); }
    std::int32_t meleeAttackSkill() const override { return attack(); }
    std::int32_t meleeDefenceSkill() const override { return defence(); }

    std::int32_t displayNameId() const { return pImpl_->displayNameId(); }
    bool isOnStage() const { return pImpl_->isOnStage(); }
    void setOnStage(bool onStage) { pImpl_->setOnStage(onStage); }
    bool isCameo() const { return pImpl_->isCameo(); }
    bool isDead() const { return pImpl_->isDead(); }
    void setDead(bool dead) { pImpl_->setDead(dead); }

    bool hasPortmanteau() const { return pImpl_->portmanteau() != nullptr; }
    VLLogPortmanteau* portmanteau() const { return pImpl_->portmanteau(); }
    bool hasWizard() const { return pImpl_->wizard() != nullptr; }
    VLLogActor* wizard() const { return pImpl_->wizard(); }

    VLLogCharacterDataImpl& impl() { return *pImpl_; }
    const VLLogCharacterDataImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogCharacterData"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterData& character);
    // A missing or damaged body fails the stream; the character then has an empty body.
    friend void perRead(PerIstream& in, VLLogCharacterData& character);

    // "VLLogCharacterData:", the label, the statistics and the three flags, a line each.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCharacterData& character);

private:
    VLLogCharacterDataImpl* pImpl_;
};
