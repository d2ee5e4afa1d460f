// The actor's relations: dispositions, the aggression target and its mirror, the threats,
// military value, strategic zones, squads, followers and distances; its skills, saving throws and
// the last race that enchanted it.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/destination.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>

namespace
{
// Simulation time is the one clock behind the time stamps in this file; firedWithin goes by world
// time instead.
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// Takes out the first entry equal to the pointer; the others keep their order.
template <class T>
void removeFirst(ctl_pvector<T>& vector, const T* pEntry)
{
    // Compares addresses, not contents, and takes out one entry even when the pointer is listed
    // twice.
    auto it = std::find(vector.begin(), vector.end(), pEntry);
    // An absent pointer leaves the vector as it is, so callers need not check first.
    if (it != vector.end())
        vector.erase(it);
}
} // namespace

// Leaves the old wizard before joining the new one, so setting the same wizard again does not
// attach the actor twice. Null just drops the master. A wizard that is its own master is neither
// attached to nor detached from itself.
void VLLogActor::setMasterWizard(VLLogWizard* pWizard)
{
    VLLogActorImpl& impl = *pImpl_;
    if (impl.pMasterWizard_ && impl.pMasterWizard_ != this)
        impl.pMasterWizard_->detach(this);
    impl.pMasterWizard_ = pWizard;
    if (pWizard && pWizard != this)
        pWizard->attach(this);
}

VLLogWizard* VLLogActor::masterWizard() const
{
    return pImpl_->pMasterWizard_;
}

bool VLLogActor::hasMasterWizard() const
{
    return pImpl_->pMasterWizard_ != nullptr;
}

void VLLogActor::giveManaToMasterWizard(float amount)
{
    if (pImpl_->pMasterWizard_)
        pImpl_->pMasterWizard_->increaseMana(amount);
}

// The lookup takes an ordered pair, own race first; dispositionFrom asks it the other way round.
// isHostileTo and isFriendlyTo go by this direction.
Disposition VLLogActor::dispositionTo(VLPhysRace other) const
{
    return VLLogScenario::instance().disposition(race(), other);
}

Disposition VLLogActor::dispositionFrom(VLPhysRace other) const
{
    return VLLogScenario::instance().disposition(other, race());
}

bool VLLogActor::isHostileTo(VLPhysRace other) const
{
    return dispositionTo(other) == Disposition::ENEMY;
}

// The actor's own race counts as friendly, so both values have to be tested.
bool VLLogActor::isFriendlyTo(VLPhysRace other) const
{
    const Disposition disposition = dispositionTo(other);
    return disposition == Disposition::ALLY || disposition == Disposition::SAME_RACE;
}

bool VLLogActor::autoAttackCheckDue() const
{
    return simulationNow() >= pImpl_->lastAutoAttackCheckTime_;
}

// clearAggressionTarget sets this stamp too, so underAttackWithin also answers true for a while
// after a target is dropped.
void VLLogActor::markAttackedNow()
{
    pImpl_->lastAutoAttackCheckTime_ = simulationNow();
}

bool VLLogActor::underAttackWithin(double seconds) const
{
    return simulationNow() - pImpl_->lastAutoAttackCheckTime_ < seconds;
}

// Keeps both sides of the link: the target here and this actor in the target's threats. The target
// must not be null. An earlier target's threats are not touched, so clearAggressionTarget has to
// come first when one is set.
void VLLogActor::setAggressionTarget(VLLogActor* pTarget)
{
    pImpl_->pAggressionTarget_ = pTarget;
    pTarget->pImpl_->threats_.push_back(this);
}

void VLLogActor::clearAggressionTarget()
{
    VLLogActorImpl& impl = *pImpl_;
    // The mirror entry goes while the pointer still leads to the target; after the reset below
    // there would be no way to find it.
    if (impl.pAggressionTarget_)
        removeFirst(impl.pAggressionTarget_->pImpl_->threats_, this);
    impl.pAggressionTarget_ = nullptr;
    markAttackedNow();
}

bool VLLogActor::hasAggressionTarget() const
{
    return pImpl_->pAggressionTarget_ != nullptr;
}

VLLogActor* VLLogActor::aggressionTarget() const
{
    return pImpl_->pAggressionTarget_;
}

// Matches on client data rather than on the address, and is false without a target.
bool VLLogActor::isAggressionTarget(const VLLogActor& actor) const
{
    return pImpl_->pAggressionTarget_ && pImpl_->pAggressionTarget_->clientData() == actor.clientData();
}

