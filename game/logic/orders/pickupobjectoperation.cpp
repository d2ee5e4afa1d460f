/*
 * Runs the order to fetch an object: walk to it, stop close by, pick it up, and end when the
 * object is gone. doStart sends the navigation body off, and doUpdate then checks the distance at
 * intervals and goes through stopping and picking up in separate updates. The end normally comes
 * through beNotified, when the object reports that it has left the world, or through the body's
 * report of a failed walk. The state lies in an owned body object, whose observing_ flag tells
 * whether the navigation body may still be touched and whose holdingMotion_ flag tells whether its
 * motion mode must be given back.
 */
#include "game/logic/orders/pickupobjectoperation.hpp"

#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/impl/pickupobjectoperationimpl.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/bodystate.hpp"
#include "navigation/explicitdestination.hpp"
#include "network/network.hpp"

#include <cmath>
#include <ostream>

namespace
{
constexpr double UPDATE_INTERVAL = 0.3;
// 0.8 squared.
constexpr float PICK_UP_RANGE_SQUARED = 0.64f;
// The object's event when it leaves the world.
constexpr std::int32_t LEFT_WORLD = 4;

// Height is left out, so an object above or below the picker counts as near. Offsets of 0.5 and
// 0.6 give 0.25 + 0.36 = 0.61, within the 0.64 limit; 0.6 and 0.6 give 0.72, outside it.
float sqrDistance2d(const MexPoint3d& a, const MexPoint3d& b)
{
    const float dx = a.x() - b.x();
    const float dy = a.y() - b.y();
    return dx * dx + dy * dy;
}
} // namespace

VLLogPickUpObjectOperation::VLLogPickUpObjectOperation(VLLogMobileActor* pPicker, VLLogHandHeldObject* pObject)
    : VLLogOperation(VLLogOperationType::PICK_UP_OBJECT), pImpl_(new VLLogPickUpObjectOperationImpl)
{
    pImpl_->pPicker_ = pPicker;
    pImpl_->pObject_ = pObject;
    if (pObject)
        pObject->attach(this);
}

VLLogPickUpObjectOperation::VLLogPickUpObjectOperation(PerConstructor)
    : VLLogOperation(PerConstructor{}), pImpl_(nullptr)
{
}

VLLogPickUpObjectOperation::~VLLogPickUpObjectOperation()
{
    // The body object is null when the operation was made for reading and the read did not supply
    // one.
    if (pImpl_)
    {
        if (pImpl_->pObject_)
            pImpl_->pObject_->detach(this);
        // Must come before the observer is removed and while observing_ is still true, as
        // releaseMotion reaches the navigation body only then.
        releaseMotion();
        if (pImpl_->observing_ && pImpl_->pPicker_)
            pImpl_->pPicker_->navActor().removeObserver(this);
        if (!isNetworkCopy())
            announceCommandId();
    }
    delete pImpl_;
}

// Can be called at any time: without a held mode it does nothing, so the pick-up, doFinish and the
// destructor each call it without asking first. The flag is cleared even when the body is gone.
void VLLogPickUpObjectOperation::releaseMotion()
{
    VLLogPickUpObjectOperationImpl& impl = *pImpl_;
    if (impl.holdingMotion_ && impl.pPicker_ && impl.observing_)
        impl.pPicker_->navActor().releaseMotionMode();
    impl.holdingMotion_ = false;
}

void VLLogPickUpObjectOperation::doStart()
{
    VLLogPickUpObjectOperationImpl& impl = *pImpl_;
    if (!impl.pPicker_)
        return;
    NavMobileActor& body = impl.pPicker_->navActor();
    // Guards against a second registration if the order is started again.
    if (!impl.observing_)
    {
        body.addObserver(this);
        impl.observing_ = true;
    }
    if (!impl.pObject_)
        return;
    // Movement left from an earlier order is dropped before the new destination is set. The
    // destination is the object's position at this moment; doUpdate does not renew it.
    body.stopAndClear();
    impl.destination_ = NavMobileActor::Destination(new NavExplicitDestination(&body, impl.pObject_->position(), 0));
    body.setDestination(impl.destination_);
}

