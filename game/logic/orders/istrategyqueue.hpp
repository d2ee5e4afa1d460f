#pragma once
// VLLogIStrategyQueue: the orders of one actor, the front one being carried out. Made and deleted
// by the actor's body; it owns its operations, keeps them in the order they were queued, and
// keeps the simulation time of the last user order.
//
// Saved under "VLLogIStrategyQueue": the operations (a "ctl_pvector": the count, then each
// operation as a pointer), the actor (a pointer) and the time of the last user order (a double).
// A read queue is stopped once the whole world has been read, so its front order starts afresh.

#include "game/logic/scenario/enumerations.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class MexPoint2d;
class VLLogActor;
class VLLogCommandId;
class VLLogOperation;

class VLLogIStrategyQueue
{
public:
    // Empty; no user order yet (its time is -100.0).
    explicit VLLogIStrategyQueue(VLLogActor* pActor);
    explicit VLLogIStrategyQueue(PerConstructor);
    // Every operation stopped and deleted.
    virtual ~VLLogIStrategyQueue();
    VLLogIStrategyQueue(const VLLogIStrategyQueue&) = delete;
    VLLogIStrategyQueue& operator=(const VLLogIStrategyQueue&) = delete;

    // Order intake; the queue owns the operation. Each broadcasts it with its mode (0, 1, 2) when
    // it needs that. A user order sets the time of the last one, except when appended behind
    // other orders.
    void replaceOrders(VLLogOperation* pOperation);
    void appendOrder(VLLogOperation* pOperation);
    // The queued operations are stopped and stay behind the new one.
    void interruptWith(VLLogOperation* pOperation);

    // Drops finished operations and updates the front one; an operation finishing in its update
    // is followed at once by the next. Seconds until the actor's next update: the last updated
    // operation's answer, 2.0 when nothing was updated.
    double update();
    // Pops the front while its finished test holds (also on one never started); non-empty queue.
    void dropFinished();
    // Stops, removes and deletes the front operation.
    void popFront();
    // Every operation stopped and deleted; the actor is told that its orders changed.
    void clear();
    // Every operation stopped, none removed; the actor is told that its orders changed.
    void stopAll();
    // The first operation with the id goes; else the first whose active sub-operation has it is
    // stopped (it stays, to start again). The actor is told that its orders changed.
    void cancelByCommandId(const VLLogCommandId& id);

    // Kind 0 for the front operation, 1 for the others.
    void showAllWaypoints();
    void hideAllWaypoints();

    std::size_t size() const { return operations_.size(); }
    bool isEmpty() const { return operations_.empty(); }
    // Null for an empty queue.
    VLLogOperation* front() const;
    bool currentOperationIs(VLLogOperationType type) const;
    // The front operation's target; null unless it is an operation with a target.
    VLLogActor* currentTarget() const;
    // The front operation is an attack or counterattack and still has its target.
    bool isAttacking() const;
    // Some queued attack has a target of the actor's identity in the world.
    bool isAttackingActor(const VLLogActor& actor) const;
    bool currentIsUserOrder() const;
    // Less than the seconds of simulation time since the last user order.
    bool hadUserOrderWithin(double seconds) const;
    // The front operation must be followed to the end.
    bool isBusyUninterruptible() const;
    // The front operation's move destination (x, y): a move-to's or a move-and-turn's; false
    // when it has none.
    bool destination(MexPoint2d* pPoint) const;
    // The same for the last queued operation that has one.
    bool lastMoveDestination(MexPoint2d* pPoint) const;
    // A queued move, move-and-turn, or eat-corpse order with its corpse, goes to within 0.0001 of
    // the point in both x and y.
    bool isDestinationQueued(const MexPoint2d& point) const;
    // The front operation's return kind; false unless it is a move-and-turn.
    bool currentReturnKind(std::int32_t* pKind) const;
    bool isReturningFromSOSResponse() const;
    bool isOnReturnMove() const;

    VLLogActor* actor() const { return pActor_; }
    // A queue read from a damaged file may name another actor: its holder takes it back.
    void setActor(VLLogActor* pActor) { pActor_ = pActor; }
    double lastUserOrderTime() const { return lastUserOrderTime_; }

    // "Operations on queue: " and the count; then, with orders, "Current op being implemented:",
    // the front's command id when it has one, its print and its active sub-operation.
    virtual void print(std::ostream& out) const;

    static const char* perClassName() { return "VLLogIStrategyQueue"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const VLLogIStrategyQueue& queue);
    // Every operation comes with its pointer; a failed read keeps none of them.
    friend void perRead(PerIstream& in, VLLogIStrategyQueue& queue);

    friend std::ostream& operator<<(std::ostream& out, const VLLogIStrategyQueue& queue);

private:
    void ordersChanged();
    void userOrderNow(const VLLogOperation& operation);
    void broadcast(VLLogOperation& operation, std::int32_t mode);
    void stopAndDelete(std::size_t index);
    static void dropAfterFailedRead(PerIstream& in, void* pContext);

    ctl_pvector<VLLogOperation> operations_;
    VLLogActor* pActor_ = nullptr;
    double lastUserOrderTime_ = -100.0;
};
