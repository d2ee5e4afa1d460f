#pragma once
// VLLogAttackOperation: an actor attacks another with all its weapons until the target dies,
// leaves, becomes a friend, can no longer be seen, or the order is replaced. It never aims or
// fires by itself: a mobile attacker's navigation body gets a weapon selector over the weapons'
// firing solutions as its periodic check; when the check succeeds the selector's chosen solution
// names the weapon to fire, and the next attack waits until that weapon is ready again. It also
// observes its own attacker (weapons made and deleted, navigation reset, body and class changes).
//
// States: 0 ready, 1 moving (the body has the selector), 3 attacking (waiting for the weapon);
// 2 is never entered.
//
// A target that dies leaving a corpse is dropped as it leaves it (code 8), since the corpse
// takes the shape and the navigation body that the weapons aim at.
//
// Kind 0 is an ordinary attack; kind 1 the attack of a lured creature, which sets the attacker's
// activity ATTACKING while the operation exists.
//
// Clocks: the next attack time reads world time; the attacker's update is scheduled in
// simulation time.
//
// Sent to the other players (type 18) when the attacker's race is driven here in a session.
//
// Saved under "VLLogAttackOperation": the VLLogOperationWithTarget part, the
// NavMobileActorObserver part, then the body "VLLogAttackOperationImpl" (a pointer): the attacker
// (a pointer), started on a place of power (bool), the kind and the disposition (4 raw bytes each).
// A read attack has state 0, no selector and observes nothing until it starts.

#include "game/logic/orders/operationwithtarget.hpp"

#include "navigation/mobileactorobserver.hpp"

class NavWeaponSelector;
class VLLogAttackOperationImpl;

class VLLogAttackOperation : public VLLogOperationWithTarget, public NavMobileActorObserver
{
public:
    using PerBase = VLLogOperationWithTarget;

    enum Kind : std::int32_t
    {
        ORDINARY = 0,
        LURED = 1
    };

    // Observes the attacker; a lured attack sets its activity ATTACKING. Keeps whether a mobile
    // attacker holds a place of power and its race's disposition toward the target's race.
    VLLogAttackOperation(VLLogActor* pAttacker, VLLogActor* pTarget, std::int32_t kind = ORDINARY);
    explicit VLLogAttackOperation(PerConstructor);
    // Announces the command id of a broadcast order that is not a copy; a lured attack clears
    // the activity; stops observing the attacker.
    ~VLLogAttackOperation() override;

    const char* className() const override { return "VLLogAttackOperation"; }
    void print(std::ostream& out) const override;
    // On the target: kind 0 "waypointnextattackcircle" with "waypointattackarrow", kind 1
    // "waypointattackcircle".
    void displayWaypoint(std::int32_t kind) override;
    // The target becomes the aggression target; a mobile attacker gets its selector.
    void doStart() override;
    // Seconds until the next update: 1.0, or while a weapon reloads the time left.
    double doUpdate() override;
    void doFinish() override;
    bool needsBroadcast() const override;
    void broadcast(std::int32_t mode) override;

    bool targetCheck() override;
    bool onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void onTargetLost() override;

    // The navigation body's callbacks: its periodic check found a weapon in reach; its motion
    // failed; it is going away.
    void checkSucceeded(NavMobileActor& actor) override;
    void failed(NavMobileActor& actor) override;
    void actorDeleted(NavMobileActor& actor) override;

    // Fires the weapon of the chosen solution when it is ready: the reload delay; the time until
    // it is ready; 1.0 with no solution chosen.
    double attackNow();

    VLLogActor* attacker() const;
    std::int32_t kind() const;
    std::int32_t state() const;
    bool hasMotionStrategy() const;
    // Null unless a strategy is held.
    const NavWeaponSelector* motionStrategy() const;
    bool startedOnPlaceOfPower() const;
    // World time.
    double nextAttackTime() const;

    static const char* perClassName() { return "VLLogAttackOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogAttackOperation& operation);
    friend void perRead(PerIstream& in, VLLogAttackOperation& operation);

private:
    void setUpMotionStrategy();
    void releaseMotionStrategy();
    // The attacker's mobile body; null for an immobile attacker.
    NavMobileActor* attackerBody() const;

    VLLogAttackOperationImpl* pImpl_;
};