void VLLogActor::markHitByAggressionTarget()
{
    pImpl_->lastHitByAggressionTargetTime_ = simulationNow();
}

// The limit itself still counts here, unlike in underAttackWithin.
bool VLLogActor::hitByAggressionTargetWithin(double seconds) const
{
    return simulationNow() - pImpl_->lastHitByAggressionTargetTime_ <= seconds;
}

// Each call overwrites the earlier time, so a shorter lock also cuts a longer one short.
void VLLogActor::lockTarget(double seconds)
{
    pImpl_->retargetNotBefore_ = simulationNow() + seconds;
}

bool VLLogActor::hasThreats() const
{
    return !pImpl_->threats_.empty();
}

const ctl_pvector<VLLogActor>& VLLogActor::threats() const
{
    return pImpl_->threats_;
}

// Health scales the value: a class worth 80 at half health counts 40.
float VLLogActor::militaryValue() const
{
    return static_cast<float>(physicalData().generalMilitaryValue()) * healthRatio();
}

float VLLogActor::militaryValueOf(const ctl_pvector<VLLogActor>& actors)
{
    float sum = 0.0f;
    for (const VLLogActor* pActor : actors)
        sum += pActor->militaryValue();
    return sum;
}

bool VLLogActor::isOutmatched() const
{
    return isOutmatchedBy(pImpl_->threats_);
}

// The others must together exceed 1.3 times the actor's own value: against 100, a sum of 120 does
// not outmatch it and 140 does. An empty list sums to 0.
bool VLLogActor::isOutmatchedBy(const ctl_pvector<VLLogActor>& actors) const
{
    return militaryValueOf(actors) > 1.3f * militaryValue();
}

// Rebuilds the list only when it is marked stale, so whatever changes its outcome has to call
// markZonesStale. The reference is to the actor's own list, whose content changes at the next
// rebuild.
const ctl_pvector<VLLogIStrategicZone>& VLLogActor::zones() const
{
    VLLogActorImpl& impl = *pImpl_;
    if (impl.zonesStale_)
    {
        // The zones active and known for the actor's race whose widened circles hold where it is
        // going, or else where it stands.
        impl.zones_.clear();
        // Cleared before the early return, so an actor without an entity, or a scenario without
        // zones, keeps an empty list until the next markZonesStale.
        impl.zonesStale_ = false;
        const VLLogIStrategicZonesManager& manager = VLLogScenario::instance().strategicZonesManager();
        if (!manager.hasZones() || !hasEntity())
            return impl.zones_;
        MexPoint3d at;
        // The standing position is the fallback; a moving actor overwrites it with its
        // destination's target point.
        position(&at);
        const auto* pMobile = isMobile() ? dynamic_cast<const VLLogMobileActor*>(this) : nullptr;
        if (pMobile && pMobile->navActor().isMoving())
            pMobile->navActor().destination()->targetPoint(at);
        VLLogIStrategicZonesManager::Zones found;
        manager.zonesContaining(MexPoint2d(at.x(), at.y()), found, static_cast<std::int32_t>(race()));
        for (VLLogIStrategicZone* pZone : found)
            impl.zones_.push_back(pZone);
    }
    return impl.zones_;
}

void VLLogActor::markZonesStale()
{
    pImpl_->zonesStale_ = true;
}

bool VLLogActor::zonesAreStale() const
{
    return pImpl_->zonesStale_;
}

// Goes through zones(), so asking for the count may rebuild the list.
std::size_t VLLogActor::zoneCount() const
{
    return zones().size();
}

bool VLLogActor::isInZone(const VLLogIStrategicZone* pZone) const
{
    const ctl_pvector<VLLogIStrategicZone>& list = zones();
    return std::find(list.begin(), list.end(), pZone) != list.end();
}

// The manager's stamp is shared by all actors: once it changes, each actor's scan counts as out of
// date without being visited.
bool VLLogActor::zoneScanIsCurrent() const
{
    return pImpl_->zoneScanStamp_ == VLLogIStrategicZonesManager::scanStamp();
}

void VLLogActor::markZoneScanCurrent()
{
    pImpl_->zoneScanStamp_ = VLLogIStrategicZonesManager::scanStamp();
}

float VLLogActor::militaryValuePerZone() const
{
    // An actor in no zone counts nowhere, so its share is nothing rather than a division by 0.
    const std::size_t n = zoneCount();
    // An actor worth 90 in three zones gives 30 to each, so its shares add up to its value.
    return n == 0 ? 0.0f : militaryValue() / static_cast<float>(n);
}