double VLLogPickUpObjectOperation::doUpdate()
{
    VLLogPickUpObjectOperationImpl& impl = *pImpl_;
    if (!impl.pPicker_ || !impl.pObject_)
        return UPDATE_INTERVAL;
    VLLogMobileActor& picker = *impl.pPicker_;
    // The distance is measured from the picker's current position, so it does not matter whether
    // the walk itself has reported an arrival.
    if (sqrDistance2d(picker.globalTransform().position(), impl.pObject_->position()) > PICK_UP_RANGE_SQUARED)
        return UPDATE_INTERVAL;
    if (picker.isMoving())
    {
        // Holding the motion mode only keeps a flyer low; the body stops here as well, so that the
        // pick-up comes at the next update.
        if (impl.observing_)
        {
            NavMobileActor& body = picker.navActor();
            // The mode is taken once and so released once, while the destination is cancelled
            // again at each update that still finds the picker moving. For example, an actor in
            // range and moving at second 10.0 is told to stop, and if it stands at 10.3 it picks
            // up then.
            if (!impl.holdingMotion_)
            {
                body.holdMotionMode(NavMotionMode::GROUND);
                impl.holdingMotion_ = true;
            }
            body.cancelDestination();
        }
        return UPDATE_INTERVAL;
    }
    // A network copy waits for the picker's driver to pick up: its type 14 takes the object out of
    // the world here too, which ends the copy.
    if (isNetworkCopy())
        return UPDATE_INTERVAL;
    // The pick-up takes the object out of the world, which ends this order.
    picker.pickUpObject(*impl.pObject_, false);
    // By now beNotified may have set pObject_ to null from within the pick-up, so the object must
    // not be used from here on.
    releaseMotion();
    return UPDATE_INTERVAL;
}

void VLLogPickUpObjectOperation::doFinish()
{
    // Stops the walk of an order that ends early; the body is left alone once actorDeleted has
    // cleared observing_.
    if (pImpl_->observing_ && pImpl_->pPicker_)
        pImpl_->pPicker_->navActor().cancelDestination();
    releaseMotion();
}

bool VLLogPickUpObjectOperation::doIsFinished()
{
    return pImpl_->pObject_ == nullptr;
}

bool VLLogPickUpObjectOperation::needsBroadcast() const
{
    return pImpl_->pPicker_ && pImpl_->pPicker_->isNetworkDriver();
}

void VLLogPickUpObjectOperation::broadcast(std::int32_t mode)
{
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
    const VLLogPickUpObjectOperationImpl& impl = *pImpl_;
    // needsBroadcast also proves that the picker is not null, which the lines below rely on.
    if (!NetNetwork::instance().isSessionOpen() || !pBroker || !needsBroadcast())
        return;
    const MexPoint3d at = impl.pObject_ ? impl.pObject_->position() : impl.pPicker_->globalTransform().position();
    // The picker's client id is sent as 16 bits. The id the broker returns is kept as this order's
    // command id.
    setCommandId(pBroker->sendPickUp(static_cast<std::uint16_t>(impl.pPicker_->clientData()), at,
                                     static_cast<std::uint32_t>(mode)));
}

void VLLogPickUpObjectOperation::forgetObject()
{
    pImpl_->pObject_ = nullptr;
    setFinished();
}

bool VLLogPickUpObjectOperation::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    // Event 0 counts whatever its data, event 1 only with data 4. An event 1 with another code
    // leaves the order running and still observing.
    if (pSubject != pImpl_->pObject_ || !(event == 0 || (event == 1 && data == LEFT_WORLD)))
        return true;
    // The subject lets go of the operation itself on the answer false.
    forgetObject();
    return false;
}

void VLLogPickUpObjectOperation::actorDeleted(NavMobileActor&)
{
    // The body is going away: with both flags false, neither releaseMotion, doFinish nor the
    // destructor calls it again.
    pImpl_->observing_ = false;
    pImpl_->holdingMotion_ = false;
}

