/*
 * Walks an actor to a point by giving its navigation body a destination and reacting to the body's
 * callbacks. The operation's start registers it as an observer and sends the body off; arrived and
 * failed then shorten or clear the path, and doIsFinished reads an empty path with a still body as
 * the end. The destination mirrors the path point being walked to. The observing flag tells
 * whether the body may still be used, so code that touches the body outside its callbacks has to
 * respect it.
 */
#include "game/logic/orders/movetooperation.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/impl/movetooperationimpl.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "persistence/list.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <ostream>

VLLogMoveToOperation::VLLogMoveToOperation(VLLogMobileActor* pActor, const MexPoint3d& destination, bool fromNetwork,
                                           float tolerance)
    : VLLogOperation(VLLogOperationType::MOVE_TO), pImpl_(new VLLogMoveToOperationImpl)
{
    // The destination is stored twice: as the current target and as the sole path entry. The path
    // entry is what keeps doIsFinished false until arrival or failure.
    VLLogMoveToOperationImpl& impl = *pImpl_;
    impl.pActor_ = pActor;
    impl.destination_ = destination;
    impl.path_.push_back(destination);
    impl.tolerance_ = tolerance;
    impl.fromNetwork_ = fromNetwork;
}

// The body stays null until perRead fills it; the destructor allows for that, but the other
// methods dereference it unchecked.
VLLogMoveToOperation::VLLogMoveToOperation(PerConstructor) : VLLogOperation(PerConstructor{}), pImpl_(nullptr) {}

VLLogMoveToOperation::~VLLogMoveToOperation()
{
    if (pImpl_)
    {
        pImpl_->path_.clear();
        // The navigation body must drop this observer before the object goes, or it would call
        // back into freed memory. After actorDeleted the flag is false and the body is left alone.
        if (pImpl_->observing_ && pImpl_->pActor_)
            pImpl_->pActor_->navActor().removeObserver(this);
        // This tests the base class's network copy flag, not fromNetwork_, which governs
        // broadcasting. A move read from a saved game is not broadcast, yet can still announce a
        // command id it was saved with. The id lives in the base part, which is still intact here.
        if (NetNetwork::instance().isSessionOpen() && !isNetworkCopy())
            announceCommandId();
    }
    delete pImpl_;
}

void VLLogMoveToOperation::sendBody()
{
    VLLogMoveToOperationImpl& impl = *pImpl_;
    NavMobileActor& body = impl.pActor_->navActor();
    auto* pDestination = new NavExplicitDestination(&body, impl.destination_, impl.ontoPlaceOfPower_ ? 0 : 1);
    // -1.0 is a marker for "not set", so the destination then keeps its own tolerance; other
    // values are passed on.
    if (impl.tolerance_ != -1.0f)
        pDestination->setTolerance(impl.tolerance_);
    body.setDestination(NavMobileActor::Destination(pDestination));
}

void VLLogMoveToOperation::doStart()
{
    VLLogMoveToOperationImpl& impl = *pImpl_;
    if (!impl.pActor_)
        return;
    // doFinish stops the body but leaves the observer registered, so a move started again after an
    // interruption must not register a second time.
    if (!impl.observing_)
    {
        impl.pActor_->navActor().addObserver(this);
        impl.observing_ = true;
    }
    sendBody();
}

double VLLogMoveToOperation::doUpdate()
{
    // A time of 0.0 switches the limit off. With a limit of 100.0, an update at 99.0 changes
    // nothing and one at 101.0 sets the finished flag. That flag alone does not stop the body:
    // stopping follows at the next checkFinished, which calls stop and so doFinish.
    if (pImpl_->giveUpTime_ != 0.0 && worldTimeNow() >= pImpl_->giveUpTime_)
        setFinished();
    return 2.0;
}

void VLLogMoveToOperation::doFinish()
{
    // A body that has gone (its actor is being deleted) has nothing left to stop.
    if (pImpl_->observing_)
        pImpl_->pActor_->navActor().stopAndClear();
}

