#pragma once
// VLLogOperationWithTarget: the base of operations aimed at another actor. It observes its target
// and drops it when the target goes away (or when onTargetEvent rejects an event); the ordered
// actor is then updated at once, and the operation reports itself finished at its next check.
// A network copy ends only when its target goes or its origin cancels it.
//
// Saved under "VLLogOperationWithTarget": the VLLogOperation part, the ordered actor and the
// target (pointers); a read operation observes its target again once the load has finished.

#include "game/logic/orders/operation.hpp"

class VLLogActor;
class NavMobileActor;

class VLLogOperationWithTarget : public VLLogOperation
{
public:
    using PerBase = VLLogOperation;

    // Detaches from the target while it has one and clears the body's target mark.
    ~VLLogOperationWithTarget() override;

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // A mobile ordered actor's navigation body marks the target as the subject it aims at.
    void doStart() override;
    // False while the target exists and the operation is a network copy or targetCheck fails.
    bool doIsFinished() override;

    // The operation's goal on its target is met.
    virtual bool targetCheck() = 0;
    // An event (other than 0) of the target: false drops the target.
    virtual bool onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t data);
    virtual void onTargetLost() {}

    VLLogActor* target() const { return pTarget_; }
    bool hasTarget() const { return pTarget_ != nullptr; }
    // Stops watching the target, onTargetLost, clears the body's target mark, then the target is
    // forgotten.
    void dropTarget();
    VLLogActor* orderedActor() const { return pActor_; }

    static const char* perClassName() { return "VLLogOperationWithTarget"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogOperationWithTarget& operation);
    friend void perRead(PerIstream& in, VLLogOperationWithTarget& operation);

protected:
    // Observes the target.
    VLLogOperationWithTarget(VLLogOperationType type, VLLogActor* pActor, VLLogActor* pTarget);
    explicit VLLogOperationWithTarget(PerConstructor);
    // The marker of the classes that show it on their target: kind 0 the circle with the arrow
    // 1.0 above it, kind 1 the queued circle alone; attached to the target's entity at the top of
    // its bounding volume, so that it follows the target. None without a target.
    void displayTargetWaypoint(std::int32_t kind, std::string_view circle, std::string_view arrow,
                               std::string_view queuedCircle, bool axisMarkers);

private:
    void loseTarget();
    // The ordered actor's navigation body, when it is a mobile actor that has one.
    NavMobileActor* orderedBody() const;

    VLLogActor* pTarget_ = nullptr;
    VLLogActor* pActor_ = nullptr;
};
