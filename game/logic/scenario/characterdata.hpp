#pragma once
// VLLogCharacterData: a named wizard that outlives a single battle (the player's own, the
// campaign's other wizards, the wizard of each race in any game), held by the cast of characters
// under its label. It gives new actors their starting statistics (VLPhysStatisticsSource: maximum
// hit points, attack and defence), spends its experience pot on upgrades of statistics 2 to 5,
// owns its spell book and, during a battle, is linked to its wizard, whose state it takes back
// when the wizard is unlinked or deleted. Its state lives in its VLLogCharacterDataImpl, which
// it owns; it is saved under "VLLogCharacterData" as a pointer to that body, and always written
// through pointers so that every holder shares one character.

#include "game/logic/actors/characterdataimpl.hpp"
#include "game/logic/scenario/characterlabel.hpp"

#include "game/data/objectdata.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLLogActor;
class VLLogPortmanteau;

class VLLogCharacterData : public VLPhysStatisticsSource
{
public:
    // The body built from the class data of the label's class, and a new empty spell book.
    explicit VLLogCharacterData(const VLLogCharacterLabel& label);
    // The spell book made from the portmanteau data of that name (an empty one when the data
    // have none of that name).
    VLLogCharacterData(const VLLogCharacterLabel& label, std::string_view portmanteauName);
    // Leaves the body to reading.
    explicit VLLogCharacterData(PerConstructor);
    // Deletes the spell book, then the body.
    ~VLLogCharacterData() override;
    VLLogCharacterData(const VLLogCharacterData&) = delete;
    VLLogCharacterData& operator=(const VLLogCharacterData&) = delete;

    const VLLogCharacterLabel& label() const { return pImpl_->label(); }
    // Changes the label's name; the scenario's cast, when it holds one, re-keys the character
    // (VLLogCastOfCharacters::rekey: a character of the cast under the new label goes).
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
    std::int32_t baseStatistic(VLLogCharacterStatistic which) const { return pImpl_->baseStatistic(which); }

    // Upgrades of statistics 2 to 5 (characterdataimpl.hpp has the arithmetic).
    std::int32_t upgradeLevel(VLLogCharacterStatistic which) const { return pImpl_->upgradeLevel(which); }
    std::int32_t nextUpgradeCost(VLLogCharacterStatistic which) const { return pImpl_->upgradeCost(which); }
    bool canBuyUpgrade(VLLogCharacterStatistic which, const VLLogExperiencePot& pot) const
    {
        return pImpl_->canUpgrade(which, pot);
    }
    // Tests nothing: callers ask canBuyUpgrade first.
    void buyUpgrade(VLLogCharacterStatistic which, VLLogExperiencePot& pot) { pImpl_->applyUpgrade(which, pot); }
    bool isUpgraded(VLLogCharacterStatistic which) const { return pImpl_->isUpgraded(which); }
    // Tests nothing: callers ask isUpgraded first.
    void refundUpgrade(VLLogCharacterStatistic which, VLLogExperiencePot& pot) { pImpl_->refundUpgrade(which, pot); }
    void refundUpgrades(VLLogCharacterStatistic which, VLLogExperiencePot& pot)
    {
        pImpl_->refundUpgrades(which, pot);
    }
    // Maximum hit points, maximum mana and control limit; talismans stay.
    void refundAllUpgrades(VLLogExperiencePot& pot) { pImpl_->refundAllUpgrades(pot); }
    bool hasUpgradeLimit(VLLogCharacterStatistic which) const { return pImpl_->hasUpgradeLimit(which); }
    void setUpgradeLimit(VLLogCharacterStatistic which, std::int32_t ceiling) { pImpl_->setUpgradeLimit(which, ceiling); }
    std::int32_t upgradeLimit(VLLogCharacterStatistic which) const { return pImpl_->upgradeLimit(which); }
    void clearUpgradeLimit(VLLogCharacterStatistic which) { pImpl_->clearUpgradeLimit(which); }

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
    VLLogPortmanteau& portmanteau() { return *pImpl_->portmanteau(); }
    const VLLogPortmanteau& portmanteau() const { return *pImpl_->portmanteau(); }
    // Takes the new spell book and deletes the old one.
    void setPortmanteau(VLLogPortmanteau* pPortmanteau);

    VLLogCharacterInventory& inventory() { return pImpl_->inventory(); }
    const VLLogCharacterInventory& inventory() const { return pImpl_->inventory(); }
    VLLogExperiencePot& experiencePot() { return pImpl_->experiencePot(); }
    const VLLogExperiencePot& experiencePot() const { return pImpl_->experiencePot(); }

    bool hasWizard() const { return pImpl_->wizard() != nullptr; }
    VLLogActor& wizard() { return *pImpl_->wizard(); }
    const VLLogActor& wizard() const { return *pImpl_->wizard(); }
    // Stores the wizard and observes it; a wizard deleted while linked gives its state back.
    void linkWizard(VLLogActor* pWizard) { pImpl_->linkWizard(pWizard); }
    // Takes back the wizard's state, stops observing it and clears the link.
    void unlinkWizard() { pImpl_->unlinkWizard(); }

    VLLogCharacterDataImpl& impl() { return *pImpl_; }
    const VLLogCharacterDataImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogCharacterData"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterData& character);
    // A missing or damaged body fails the stream; the character then has an empty body.
    friend void perRead(PerIstream& in, VLLogCharacterData& character);

    // "VLLogCharacterData:", the label, the experience pot, the statistics, the three flags and
    // the inventory, a line each.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCharacterData& character);

private:
    VLLogCharacterDataImpl* pImpl_;
};
