#pragma once
// VLLogMoveAndTurnOperation: sends a mobile actor to a point, after an optional delay, so that it
// arrives facing another point. A creature returning to its post after a counterattack, one
// standing still, one turning to face an actor and the copies of received orders use it. The
// return kind says why it was given: 0 none, 1 back from an auto attack, 2 back from an SOS
// response, 3 standing still.
//
// States: 2 waiting to set off (also after a stop, so that an interrupted order waits for its
// start time again), 0 on the way. A computer player's wizard whose way is blocked by a usable
// object is sent to use it.
//
// Clocks: the start time reads world time; updates answer simulation seconds.
//
// Saved under "VLLogMoveAndTurnOperation": the VLLogOperation part, then the body
// "VLLogMoveAndTurnOperationImpl" (a pointer): the state and the return kind (4 raw bytes each),
// the actor (a "VLLogMobileActor" pointer), the position, the point to face, the start time and
// the delay (doubles).

#include "game/logic/orders/operation.hpp"

#include "maths/radians.hpp"
#include "navigation/mobileactorobserver.hpp"

#include <cstdint>

class MexPoint2d;
class MexPoint3d;
class VLLogActor;
class VLLogMobileActor;
class VLLogMoveAndTurnOperationImpl;

class VLLogMoveAndTurnOperation : public VLLogOperation, public NavMobileActorObserver
{
public:
    using PerBase = VLLogOperation;

    enum ReturnKind : std::int32_t
    {
        NO_RETURN = 0,
        FROM_AUTO_ATTACK = 1,
        FROM_SOS_RESPONSE = 2,
        STAND_STILL = 3
    };

    // The delay is in seconds of world time from the start.
    VLLogMoveAndTurnOperation(VLLogMobileActor* pActor, const MexPoint3d& position, const MexPoint3d& facePoint,
                              std::int32_t returnKind, double delay);
    explicit VLLogMoveAndTurnOperation(PerConstructor);
    // Stops watching the navigation body; announces the command id of an order that is not a copy
    // while a session is open.
    ~VLLogMoveAndTurnOperation() override;

    const char* className() const override { return "VLLogMoveAndTurnOperation"; }
    void print(std::ostream& out) const override;
    // Sets off at once without a delay; otherwise at the first update after the start time.
    void doStart() override;
    // 1.0; while waiting, the time left until the start time.
    double doUpdate() override;
    void doFinish() override;
    // On the way and the navigation body has arrived.
    bool doIsFinished() override;
    bool needsBroadcast() const override;
    // Type 30 with the return kind, the delay (as its float bits) and 0 as its three flags.
    void broadcast(std::int32_t mode) override;

    // The navigation body's callbacks.
    void actorDeleted(NavMobileActor& actor) override;
    void arrived(NavMobileActor& actor) override;
    void failed(NavMobileActor& actor) override;

    // x and y of where it goes.
    void position(MexPoint2d* pPoint) const;
    bool moveDestination(MexPoint2d* pPoint) const override
    {
        position(pPoint);
        return true;
    }
    const MexPoint3d& position() const;
    const MexPoint3d& facePoint() const;
    std::int32_t returnKind() const;
    double delay() const;
    // World time.
    double startTime() const;
    // 2 waiting, 0 on the way.
    std::int32_t state() const;
    VLLogMobileActor* actor() const;

    // Received copies: the three flags of a type 30 message give the return kind and the delay.
    static VLLogMoveAndTurnOperation* fromMessageFlags(VLLogMobileActor* pActor, const MexPoint3d& position,
                                                       const MexPoint3d& facePoint, std::uint32_t firstFlag,
                                                       std::uint32_t secondFlag);

    static const char* perClassName() { return "VLLogMoveAndTurnOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogMoveAndTurnOperation& operation);
    friend void perRead(PerIstream& in, VLLogMoveAndTurnOperation& operation);

private:
    // The navigation body goes to the position, with the final heading toward the point to face
    // unless that is the position itself.
    void setOff();

    VLLogMoveAndTurnOperationImpl* pImpl_;
};

// The signed angle in radians from the actor's x axis to the horizontal direction of the point in
// the actor's frame; 0 for a point straight above or below.
MexRadians facingPointToward(const VLLogActor& actor, const MexPoint3d& point);
