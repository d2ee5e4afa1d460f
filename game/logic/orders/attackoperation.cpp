/*
 * Runs one attack order from the first approach to the last shot. For a mobile attacker,
 * setUpMotionStrategy gathers the firing solutions of its usable weapons in a selector, and
 * doUpdate hands that selector to the navigation body as a periodic check. The body answers
 * through checkSucceeded, which fires by attackNow, or through failed, which usually ends the
 * order. The state runs from 0 (ready) to 1 (moving) to 3 (waiting after a shot) and back to 0.
 * Events from attacker and target rebuild or release the selector in between, and whatever was
 * registered with body and weapons must be released before the implementation object is deleted.
 */
#include "game/logic/orders/attackoperation.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/impl/attackoperationimpl.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "maths/point3d.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/weaponselector.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <ostream>

namespace
{
// The attacker's view of the target; the order of the two races matters where the views differ.
Disposition dispositionBetween(const VLLogActor& attacker, const VLLogActor& target)
{
    return VLLogScenario::instance().disposition(static_cast<std::int32_t>(attacker.race()),
                                                 static_cast<std::int32_t>(target.race()));
}

const char* stateText(std::int32_t state)
{
    switch (state)
    {
    case 0:
        return "Ready to move or attack";
    case 1:
        return "Moving to attack target";
    case 2:
        return "Turning to attack target";
    case 3:
        return "Attacking target";
    default:
        return "Unknown state";
    }
}
} // namespace

// The disposition noted here is the one doUpdate compares with: an attack begun on an enemy ends
// once that race is an enemy no longer. Without an attacker nothing is attached, and the
// destructor has nothing to undo for it.
VLLogAttackOperation::VLLogAttackOperation(VLLogActor* pAttacker, VLLogActor* pTarget, std::int32_t kind)
    : VLLogOperationWithTarget(VLLogOperationType::ATTACK, pAttacker, pTarget), pImpl_(new VLLogAttackOperationImpl)
{
    VLLogAttackOperationImpl& impl = *pImpl_;
    impl.pAttacker_ = pAttacker;
    impl.kind_ = kind;
    if (!pAttacker)
        return;
    pAttacker->attach(this);
    if (kind == LURED)
        pAttacker->setActivity(VLLogActivityCode::ATTACKING);
    impl.startedOnPlaceOfPower_ = pAttacker->isMobile() && pAttacker->occupiesPlaceOfPower();
    if (pTarget)
        impl.disposition_ = dispositionBetween(*pAttacker, *pTarget);
}

// Used for loading: the implementation object stays null until perRead supplies it, which is why
// the destructor tests for it.
VLLogAttackOperation::VLLogAttackOperation(PerConstructor) : VLLogOperationWithTarget(PerConstructor{}), pImpl_(nullptr)
{
}

// The steps before the delete all read the implementation object, so it goes last. The activity is
// cleared under the same condition that set it in the constructor.
VLLogAttackOperation::~VLLogAttackOperation()
{
    if (pImpl_)
    {
        if (needsBroadcast() && !isNetworkCopy())
            announceCommandId();
        if (VLLogActor* pAttacker = pImpl_->pAttacker_)
        {
            if (pImpl_->kind_ == LURED)
                pAttacker->clearActivity(VLLogActivityCode::ATTACKING);
            pAttacker->detach(this);
        }
        // A queue deleted without stopping its orders leaves the strategy with the body.
        if (pImpl_->pMotionStrategy_)
            releaseMotionStrategy();
    }
    delete pImpl_;
}

// Null for a missing attacker, one that is not mobile, or a mobile one without a navigation body;
// the cast passes a null pointer through.
NavMobileActor* VLLogAttackOperation::attackerBody() const
{
    VLLogActor* pAttacker = pImpl_->pAttacker_;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pAttacker);
    return pMobile && pMobile->hasNavActor() ? &pMobile->navActor() : nullptr;
}

