/*
 * Keeps one actor's operations in order and drives the one at the front. New orders come in by
 * replacing, appending or interrupting, and each intake puts the operation in the list before
 * broadcasting it. The actor's regular update then drops finished operations and updates the front
 * until one is left unfinished. Removal goes through a single helper that stops an operation
 * before deleting it, except after a failed read. The many queries look at the front operation or
 * scan the list without changing it.
 */
#include "game/logic/orders/istrategyqueue.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/impl/ownedpvector.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/operation.hpp"
#include "game/logic/orders/operationwithtarget.hpp"
#include "game/logic/services/persistence.hpp"

#include "maths/point2d.hpp"
#include "persistence/pvector.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <cmath>
#include <ostream>

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}
} // namespace

VLLogIStrategyQueue::VLLogIStrategyQueue(VLLogActor* pActor) : pActor_(pActor) {}

VLLogIStrategyQueue::VLLogIStrategyQueue(PerConstructor) {}

VLLogIStrategyQueue::~VLLogIStrategyQueue()
{
    // The actor is going away: nothing to tell it.
    while (!operations_.empty())
        stopAndDelete(0);
}

void VLLogIStrategyQueue::replaceOrders(VLLogOperation* pOperation)
{
    // The old orders must go before the new one is inserted, because clearing afterwards would
    // delete the new operation as well.
    clear();
    operations_.insert(operations_.begin(), pOperation);
    userOrderNow(*pOperation);
    broadcast(*pOperation, 0);
}

void VLLogIStrategyQueue::appendOrder(VLLogOperation* pOperation)
{
    // Emptiness is tested before the push, as the queue is never empty after it. An order appended
    // behind others is not yet being carried out, so it leaves the user order time alone.
    if (operations_.empty())
        userOrderNow(*pOperation);
    operations_.push_back(pOperation);
    broadcast(*pOperation, 1);
}

void VLLogIStrategyQueue::interruptWith(VLLogOperation* pOperation)
{
    // Stopping comes before the insertion so that it reaches the older operations and not the new
    // one.
    stopAll();
    operations_.insert(operations_.begin(), pOperation);
    userOrderNow(*pOperation);
    broadcast(*pOperation, 2);
}

void VLLogIStrategyQueue::userOrderNow(const VLLogOperation& operation)
{
    if (operation.isUserOrder())
        lastUserOrderTime_ = simulationNow();
}

void VLLogIStrategyQueue::broadcast(VLLogOperation& operation, std::int32_t mode)
{
    if (operation.needsBroadcast())
        operation.broadcast(mode);
}

double VLLogIStrategyQueue::update()
{
    // This answer stands when the queue is empty or when every operation left turns out to be
    // finished already.
    double result = 2.0;
    bool settled = false;
    // With operations A and B queued, if A finishes inside its own update, the next round drops A
    // and updates B, and B's answer is returned. The loop ends once the front is unfinished or
    // nothing is left.
    while (!operations_.empty() && !settled)
    {
        dropFinished();
        if (operations_.empty())
            break;
        VLLogOperation& current = *operations_.front();
        if (current.hasWaypoint())
            current.showWaypoint(0);
        result = current.update();
        // The front is looked up again instead of using the reference taken before the update, so
        // the test still holds if the update changed the queue.
        settled = operations_.empty() || !operations_.front()->isFinished();
    }
    return result;
}

void VLLogIStrategyQueue::dropFinished()
{
    while (!operations_.empty())
    {
        VLLogOperation& current = *operations_.front();
        current.checkFinished();
        if (!current.isFinished())
            return;
        popFront();
    }
}

void VLLogIStrategyQueue::popFront()
{
    if (!operations_.empty())
        stopAndDelete(0);
}

void VLLogIStrategyQueue::stopAndDelete(std::size_t index)
{
    // The pointer is copied out first because erasing shifts the later operations into this slot.
    // Stopping runs while the operation is still queued, and deletion comes last.
    VLLogOperation* pOperation = operations_[index];
    pOperation->stop();
    operations_.erase(operations_.begin() + static_cast<std::ptrdiff_t>(index));
    delete pOperation;
}

