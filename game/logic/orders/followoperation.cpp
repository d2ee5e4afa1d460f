/*
 * Keeps one actor near another by giving the follower's navigation body a follow destination and
 * listening to both that body and the target. doStart() checks the pair, makes the link and calls
 * startFollowing(); doUpdate() ends the order on reach or at the give-up time; onTargetEvent()
 * takes the link away and restores it as the target changes. Finishing and losing the target share
 * one way out, onTargetLost(), which undoes the link and the observation. observing_ must match
 * whether the body holds this order as an observer, since the clean-up relies on it.
 */
#include "game/logic/orders/followoperation.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/impl/followoperationimpl.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "maths/point3d.hpp"
#include "navigation/followactor.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"

#include <ostream>

namespace
{
// An actor that is not mobile counts as a point, so it adds nothing to the reach in doUpdate().
float clearanceOf(const VLLogActor& actor)
{
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(&actor);
    return pMobile ? pMobile->physicalData().clearance() : 0.0f;
}
} // namespace

VLLogFollowOperation::VLLogFollowOperation(VLLogActor* pFollower, VLLogActor* pTarget, bool noLink)
    : VLLogOperationWithTarget(VLLogOperationType::FOLLOW, pFollower, pTarget), pImpl_(new VLLogFollowOperationImpl)
{
    pImpl_->pFollower_ = pFollower;
    pImpl_->followerLink_ = !noLink;
}

// A callback alone makes reaching the target end the order; finishOnReach_ need not be set. The
// distance also sets the largest gap in startFollowing().
VLLogFollowOperation::VLLogFollowOperation(VLLogActor* pFollower, VLLogActor* pTarget, ReachCallback callback,
                                           float distance)
    : VLLogOperationWithTarget(VLLogOperationType::FOLLOW, pFollower, pTarget), pImpl_(new VLLogFollowOperationImpl)
{
    pImpl_->pFollower_ = pFollower;
    pImpl_->followerLink_ = false;
    pImpl_->reachCallback_ = std::move(callback);
    pImpl_->distance_ = distance;
}

// pImpl_ stays null until perRead() fills it. The destructor allows for that, but the other
// methods use it unchecked.
VLLogFollowOperation::VLLogFollowOperation(PerConstructor) : VLLogOperationWithTarget(PerConstructor{}), pImpl_(nullptr)
{
}

VLLogFollowOperation::~VLLogFollowOperation()
{
    if (pImpl_)
    {
        // Also needed for an order destroyed without doFinish(): the target would otherwise keep
        // listing the follower.
        removeLink();
        if (pImpl_->observing_)
        {
            // The body must not keep a pointer to an observer that is about to disappear.
            followerBody()->removeObserver(this);
            pImpl_->observing_ = false;
        }
        // needsBroadcast() reads the follower from pImpl_, so this has to run before the delete.
        if (needsBroadcast() && !isNetworkCopy())
            announceCommandId();
    }
    delete pImpl_;
}

// Null when there is no follower, when it is not mobile or when it has no navigation body at the
// moment.
NavMobileActor* VLLogFollowOperation::followerBody() const
{
    VLLogActor* pFollower = pImpl_->pFollower_;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pFollower);
    return pMobile && pMobile->hasNavActor() ? &pMobile->navActor() : nullptr;
}

void VLLogFollowOperation::doStart()
{
    VLLogOperationWithTarget::doStart();
    VLLogFollowOperationImpl& impl = *pImpl_;
    VLLogActor* pFollower = impl.pFollower_;
    // finishAtStart_ is set for a loaded order whose reach callback could not be saved. Follower
    // and target are compared by id to catch an actor following itself.
    if (impl.finishAtStart_ || !pFollower || !hasTarget() || target()->clientData() == pFollower->clientData())
    {
        setFinished();
        return;
    }
    // The test keeps a follower that is already registered from being added twice.
    if (impl.followerLink_ && !target()->hasFollower(pFollower))
        target()->addFollower(pFollower);
    // A follower that is not mobile keeps the link but gets no destination.
    if (pFollower->isMobile())
        startFollowing();
}