void VLLogAttackOperation::doStart()
{
    VLLogOperationWithTarget::doStart();
    VLLogActor* pAttacker = pImpl_->pAttacker_;
    if (!pAttacker || !hasTarget())
        return;
    // Registered with one target at a time: an earlier one lets go of the attacker first.
    if (pAttacker->aggressionTarget() != target())
    {
        if (pAttacker->hasAggressionTarget())
            pAttacker->clearAggressionTarget();
        pAttacker->setAggressionTarget(target());
    }
    // An attacker that is not mobile gets no selector here; doUpdate finishes the order when it
    // finds no navigation body.
    if (pAttacker->isMobile())
        setUpMotionStrategy();
}

// Can be called again at any time: an existing selector is released first, so body and weapons do
// not keep solutions of the old one.
void VLLogAttackOperation::setUpMotionStrategy()
{
    VLLogAttackOperationImpl& impl = *pImpl_;
    if (impl.pMotionStrategy_)
        releaseMotionStrategy();
    impl.pMotionStrategy_ = new NavWeaponSelector(1);
    // The counted holder keeps the selector alive and is what the body receives; the plain pointer
    // beside it serves for calls to the selector's own methods. Both are set and cleared together.
    impl.strategyHolder_ = CtlCountedPtr<NavWatch>(impl.pMotionStrategy_);
    impl.pMotionStrategy_->setInterval(0.5);
    NavMobileActor* pBody = attackerBody();
    // The flag prevents a second registration with the same body and tells releaseMotionStrategy
    // whether there is one to remove.
    if (!impl.observing_ && pBody)
    {
        pBody->addObserver(this);
        impl.observing_ = true;
    }
    VLLogActor& attacker = *impl.pAttacker_;
    VLLogActor* pTarget = target();
    // The priority falls by one per usable weapon, and the solutions of one weapon share it. If
    // weapons 0 and 2 can hit the target but 1 cannot, they get 1001 and 1000.
    std::int32_t priority = 1001;
    for (std::size_t i = 0; pTarget && i < attacker.weaponCount(); ++i)
    {
        VLLogWeapon& weapon = attacker.weapon(i);
        if (!weapon.canTarget(*pTarget))
            continue;
        VLLogWeapon::FireTests solutions;
        weapon.setTarget(pTarget, solutions);
        for (NavFiringSolution* pSolution : solutions)
        {
            // The index leads attackNow from the chosen solution back to its weapon.
            pSolution->setWeaponIndex(static_cast<std::int32_t>(i));
            pSolution->priority(priority);
            impl.pMotionStrategy_->add(pSolution);
        }
        --priority;
    }
    // Back to ready, so that the next doUpdate hands the new selector to the body.
    impl.state_ = 0;
}

// Undoes setUpMotionStrategy: the body drops its check and stops, the weapons let go of their
// targets, and only then is the holder emptied. Once actorDeleted has cleared the flag, the body
// is left alone and only weapons and holder are dealt with.
void VLLogAttackOperation::releaseMotionStrategy()
{
    VLLogAttackOperationImpl& impl = *pImpl_;
    if (NavMobileActor* pBody = impl.observing_ ? attackerBody() : nullptr)
    {
        pBody->clearPeriodicCheck();
        pBody->stopAndClear();
        pBody->removeObserver(this);
        impl.observing_ = false;
    }
    if (VLLogActor* pAttacker = impl.pAttacker_)
        for (std::size_t i = 0; i < pAttacker->weaponCount(); ++i)
            if (pAttacker->weapon(i).hasTarget())
                pAttacker->weapon(i).clearTarget();
    impl.strategyHolder_ = CtlCountedPtr<NavWatch>();
    impl.pMotionStrategy_ = nullptr;
}