void VLLogPickUpObjectOperation::failed(NavMobileActor&)
{
    VLLogPickUpObjectOperationImpl& impl = *pImpl_;
    // An AI wizard whose way is blocked first tries to use the object in its way; if that succeeds
    // the order stays alive. In every other case a failed walk ends it, though the object still
    // lies in the world.
    if (impl.pPicker_ && impl.pPicker_->isAIWizard() && impl.pObject_ &&
        VLLogOperationUse::useBlockingObject(impl.pPicker_, impl.pObject_->position(), nullptr))
        return;
    setFinished();
}

bool VLLogPickUpObjectOperation::hasObject() const
{
    return pImpl_->pObject_ != nullptr;
}

VLLogHandHeldObject* VLLogPickUpObjectOperation::object() const
{
    return pImpl_->pObject_;
}

// The point is written only when the answer is true; on false the caller's value stays as it was.
bool VLLogPickUpObjectOperation::objectPosition(MexPoint2d* pPoint) const
{
    // A load places its objects one at a time: an order may name one that is not back yet.
    if (!pImpl_->pObject_ || !pImpl_->pObject_->isInWorld())
        return false;
    const MexPoint3d at = pImpl_->pObject_->position();
    *pPoint = MexPoint2d(at.x(), at.y());
    return true;
}

VLLogMobileActor* VLLogPickUpObjectOperation::picker() const
{
    return pImpl_->pPicker_;
}

void VLLogPickUpObjectOperation::displayWaypoint(std::int32_t kind)
{
    if (!pImpl_->pObject_)
        return;
    // Asked once, at the first marker shown, and the answer is then kept for later ones.
    static const bool axisMarkers = axisMarkersWanted();
    const MexPoint3d point = pImpl_->pObject_->position();
    const MexTransform3d at(MexPoint3d(point.x(), point.y(), point.z() + 0.01f));
    setWaypointMarker(kind == 0 ? makeMarker("waypointnextpickupcircle", "waypointpickuparrow", at, axisMarkers)
                                : makeMarker("waypointpickupcircle", "", at, axisMarkers));
}

void VLLogPickUpObjectOperation::print(std::ostream& out) const
{
    const VLLogPickUpObjectOperationImpl& impl = *pImpl_;
    out << "VLLogPickUpOperation";
    if (impl.pObject_ && impl.pPicker_)
        out << "Distance to target object (2d): "
            << std::sqrt(sqrDistance2d(impl.pPicker_->globalTransform().position(), impl.pObject_->position())) << "m";
    else
        out << "[Object removed from world!]";
    out << "followOrderUntilDeathOrTermination " << (followUntilDeathOrTermination() ? 1 : 0) << '\n';
}

void perWrite(PerOstream& out, const VLLogPickUpObjectOperationImpl& impl)
{
    out << impl.pPicker_ << impl.pObject_;
}

void perRead(PerIstream& in, VLLogPickUpObjectOperationImpl& impl)
{
    in >> impl.pPicker_ >> impl.pObject_;
    // The two flags are not saved. Starting at false, they keep a loaded order from releasing a
    // mode or removing an observer before doStart has registered it with the body.
    impl.observing_ = false;
    impl.holdingMotion_ = false;
}

void perWrite(PerOstream& out, const VLLogPickUpObjectOperation& operation)
{
    // Both base parts go before the body object, in the sequence perRead expects.
    out << static_cast<const VLLogOperation&>(operation) << static_cast<const NavMobileActorObserver&>(operation)
        << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogPickUpObjectOperation& operation)
{
    in >> static_cast<VLLogOperation&>(operation) >> static_cast<NavMobileActorObserver&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    // The other methods use pImpl_ without a check, so a save without a body object is refused
    // here.
    if (!operation.pImpl_ && !in.failed())
    {
        in.fail("a saved pick-up operation has no body");
        return;
    }
    // The link takes the address of a field inside the body object, so it can be registered only
    // after that has been read.
    if (!in.failed())
        VLLogPersistence::instance().registerObserverLink(&operation, &operation.pImpl_->pObject_);
}
