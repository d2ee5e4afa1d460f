/*
 * Ties an order to the actor it is aimed at, from the first attach to the moment the target is
 * lost. The operation observes the target, and while it runs, the ordered actor's navigation body
 * carries the target's client id as its ignored subject. A target can be lost through a
 * notification or through dropTarget, and both ways meet in loseTarget, which clears the mark and
 * the pointer. A null target is what makes the finish check answer true.
 */
#include "game/logic/orders/operationwithtarget.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/actor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/mobileactor.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"

// A null target is accepted: nothing is attached, and doIsFinished answers true at its first call.
VLLogOperationWithTarget::VLLogOperationWithTarget(VLLogOperationType type, VLLogActor* pActor, VLLogActor* pTarget)
    : VLLogOperation(type), pTarget_(pTarget), pActor_(pActor)
{
    if (pTarget_)
        pTarget_->attach(this);
}

VLLogOperationWithTarget::VLLogOperationWithTarget(PerConstructor) : VLLogOperation(PerConstructor{}) {}

VLLogOperationWithTarget::~VLLogOperationWithTarget()
{
    if (pTarget_)
        pTarget_->detach(this);
    if (NavMobileActor* pBody = orderedBody())
        pBody->clearIgnoredSubject();
}

NavMobileActor* VLLogOperationWithTarget::orderedBody() const
{
    // While the ordered actor is being destroyed it is no longer mobile, and its body is gone.
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor_);
    return pMobile && pMobile->hasNavActor() ? &pMobile->navActor() : nullptr;
}

void VLLogOperationWithTarget::doStart()
{
    // The answer is null for an ordered actor that is not mobile or has no body, and the operation
    // then runs without the mark.
    NavMobileActor* pBody = orderedBody();
    if (pBody && pTarget_)
        pBody->setIgnoredSubject(pTarget_->clientData());
}

bool VLLogOperationWithTarget::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    // Event 0 never reaches onTargetEvent: from the target itself it ends the observation, from
    // another subject it changes nothing.
    const bool stay = event != 0 ? onTargetEvent(pSubject, event, data) : pSubject != pTarget_;
    if (!stay)
    {
        // The subject lets go of the operation itself on the answer false.
        loseTarget();
        if (pActor_)
            pActor_->scheduleForcedUpdate(0.0);
        removeWaypoint();
    }
    return stay;
}

bool VLLogOperationWithTarget::onTargetEvent(W4dSubject*, std::int32_t, std::int32_t)
{
    return true;
}

bool VLLogOperationWithTarget::doIsFinished()
{
    // A network copy skips targetCheck, so a goal met here does not end it while it still has its
    // target.
    return !(pTarget_ && (isNetworkCopy() || !targetCheck()));
}

void VLLogOperationWithTarget::dropTarget()
{
    // loseTarget does not detach, so it has to be done here, where no notification is being
    // answered.
    if (pTarget_)
        pTarget_->detach(this);
    loseTarget();
}

void VLLogOperationWithTarget::loseTarget()
{
    // Called while pTarget_ is still set, so an override can still ask target() which actor is
    // lost.
    onTargetLost();
    if (NavMobileActor* pBody = orderedBody())
        pBody->clearIgnoredSubject();
    pTarget_ = nullptr;
}

void VLLogOperationWithTarget::displayTargetWaypoint(std::int32_t kind, std::string_view circle,
                                                     std::string_view arrow, std::string_view queuedCircle,
                                                     bool axisMarkers)
{
    if (!pTarget_)
        return;
    W4dEntity& entity = pTarget_->physicalActor().entity();
    const MexTransform3d& placement = entity.globalTransform();
    MexPoint3d top = placement.position();
    // The box's highest z is added to the entity's own z: an entity at z 10 with a box reaching 2
    // gets its marker at 12.
    top = MexPoint3d(top.x(), top.y(), top.z() + entity.boundingVolume().box().maxCorner().z());
    W4dEntity* pMarker = kind == 0 ? makeMarker(circle, arrow, MexTransform3d(top), axisMarkers)
                                   : makeMarker(queuedCircle, "", MexTransform3d(top), axisMarkers);
    if (pMarker)
        pMarker->attachTo(&entity);
    setWaypointMarker(pMarker);
}

void perWrite(PerOstream& out, const VLLogOperationWithTarget& operation)
{
    // The ordered actor goes before the target, the reverse of the field order; perRead must keep
    // the same sequence.
    out << static_cast<const VLLogOperation&>(operation) << operation.pActor_ << operation.pTarget_;
}

void perRead(PerIstream& in, VLLogOperationWithTarget& operation)
{
    in >> static_cast<VLLogOperation&>(operation) >> operation.pActor_ >> operation.pTarget_;
    if (!in.failed())
        VLLogPersistence::instance().registerObserverLink(&operation, &operation.pTarget_);
}