// The result is the wait in seconds: 1.0 as a rule, or the rest of the delay after a shot. With
// the next attack at 12.5 and the time at 12.0 it is 0.5.
double VLLogAttackOperation::doUpdate()
{
    VLLogAttackOperationImpl& impl = *pImpl_;
    if (VLLogScenario::instance().isFrozen() ||
        (impl.pAttacker_ && hasTarget() && dispositionBetween(*impl.pAttacker_, *target()) != impl.disposition_))
        setFinished();
    double result = 1.0;
    if (impl.state_ == 3)
    {
        const double now = worldTimeNow();
        // When the wait is over, the same call goes on below and gives the body its check again,
        // without another second lost.
        if (now >= impl.nextAttackTime_)
            impl.state_ = 0;
        else
            result = impl.nextAttackTime_ - now;
    }
    if (impl.state_ != 0)
        return result;
    NavMobileActor* pBody = attackerBody();
    // A body without a selector, as after a release by an event, leaves the state at 0, so each
    // later update tries again.
    if (pBody && impl.pMotionStrategy_)
    {
        pBody->setPeriodicCheck(impl.strategyHolder_);
        impl.state_ = 1;
    }
    else if (!pBody)
        setFinished();
    return result;
}

// Called by the body when the periodic check holds. The attacker stops where it is and fires if
// the weapon is ready.
void VLLogAttackOperation::checkSucceeded(NavMobileActor& body)
{
    if (!isStarted() || !hasTarget())
        return;
    body.cancelDestination();
    // Set before attackNow, which raises it to 3 only after a shot. If the weapon is not ready the
    // state stays 0, and the next update sets the check again.
    pImpl_->state_ = 0;
    const double delay = attackNow();
    // The delay is a duration: here it is added to simulation time for the update, in attackNow to
    // world time for the next attack.
    pImpl_->pAttacker_->scheduleUpdateBy(SimManager::instance().simTime().time() + delay);
}

// Returns the seconds until it is worth trying again: 1.0 without a usable choice, the weapon's
// remaining time if it is not ready, else the delay after the shot.
double VLLogAttackOperation::attackNow()
{
    VLLogAttackOperationImpl& impl = *pImpl_;
    if (!impl.pMotionStrategy_ || !impl.pMotionStrategy_->hasChosen())
        return 1.0;
    NavFiringSolution& chosen = impl.pMotionStrategy_->chosen();
    // A negative index turns into a very large unsigned number and so fails the range test below
    // as well.
    const auto index = static_cast<std::size_t>(chosen.weaponIndex());
    if (index >= impl.pAttacker_->weaponCount())
        return 1.0;
    VLLogWeapon& weapon = impl.pAttacker_->weapon(index);
    const double untilReady = weapon.timeUntilReady();
    if (untilReady != 0.0)
        return untilReady;
    const double delay = weapon.attack(&chosen);
    impl.state_ = 3;
    // A shot at world time 40 with a delay of 2.5 allows the next from 42.5 on.
    impl.nextAttackTime_ = worldTimeNow() + delay;
    return delay;
}

void VLLogAttackOperation::failed(NavMobileActor&)
{
    // A computer player's wizard may first use an object that blocks its way to the target.
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pImpl_->pAttacker_);
    if (pMobile && pMobile->isAIWizard() && pMobile->hasNavActor() && hasTarget())
    {
        MexPoint3d point;
        target()->W4dSubject::position(&point);
        // When the wizard turns to the blocking object, this order is left unfinished; in every
        // other case the failure ends it.
        if (VLLogOperationUse::useBlockingObject(pMobile, point, target()))
            return;
    }
    setFinished();
}

// The body is going away, so clearing the flag keeps releaseMotionStrategy from calling it. A
// later setup can then register with a new body.
void VLLogAttackOperation::actorDeleted(NavMobileActor&)
{
    pImpl_->observing_ = false;
}

// True speaks against going on with the target. Apart from a network copy, which answers false at
// once, the check needs both an attacker and a target, as it dereferences them untested.
bool VLLogAttackOperation::targetCheck()
{
    if (isNetworkCopy())
        return false;
    VLLogAttackOperationImpl& impl = *pImpl_;
    VLLogActor& attacker = *impl.pAttacker_;
    VLLogActor& victim = *target();
    if (victim.isImmuneNow() || attacker.hasActorCallbacks() || VLLogScenario::instance().isFrozen())
        return true;
    // Between two mobile actors only sight decides; the place of power rules below therefore
    // concern targets that are not mobile.
    if (attacker.isMobile() && victim.isMobile())
        return !victim.wasRecentlySeenByRace(attacker.race());
    if (attacker.isImmobile())
        return false;
    if (impl.startedOnPlaceOfPower_)
    {
        // Any one of these keeps the target: the attacker has left the place, a weapon can hit
        // from there, the attack was lured, or the user gave an order within the last 3.5 seconds.
        if (!attacker.occupiesPlaceOfPower() || attacker.canAttackWithAnyWeapon(victim) || impl.kind_ == LURED ||
            attacker.strategyQueue().hadUserOrderWithin(3.5))
            return false;
        return !attacker.canAttack(victim);
    }
    return false;
}

