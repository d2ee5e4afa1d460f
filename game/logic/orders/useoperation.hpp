#pragma once
// VLLogOperationUse: sends a mobile actor to a usable immobile actor and uses it on arrival. The
// user walks to the spot in front of the object (along its x axis, at the user's interaction
// clearance) or behind it, whichever is reachable in a straight line and nearer (behind on equal
// distances), and arrives facing it. When neither is reachable a computer player's wizard tries
// to open its way instead; anyone else drops the order. Its type is MOVE_TO.
//
// A use order stays on the computer that gives it: it is never broadcast and has no command id
// (the use itself reaches the other players through the object).
//
// Saved under "VLLogOperationUse": the VLLogOperationWithTarget part, the NavMobileActorObserver
// part, then the body "VLLogOperationUseImpl" (a pointer): the user (a "VLLogMobileActor"
// pointer). A read order starts again from its first step.

#include "game/logic/orders/operationwithtarget.hpp"

#include "navigation/mobileactorobserver.hpp"

#include <cstdint>

class MexPoint3d;
class VLLogMobileActor;
class VLLogOperationUseImpl;

class VLLogOperationUse : public VLLogOperationWithTarget, public NavMobileActorObserver
{
public:
    using PerBase = VLLogOperationWithTarget;

    enum State : std::int32_t
    {
        NOT_MOVING = 0,
        MOVING = 1,
        USED = 2
    };

    VLLogOperationUse(VLLogMobileActor* pUser, VLLogActor* pObject);
    explicit VLLogOperationUse(PerConstructor);
    // Stops watching the navigation body.
    ~VLLogOperationUse() override;

    const char* className() const override { return "VLLogOperationUse"; }
    void print(std::ostream& out) const override;
    // Kind 1 "waypointuseactorcircle"; kind 0 "waypointnextuseactorcircle" with
    // "waypointuseactorarrow" 1.0 above it; on the object at the top of its bounding volume.
    void displayWaypoint(std::int32_t kind) override;
    void doStart() override {}
    // Chooses the spot and sends the user there at the first update; 0.1.
    double doUpdate() override;
    void doFinish() override;
    bool needsBroadcast() const override;
    // Sends nothing.
    void broadcast(std::int32_t mode) override;

    // True ends the order: the target is not a usable immobile actor, the user has arrived, or
    // the object was used.
    bool targetCheck() override;
    // Every event keeps the target.
    bool onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void onTargetLost() override;

    // The navigation body's callbacks.
    void actorDeleted(NavMobileActor& actor) override;
    void arrived(NavMobileActor& actor) override;
    void failed(NavMobileActor& actor) override;

    State state() const;
    VLLogMobileActor* user() const;

    // When the straight way from the actor to the point is blocked by a usable immobile actor
    // that is not the excluded one and is not in use now, the actor is given an order to use it,
    // interrupting its orders, and thinks again in 0.01 s; true then.
    static bool useBlockingObject(VLLogMobileActor* pActor, const MexPoint3d& point, const VLLogActor* pExcluded);

    static const char* perClassName() { return "VLLogOperationUse"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogOperationUse& operation);
    friend void perRead(PerIstream& in, VLLogOperationUse& operation);

private:
    VLLogOperationUseImpl* pImpl_;
};
