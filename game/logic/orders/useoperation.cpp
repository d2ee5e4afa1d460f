/*
 * Walks a mobile actor to a spot beside a usable immobile actor and uses the object when the
 * navigation body reports arrival. The first update registers the order as an observer of the
 * body, picks a spot and sends the body there; after that arrived() and failed() decide how the
 * order goes on, and targetCheck() tells when it is over. The state in pImpl_ links these calls:
 * doUpdate() chooses a spot only in NOT_MOVING, so a return to that state makes the order choose
 * again.
 */
#include "game/logic/orders/useoperation.hpp"

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/impl/useoperationimpl.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/classdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/mobileactor.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"

#include <ostream>

namespace
{
constexpr double UPDATE_INTERVAL = 0.1;

// The target as a usable immobile actor; null for any other.
VLLogImmobileActor* usableObject(VLLogActor* pTarget)
{
    auto* pObject = dynamic_cast<VLLogImmobileActor*>(pTarget);
    return pObject && pObject->immobileData().usable() ? pObject : nullptr;
}

MexPoint3d along(const MexPoint3d& from, const MexVec3& axis, float distance)
{
    return MexPoint3d(from.x() + distance * axis.x(), from.y() + distance * axis.y(), from.z() + distance * axis.z());
}
} // namespace

VLLogOperationUse::VLLogOperationUse(VLLogMobileActor* pUser, VLLogActor* pObject)
    : VLLogOperationWithTarget(VLLogOperationType::MOVE_TO, pUser, pObject), pImpl_(new VLLogOperationUseImpl)
{
    pImpl_->pUser_ = pUser;
}

// Made for reading: there is no body until perRead() supplies one. The destructor copes with that,
// while methods such as doUpdate() use pImpl_ without a check.
VLLogOperationUse::VLLogOperationUse(PerConstructor) : VLLogOperationWithTarget(PerConstructor{}), pImpl_(nullptr) {}

VLLogOperationUse::~VLLogOperationUse()
{
    if (pImpl_)
    {
        // After actorDeleted() the flag is false, so a navigation body that has gone is not
        // touched.
        if (pImpl_->observing_ && pImpl_->pUser_)
            pImpl_->pUser_->navActor().removeObserver(this);
        // No command id is ever assigned: there is nothing to announce.
    }
    delete pImpl_;
}

double VLLogOperationUse::doUpdate()
{
    VLLogOperationUseImpl& impl = *pImpl_;
    if (impl.state_ != NOT_MOVING || !impl.pUser_)
        return UPDATE_INTERVAL;
    VLLogMobileActor& user = *impl.pUser_;
    NavMobileActor& body = user.navActor();
    if (!impl.observing_)
    {
        body.addObserver(this);
        impl.observing_ = true;
    }
    if (!hasTarget())
        return UPDATE_INTERVAL;

    const MexTransform3d& place = target()->globalTransform();
    const MexPoint3d objectAt = place.position();
    MexVec3 xAxis;
    place.xBasis(xAxis);
    const float r = user.physicalData().interactionClearance();
    const MexPoint3d front = along(objectAt, xAxis, r);
    const MexPoint3d back = along(objectAt, xAxis, -r);
    float frontDistance = 0.0f;
    float backDistance = 0.0f;
    std::uint32_t ignored = 0;
    // For a blocked way the distance is the one to the obstacle, so the two values are compared
    // only when both ways are clear.
    const bool frontClear = body.isWayClear(front, &frontDistance, &ignored) == NavMobileActor::WAY_CLEAR;
    const bool backClear = body.isWayClear(back, &backDistance, &ignored) == NavMobileActor::WAY_CLEAR;

    MexPoint3d spot;
    // The strict comparison gives ties to the back spot. With spots at (15.6, 5) and (14.4, 5), a
    // user at (18, 5.5) is about 2.5 from the front and 3.6 from the back and takes the front;
    // from (15, 8) both are about 3.1 away and it takes the back.
    if (frontClear && backClear)
        spot = frontDistance < backDistance ? front : back;
    else if (frontClear)
        spot = front;
    else if (backClear)
        spot = back;
    else if (!user.isAIWizard())
    {
        setFinished();
        return 0.0;
    }
    else
    {
        // An order to open the way has stopped this one: it chooses again when it starts again.
        if (useBlockingObject(&user, objectAt, target()))
            return UPDATE_INTERVAL;
        // Nothing could be opened, so the wizard's own place becomes the destination, with the
        // object still giving the final heading.
        spot = body.position();
    }

    auto* pDestination = new NavExplicitDestination(&body, spot, 1);
    const MexVec2 facing(objectAt.x() - spot.x(), objectAt.y() - spot.y());
    // A spot straight above or below the object gives no direction to face.
    if (facing.x() != 0.0f || facing.y() != 0.0f)
        pDestination->setFinalHeading(facing);
    body.setDestination(NavMobileActor::Destination(pDestination));
    impl.state_ = MOVING;
    return UPDATE_INTERVAL;
}

// Back in NOT_MOVING, a later doUpdate() chooses afresh. The user is reached only while observing_
// holds, as that flag is set only after pUser_ was found non-null.
void VLLogOperationUse::doFinish()
{
    pImpl_->state_ = NOT_MOVING;
    if (pImpl_->observing_)
        pImpl_->pUser_->navActor().stopAndClear();
}

void VLLogOperationUse::onTargetLost()
{
    if (pImpl_->observing_)
        pImpl_->pUser_->navActor().stopAndClear();
    pImpl_->state_ = NOT_MOVING;
}

