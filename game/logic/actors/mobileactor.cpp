/*
 * Joins an actor's orders, activities and visibility to the navigation body that moves it.
 * construct creates the implementation object that holds the body, and many of the methods here
 * pass their question or command on to it. An update runs the base actor first, then refreshes
 * visibility, tells the body whether the actor is idle and may send an idle ambler walking.
 * suspendForActivity and resumeFromActivity work as a pair on the same state: activity, think
 * delay, next update and body.
 */
#include "game/logic/actors/mobileactor.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/generaldata.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/actortarget.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <cmath>
#include <ostream>

namespace
{
constexpr double SUSPENDED_THINK_DELAY = 9999.0;
constexpr double V_MAIL_GAP = 2.5;

double worldNow()
{
    return W4dManager::instance().time();
}

double simulationNow()
{
    return SimManager::instance().simTime().time();
}
} // namespace

VLLogMobileActor::VLLogMobileActor(VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor,
                                   const MexTransform3d& transform, ActorType actorType)
    : VLLogActor(pProcess, pPhysicalActor, transform, actorType)
{
    construct(pPhysicalActor);
}

VLLogMobileActor::VLLogMobileActor(std::uint32_t worldId, VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor,
                                   const MexTransform3d& transform, ActorType actorType)
    : VLLogActor(pProcess, pPhysicalActor, transform, actorType, worldId)
{
    construct(pPhysicalActor);
}

VLLogMobileActor::VLLogMobileActor(PerConstructor) : VLLogActor(PerConstructor{}) {}

void VLLogMobileActor::construct(VLPhysMobileActor* pPhysicalActor)
{
    pImpl_ = new VLLogMobileActorImpl(pPhysicalActor, this);
    pImpl_->pNavActor_->updateSight();
    if (VLLogNavRaceHandler* pHandler = VLLogScenario::instance().navRaceHandler())
        pHandler->addActor(*this);
}

VLLogMobileActor::~VLLogMobileActor()
{
    // An actor made by the persistence constructor starts with a null pImpl_ and keeps it if the
    // read fails early; then there is no body or ride to clean up.
    if (!pImpl_)
        return;
    clearTornadoRide();
    // The aim shape refers to the navigation body, which goes with the body.
    deleteTargetShape();
    delete pImpl_;
    pImpl_ = nullptr;
}

void VLLogMobileActor::print(std::ostream& out) const
{
    VLLogActor::print(out);
    out << "invisible? " << pImpl_->invisible_ << " ";
    if (pImpl_->pNavActor_)
        out << *pImpl_->pNavActor_;
    out << '\n';
    if (pImpl_->pReservingZone_)
        out << "<< Reserved for zone task force >>";
    // 0xFFFFFFFF marks that no actor id is held. The reservation's end is not tested here, so an
    // id kept from an earlier reservation is still reported.
    if (pImpl_->reservedAgainstId_ != 0xFFFFFFFF)
        out << "<< Reserved for actor attacking task force >>" << '\n';
}

double VLLogMobileActor::update(const double& maxCPUTime, std::uint32_t flag)
{
    const double delay = VLLogActor::update(maxCPUTime, flag);
    pImpl_->updateVisibility();
    // A frozen actor outside conversation control stops here with the base delay: its body's idle
    // flag stays as it was, and neither ambling nor autoTransform is reached. Its visibility has
    // already been refreshed.
    if (isFrozen() && !hasConversationControl())
        return delay;
    NavMobileActor& body = navActor();
    // The base test is named on purpose. This class's isIdle also counts an actor standing still
    // or returning to its post as idle, and an ambler would then be given a walk during those
    // orders.
    const bool idle = VLLogActor::isIdle();
    body.setIdle(idle);
    // Frozen is tested again because an actor under conversation control gets past the return
    // above while frozen, and it must not be sent walking.
    if (!isFrozen() && idle)
    {
        // The army follow-up (an AI creature that no zone claims follows its master wizard) is
        // given here as the follow order lands.
        ambleIfAmbler();
    }
    return autoTransform(delay);
}

bool VLLogMobileActor::isTargetable(std::int32_t) const
{
    return true;
}

const VLPhysMobileObjectData& VLLogMobileActor::physicalData() const
{
    return *pImpl_->pPhysicalActor_->mobileObjectData();
}

