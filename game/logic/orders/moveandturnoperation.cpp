/*
 * Carries out an order to walk to a position and end up facing a given point, optionally after a
 * delay. A start registers the operation as an observer of the actor's navigation body and either
 * sets off or leaves the order waiting for an update to do so. The body then reports arrival,
 * failure or its own deletion through callbacks. The observing flag doubles as the sign that the
 * body still exists, so it is checked before the body is touched outside the start and the
 * callbacks. A driven actor's order is also sent over the network, with the delay packed as the
 * bits of a float.
 */
#include "game/logic/orders/moveandturnoperation.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/impl/moveandturnoperationimpl.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "maths/epsilon.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <bit>
#include <cmath>
#include <ostream>

namespace
{
constexpr double UPDATE_INTERVAL = 1.0;

bool nearlyEqual(float a, float b)
{
    return std::fabs(a - b) < MexEpsilon::instance();
}
} // namespace

VLLogMoveAndTurnOperation::VLLogMoveAndTurnOperation(VLLogMobileActor* pActor, const MexPoint3d& position,
                                                     const MexPoint3d& facePoint, std::int32_t returnKind,
                                                     double delay)
    : VLLogOperation(VLLogOperationType::MOVE_AND_TURN), pImpl_(new VLLogMoveAndTurnOperationImpl)
{
    // Nothing is asked of the actor yet; its body is first used when the operation starts, so a
    // null actor is accepted here.
    VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    impl.returnKind_ = returnKind;
    impl.pActor_ = pActor;
    impl.position_ = position;
    impl.facePoint_ = facePoint;
    impl.delay_ = delay;
}

VLLogMoveAndTurnOperation::VLLogMoveAndTurnOperation(PerConstructor)
    : VLLogOperation(PerConstructor{}), pImpl_(nullptr)
{
}

VLLogMoveAndTurnOperation::~VLLogMoveAndTurnOperation()
{
    // There is no body when the operation was made for reading and the read did not supply one.
    if (pImpl_)
    {
        if (NetNetwork::instance().isSessionOpen() && !isNetworkCopy())
            announceCommandId();
        // The navigation body would otherwise keep a pointer to a deleted observer. Once the body
        // has reported its own deletion the flag is off and it is left alone.
        if (pImpl_->observing_ && pImpl_->pActor_)
            pImpl_->pActor_->navActor().removeObserver(this);
    }
    delete pImpl_;
}

VLLogMoveAndTurnOperation* VLLogMoveAndTurnOperation::fromMessageFlags(VLLogMobileActor* pActor,
                                                                       const MexPoint3d& position,
                                                                       const MexPoint3d& facePoint,
                                                                       std::uint32_t firstFlag,
                                                                       std::uint32_t secondFlag)
{
    // This undoes the packing in broadcast: a delay of 1.5 travels as the bits 0x3FC00000 and
    // comes back as 1.5.
    const float delay = std::bit_cast<float>(secondFlag);
    // A delay that is not a number, infinite or negative becomes 0.0, so a received value cannot
    // upset the start time.
    return new VLLogMoveAndTurnOperation(pActor, position, facePoint, static_cast<std::int32_t>(firstFlag),
                                         std::isfinite(delay) && delay > 0.0f ? delay : 0.0);
}

void VLLogMoveAndTurnOperation::setOff()
{
    VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    NavMobileActor& body = impl.pActor_->navActor();
    auto* pDestination = new NavExplicitDestination(&body, impl.position_, 1);
    const float dx = impl.facePoint_.x() - impl.position_.x();
    const float dy = impl.facePoint_.y() - impl.position_.y();
    // The heading runs from the destination to the face point: position (10, 20) and face point
    // (13, 24) give (3, 4). When the two points coincide there is no direction to face, so no
    // final heading is set.
    if (std::fabs(dx) >= MexEpsilon::instance() || std::fabs(dy) >= MexEpsilon::instance())
        pDestination->setFinalHeading(MexVec2(dx, dy));
    body.setDestination(NavMobileActor::Destination(pDestination));
    impl.state_ = VLLogMoveAndTurnOperationImpl::ON_THE_WAY;
}

