// Experience and upgrades: the two thresholds of the experience data, one level at a time, and
// at most one actor of a class per race at the second upgrade.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/experiencedata.hpp"
#include "game/data/objectdata.hpp"

#include <algorithm>

namespace
{
// A threshold belongs to the level it opens: with thresholds 100 and 300, 99 is level 0, 100 is
// level 1 and 300 is level 2.
std::int32_t levelOf(std::int32_t experience, std::int32_t first, std::int32_t second)
{
    return experience < first ? 0 : experience < second ? 1 : 2;
}
} // namespace

bool VLLogActor::canUpgrade() const
{
    return physicalData().nUpgrades() > 1;
}

bool VLLogActor::isUpgraded() const
{
    return upgradeIndex() != 0;
}

// An actor without a physical actor counts as not upgraded.
std::uint32_t VLLogActor::upgradeIndex() const
{
    return pImpl_->pPhysicalActor_ ? pImpl_->pPhysicalActor_->upgradeIndex() : 0;
}

void VLLogActor::gainExperience(std::int32_t points)
{
    const VLPhysExperienceData& data = VLPhysExperienceData::instance();
    const std::int32_t first = data.epsRequiredForChief();
    const std::int32_t second = data.epsRequiredForLord();
    std::int32_t& experience = pImpl_->experience_;
    if (experience < first)
        return;
    // The total is taken to include the points already, so subtracting them gives the level before
    // the gain.
    const std::int32_t before = levelOf(experience - points, first, second);
    const std::int32_t now = levelOf(experience, first, second);
    if (before == now)
        return;
    // One gain may raise only one level. With thresholds 100 and 300, going from 90 to 340 is cut
    // back to 299, and the next gain can then cross the second threshold.
    if (before == 0 && now == 2)
        experience = second - 1;
    // The upgrade is left to an event with no delay rather than run inside this call.
    VLLogActorEvent::schedule(0.0, this, UPGRADE_ACTOR);
}

// Checks both thresholds against the current state, so a call that finds nothing due does nothing.
void VLLogActor::upgrade()
{
    const VLPhysExperienceData& data = VLPhysExperienceData::instance();
    const std::int32_t first = data.epsRequiredForChief();
    const std::int32_t second = data.epsRequiredForLord();
    VLLogScenario& scenario = VLLogScenario::instance();
    if (pImpl_->experience_ >= first && !isUpgraded() && canUpgrade())
    {
        applyUpgrade();
        scenario.raceScore(race()).countChiefUpgrade();
    }
    if (pImpl_->experience_ < second || upgradeIndex() >= 2 || !canUpgrade())
        return;
    // Kin of the same class are told by the string id of their data, and only those at index 2
    // hold the place.
    const std::int32_t stringId = physicalData().stringId();
    const ctl_vector<VLLogActor*>& kin = scenario.raceActors(race());
    const bool taken = std::any_of(kin.begin(), kin.end(),
                                   [this, stringId](const VLLogActor* pOther)
                                   {
                                       return pOther != this && pOther->upgradeIndex() == 2 &&
                                              pOther->physicalData().stringId() == stringId;
                                   });
    if (taken)
    {
        // One point below the threshold, so that a later gain crosses it again and asks anew
        // whether the place is free.
        pImpl_->experience_ = second - 1;
        return;
    }
    applyUpgrade();
    scenario.raceScore(race()).countLordUpgrade();
}

// Weapons and spell tactics come from the class data, so they go before the physical actor changes
// and are built again after it. The enchantments are told before and after the whole exchange.
void VLLogActor::applyUpgrade()
{
    if (isSelectable() && hasActiveEnchantments())
        enchantments()->beforeEntityChange();
    deleteWeapons();
    deleteSpellTactics();
    // Taken before the data changes and put back afterwards: an actor at half health stays at half
    // of its new maximum.
    const float ratio = healthRatio();
    pImpl_->pPhysicalActor_->upgrade();
    buildWeapons();
    buildSpellTactics();
    markZonesStale();
    pImpl_->dataReloaded();
    onUpgradeApplied();
    setHealthFraction(ratio);
    // Only the computer that drives the actor reports the new index.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && isNetworkDriver())
        pBroker->sendUpgraded(clientData(), upgradeIndex());
    if (isSelectable() && hasActiveEnchantments())
        enchantments()->afterEntityChange();
}

// Mirrors applyUpgrade with a downgrade, but restores full health, sends no message here and tells
// observers before and after.
void VLLogActor::revertUpgrade()
{
    notifyObservers(1, BEFORE_UPGRADE_REVERTED);
    if (isSelectable() && hasActiveEnchantments())
        enchantments()->beforeEntityChange();
    deleteWeapons();
    deleteSpellTactics();
    pImpl_->pPhysicalActor_->downgrade();
    buildWeapons();
    buildSpellTactics();
    markZonesStale();
    pImpl_->dataReloaded();
    onUpgradeReverted();
    setHealthFraction(1.0f);
    const VLPhysExperienceData& data = VLPhysExperienceData::instance();
    const std::uint32_t index = upgradeIndex();
    // Experience falls to the minimum of the level now held, read after the downgrade, so the lost
    // level has to be earned again.
    pImpl_->experience_ = index == 0 ? 0 : index == 1 ? data.epsRequiredForChief() : data.epsRequiredForLord();
    if (isSelectable() && hasActiveEnchantments())
        enchantments()->afterEntityChange();
    notifyObservers(1, AFTER_UPGRADE_REVERTED);
}
