#pragma once
// VLLogIStrategyQueue: the orders of one actor, the front one being carried out. Made and deleted
// by the actor's body. This share holds no operations yet: it serves actors without orders (an
// empty queue's update answers 2.0), keeps the time of the last user order and tells the actor
// when its orders change. Order intake and the queries about the front operation come with the
// operations.
//
// Saved under "VLLogIStrategyQueue": the operations (a "ctl_pvector": the count, then each
// operation as a pointer), the actor (a pointer) and the time of the last user order (a double).

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>

class VLLogActor;
class VLLogOperation;

class VLLogIStrategyQueue
{
public:
    // Empty; no user order yet (its time is -100.0).
    explicit VLLogIStrategyQueue(VLLogActor* pActor);
    explicit VLLogIStrategyQueue(PerConstructor);
    virtual ~VLLogIStrategyQueue();
    VLLogIStrategyQueue(const VLLogIStrategyQueue&) = delete;
    VLLogIStrategyQueue& operator=(const VLLogIStrategyQueue&) = delete;

    // Runs the front operation; seconds until the actor's next update, 2.0 with nothing to run.
    double update();
    // Every operation stopped and deleted; the actor is told that its orders changed.
    void clear();
    // Every operation stopped, none removed; the actor is told that its orders changed.
    void stopAll();

    std::size_t size() const { return operations_.size(); }
    bool isEmpty() const { return operations_.empty(); }
    // Less than the seconds of simulation time since the last user order.
    bool hadUserOrderWithin(double seconds) const;
    // The front operation must be followed to the end; never for an empty queue.
    bool isBusyUninterruptible() const;
    // The front operation is an attack with a live target; never for an empty queue.
    bool isAttacking() const;
    // Waypoint markers of the queued orders: nothing to show or hide on an empty queue.
    void showAllWaypoints() {}
    void hideAllWaypoints() {}

    VLLogActor* actor() const { return pActor_; }
    double lastUserOrderTime() const { return lastUserOrderTime_; }

    // "Operations on queue: " and the count on one line.
    virtual void print(std::ostream& out) const;

    static const char* perClassName() { return "VLLogIStrategyQueue"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const VLLogIStrategyQueue& queue);
    // A saved queue holding operations fails the read until the operations can be read.
    friend void perRead(PerIstream& in, VLLogIStrategyQueue& queue);

    friend std::ostream& operator<<(std::ostream& out, const VLLogIStrategyQueue& queue);

private:
    void ordersChanged();

    ctl_pvector<VLLogOperation> operations_;
    VLLogActor* pActor_ = nullptr;
    double lastUserOrderTime_ = -100.0;
};