void VLLogMoveAndTurnOperation::doStart()
{
    VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    if (!impl.pActor_)
        return;
    // Stopping leaves the observation in place, so a restarted operation must not register a
    // second time.
    if (!impl.observing_)
    {
        impl.pActor_->navActor().addObserver(this);
        impl.observing_ = true;
    }
    // A start after a stop finds the state waiting already; one after a load may not.
    impl.state_ = VLLogMoveAndTurnOperationImpl::WAITING;
    const double now = worldTimeNow();
    // The delay counts from this start: at time 100 a delay of 2.5 gives 102.5, and a restart
    // counts the full delay again. Without a delay the start time equals now and the actor sets
    // off at once.
    impl.startTime_ = now + impl.delay_;
    if (impl.startTime_ > now)
        return;
    setOff();
}

double VLLogMoveAndTurnOperation::doUpdate()
{
    VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    // Once the actor is on the way there is nothing to steer here; the finished test and the
    // callbacks notice the end.
    if (impl.state_ != VLLogMoveAndTurnOperationImpl::WAITING || !impl.pActor_)
        return UPDATE_INTERVAL;
    if (std::fabs(impl.facePoint_.x() - impl.position_.x()) < 0.0001f &&
        nearlyEqual(impl.facePoint_.y(), impl.position_.y()))
    {
        setFinished();
        return UPDATE_INTERVAL;
    }
    const double now = worldTimeNow();
    // The actor is asked back exactly when the delay runs out: with a start time of 102.5 and the
    // clock at 101, the answer is 1.5 seconds.
    if (now < impl.startTime_)
        return impl.startTime_ - now;
    setOff();
    return UPDATE_INTERVAL;
}

bool VLLogMoveAndTurnOperation::doIsFinished()
{
    const VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    // A waiting order must not finish on an arrival left from an earlier move, so the state is
    // tested first. The observing flag comes before the body is asked, because the body may be
    // gone.
    return impl.state_ != VLLogMoveAndTurnOperationImpl::WAITING && impl.observing_ &&
           impl.pActor_->navActor().hasArrived();
}

void VLLogMoveAndTurnOperation::doFinish()
{
    VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    // Going back to waiting means that a stopped order which is started again sets a new
    // destination instead of counting as under way.
    impl.state_ = VLLogMoveAndTurnOperationImpl::WAITING;
    // A body that has gone (its actor is being deleted) has nothing left to stop.
    if (impl.observing_)
        impl.pActor_->navActor().stopAndClear();
}

bool VLLogMoveAndTurnOperation::needsBroadcast() const
{
    return pImpl_->pActor_ && pImpl_->pActor_->isNetworkDriver();
}

void VLLogMoveAndTurnOperation::broadcast(std::int32_t mode)
{
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
    if (!NetNetwork::instance().isSessionOpen() || !pBroker || !needsBroadcast())
        return;
    const VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    // The message field holds 32 bits, so the delay is narrowed from double to float and its bits
    // are sent unchanged.
    const auto delayBits = std::bit_cast<std::uint32_t>(static_cast<float>(impl.delay_));
    // The id handed back by the broker is kept, so that the order can later be found by it.
    setCommandId(pBroker->sendMoveAndTurn(static_cast<std::uint16_t>(impl.pActor_->clientData()), impl.position_,
                                          impl.facePoint_, static_cast<std::uint32_t>(impl.returnKind_), delayBits, 0,
                                          static_cast<std::uint32_t>(mode)));
}

void VLLogMoveAndTurnOperation::actorDeleted(NavMobileActor&)
{
    // From here on the destructor, the finished test and the stop all leave the body alone.
    pImpl_->observing_ = false;
}

void VLLogMoveAndTurnOperation::arrived(NavMobileActor& body)
{
    body.stopAndClear();
    // Asking for an update now lets the arrival be handled without waiting out the one-second
    // interval. The operation is not marked finished here.
    pImpl_->pActor_->scheduleUpdateBy(SimManager::instance().simTime().time());
}

void VLLogMoveAndTurnOperation::failed(NavMobileActor&)
{
    VLLogMobileActor* pActor = pImpl_->pActor_;
    // An AI wizard first tries to use whatever blocks the way to the position. If that succeeds
    // the move stays unfinished; in any other case the order is given up.
    if (pActor->isAIWizard() && VLLogOperationUse::useBlockingObject(pActor, pImpl_->position_, nullptr))
        return;
    setFinished();
}

void VLLogMoveAndTurnOperation::position(MexPoint2d* pPoint) const
{
    *pPoint = MexPoint2d(pImpl_->position_.x(), pImpl_->position_.y());
}

const MexPoint3d& VLLogMoveAndTurnOperation::position() const
{
    return pImpl_->position_;
}

const MexPoint3d& VLLogMoveAndTurnOperation::facePoint() const
{
    return pImpl_->facePoint_;
}