// False means that the target is to be let go, true that the order goes on. Events other than 1
// change nothing. Attacker and target both report here, so most cases first check which of them
// sent the event.
bool VLLogAttackOperation::onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t code)
{
    if (event != 1)
        return true;
    VLLogAttackOperationImpl& impl = *pImpl_;
    VLLogActor* pAttacker = impl.pAttacker_;
    const bool fromTarget = hasTarget() && pSubject == static_cast<W4dSubject*>(target());
    const bool fromAttacker = pAttacker && pSubject == static_cast<W4dSubject*>(pAttacker);
    const bool mobile = pAttacker && pAttacker->isMobile();
    switch (code)
    {
    case 7:
    case 13:
        // The target is kept only while the attacker is still hostile to the target's present
        // race.
        if (fromTarget)
            return pAttacker && pAttacker->isHostileTo(target()->race());
        break;
    case VLLogActor::LEAVING_CORPSE:
        // The dead target's shape and navigation body go with its corpse: the weapons let go now.
        if (fromTarget)
            return false;
        break;
    case 9:
        // Code 9 builds the selector and code 10 releases it, both only for a started order and a
        // mobile attacker's own event.
        if (fromAttacker && mobile && isStarted() && hasTarget())
            setUpMotionStrategy();
        break;
    case 10:
        if (fromAttacker && mobile && isStarted() && impl.pMotionStrategy_)
            releaseMotionStrategy();
        break;
    case 14:
    case 17:
        if (fromTarget && pAttacker)
            pAttacker->hideOrderWaypoints();
        break;
    case 15:
    case 18:
        if (fromTarget && pAttacker && pAttacker->selectionState() == VLLogSelection::PERMANENT_SELECTED)
            pAttacker->showOrderWaypoints();
        [[fallthrough]];
    case 12:
        // Reached from codes 15 and 18 too, whoever sent them. The rebuild returns the state to 0
        // and so cuts short a wait after a shot, but attackNow still asks the weapon whether it is
        // ready.
        if (isStarted() && impl.pMotionStrategy_)
        {
            releaseMotionStrategy();
            setUpMotionStrategy();
        }
        break;
    default:
        break;
    }
    return true;
}

void VLLogAttackOperation::doFinish()
{
    onTargetLost();
    pImpl_->state_ = 0;
}

void VLLogAttackOperation::onTargetLost()
{
    VLLogActor* pAttacker = pImpl_->pAttacker_;
    // Cleared only while it is still this order's target, so that a registration made since for
    // another target survives.
    if (pAttacker && hasTarget() && pAttacker->aggressionTarget() == target())
        pAttacker->clearAggressionTarget();
    if (pImpl_->pMotionStrategy_)
        releaseMotionStrategy();
}

bool VLLogAttackOperation::needsBroadcast() const
{
    return pImpl_->pAttacker_ && pImpl_->pAttacker_->isNetworkDriver();
}

void VLLogAttackOperation::broadcast(std::int32_t mode)
{
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
    if (!NetNetwork::instance().isSessionOpen() || !pBroker || !pImpl_->pAttacker_ || !hasTarget())
        return;
    // Both ids travel as 16 bits, so only their low 16 bits are sent. The command id that comes
    // back is stored with the operation.
    setCommandId(pBroker->sendAttack(static_cast<std::uint16_t>(pImpl_->pAttacker_->clientData()),
                                     static_cast<std::uint16_t>(target()->clientData()),
                                     static_cast<std::uint32_t>(mode)));
}

