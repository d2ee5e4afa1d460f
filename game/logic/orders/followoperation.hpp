#pragma once
// VLLogFollowOperation: keeps a mobile actor near another. The follower's navigation body gets a
// follow destination between a smallest and a largest gap from the target: 1.0 to 3.0 for a
// linked follower (registered as a follower of its target), else 1.0 to 0.95 times the distance
// (5.0 by default). The order may end once the follower is within reach: the distance plus both
// actors' clearances.
//
// Clocks: the give-up time reads world time.
//
// Sent to the other players (type 20, with its finish-on-reach flag) when the follower's race is
// driven here in a session.
//
// Saved under "VLLogFollowOperation": the VLLogOperationWithTarget part, the
// NavMobileActorObserver part, then the body "VLLogFollowOperationImpl" (a pointer): the follower
// (a pointer), follower link (bool), whether a reach callback was set (a raw bool, read back as
// finish at start: the callback is not saved, so such a loaded follow ends when it starts),
// finish on reach (bool), the distance (float) and the give-up time (double).

#include "game/logic/orders/operationwithtarget.hpp"

#include "navigation/mobileactorobserver.hpp"

#include <functional>

class VLLogFollowOperationImpl;

class VLLogFollowOperation : public VLLogOperationWithTarget, public NavMobileActorObserver
{
public:
    using PerBase = VLLogOperationWithTarget;
    using ReachCallback = std::function<void()>;

    // The follower is linked to its target unless noLink; distance 5.0.
    VLLogFollowOperation(VLLogActor* pFollower, VLLogActor* pTarget, bool noLink);
    // Unlinked, with a callback called once when the follower comes within reach.
    VLLogFollowOperation(VLLogActor* pFollower, VLLogActor* pTarget, ReachCallback callback, float distance);
    explicit VLLogFollowOperation(PerConstructor);
    // Removes the follower link, stops observing the body, announces the command id of a broadcast
    // order that is not a copy.
    ~VLLogFollowOperation() override;

    const char* className() const override { return "VLLogFollowOperation"; }
    void print(std::ostream& out) const override;
    // On the target: kind 0 "waypointnextfollowcircle" with "waypointfollowarrow", kind 1
    // "waypointfollowcircle".
    void displayWaypoint(std::int32_t kind) override;
    // Finish at start, or a follow of oneself, ends the order; otherwise the link and, for a
    // mobile follower of a mobile target, the follow destination.
    void doStart() override;
    // Reach and the give-up time; 1.0.
    double doUpdate() override;
    void doFinish() override;
    bool needsBroadcast() const override;
    void broadcast(std::int32_t mode) override;

    // A creature holding a place of power and linked to its target stays there.
    bool targetCheck() override;
    bool onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void onTargetLost() override;

    void failed(NavMobileActor& actor) override;
    void actorDeleted(NavMobileActor& actor) override;

    // Finish on reach.
    void setFlag(bool finishOnReach);
    bool finishOnReach() const;
    // World time; 0 means never.
    void setGiveUpTime(double time);
    double giveUpTime() const;
    float distance() const;
    bool followerLink() const;
    bool finishAtStart() const;
    bool hasReachCallback() const;
    VLLogActor* follower() const;

    static const char* perClassName() { return "VLLogFollowOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogFollowOperation& operation);
    friend void perRead(PerIstream& in, VLLogFollowOperation& operation);

private:
    void startFollowing();
    void removeLink();
    // Cancels the body's destination and stops observing it.
    void stopFollowing();
    NavMobileActor* followerBody() const;

    VLLogFollowOperationImpl* pImpl_;
};
