/*
 * Runs the targeting and firing of an immobile actor as a three-state machine advanced by
 * update(). The trigger region reports who enters and leaves, which fills tracked_; search() and
 * reacquire() pick from that set, or from a navigation query, and hand their choice to
 * setTarget(). setTarget() and dropTarget() change the target, its observation, the aim animation,
 * the weapons' entries and state_ together, so pTarget_ must not be written elsewhere. fire()
 * walks the entries and sets ready_, from which updateInterval() derives the delay to the next
 * update.
 */
#include "game/logic/orders/emplacementbehaviour.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/immobilebehaviourdatastore.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/behaviourframe.hpp"
#include "game/logic/orders/immobilebehaviours.hpp"
#include "game/logic/orders/spelltacticfilter.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/classdata.hpp"
#include "base/usererror.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/string.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <limits>
#include <ostream>

namespace
{
constexpr std::uint32_t aimAnimationId = 1;
constexpr double usedInterval = 2.5;
constexpr double searchInterval = 0.75;
constexpr double aimingInterval = 0.25;

// Asked before search() in update() and before the drop in actorLeft(), so a process that does not
// drive the race leaves those decisions to setTargetById() and clearTarget().
bool drivenHere(const VLLogActor& actor)
{
    return VLLogNetwork::instance().isLocalRace(static_cast<int>(actor.race()));
}
} // namespace

// Members are initialised in the order the class declares them, so pData_ has to stay declared
// ahead of circle_, which reads its trigger distance.
VLLogIEmplacementBehaviour::VLLogIEmplacementBehaviour(VLLogImmobileActor& actor, const string& name)
    : pData_(&VLLogIEmplacementBehaviourData::registered(name)),
      pActor_(&actor),
      circle_(vllogbehaviour::circleAround(actor, pData_->triggerDistance())),
      height_(vllogbehaviour::regionHeight(actor))
{
    // Made in the body because pRegion_ is declared before circle_ and height_: in the initialiser
    // list it would read both before they have values.
    pRegion_ = vllogbehaviour::makeRegion(circle_, height_, this);
}

// Leaves pActor_, pData_ and pRegion_ null. perRead() fills the first two and restoreAfterLoad()
// makes the region; update() needs the actor and must wait for them.
VLLogIEmplacementBehaviour::VLLogIEmplacementBehaviour(PerConstructor) : VLLogImmobileBehaviour(PerConstructor{}) {}

VLLogIEmplacementBehaviour::~VLLogIEmplacementBehaviour()
{
    // Detaches from the target while this object is still whole. No update is scheduled, since the
    // behaviour will not be there to answer it.
    if (pTarget_)
        dropTarget(true, false);
    // Members die in reverse order of declaration, which would end tracked_ before the region that
    // calls back into this object. The reset makes the region go first.
    pRegion_.reset();
}

double VLLogIEmplacementBehaviour::updateInterval() const
{
    if (pActor_->isLocked())
        return usedInterval;
    // Negative once the ready time has passed, hence the lower bounds below.
    const double untilReady = ready_ - worldTimeNow();
    switch (state_)
    {
    case NO_TARGET:
        return searchInterval;
    case AIMING:
        // With ready_ at 14 and world time 11 the answer is 3; at world time 15 the difference is
        // -1 and the answer is 0.25, so a ready emplacement retries at that pace instead of at
        // once.
        return std::max(untilReady, aimingInterval);
    case RELOADING:
        return std::max(untilReady, 0.0);
    }
    // Reached just for a value outside the enum.
    return std::numeric_limits<double>::infinity();
}

double VLLogIEmplacementBehaviour::update(const double&, std::uint32_t)
{
    // Comes before any firing, so a target whose race has stopped being an enemy is not shot at in
    // this update.
    if (pTarget_ && VLLogScenario::instance().disposition(pActor_->race(), pTarget_->race()) != Disposition::ENEMY)
        clearTarget();
    if (pActor_->isLocked())
    {
        // dropTarget() announces and reschedules even without a target, so an idle locked actor
        // must not go through it on each update.
        if (state_ != NO_TARGET)
            clearTarget();
        return updateInterval();
    }
    const double now = worldTimeNow();
    if (state_ == NO_TARGET)
    {
        if (drivenHere(*pActor_))
            search();
    }
    else if (state_ == RELOADING && now >= ready_)
        state_ = AIMING;
    // Not part of the chain above: a target found by search() or a reload that has just ended can
    // lead to a shot in the same update. When no entry lets a weapon fire, reacquire() looks for
    // something better.
    if (state_ == AIMING && now >= ready_ && !fire())
        reacquire();
    return updateInterval();
}