// Runs at the start and again from onTargetEvent(), so it must bear repeated calls: the observer
// is added once, while the destination is built anew each time.
void VLLogFollowOperation::startFollowing()
{
    VLLogFollowOperationImpl& impl = *pImpl_;
    NavMobileActor* pBody = followerBody();
    if (!pBody)
        return;
    if (!impl.observing_)
    {
        pBody->addObserver(this);
        impl.observing_ = true;
    }
    auto* pLeader = dynamic_cast<VLLogMobileActor*>(target());
    // A target without a navigation body gives no destination. The body is already observed by
    // then, and the order goes on.
    if (!pLeader || !pLeader->hasNavActor())
        return;
    NavMobileActor& targetBody = pLeader->navActor();
    // Without a link the largest gap lies a little inside the distance that reach is measured
    // from: 5.0 gives 4.75. A linked follower uses 3.0 whatever its distance_.
    const float maxDistance = impl.followerLink_ ? 3.0f : 0.95f * impl.distance_;
    auto* pFollow = new NavFollowActor(pBody, &targetBody, 1.0f, maxDistance);
    if (followUntilDeathOrTermination())
        pFollow->setUseSightings(false);
    pBody->setDestination(NavMobileActor::Destination(pFollow));
}

double VLLogFollowOperation::doUpdate()
{
    VLLogFollowOperationImpl& impl = *pImpl_;
    // A plain follow, with neither a callback nor finish on reach, does not end by being close.
    if ((impl.reachCallback_ || impl.finishOnReach_) && hasTarget() && impl.pFollower_)
    {
        // With distance 5, a follower clearance of 0.5 and a target clearance of 1, reach is 6.5.
        // The squares are compared, here against 42.25, which saves a square root.
        const float reach = impl.distance_ + clearanceOf(*impl.pFollower_) + clearanceOf(*target());
        MexPoint3d a;
        MexPoint3d b;
        impl.pFollower_->W4dSubject::position(&a);
        target()->W4dSubject::position(&b);
        if (a.sqrEuclideanDistance(b) < reach * reach)
        {
            // Once: the order is finished from here on.
            if (impl.reachCallback_ && !isFinished())
                impl.reachCallback_();
            setFinished();
        }
    }
    // Giving up finishes the order without calling the reach callback.
    if (impl.giveUpTime_ != 0.0 && worldTimeNow() >= impl.giveUpTime_)
        setFinished();
    return 1.0;
}

// A network copy or a user order answers false at once, so a player can still send away a creature
// that holds a place of power.
bool VLLogFollowOperation::targetCheck()
{
    VLLogActor* pFollower = pImpl_->pFollower_;
    return !isNetworkCopy() && !isUserOrder() && pFollower && pFollower->occupiesPlaceOfPower() &&
           target()->hasFollower(pFollower);
}

// Events other than 1 and codes not listed here answer true and change nothing.
bool VLLogFollowOperation::onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t code)
{
    if (event != 1)
        return true;
    VLLogFollowOperationImpl& impl = *pImpl_;
    switch (code)
    {
    case 7:
        // Judged by the race the target has now: the answer is false when the follower is hostile
        // to it or there is no follower.
        if (hasTarget() && pSubject == static_cast<W4dSubject*>(target()))
            return impl.pFollower_ && !impl.pFollower_->isHostileTo(target()->race());
        break;
    case 14:
    case 17:
        // Takes only the link; the body keeps its destination and observer.
        removeLink();
        break;
    case 15:
    case 18:
        if (hasTarget() && impl.pFollower_)
        {
            // Restores the link taken by codes 14 and 17, but not for an order made without one.
            if (impl.followerLink_ && !target()->hasFollower(impl.pFollower_))
                target()->addFollower(impl.pFollower_);
            // Builds the destination again on the navigation body the target has now. An order not
            // yet started leaves this to doStart().
            if (impl.pFollower_->isMobile() && isStarted())
                startFollowing();
        }
        break;
    default:
        break;
    }
    return true;
}

// Asks the target whether the link exists, so a second call, as from the destructor after
// doFinish(), does nothing.
void VLLogFollowOperation::removeLink()
{
    VLLogActor* pFollower = pImpl_->pFollower_;
    if (hasTarget() && pFollower && target()->hasFollower(pFollower))
        target()->removeFollower(pFollower);
}

void VLLogFollowOperation::stopFollowing()
{
    // Also covers a body that was deleted: actorDeleted() has cleared the flag, so the body is not
    // touched.
    if (!pImpl_->observing_)
        return;
    NavMobileActor* pBody = followerBody();
    pBody->cancelDestination();
    pBody->removeObserver(this);
    pImpl_->observing_ = false;
}

void VLLogFollowOperation::doFinish()
{
    onTargetLost();
    pImpl_->state_ = 0;
}

void VLLogFollowOperation::onTargetLost()
{
    removeLink();
    stopFollowing();
}

void VLLogFollowOperation::failed(NavMobileActor&)
{
    // A computer player's wizard may first use an object that blocks its way to the target.
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pImpl_->pFollower_);
    if (pMobile && pMobile->isAIWizard() && pMobile->hasNavActor() && hasTarget())
    {
        MexPoint3d point;
        target()->W4dSubject::position(&point);
        // True means the wizard goes to the blocking object first, so this order is left
        // unfinished.
        if (VLLogOperationUse::useBlockingObject(pMobile, point, target()))
            return;
    }
    setFinished();
}

