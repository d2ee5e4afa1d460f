#pragma once
// VLLogEatCorpseOperation: sends a hurt mobile actor to a corpse, where it eats, healing 2 hit
// points every half second with its "EatCorpse" animation playing again and again, until it is
// whole, the corpse stops lying or the corpse goes. The reach is the eater's clearance plus the
// dead class's interaction clearance (1.0 for a class that is not mobile).
//
// Clocks: the end of an eating animation reads world time; updates answer simulation seconds.
//
// Saved under "VLLogEatCorpseOperation": the VLLogOperation part, the NavMobileActorObserver part,
// then the body "VLLogEatCorpseOperationImpl" (a pointer): the eater (a "VLLogMobileActor" pointer)
// and the corpse (a "VLLogCorpse" pointer), observed again once the load has finished.

#include "game/logic/orders/operation.hpp"

#include "navigation/mobileactorobserver.hpp"

#include <cstdint>

class VLLogCorpse;
class VLLogEatCorpseOperationImpl;
class VLLogMobileActor;
class MexPoint2d;

class VLLogEatCorpseOperation : public VLLogOperation, public NavMobileActorObserver
{
public:
    using PerBase = VLLogOperation;

    // Observes the corpse and the eater's navigation body.
    VLLogEatCorpseOperation(VLLogMobileActor* pEater, VLLogCorpse* pCorpse);
    explicit VLLogEatCorpseOperation(PerConstructor);
    // Stops observing the corpse and the body; announces the command id of an order that is not
    // a copy when it needs broadcasting.
    ~VLLogEatCorpseOperation() override;

    const char* className() const override { return "VLLogEatCorpseOperation"; }
    void print(std::ostream& out) const override;
    // "waypointeatcorpsecircle" on the ground at the corpse, for both kinds.
    void displayWaypoint(std::int32_t kind) override;
    void doStart() override;
    // 0.5.
    double doUpdate() override;
    void doFinish() override;
    // False while the corpse lies and the eater is hurt.
    bool doIsFinished() override;
    bool needsBroadcast() const override;
    // Type 48.
    void broadcast(std::int32_t mode) override;
    // The corpse going away (event 0) or leaving the world (event 1, code 4) ends the order.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    void actorDeleted(NavMobileActor& actor) override;

    bool hasCorpse() const;
    // Null once the corpse has gone.
    VLLogCorpse* corpse() const;
    // x and y of the corpse; false without one.
    bool corpsePosition(MexPoint2d* pPoint) const;
    bool queuedDestination(MexPoint2d* pPoint) const override { return corpsePosition(pPoint); }
    bool isEating() const;
    float reach() const;
    VLLogMobileActor* eater() const;

    static const char* perClassName() { return "VLLogEatCorpseOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogEatCorpseOperation& operation);
    friend void perRead(PerIstream& in, VLLogEatCorpseOperation& operation);

private:
    void forgetCorpse();

    VLLogEatCorpseOperationImpl* pImpl_;
};