// One weapon with a clear test is enough. The test runs without a targeting entry, so it also
// works for actors the weapons are not yet set on.
bool VLLogIEmplacementBehaviour::canHitNow(VLLogActor& candidate) const
{
    for (std::size_t i = 0; i < pActor_->weaponCount(); ++i)
    {
        VLLogWeapon& weapon = pActor_->weapon(i);
        if (weapon.canTarget(candidate) && weapon.fireTest(candidate, nullptr, nullptr) == ATTACK_CLEAR)
            return true;
    }
    return false;
}

// Puts each tracked actor in exactly one of the two lists, and both keep the order of tracked_.
void VLLogIEmplacementBehaviour::splitTracked(ctl_pvector<VLLogActor>& hittable, ctl_pvector<VLLogActor>& others) const
{
    hittable.reserve(4);
    others.reserve(4);
    for (VLLogActor* pActor : tracked_)
        (canHitNow(*pActor) ? hittable : others).push_back(pActor);
}

// Returns true once a candidate has become the target; on false the current target is unchanged.
bool VLLogIEmplacementBehaviour::choose(const ctl_pvector<VLLogActor>& candidates)
{
    // The filter works on this copy, so the caller's list stays as it was. What it leaves, in the
    // order it leaves it, is tried below.
    ctl_vector<VLLogActor*> copy(candidates.begin(), candidates.end());
    if (const VLLogSpellTacticFilterI* pFilter = pData_->actorFilter())
        pFilter->filterActors(copy, *pActor_);
    for (VLLogActor* pCandidate : copy)
        if (tryTarget(*pCandidate))
            return true;
    return false;
}

// Asks canTarget() but not fireTest(), so an actor that cannot be hit at the moment can still be
// taken and aimed at.
bool VLLogIEmplacementBehaviour::tryTarget(VLLogActor& candidate)
{
    for (std::size_t i = 0; i < pActor_->weaponCount(); ++i)
        if (pActor_->weapon(i).canTarget(candidate))
        {
            setTarget(candidate);
            return true;
        }
    return false;
}

void VLLogIEmplacementBehaviour::search()
{
    ctl_pvector<VLLogActor> hittable;
    ctl_pvector<VLLogActor> others;
    splitTracked(hittable, others);
    // Actors that can be hit now go first; the others are tried only when none of those is
    // accepted.
    if (!choose(hittable))
        choose(others);
}

void VLLogIEmplacementBehaviour::reacquire()
{
    if (!pTarget_)
    {
        search();
        return;
    }
    // A current target that cannot be hit gives way to a tracked actor that can. If there is none,
    // or none is accepted, the search goes on to immobile actors.
    if (!canHitNow(*pTarget_))
    {
        ctl_pvector<VLLogActor> hittable;
        ctl_pvector<VLLogActor> others;
        splitTracked(hittable, others);
        if (!hittable.empty() && choose(hittable))
            return;
    }
    const VLLogScenario& scenario = VLLogScenario::instance();
    ctl_pvector<NavMobileActor> found;
    // Asks navigation directly, so the candidates need not be in tracked_.
    scenario.navigation().actorsInCircle(circle_, false, found);
    ctl_pvector<VLLogActor> candidates;
    for (NavMobileActor* pFound : found)
    {
        const std::uint32_t id = pFound->entity().clientData();
        // The id is checked with the scenario before actor() is asked for it, and the emplacement
        // itself is left out.
        if (id == pActor_->clientData() || !scenario.hasActor(id))
            continue;
        VLLogActor& actor = scenario.actor(id);
        if (!actor.isImmobile() || actor.race() == pActor_->race())
            continue;
        // The cast gives null when the physical data is of another type; such actors are skipped
        // like those that are not selectable.
        const auto* pData = dynamic_cast<const VLPhysImmobileObjectData*>(&actor.physicalData());
        if (pData && pData->isSelectable())
            candidates.push_back(&actor);
    }
    // With no candidate, or none accepted, the old target stays and the next update tries it
    // again.
    if (!candidates.empty())
        choose(candidates);
}

