#pragma once
// VLLogPickUpObjectOperation: sends a mobile actor to a hand-held object lying in the world and
// has it pick the object up once within 0.8 (compared as a squared 2D distance with 0.64): an
// actor still moving is stopped first (its motion mode held on the ground) and picks the object
// up at the next update. The object's
// leaving the world (picked up by anyone) ends the order.
//
// Clocks: updates answer simulation seconds (0.3).
//
// Saved under "VLLogPickUpObjectOperation": the VLLogOperation part, the NavMobileActorObserver
// part, then the body "VLLogPickUpObjectOperationImpl" (a pointer): the picker (a
// "VLLogMobileActor" pointer) and the object (a "VLLogHandHeldObject" pointer), observed again
// once the load has finished.

#include "game/logic/orders/operation.hpp"

#include "navigation/mobileactorobserver.hpp"

#include <cstdint>

class MexPoint2d;
class VLLogHandHeldObject;
class VLLogMobileActor;
class VLLogPickUpObjectOperationImpl;

class VLLogPickUpObjectOperation : public VLLogOperation, public NavMobileActorObserver
{
public:
    using PerBase = VLLogOperation;

    // Observes the object.
    VLLogPickUpObjectOperation(VLLogMobileActor* pPicker, VLLogHandHeldObject* pObject);
    explicit VLLogPickUpObjectOperation(PerConstructor);
    // Stops observing the object and the body, releases the motion mode; announces the command id
    // of an order that is not a copy when it needs broadcasting.
    ~VLLogPickUpObjectOperation() override;

    const char* className() const override { return "VLLogPickUpObjectOperation"; }
    void print(std::ostream& out) const override;
    // "waypointpickupcircle" (kind 1), or "waypointnextpickupcircle" with "waypointpickuparrow"
    // 1.0 above it (kind 0), on the ground at the object.
    void displayWaypoint(std::int32_t kind) override;
    void doStart() override;
    // 0.3.
    double doUpdate() override;
    void doFinish() override;
    // Once the object has gone.
    bool doIsFinished() override;
    bool needsBroadcast() const override;
    // Type 13, at the object (or at the picker once the object has gone).
    void broadcast(std::int32_t mode) override;
    // The object going away (event 0) or leaving the world (event 1, code 4) ends the order.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    void actorDeleted(NavMobileActor& actor) override;
    void failed(NavMobileActor& actor) override;

    bool hasObject() const;
    // Null once the object has gone.
    VLLogHandHeldObject* object() const;
    // x and y of the object; false without one.
    bool objectPosition(MexPoint2d* pPoint) const;
    bool queuedDestination(MexPoint2d* pPoint) const override { return objectPosition(pPoint); }
    VLLogMobileActor* picker() const;

    static const char* perClassName() { return "VLLogPickUpObjectOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogPickUpObjectOperation& operation);
    friend void perRead(PerIstream& in, VLLogPickUpObjectOperation& operation);

private:
    void forgetObject();
    void releaseMotion();

    VLLogPickUpObjectOperationImpl* pImpl_;
};