void VLLogMobileActor::holdMotion(double seconds)
{
    NavMobileActor& body = navActor();
    body.stop();
    body.resumeAt(worldNow() + seconds);
}

void VLLogMobileActor::releaseMotion()
{
    navActor().synchroniseWithEntity();
}

bool VLLogMobileActor::isSeenByRace(VLPhysRace race) const
{
    // A decay of 0.0 leaves no allowance for an older sighting; wasRecentlySeenByRace asks the
    // same question with the general data's decay time.
    return navActor().wasSeenBy(static_cast<std::int32_t>(race), 0.0);
}

bool VLLogMobileActor::wasRecentlySeenByRace(VLPhysRace race) const
{
    const double decay = VLPhysDataParser::instance().generalData().aiLosDecayTime();
    return navActor().wasSeenBy(static_cast<std::int32_t>(race), decay);
}

bool VLLogMobileActor::lastSeenPositionForRace(VLPhysRace race, MexPoint3d* pPosition) const
{
    // The pointer is dereferenced at once, so callers must pass a valid one even when they only
    // want the result.
    return navActor().lastSeenPosition(static_cast<std::int32_t>(race), *pPosition);
}

void VLLogMobileActor::cancelOrders()
{
    navActor().cancelDestination();
    VLLogActor::cancelOrders();
}

bool VLLogMobileActor::lineQuery(const MexLine3d& segment, float& entry, float& exit) const
{
    return navActor().intersectSegment(segment, entry, exit);
}

void VLLogMobileActor::onUpgradeApplied()
{
    pImpl_->dataReloaded();
}

void VLLogMobileActor::onUpgradeReverted()
{
    pImpl_->dataReloaded();
}

NavTarget* VLLogMobileActor::makeNavObstacle() const
{
    return new NavActorTarget(navActor());
}

bool VLLogMobileActor::plannedDestination(MexPoint2d* pPoint) const
{
    return strategyQueue().lastMoveDestination(pPoint);
}

void VLLogMobileActor::position2d(MexPoint2d* pPoint) const
{
    // While a move is queued this gives its destination, not where the actor stands, so code that
    // needs the present position must not rely on it.
    if (!plannedDestination(pPoint))
        VLLogActor::position2d(pPoint);
}

bool VLLogMobileActor::isStandingStill() const
{
    return !navActor().isMoving() && !hasEnchantment(VLLogEnchantmentCode::GORGON_STARE);
}

NavMobileActor& VLLogMobileActor::navActor() const
{
    // Neither pointer is tested. Where an actor may be half read or without navigation, ask
    // hasNavActor first.
    return *pImpl_->pNavActor_;
}

bool VLLogMobileActor::hasNavActor() const
{
    // A read that failed before the actor's own part leaves it without its implementation.
    return pImpl_ && pImpl_->pNavActor_ != nullptr;
}

void VLLogMobileActor::ambleIfAmbler()
{
    const ctl_vector<MexPoint2d>& points = raceObject().amblePoints();
    if (!physicalData().isAmbler() || points.empty())
        return;
    // Recorded in playback: the generator seeds from the clock through the recorder.
    static MexBasicRandom random;
    // The remainder keeps the index within the list: with 4 points, a draw of 10 picks index 2.
    // The empty list was turned away above, so the divisor is not zero.
    const MexPoint2d& wanted = points[static_cast<std::size_t>(random.next()) % points.size()];
    MexPoint3d spot;
    // When no free position is found, no other point is tried; a later update that finds the actor
    // idle draws again.
    if (!VLLogActorMaker::findFreePosition(physicalClassName().view(), wanted, &spot))
        return;
    VLLogIOperationsMinister::tryIssue(this, new VLLogMoveToOperation(this, spot, false, -1.0f), 1);
}

double VLLogMobileActor::turnDuration(MexRadians angle) const
{
    return pImpl_->pPhysicalActor_->turn(angle);
}

bool VLLogMobileActor::isMoving() const
{
    return navActor().isMoving();
}

bool VLLogMobileActor::isInvisible() const
{
    return pImpl_->invisible_;
}

