#include "game/logic/orders/operationwithtarget.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/services/persistence.hpp"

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
}

bool VLLogOperationWithTarget::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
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
    return !(pTarget_ && (isNetworkCopy() || !targetCheck()));
}

void VLLogOperationWithTarget::dropTarget()
{
    if (pTarget_)
        pTarget_->detach(this);
    loseTarget();
}

void VLLogOperationWithTarget::loseTarget()
{
    onTargetLost();
    pTarget_ = nullptr;
}

void perWrite(PerOstream& out, const VLLogOperationWithTarget& operation)
{
    out << static_cast<const VLLogOperation&>(operation) << operation.pActor_ << operation.pTarget_;
}

void perRead(PerIstream& in, VLLogOperationWithTarget& operation)
{
    in >> static_cast<VLLogOperation&>(operation) >> operation.pActor_ >> operation.pTarget_;
    if (!in.failed())
        VLLogPersistence::instance().registerObserverLink(&operation, &operation.pTarget_);
}