void VLLogIStrategyQueue::clear()
{
    while (!operations_.empty())
        popFront();
    // The actor is told even when the queue was already empty.
    ordersChanged();
}

void VLLogIStrategyQueue::stopAll()
{
    for (VLLogOperation* pOperation : operations_)
        pOperation->stop();
    ordersChanged();
}

void VLLogIStrategyQueue::cancelByCommandId(const VLLogCommandId& id)
{
    // Both tests are made on one operation before moving to the next, so a match in an earlier
    // order's sub-operation is taken before a later order's own id is looked at.
    for (std::size_t i = 0; i < operations_.size(); ++i)
    {
        VLLogOperation& operation = *operations_[i];
        if (operation.hasCommandId() && operation.commandId() == id)
        {
            // The index is stale after the removal, so the loop must end here.
            stopAndDelete(i);
            break;
        }
        const VLLogOperation* pSub = operation.subOperation();
        if (pSub && pSub->hasCommandId() && pSub->commandId() == id)
        {
            // Stopping the parent interrupts the sub-operation that carries the id, while the
            // parent keeps its place in the queue.
            operation.stop();
            break;
        }
    }
    // This is reached whether or not the id was found.
    ordersChanged();
}

void VLLogIStrategyQueue::showAllWaypoints()
{
    for (std::size_t i = 0; i < operations_.size(); ++i)
        operations_[i]->showWaypoint(i == 0 ? 0 : 1);
}

void VLLogIStrategyQueue::hideAllWaypoints()
{
    for (VLLogOperation* pOperation : operations_)
        pOperation->removeWaypoint();
}

VLLogOperation* VLLogIStrategyQueue::front() const
{
    return operations_.empty() ? nullptr : operations_.front();
}

bool VLLogIStrategyQueue::currentOperationIs(VLLogOperationType type) const
{
    return !operations_.empty() && operations_.front()->type() == type;
}

VLLogActor* VLLogIStrategyQueue::currentTarget() const
{
    // A cast of a null front gives null, so an empty queue and an operation without a target get
    // the same answer.
    const auto* pWithTarget = dynamic_cast<const VLLogOperationWithTarget*>(front());
    return pWithTarget ? pWithTarget->target() : nullptr;
}

bool VLLogIStrategyQueue::isAttacking() const
{
    return (currentOperationIs(VLLogOperationType::ATTACK) || currentOperationIs(VLLogOperationType::COUNTERATTACK)) &&
           currentTarget() != nullptr;
}

bool VLLogIStrategyQueue::isAttackingActor(const VLLogActor& actor) const
{
    for (const VLLogOperation* pOperation : operations_)
    {
        if (pOperation->type() != VLLogOperationType::ATTACK)
            continue;
        const auto* pAttack = dynamic_cast<const VLLogOperationWithTarget*>(pOperation);
        // Targets are matched by their client data and not by address. The target is tested first
        // because an attack may have lost it.
        if (pAttack && pAttack->hasTarget() && pAttack->target()->clientData() == actor.clientData())
            return true;
    }
    return false;
}

bool VLLogIStrategyQueue::currentIsUserOrder() const
{
    return !operations_.empty() && operations_.front()->isUserOrder();
}

bool VLLogIStrategyQueue::hadUserOrderWithin(double seconds) const
{
    // Before the first user order the stored time is -100.0, so at simulation time 5 the gap is
    // 105 and a question about 30 seconds gets false. A gap exactly equal to the limit is also
    // false.
    return simulationNow() - lastUserOrderTime_ < seconds;
}

bool VLLogIStrategyQueue::isBusyUninterruptible() const
{
    return !operations_.empty() && operations_.front()->followUntilDeathOrTermination();
}

bool VLLogIStrategyQueue::destination(MexPoint2d* pPoint) const
{
    return !operations_.empty() && operations_.front()->moveDestination(pPoint);
}

bool VLLogIStrategyQueue::lastMoveDestination(MexPoint2d* pPoint) const
{
    // The index is unsigned, so it is tested before it is lowered: three operations are visited as
    // 2, 1, 0, and an empty queue not at all.
    for (std::size_t i = operations_.size(); i-- > 0;)
        if (operations_[i]->moveDestination(pPoint))
            return true;
    return false;
}

