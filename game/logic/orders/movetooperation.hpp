#pragma once
// VLLogMoveToOperation: sends a mobile actor to a point on the ground. It gives the actor's
// navigation body an explicit destination and waits until the body stops there; it never moves
// the actor itself. Points still to reach wait in the path, front first; each start sends the body
// to the current path point again, so an interrupted move resumes toward it.
//
// Clocks: the give-up time reads world time.
//
// Sent to the other players unless it was made from a received message (or read from a saved
// game).
//
// Saved under "VLLogMoveToOperation": the VLLogOperation part, the NavMobileActorObserver part,
// then the body "VLLogMoveToOperationImpl" (a pointer): the actor (a "VLLogMobileActor" pointer),
// the destination, the path (a "ctl_list" of points), the reserved word (unsigned 32-bit), the
// tolerance (float), onto place of power (bool) and the give-up time (double).

#include "game/logic/orders/operation.hpp"

#include "navigation/mobileactorobserver.hpp"

class MexPoint2d;
class MexPoint3d;
class VLLogMobileActor;
class VLLogMoveToOperationImpl;

class VLLogMoveToOperation : public VLLogOperation, public NavMobileActorObserver
{
public:
    using PerBase = VLLogOperation;

    // Local makers pass false and -1.0 (the navigation's own tolerance); the broker passes true
    // and the received tolerance.
    VLLogMoveToOperation(VLLogMobileActor* pActor, const MexPoint3d& destination, bool fromNetwork,
                         float tolerance);
    explicit VLLogMoveToOperation(PerConstructor);
    // Stops watching the navigation body; announces the command id of an order that is not a copy.
    ~VLLogMoveToOperation() override;

    const char* className() const override { return "VLLogMoveToOperation"; }
    void print(std::ostream& out) const override;
    // Kind 0: "waypointnextmovecircle" on the ground at the destination with "waypointmovearrow"
    // 1.0 above it; kind 1: "waypointmovecircle" alone.
    void displayWaypoint(std::int32_t kind) override;
    void doStart() override;
    // A give-up time that has come finishes the move; 2.0.
    double doUpdate() override;
    void doFinish() override;
    // Started, the body not moving and the path empty.
    bool doIsFinished() override;
    bool needsBroadcast() const override;
    void broadcast(std::int32_t mode) override;

    // The navigation body's callbacks.
    void actorDeleted(NavMobileActor& actor) override;
    void arrived(NavMobileActor& actor) override;
    void failed(NavMobileActor& actor) override;

    // World time; 0 means never.
    void setGiveUpTime(double time);
    double giveUpTime() const;
    void setOntoPlaceOfPower(bool on);
    bool isOntoPlaceOfPower() const;
    bool ontoPlaceOfPower() const;
    // x and y of the current destination.
    void destination(MexPoint2d* pPoint) const;
    bool moveDestination(MexPoint2d* pPoint) const override
    {
        destination(pPoint);
        return true;
    }
    const MexPoint3d& destination() const;
    std::size_t pathSize() const;
    float tolerance() const;
    bool isFromNetwork() const;
    VLLogMobileActor* actor() const;

    static const char* perClassName() { return "VLLogMoveToOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogMoveToOperation& operation);
    friend void perRead(PerIstream& in, VLLogMoveToOperation& operation);

private:
    // An explicit destination at the current point for the navigation body.
    void sendBody();
    void updateActorNow();

    VLLogMoveToOperationImpl* pImpl_;
};