bool VLLogMoveToOperation::doIsFinished()
{
    const VLLogMoveToOperationImpl& impl = *pImpl_;
    // The observing test comes first so that a deleted body is not asked whether it moves. A body
    // that stands still while a path point remains does not count as finished, which leaves room
    // for the move to be resumed.
    const bool moving = impl.observing_ && impl.pActor_->navActor().isMoving();
    return isStarted() && !moving && impl.path_.empty();
}

bool VLLogMoveToOperation::needsBroadcast() const
{
    return !pImpl_->fromNetwork_;
}

void VLLogMoveToOperation::broadcast(std::int32_t mode)
{
    // Without a session nothing is sent and no id assigned.
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
    if (!NetNetwork::instance().isSessionOpen() || !pBroker || !pImpl_->pActor_)
        return;
    const VLLogMoveToOperationImpl& impl = *pImpl_;
    // The id returned for the message is kept so that the destructor can tell the other players
    // which order has ended.
    setCommandId(pBroker->sendMoveTo(static_cast<std::uint16_t>(impl.pActor_->clientData()), impl.destination_,
                                     impl.tolerance_, static_cast<std::uint32_t>(mode), impl.ontoPlaceOfPower_));
}

void VLLogMoveToOperation::actorDeleted(NavMobileActor&)
{
    // From here on doFinish, doIsFinished and the destructor skip the navigation body, which is
    // going away.
    pImpl_->observing_ = false;
}

void VLLogMoveToOperation::updateActorNow()
{
    // Without this the finished test could wait for the next regular update, up to 2.0 seconds
    // after doUpdate last answered.
    pImpl_->pActor_->scheduleUpdateBy(SimManager::instance().simTime().time());
}

// Moves on to the next path point or ends the move. With the path A, B, reaching A leaves B as
// front and new destination; reaching B empties the path, and the requested update then finds the
// move finished.
void VLLogMoveToOperation::arrived(NavMobileActor& body)
{
    VLLogMoveToOperationImpl& impl = *pImpl_;
    if (!impl.path_.empty())
        impl.path_.pop_front();
    body.stopAndClear();
    if (impl.path_.empty())
    {
        updateActorNow();
        return;
    }
    // The destination has to follow the front of the path, since sendBody, the waypoint marker and
    // failed all read it rather than the path.
    impl.destination_ = impl.path_.front();
    auto* pDestination = new NavExplicitDestination(&body, impl.destination_, 1);
    if (impl.tolerance_ != -1.0f)
        pDestination->setTolerance(impl.tolerance_);
    body.setDestination(NavMobileActor::Destination(pDestination));
}

void VLLogMoveToOperation::failed(NavMobileActor& body)
{
    body.stopAndClear();
    // An empty path makes doIsFinished true, so a failed move ends just as a completed one does,
    // without a separate failure result.
    pImpl_->path_.clear();
    updateActorNow();
    // A computer wizard blocked by a usable object uses it, then resumes the move.
    VLLogMobileActor* pActor = pImpl_->pActor_;
    // Putting the current destination back makes the path non-empty again, so the move stays
    // unfinished and its next start sends the body to the same point.
    if (pActor->isAIWizard() && VLLogOperationUse::useBlockingObject(pActor, pImpl_->destination_, nullptr))
        pImpl_->path_.push_back(pImpl_->destination_);
}

void VLLogMoveToOperation::setGiveUpTime(double time)
{
    pImpl_->giveUpTime_ = time;
}

double VLLogMoveToOperation::giveUpTime() const
{
    return pImpl_->giveUpTime_;
}

void VLLogMoveToOperation::setOntoPlaceOfPower(bool on)
{
    pImpl_->ontoPlaceOfPower_ = on;
}