void VLLogIEmplacementBehaviour::setTarget(VLLogActor& target)
{
    // Releases the old target's observation, weapons and entries first, so that entries_ holds
    // entries for one target only.
    if (pTarget_)
        clearTarget();
    pTarget_ = &target;
    target.attach(this);
    vllogbehaviour::startAiming(*pActor_, target, pData_->aimTurnRate(), aimAnimationId);
    // ready_ is kept, so changing target does not shorten a reload. After a shot at 10 that takes
    // 4, a switch at 11 gives AIMING but no shot before 14.
    state_ = AIMING;
    // Needs pTarget_ to be set already, as it reads the target from there.
    targetWeapons();
    vllogbehaviour::announceTargetSet(*pActor_, target);
}

void VLLogIEmplacementBehaviour::setTargetById(std::uint32_t worldId)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (scenario.hasActor(worldId))
        setTarget(scenario.actor(worldId));
}

// Appends to entries_ without emptying it, so stopWeapons() or dropTarget() must have run before.
// The loop tests pTarget_ on each turn and does nothing without a target.
void VLLogIEmplacementBehaviour::targetWeapons()
{
    for (std::size_t i = 0; pTarget_ && i < pActor_->weaponCount(); ++i)
    {
        VLLogWeapon& weapon = pActor_->weapon(i);
        if (!weapon.canTarget(*pTarget_))
            continue;
        VLLogWeapon::FireTests added;
        weapon.setTarget(pTarget_, added);
        for (NavFiringSolution* pEntry : added)
        {
            // Lets fire() find the weapon an entry belongs to: entries added by weapon 2 carry
            // index 2.
            pEntry->setWeaponIndex(static_cast<std::int32_t>(i));
            entries_.push_back(pEntry);
        }
    }
}

void VLLogIEmplacementBehaviour::stopWeapons()
{
    for (std::size_t i = 0; i < pActor_->weaponCount(); ++i)
        if (pActor_->weapon(i).hasTarget())
            pActor_->weapon(i).clearTarget();
    // Emptied together with the weapons' targets, so fire() does not walk entries of a target that
    // was given up.
    entries_.clear();
}

// Fires at most one weapon per call, the first whose entry tests clear. False means nothing was
// fired and state_ is unchanged.
bool VLLogIEmplacementBehaviour::fire()
{
    if (!pTarget_)
        return false;
    for (NavFiringSolution* pEntry : entries_)
    {
        const auto index = static_cast<std::size_t>(pEntry->weaponIndex());
        // A negative index becomes a huge unsigned number in the cast, so this one test rejects it
        // as well.
        if (index >= pActor_->weaponCount())
            continue;
        VLLogWeapon& weapon = pActor_->weapon(index);
        if (weapon.fireTest(*pTarget_, pEntry, nullptr) != ATTACK_CLEAR)
            continue;
        // attack() gives the seconds to wait: 1.5 at world time 20 makes ready_ 21.5.
        ready_ = worldTimeNow() + weapon.attack(pEntry);
        state_ = RELOADING;
        return true;
    }
    return false;
}

void VLLogIEmplacementBehaviour::dropTarget(bool observing, bool schedule)
{
    if (pTarget_)
    {
        vllogbehaviour::stopAiming(*pActor_, aimAnimationId);
        stopWeapons();
        // Must come before pTarget_ is set to null, since the pointer is needed to detach.
        if (observing)
            pTarget_->detach(this);
        pTarget_ = nullptr;
    }
    // Set before scheduling, because updateInterval() reads it: an unlocked actor at simulation
    // time 100 is then scheduled for 100.75.
    state_ = NO_TARGET;
    if (schedule)
        pActor_->scheduleUpdateBy(SimManager::instance().simTime().time() + updateInterval());
    vllogbehaviour::announceTargetCleared(*pActor_);
}