void VLLogActor::setOccupiesPlaceOfPower(bool on)
{
    pImpl_->occupiesPlaceOfPower_ = on;
}

bool VLLogActor::occupiesPlaceOfPower() const
{
    return pImpl_->occupiesPlaceOfPower_;
}

// Changes the actor's side only, and does not look for a duplicate.
void VLLogActor::addToSquad(VLLogSquad* pSquad)
{
    pImpl_->squads_.push_back(pSquad);
}

void VLLogActor::removeFromSquad(VLLogSquad* pSquad)
{
    removeFirst(pImpl_->squads_, pSquad);
}

void VLLogActor::leaveAllGroups()
{
    // The squad's remove must take the squad out of squads_, as removeFromSquad does, or this loop
    // would not end. Taking the last entry each time avoids iterating over a list that shrinks.
    while (!pImpl_->squads_.empty())
        pImpl_->squads_.back()->remove(this);
}

const ctl_pvector<VLLogSquad>& VLLogActor::squads() const
{
    // An actor whose read failed before its body is in no squad.
    static const ctl_pvector<VLLogSquad> none;
    return pImpl_ ? pImpl_->squads_ : none;
}

void VLLogActor::addFollower(VLLogActor* pFollower)
{
    pImpl_->followers_.push_back(pFollower);
}

void VLLogActor::removeFollower(VLLogActor* pFollower)
{
    removeFirst(pImpl_->followers_, pFollower);
}

bool VLLogActor::hasFollower(const VLLogActor* pFollower) const
{
    const ctl_pvector<VLLogActor>& followers = pImpl_->followers_;
    return std::find(followers.begin(), followers.end(), pFollower) != followers.end();
}

bool VLLogActor::isWithinDistance(float distance, const MexPoint3d& point) const
{
    MexPoint3d position;
    // The local variable hides the member function of the same name, hence the qualified call.
    W4dSubject::position(&position);
    // Squares are compared to spare a square root, and the limit is included: offsets of 3 and 4
    // lie within a distance of 5, as 25 <= 25.
    return position.sqrEuclideanDistance(point) <= distance * distance;
}

// Height is ignored, so an actor far above the point can still be within reach.
bool VLLogActor::isWithinDistance2d(float distance, float x, float y) const
{
    MexPoint3d position;
    W4dSubject::position(&position);
    const float dx = position.x() - x;
    const float dy = position.y() - y;
    return dx * dx + dy * dy <= distance * distance;
}

// The multiplied skill is cut to a whole number: 15 at a multiplier of 1.5 gives 22. defenceSkill
// has no multiplier.
std::int32_t VLLogActor::attackSkill() const
{
    return static_cast<std::int32_t>(static_cast<float>(pImpl_->attackSkill_) * pImpl_->attackMultiplier_);
}

std::int32_t VLLogActor::defenceSkill() const
{
    return pImpl_->defenceSkill_;
}

void VLLogActor::setAttackMultiplier(float factor)
{
    pImpl_->attackMultiplier_ = factor;
}

float VLLogActor::attackMultiplier() const
{
    return pImpl_->attackMultiplier_;
}

// Also tidies up: an entry found expired is erased here, so a second call finds none. At the very
// end time the cover is already over.
bool VLLogActor::savingThrowStillValid(VLPhysKey kind)
{
    std::map<VLPhysKey, double>& cover = pImpl_->savingThrowCover_;
    auto it = cover.find(kind);
    if (it == cover.end())
        return false;
    if (simulationNow() < it->second)
        return true;
    cover.erase(it);
    return false;
}

void VLLogActor::rememberSavingThrow(VLPhysKey kind, double seconds)
{
    const double until = simulationNow() + seconds;
    // emplace leaves an existing entry alone and returns it, so the test below can only lengthen
    // the cover. With cover until 30, a call at time 10 for 5 seconds gives 15 and changes
    // nothing.
    auto [it, inserted] = pImpl_->savingThrowCover_.emplace(kind, until);
    if (!inserted && until > it->second)
        it->second = until;
}

// The actor's own race is ignored, so the last foreign enchanter stays remembered.
void VLLogActor::setLastEnchanterRace(VLPhysRace enchanter)
{
    if (enchanter != race())
        pImpl_->lastEnchanterRace_ = enchanter;
}

VLPhysRace VLLogActor::lastEnchanterRace() const
{
    return static_cast<VLPhysRace>(pImpl_->lastEnchanterRace_);
}