bool VLLogOperationUse::targetCheck()
{
    if (!usableObject(target()))
        return true;
    // Arrival counts only once this order has sent the body off; in NOT_MOVING it could belong to
    // an earlier walk.
    if (pImpl_->state_ != NOT_MOVING && pImpl_->observing_ && pImpl_->pUser_->navActor().hasArrived())
        return true;
    return pImpl_->state_ == USED;
}

bool VLLogOperationUse::onTargetEvent(W4dSubject*, std::int32_t, std::int32_t)
{
    return true;
}

bool VLLogOperationUse::needsBroadcast() const
{
    return pImpl_->pUser_ && pImpl_->pUser_->isNetworkDriver();
}

void VLLogOperationUse::broadcast(std::int32_t) {}

void VLLogOperationUse::actorDeleted(NavMobileActor&)
{
    pImpl_->observing_ = false;
}

// USED ends the order at the next targetCheck() and keeps doUpdate() from choosing a new spot. It
// is set even when the target is no longer an immobile actor.
void VLLogOperationUse::arrived(NavMobileActor&)
{
    if (VLLogImmobileActor* pObject = dynamic_cast<VLLogImmobileActor*>(target()))
        pObject->use(pImpl_->pUser_);
    pImpl_->state_ = USED;
}

// The order's own target is excluded, otherwise a wizard stopped by the very object it is to use
// would be given a second order for it.
void VLLogOperationUse::failed(NavMobileActor&)
{
    VLLogMobileActor* pUser = pImpl_->pUser_;
    if (pUser->isAIWizard() && hasTarget() &&
        useBlockingObject(pUser, target()->globalTransform().position(), target()))
        return;
    setFinished();
}

VLLogOperationUse::State VLLogOperationUse::state() const
{
    return static_cast<State>(pImpl_->state_);
}

VLLogMobileActor* VLLogOperationUse::user() const
{
    return pImpl_->pUser_;
}

bool VLLogOperationUse::useBlockingObject(VLLogMobileActor* pActor, const MexPoint3d& point,
                                          const VLLogActor* pExcluded)
{
    float distance = 0.0f;
    std::uint32_t worldId = 0;
    if (pActor->navActor().isWayClear(point, &distance, &worldId) != NavMobileActor::WAY_BLOCKED_BY_OBJECT)
        return false;
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasActor(worldId))
        return false;
    VLLogActor& blocking = scenario.actor(worldId);
    VLLogImmobileActor* pObject = blocking.isImmobile() ? usableObject(&blocking) : nullptr;
    // An object in use is passed over: a wizard at (10.5, 15) heading for (13.5, 15) is told to
    // use the shut gate at (12, 15), but not again while the gate is in use.
    if (!pObject || pObject == pExcluded || pObject->isUsed())
        return false;
    pActor->setNextThinkDelay(0.01);
    // Issued with 2, the use order goes to the front of the queue and the interrupted order waits
    // behind it to resume.
    VLLogIOperationsMinister::issue(pActor, new VLLogOperationUse(pActor, pObject), 2);
    return true;
}

void VLLogOperationUse::displayWaypoint(std::int32_t kind)
{
    if (!hasTarget())
        return;
    static const bool axisMarkers = axisMarkersWanted();
    const W4dEntity& object = *target()->pEntity();
    const MexPoint3d at = object.globalTransform().position();
    const float top = at.z() + object.boundingVolume().box().maxCorner().z();
    const MexTransform3d place(MexPoint3d(at.x(), at.y(), top));
    setWaypointMarker(kind == 1 ? makeMarker("waypointuseactorcircle", "", place, axisMarkers)
                                : makeMarker("waypointnextuseactorcircle", "waypointuseactorarrow", place, axisMarkers));
}

void VLLogOperationUse::print(std::ostream& out) const
{
    out << "VLLogOperationUse : ";
    if (!hasTarget())
        return;
    VLLogActor& object = *target();
    out << ' ' << object.physicalClassName().c_str() << " target is Immobile " << (object.isImmobile() ? 1 : 0);
    if (const auto* pObject = dynamic_cast<const VLLogImmobileActor*>(&object))
    {
        const VLPhysImmobileObjectData& data = pObject->immobileData();
        out << " target is usable " << (data.usable() ? 1 : 0) << " replacement? "
            << (data.hasReplacementModelWhenUsed() ? data.replacementModelWhenUsed().c_str() : "");
    }
    out << '\n';
}

void perWrite(PerOstream& out, const VLLogOperationUseImpl& impl)
{
    out << impl.pUser_;
}

void perRead(PerIstream& in, VLLogOperationUseImpl& impl)
{
    in >> impl.pUser_;
    // State and registration are not saved: a read order registers anew and picks its spot at its
    // next update.
    impl.state_ = 0;
    impl.observing_ = false;
}

void perWrite(PerOstream& out, const VLLogOperationUse& operation)
{
    out << static_cast<const VLLogOperationWithTarget&>(operation)
        << static_cast<const NavMobileActorObserver&>(operation) << operation.pImpl_;
}

void perRead(PerIstream& in, VLLogOperationUse& operation)
{
    in >> static_cast<VLLogOperationWithTarget&>(operation) >> static_cast<NavMobileActorObserver&>(operation);
    perReadOwnedPointer(in, operation.pImpl_);
    // A missing body must fail the read because later calls dereference it; an error already
    // recorded is left as it is.
    if (!operation.pImpl_ && !in.failed())
        in.fail("a saved use operation has no body");
}