bool VLLogIStrategyQueue::isDestinationQueued(const MexPoint2d& point) const
{
    for (std::size_t i = operations_.size(); i-- > 0;)
    {
        MexPoint2d queued;
        // The coordinates may be compared only after the operation has answered true, which is why
        // that call comes first.
        if (operations_[i]->queuedDestination(&queued) && std::fabs(queued.x() - point.x()) < 0.0001f &&
            std::fabs(queued.y() - point.y()) < 0.0001f)
            return true;
    }
    return false;
}

bool VLLogIStrategyQueue::currentReturnKind(std::int32_t* pKind) const
{
    // An empty queue gives a null front, which the cast passes on, so it answers false and leaves
    // the output untouched.
    const auto* pTurn = dynamic_cast<const VLLogMoveAndTurnOperation*>(front());
    if (!pTurn)
        return false;
    *pKind = pTurn->returnKind();
    return true;
}

bool VLLogIStrategyQueue::isReturningFromSOSResponse() const
{
    std::int32_t kind = 0;
    return currentReturnKind(&kind) && kind == VLLogMoveAndTurnOperation::FROM_SOS_RESPONSE;
}

bool VLLogIStrategyQueue::isOnReturnMove() const
{
    std::int32_t kind = 0;
    // The kind counts only when the front is a move-and-turn; the initial 0 is never taken for an
    // answer.
    return currentReturnKind(&kind) && kind != VLLogMoveAndTurnOperation::NO_RETURN;
}

void VLLogIStrategyQueue::ordersChanged()
{
    if (pActor_)
        pActor_->setOrdersChanged();
}

void VLLogIStrategyQueue::print(std::ostream& out) const
{
    out << "Operations on queue: " << operations_.size() << '\n';
    if (operations_.empty())
        return;
    const VLLogOperation& current = *operations_.front();
    out << "Current op being implemented:";
    if (current.hasCommandId())
        out << "(command id " << current.commandId().sequence() << ")";
    out << '\n';
    current.print(out);
    current.printSubOperations(out, 0);
}

void perWrite(PerOstream& out, const VLLogIStrategyQueue& queue)
{
    // Reading takes these fields in the same order, so a change here must be made there too.
    out << queue.operations_ << queue.pActor_ << queue.lastUserOrderTime_;
}

void VLLogIStrategyQueue::dropAfterFailedRead(PerIstream& in, void* pContext)
{
    // Nothing of a damaged queue is kept; its operations never started. This runs once the
    // item's pointers are set, so nothing is written into an operation after it goes.
    if (!in.failed())
        return;
    auto& queue = *static_cast<VLLogIStrategyQueue*>(pContext);
    // These are deleted without being stopped, unlike in every other removal here.
    for (VLLogOperation* pOperation : queue.operations_)
        delete pOperation;
    // The list must be emptied, or the destructor would stop and delete the same operations again.
    queue.operations_.clear();
}

void perRead(PerIstream& in, VLLogIStrategyQueue& queue)
{
    vlLogReadOwnedPvector(in, queue.operations_, 0, "a saved strategy queue holds an operation that is not its own");
    // The clean-up is registered right after the operations are read, so it also covers a failure
    // in the fields that follow.
    Persistence::instance().atItemEnd(in, &VLLogIStrategyQueue::dropAfterFailedRead, &queue);
    perReadLinkPointer(in, queue.pActor_);
    in >> queue.lastUserOrderTime_;
    // A queue whose read failed is not registered, since its operations are about to be dropped.
    if (!in.failed())
        VLLogPersistence::instance().registerStrategyQueue(&queue);
}

std::ostream& operator<<(std::ostream& out, const VLLogIStrategyQueue& queue)
{
    out << "VLLogIStrategyQueue " << static_cast<const void*>(&queue) << " start\n";
    queue.print(out);
    out << "VLLogIStrategyQueue " << static_cast<const void*>(&queue) << " end\n";
    return out;
}