void VLLogIEmplacementBehaviour::clearTarget()
{
    dropTarget(true, true);
}

void VLLogIEmplacementBehaviour::restoreAfterLoad()
{
    // Does nothing when a region exists, so the actor is not reported by two regions.
    if (!pRegion_)
        pRegion_ = vllogbehaviour::makeRegion(circle_, height_, this);
}

void VLLogIEmplacementBehaviour::actorEntered(VLLogActor* pActor)
{
    // An actor reported twice is kept once.
    if (pActor && !tracked_.contains(pActor))
        tracked_.add(pActor);
}

void VLLogIEmplacementBehaviour::actorLeft(VLLogActor* pActor)
{
    // A target found by the navigation query may never have been tracked; its leaving is then
    // ignored here.
    if (!pActor || !tracked_.contains(pActor))
        return;
    // Removed before the target is cleared, so the next search cannot pick it from tracked_.
    tracked_.remove(pActor);
    if (pActor == pTarget_ && drivenHere(*pActor_))
        clearTarget();
}

bool VLLogIEmplacementBehaviour::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    if (pSubject != pTarget_)
        return true;
    // A target leaving its corpse takes its aim shape with it: the weapons let go now, before a
    // pending strike launches at the shape.
    const bool dropped = event == 0 || (event == 1 && (data == VLLogActor::RACE_CHANGED || data == 14 || data == 17 ||
                                                       data == VLLogActor::LEAVING_CORPSE));
    if (dropped)
    {
        // The false answer below ends the observation from the target's side, so dropTarget() is
        // told not to detach.
        dropTarget(false, true);
        return false;
    }
    if (event == 1 && data == 12)
    {
        // The old entries go first; otherwise targetWeapons() would add the new ones behind them.
        // The target, state_ and ready_ stay as they are.
        stopWeapons();
        targetWeapons();
    }
    return true;
}

// The order of the fields must match perRead(). Target, state and ready time are not written, so a
// loaded emplacement starts with NO_TARGET and ready_ at 0.
void perWrite(PerOstream& out, const VLLogIEmplacementBehaviour& behaviour)
{
    out << static_cast<const VLLogImmobileBehaviour&>(behaviour) << behaviour.pActor_;
    perWriteRaw(out, behaviour.pData_->name());
    perWriteRaw(out, behaviour.circle_.centre().x());
    perWriteRaw(out, behaviour.circle_.centre().y());
    perWriteRaw(out, behaviour.circle_.radius());
    perWriteRaw(out, behaviour.height_);
}

void perRead(PerIstream& in, VLLogIEmplacementBehaviour& behaviour)
{
    in >> static_cast<VLLogImmobileBehaviour&>(behaviour) >> behaviour.pActor_;
    string name;
    perReadRaw(in, name);
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    perReadRaw(in, x);
    perReadRaw(in, y);
    perReadRaw(in, radius);
    perReadRaw(in, behaviour.height_);
    // Nothing read so far may be used before this test, as a failed stream can leave the values
    // incomplete.
    if (in.failed())
        return;
    if (!behaviour.pActor_)
    {
        in.fail("a saved emplacement has no actor");
        return;
    }
    // A process that loads a saved game before making any immobile actor has not read the
    // behaviours file yet: the store reads it on its first use.
    VLLogImmobileBehaviourDataStore::instance();
    // Tested first because registered() requires a known name.
    if (!VLLogIEmplacementBehaviourData::isRegistered(name))
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::RECOVERABLE);
        errors.stream() << "A saved emplacement names the behaviour '" << name
                        << "', which the behaviours file no longer defines" << std::endl;
        in.fail("a saved emplacement's behaviour '" + std::string(name.c_str()) + "' is not defined");
        return;
    }
    if (!vllogbehaviour::isRegionValid(x, y, radius, behaviour.height_))
    {
        in.fail("a saved emplacement's circle or height is not a finite size");
        return;
    }
    // Set only after all checks, so a failed read leaves pData_ and circle_ untouched.
    behaviour.pData_ = &VLLogIEmplacementBehaviourData::registered(name);
    behaviour.circle_ = MexCircle2d(MexPoint2d(x, y), radius);
}