bool VLLogMoveToOperation::isOntoPlaceOfPower() const
{
    return pImpl_->ontoPlaceOfPower_;
}

bool VLLogMoveToOperation::ontoPlaceOfPower() const
{
    return pImpl_->ontoPlaceOfPower_;
}

void VLLogMoveToOperation::destination(MexPoint2d* pPoint) const
{
    *pPoint = MexPoint2d(pImpl_->destination_.x(), pImpl_->destination_.y());
}

const MexPoint3d& VLLogMoveToOperation::destination() const
{
    return pImpl_->destination_;
}

std::size_t VLLogMoveToOperation::pathSize() const
{
    return pImpl_->path_.size();
}

float VLLogMoveToOperation::tolerance() const
{
    return pImpl_->tolerance_;
}

bool VLLogMoveToOperation::isFromNetwork() const
{
    return pImpl_->fromNetwork_;
}

VLLogMobileActor* VLLogMoveToOperation::actor() const
{
    return pImpl_->pActor_;
}

void VLLogMoveToOperation::displayWaypoint(std::int32_t kind)
{
    // The registry is read at the first marker of this class and the answer kept for the rest of
    // the run.
    static const bool axisMarkers = axisMarkersWanted();
    const MexPoint3d& point = pImpl_->destination_;
    // The marker is raised by 0.01: a destination at height 5.0 puts the circle at 5.01 and,
    // through makeMarker, the arrow at 6.01.
    const MexTransform3d at(MexPoint3d(point.x(), point.y(), point.z() + 0.01f));
    setWaypointMarker(kind == 0 ? makeMarker("waypointnextmovecircle", "waypointmovearrow", at, axisMarkers)
                                : makeMarker("waypointmovecircle", "", at, axisMarkers));
}

void VLLogMoveToOperation::print(std::ostream& out) const
{
    const VLLogMoveToOperationImpl& impl = *pImpl_;
    MexPoint3d position;
    if (impl.pActor_)
        impl.pActor_->W4dSubject::position(&position);
    out << "VLLogMoveToOperation, dest " << impl.destination_ << "  pos " << position << '\n';
    out << "  range " << position.euclideanDistance(impl.destination_);
    if (impl.tolerance_ != -1.0f)
        out << " (tolerance " << impl.tolerance_ << ")";
    out << "\n  path_.size " << impl.path_.size() << '\n';
}

void perWrite(PerOstream& out, const VLLogMoveToOperationImpl& impl)
{
    // perRead must take these fields in the same order. The network and observing flags are not
    // written, because reading sets both to fixed values.
    out << impl.pActor_ << impl.destination_ << impl.path_ << impl.reservedWord_ << impl.tolerance_
        << impl.ontoPlaceOfPower_ << impl.giveUpTime_;
}

void perRead(PerIstream& in, VLLogMoveToOperationImpl& impl)
{
    // The move's actor is the one whose orders hold it, read before them.
    perReadLinkPointer(in, impl.pActor_);
    in >> impl.destination_ >> impl.path_ >> impl.reservedWord_ >> impl.tolerance_ >>
        impl.ontoPlaceOfPower_ >> impl.giveUpTime_;
    // A move read from a saved game is never sent to the other players.
    impl.fromNetwork_ = true;
    // No body is being watched yet after reading, so the next doStart registers the observer and
    // sends the body off again.
    impl.observing_ = false;
}

void perWrite(PerOstream& out, const VLLogMoveToOperation& operation)
{
    out << static_cast<const VLLogOperation&>(operation) << static_cast<const NavMobileActorObserver&>(operation)
        << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogMoveToOperation& operation)
{
    in >> static_cast<VLLogOperation&>(operation) >> static_cast<NavMobileActorObserver&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    // A null body would crash the first accessor called, so the read is failed instead; an earlier
    // failure keeps its own message.
    if (!operation.pImpl_ && !in.failed())
        in.fail("a saved move-to operation has no body");
}