void VLLogFollowOperation::actorDeleted(NavMobileActor&)
{
    // The body is going away, so neither stopFollowing() nor the destructor may try to remove the
    // observer from it.
    pImpl_->observing_ = false;
}

bool VLLogFollowOperation::needsBroadcast() const
{
    return pImpl_->pFollower_ && pImpl_->pFollower_->isNetworkDriver();
}

// Without a session's broker, or without a target, nothing is sent and no command id is set.
void VLLogFollowOperation::broadcast(std::int32_t mode)
{
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
    if (!needsBroadcast() || !pBroker || !hasTarget())
        return;
    // Both ids travel in 16 bits, so they must stay below 65536 to arrive unchanged.
    setCommandId(pBroker->sendFollow(static_cast<std::uint16_t>(pImpl_->pFollower_->clientData()),
                                     static_cast<std::uint16_t>(target()->clientData()),
                                     static_cast<std::uint32_t>(mode), pImpl_->finishOnReach_));
}

void VLLogFollowOperation::displayWaypoint(std::int32_t kind)
{
    // Asked once, at the first waypoint shown, and shared by all follow orders from then on.
    static const bool axisMarkers = axisMarkersWanted();
    displayTargetWaypoint(kind, "waypointnextfollowcircle", "waypointfollowarrow", "waypointfollowcircle",
                          axisMarkers);
}

void VLLogFollowOperation::setFlag(bool finishOnReach)
{
    pImpl_->finishOnReach_ = finishOnReach;
}

bool VLLogFollowOperation::finishOnReach() const
{
    return pImpl_->finishOnReach_;
}

// An absolute moment, not a span: to give up in 30 seconds, pass worldTimeNow() + 30.
void VLLogFollowOperation::setGiveUpTime(double time)
{
    pImpl_->giveUpTime_ = time;
}

double VLLogFollowOperation::giveUpTime() const
{
    return pImpl_->giveUpTime_;
}

float VLLogFollowOperation::distance() const
{
    return pImpl_->distance_;
}

bool VLLogFollowOperation::followerLink() const
{
    return pImpl_->followerLink_;
}

bool VLLogFollowOperation::finishAtStart() const
{
    return pImpl_->finishAtStart_;
}

bool VLLogFollowOperation::hasReachCallback() const
{
    return static_cast<bool>(pImpl_->reachCallback_);
}

VLLogActor* VLLogFollowOperation::follower() const
{
    return pImpl_->pFollower_;
}

void VLLogFollowOperation::print(std::ostream& out) const
{
    out << "VLLogFollowOperation:\n";
    out << "VLLogFollowOperationImpl "
        << (pImpl_->state_ == 0 ? "Ready to move or Follow" : pImpl_->state_ == 1 ? "Following target" : "Unknown state")
        << '\n';
}

void perWrite(PerOstream& out, const VLLogFollowOperationImpl& impl)
{
    out << impl.pFollower_ << impl.followerLink_;
    // Only the fact that a callback was set can be saved; the function itself cannot.
    perWriteRaw(out, static_cast<std::uint8_t>(impl.reachCallback_ ? 1 : 0));
    out << impl.finishOnReach_ << impl.distance_ << impl.giveUpTime_;
}

void perRead(PerIstream& in, VLLogFollowOperationImpl& impl)
{
    in >> impl.pFollower_ >> impl.followerLink_;
    std::uint8_t hadCallback = 0;
    perReadRaw(in, hadCallback);
    impl.finishAtStart_ = hadCallback != 0;
    in >> impl.finishOnReach_ >> impl.distance_ >> impl.giveUpTime_;
    // These describe the running process, not the saved order. With observing_ false,
    // startFollowing() adds the observer to the loaded body.
    impl.reachCallback_ = nullptr;
    impl.state_ = 0;
    impl.observing_ = false;
}

void perWrite(PerOstream& out, const VLLogFollowOperation& operation)
{
    out << static_cast<const VLLogOperationWithTarget&>(operation)
        << static_cast<const NavMobileActorObserver&>(operation) << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogFollowOperation& operation)
{
    in >> static_cast<VLLogOperationWithTarget&>(operation) >> static_cast<NavMobileActorObserver&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    // The other methods use the body unchecked, so a missing one must fail the read. An earlier
    // failure keeps its own message.
    if (!operation.pImpl_ && !in.failed())
        in.fail("a saved follow operation has no body");
}