std::int32_t VLLogMoveAndTurnOperation::returnKind() const
{
    return pImpl_->returnKind_;
}

double VLLogMoveAndTurnOperation::delay() const
{
    return pImpl_->delay_;
}

double VLLogMoveAndTurnOperation::startTime() const
{
    return pImpl_->startTime_;
}

std::int32_t VLLogMoveAndTurnOperation::state() const
{
    return pImpl_->state_;
}

VLLogMobileActor* VLLogMoveAndTurnOperation::actor() const
{
    return pImpl_->pActor_;
}

MexRadians facingPointToward(const VLLogActor& actor, const MexPoint3d& point)
{
    // The transform works in place, so a copy is taken into the actor's own frame, where the x
    // axis is straight ahead.
    MexPoint3d local = point;
    actor.globalTransform().transformInverse(local);
    // The vertical axis crossed twice with the local vector leaves its horizontal part.
    const MexVec3 up(0.0f, 0.0f, 1.0f);
    MexVec3 across;
    MexVec3::crossProduct(up, MexVec3(local.x(), local.y(), local.z()), across);
    MexVec3 horizontal;
    // A local point of (3, 4, 5) gives (-4, 3, 0) from the first product and (3, 4, 0) from this
    // one, so the height is gone.
    MexVec3::crossProduct(across, up, horizontal);
    const float eps = MexEpsilon::instance();
    // A point straight above, below or at the actor leaves no horizontal direction, and the angle
    // is taken as zero.
    if (std::fabs(horizontal.x()) <= eps && std::fabs(horizontal.y()) <= eps && std::fabs(horizontal.z()) <= eps)
        return MexRadians(0.0f);
    return MexVec3(1.0f, 0.0f, 0.0f).signedAngleBetween(horizontal);
}

void VLLogMoveAndTurnOperation::print(std::ostream& out) const
{
    const VLLogMoveAndTurnOperationImpl& impl = *pImpl_;
    out << "VLLogMoveAndTurnOperation, " << impl.position_;
    if (impl.returnKind_ == FROM_AUTO_ATTACK)
        out << " [Returning from auto attack]";
    else if (impl.returnKind_ == FROM_SOS_RESPONSE)
        out << " [Returning from SOS response]";
    out << '\n';
    if (!impl.pActor_)
        return;
    const VLLogMobileActor& actor = *impl.pActor_;
    out << " angleToTurnToFace " << facingPointToward(actor, impl.facePoint_).asScalar() << '\n';
    MexVec3 xAxis;
    actor.globalTransform().xBasis(xAxis);
    const MexPoint3d& at = actor.globalTransform().position();
    const MexVec3 toFace(impl.facePoint_.x() - at.x(), impl.facePoint_.y() - at.y(), impl.facePoint_.z() - at.z());
    // This angle has no sign and includes the height difference, so it can differ from the one
    // printed above it.
    out << " Old angle to turn to face " << xAxis.angleBetween(toFace).asScalar() << '\n';
    // The body is printed only while it is observed, as it may already have been deleted.
    if (impl.observing_)
        out << actor.navActor();
}

void perWrite(PerOstream& out, const VLLogMoveAndTurnOperationImpl& impl)
{
    // The order and the raw form of the first two fields must match the read below.
    perWriteRaw(out, impl.state_);
    perWriteRaw(out, impl.returnKind_);
    out << impl.pActor_ << impl.position_ << impl.facePoint_ << impl.startTime_ << impl.delay_;
}

void perRead(PerIstream& in, VLLogMoveAndTurnOperationImpl& impl)
{
    perReadRaw(in, impl.state_);
    perReadRaw(in, impl.returnKind_);
    // The actor is the one whose orders hold the operation, read before them.
    perReadLinkPointer(in, impl.pActor_);
    in >> impl.position_ >> impl.facePoint_ >> impl.startTime_ >> impl.delay_;
    // The registration with the body does not survive a save, so the flag is cleared and the next
    // start registers anew.
    impl.observing_ = false;
}

void perWrite(PerOstream& out, const VLLogMoveAndTurnOperation& operation)
{
    out << static_cast<const VLLogOperation&>(operation) << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogMoveAndTurnOperation& operation)
{
    in >> static_cast<VLLogOperation&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    // Nearly every method uses the body without a test, so an operation without one must fail the
    // read.
    if (!operation.pImpl_ && !in.failed())
        in.fail("a saved move-and-turn operation has no body");
}