void VLLogMobileActor::suspendForActivity(VLLogActivityCode activity, bool noBroadcast)
{
    setActivity(activity);
    setNextThinkDelay(SUSPENDED_THINK_DELAY);
    // Thinking is put off, but the update is made due now, so the actor is still updated promptly
    // after the change.
    setNextUpdateTime(simulationNow());
    navActor().stop();
    // The base test again: a stand-still or return-to-post order counts as idle in this class's
    // isIdle, and with that test it would stay in the queue.
    if (!VLLogActor::isIdle())
        strategyQueue().stopAll();
    haltAnimation();
    if (hasEntity())
    {
        // The entity holds motion plans and animations of its own, apart from the navigation body,
        // so they are cleared as well.
        pEntity()->entityPlanForEdit().clearMotionPlans();
        pEntity()->clearAnimationsRecursive();
    }
    // The broker pointer may be null, and then no message is sent. With noBroadcast set, the state
    // changes here without being announced.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && !noBroadcast)
        pBroker->sendActivityStarted(clientData(), static_cast<std::int32_t>(activity));
}

void VLLogMobileActor::resumeFromActivity(VLLogActivityCode activity, bool noBroadcast)
{
    clearActivity(activity);
    // Replaces the long wait set by suspendForActivity; without it the actor would go on waiting
    // although its activity has ended.
    setNextThinkDelay(0.0);
    setNextUpdateTime(simulationNow());
    // A half-read actor released without its navigation body ends its activities without one.
    if (hasNavActor())
    {
        NavMobileActor& body = navActor();
        body.setMotionMode(static_cast<std::int32_t>(NavMotionMode::GROUND));
        body.releaseMotionMode();
        // Comes last, because the entity may have been moved while the body was stopped, and the
        // body must go on from where the entity now is.
        body.synchroniseWithEntity();
    }
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && !noBroadcast)
        pBroker->sendActivityEnded(clientData(), static_cast<std::int32_t>(activity));
}

bool VLLogMobileActor::canPlayVMail() const
{
    return W4dSoundManager::exists() && worldNow() > pImpl_->nextVMailTime_ && !isDead() &&
           !hasEnchantment(VLLogEnchantmentCode::GORGON_STARE) && !isLocalPlayerWizard() && isActive();
}

void VLLogMobileActor::playVMail(std::int32_t kind)
{
    VLLogMobileActorImpl& impl = *pImpl_;
    const double now = worldNow();
    if (W4dSoundManager::exists())
    {
        W4dSoundManager& sounds = W4dSoundManager::instance();
        // The sounds are looked up once per actor. A separate flag records this because a null
        // result is kept too, and testing the pointers would repeat the search for a missing
        // sound.
        if (!impl.vMailLookedUp_)
        {
            const VLPhysMobileObjectData& data = physicalData();
            impl.pSelectionVMail_ = sounds.findSound(data.selectionVMailId().c_str());
            impl.pTaskVMail_ = sounds.findSound(data.taskVMailId().c_str());
            impl.pAttackVMail_ = sounds.findSound(data.attackVMailId().c_str());
            impl.vMailLookedUp_ = true;
        }
        // Stays null for a kind outside the three below, and the test before play then skips it.
        SndSoundEntry* pSound = nullptr;
        if (kind == SELECTION_V_MAIL)
            pSound = impl.pSelectionVMail_;
        else if (kind == TASK_V_MAIL)
            pSound = impl.pTaskVMail_;
        else if (kind == ATTACK_V_MAIL)
            pSound = impl.pAttackVMail_;
        if (pSound && hasEntity())
            sounds.play(pEntity(), pSound, now, 1);
    }
    // Set outside the tests above, so a call that played no sound starts the gap too. The gap is
    // enforced by canPlayVMail, not here, so callers must ask it first. After a call at world time
    // 40.0 it refuses up to and including 42.5.
    impl.nextVMailTime_ = now + V_MAIL_GAP;
}

std::ostream& operator<<(std::ostream& out, const VLLogMobileActor& actor)
{
    // Only the pointer values are printed, so this also works while pImpl_ is null, whereas print
    // reads through it.
    const void* pAddress = &actor;
    const void* pImpl = actor.pImpl_;
    return out << "VLLogMobileActor " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << "VLLogMobileActor " << pAddress << " end\n";
}
