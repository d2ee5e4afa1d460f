#pragma once
// VLLogOperation: one order that an actor carries out (move, attack, follow, use, the animation
// orders of the actors...). The actor's strategy queue owns it and drives its life cycle: start,
// update until the finished test holds, stop, delete. An operation may run a sub-operation, which
// it owns; while one exists, updates go down the chain to the innermost one. An operation also
// owns the waypoint marker that shows it.
//
// Clocks: the creation time reads simulation time; updates answer simulation seconds.
//
// Orders travel to the other players' computers: an operation that is not a network copy
// broadcasts itself with its queue mode (0 replace, 1 append, 2 interrupt, 3 sub-operation) and
// announces its command id when it is destroyed, so that the copies end with it.
//
// Saved under "VLLogOperation": the W4dObserver part, then the body "VLLogOperationImpl" (a
// pointer): the reserved word (4 raw bytes), the creation time, the construction argument, finished,
// network copy, the type (4 raw bytes), user order, the command id, has command id and follow until
// death or termination. A read operation is not started, with no sub-operation and no marker.

#include "game/logic/orders/commandid.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "persistence/persistence.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint2d;
class MexTransform3d;
class VLLogOperationImpl;
class W4dEntity;

class VLLogOperation : public W4dObserver
{
public:
    using PerBase = W4dObserver;

    // Removes the marker; a sub-operation still held (one the queue did not stop) goes too.
    ~VLLogOperation() override;
    VLLogOperation(const VLLogOperation&) = delete;
    VLLogOperation& operator=(const VLLogOperation&) = delete;

    // The virtual operations and their base behaviour.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    virtual void domainHook(void*) {}
    virtual const char* className() const { return "VLLogOperation"; }
    virtual void print(std::ostream& out) const = 0;
    // Makes the marker of the kind (0 current order, 1 queued order) and stores it with
    // setWaypointMarker; none here.
    virtual void displayWaypoint(std::int32_t kind);
    virtual void doStart() = 0;
    // Seconds until the next update.
    virtual double doUpdate() = 0;
    virtual void doFinish() = 0;
    virtual bool doIsFinished() = 0;
    virtual bool needsBroadcast() const = 0;
    virtual void broadcast(std::int32_t mode) = 0;
    // The point the order walks to (a move-to's destination, a move-and-turn's position); false
    // for the others.
    virtual bool moveDestination(MexPoint2d*) const { return false; }
    // That, or where an order goes for what lies there (an eaten corpse, an object to pick up)
    // while it has one.
    virtual bool queuedDestination(MexPoint2d* pPoint) const { return moveDestination(pPoint); }

    VLLogOperationType type() const;
    bool isStarted() const;
    bool isFinished() const;
    void setFinished(bool finished = true);
    // Simulation time when the operation was made.
    double creationTime() const;
    // 0 for orders, 1 for the actors' animation orders; kept in the saved form only.
    std::int32_t constructionArgument() const;

    bool hasSubOperation() const;
    VLLogOperation* subOperation() const;
    // Takes ownership; broadcasts it with mode 3 when it needs that, then updates it once.
    void setSubOperation(VLLogOperation* pOperation);
    // Stops the sub-operation when started and deletes it.
    void deleteSubOperation();

    // The life cycle.
    void start();
    // Starts when not started; runs the sub-operation or, with none left, doUpdate; then the
    // finished test. Seconds until the next update (2.0 unless replaced).
    double update();
    // Deletes the sub-operation; terminates when started.
    void stop();
    // Removes the marker, doFinish, not started any more.
    void terminate();
    // Not finished yet: finished becomes doIsFinished; finished stops the operation.
    void checkFinished();

    // Waypoint markers: a marker of another kind is replaced, one of the same kind kept.
    void showWaypoint(std::int32_t kind);
    bool hasWaypoint() const;
    // The marker shown now; null for none.
    const W4dEntity* waypointMarker() const;
    void removeWaypoint();
    std::int32_t waypointKind() const;

    bool isNetworkCopy() const;
    void setNetworkCopy(bool copy);
    const VLLogCommandId& commandId() const;
    bool hasCommandId() const;
    void setCommandId(const VLLogCommandId& id);
    // Sends the command id to the other players (the order-ended message).
    void announceCommandId();

    void markAsUserOrder();
    bool isUserOrder() const;
    bool followUntilDeathOrTermination() const;
    void setFollowUntilDeathOrTermination(bool on);

    // The innermost active sub-operation, when it lies at depth 1 or more: "Active subop (nesting
    // level <depth>) :" and its print.
    void printSubOperations(std::ostream& out, int depth) const;

    static const char* perClassName() { return "VLLogOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogOperation& operation);
    friend void perRead(PerIstream& in, VLLogOperation& operation);

    // "VLLogOperation <address> start", "pImpl_ <address>", the body's lines,
    // "VLLogOperation <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogOperation& operation);

protected:
    // The construction argument is 0 for orders, 1 for the actors' animation orders.
    explicit VLLogOperation(VLLogOperationType type, std::int32_t constructionArgument = 0);
    explicit VLLogOperation(PerConstructor);

    // The marker that displayWaypoint made (owned from then on; deleting it deletes what is
    // attached to it).
    void setWaypointMarker(W4dEntity* pMarker);
    // The registry's "in game options" / "display waypoint axis markers" is "yes". Each class
    // reads it once, at its first marker.
    static bool axisMarkersWanted();
    // A marker of the pattern every class shares: the circle model at the transform, with the
    // arrow model (when one is named) attached to it 1.0 above; axis markers on each when asked.
    static W4dEntity* makeMarker(std::string_view circle, std::string_view arrow, const MexTransform3d& at,
                                 bool axisMarkers);

private:
    // Seconds until the next update; 0.0 when the sub-operation has just finished and gone.
    double updateSubOperation();

    VLLogOperationImpl* pImpl_;
};