void VLLogAttackOperation::displayWaypoint(std::int32_t kind)
{
    // Asked once, at the first call, and kept for the rest of the run; a later change of the
    // setting has no effect here.
    static const bool axisMarkers = axisMarkersWanted();
    displayTargetWaypoint(kind, "waypointnextattackcircle", "waypointattackarrow", "waypointattackcircle",
                          axisMarkers);
}

VLLogActor* VLLogAttackOperation::attacker() const
{
    return pImpl_->pAttacker_;
}

std::int32_t VLLogAttackOperation::kind() const
{
    return pImpl_->kind_;
}

std::int32_t VLLogAttackOperation::state() const
{
    return pImpl_->state_;
}

bool VLLogAttackOperation::hasMotionStrategy() const
{
    return pImpl_->pMotionStrategy_ != nullptr;
}

// Null while no selector is set up. An event can replace the selector, so the pointer should not
// be kept across updates.
const NavWeaponSelector* VLLogAttackOperation::motionStrategy() const
{
    return pImpl_->pMotionStrategy_;
}

bool VLLogAttackOperation::startedOnPlaceOfPower() const
{
    return pImpl_->startedOnPlaceOfPower_;
}

// World seconds; it has a meaning only in state 3.
double VLLogAttackOperation::nextAttackTime() const
{
    return pImpl_->nextAttackTime_;
}

void VLLogAttackOperation::print(std::ostream& out) const
{
    out << "VLLogAttackOperation:\n";
    if (hasTarget())
        out << "Attacking " << target()->className() << '\n';
    else
        out << "[NO TARGET]\n";
    out << (pImpl_->pMotionStrategy_ ? "[DOES have motion strategy and weapons lock.]\n"
                                     : "[Does NOT have motion strategy and weapons lock.]\n");
    out << "VLLogAttackOperationImpl " << stateText(pImpl_->state_) << '\n';
    out << "pMotionStrategy_ " << static_cast<const void*>(pImpl_->pMotionStrategy_) << '\n';
}

// perRead must take the fields in this same order. Selector, state and next attack time are not
// written.
void perWrite(PerOstream& out, const VLLogAttackOperationImpl& impl)
{
    out << impl.pAttacker_ << impl.startedOnPlaceOfPower_;
    perWriteRaw(out, impl.kind_);
    perWriteRaw(out, static_cast<std::int32_t>(impl.disposition_));
}

void perRead(PerIstream& in, VLLogAttackOperationImpl& impl)
{
    in >> impl.pAttacker_ >> impl.startedOnPlaceOfPower_;
    perReadRaw(in, impl.kind_);
    std::int32_t disposition = 0;
    perReadRaw(in, disposition);
    // The number is checked before it is used as a disposition; one outside the known range fails
    // the load.
    if (!in.failed() && (disposition < 0 || disposition > static_cast<std::int32_t>(Disposition::SAME_RACE)))
        in.fail("a saved attack has the unknown disposition " + std::to_string(disposition));
    impl.disposition_ = static_cast<Disposition>(disposition);
    // A loaded attack starts as ready: a wait after a shot is not carried over, and no body is
    // observed yet.
    impl.nextAttackTime_ = 0.0;
    impl.state_ = 0;
    impl.observing_ = false;
}

void perWrite(PerOstream& out, const VLLogAttackOperation& operation)
{
    out << static_cast<const VLLogOperationWithTarget&>(operation)
        << static_cast<const NavMobileActorObserver&>(operation) << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogAttackOperation& operation)
{
    in >> static_cast<VLLogOperationWithTarget&>(operation) >> static_cast<NavMobileActorObserver&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    // The other methods use the implementation object without a test, so a save lacking it must
    // fail here.
    if (!operation.pImpl_ && !in.failed())
        in.fail("a saved attack operation has no body");
    // The loading constructor attaches to no attacker; the link is registered with the persistence
    // service instead, by the address of the attacker field. After a failed read the
    // implementation object may be null, hence the test.
    if (!in.failed())
        VLLogPersistence::instance().registerObserverLink(&operation, &operation.pImpl_->pAttacker_);
}
