#pragma once
// NavFollowActor: keeps its actor between a smallest and a largest gap from another actor (the
// gap between their clearance circles), optionally turned to face it. Once outside the band the
// follower corrects until the gap has crossed the band's middle. It may go by the followed
// actor's sightings by the follower's race, and aim ahead of it. When the followed actor is
// deleted first, the follow has arrived from then on.

#include "navigation/destination.hpp"
#include "navigation/mobileactorobserver.hpp"

#include <cstdint>

class NavMobileActorImpl;

class NavFollowActor : public NavDestination
{
public:
    enum FollowState : std::int32_t
    {
        FOLLOW_IN_RANGE = 0,
        FOLLOW_TOO_FAR = 1,
        FOLLOW_TOO_CLOSE = 2,
        FOLLOW_FACING = 3
    };

    NavFollowActor(NavMobileActor* pFollower, NavMobileActor* pFollowed, float minDistance, float maxDistance);
    ~NavFollowActor() override;

    void setDistances(float minDistance, float maxDistance);
    void setTurnToFace(bool turn) { turnToFace_ = turn; }
    bool turnToFace() const { return turnToFace_; }
    void setFacingCosine(double cosine) { facingCosine_ = cosine; }
    void setUseSightings(bool use) { useSightings_ = use; }
    // Heights: the goal stands offset below the followed actor, and the follower waits unless its
    // feet lie between followed z - upper and followed z - lower.
    void setHeightBand(float offset, float upper, float lower);
    void clearHeightBand() { heightBand_ = false; }
    // Aims where the followed actor will be after the look-ahead, plus a projectile's flight time
    // when its speed is not 0.
    void setPrediction(double lookaheadTime, float projectileSpeed);

    float minDistance() const { return minDistance_; }
    float maxDistance() const { return maxDistance_; }
    FollowState followState() const { return followState_; }
    std::int32_t replanCounter() const { return replanCounter_; }
    // Null once the followed actor has gone.
    NavMobileActorImpl* followed() const { return pFollowed_; }

    void activate() override;
    NavSteerResult steer(const MexPoint3d& position, const MexVec2& heading, MexVec2& direction, float& distance,
                         MexPoint3d& point) override;
    bool follows(const W4dEntity& entity) const override;
    void print(std::ostream& out) const override;

private:
    class Watcher : public NavMobileActorObserver
    {
    public:
        explicit Watcher(NavFollowActor& follow) : follow_(follow) {}
        void actorDeleted(NavMobileActor& actor) override;

    private:
        NavFollowActor& follow_;
    };

    // Where the follower goes by: the followed actor's position, its last sighting, or its
    // predicted position; false when none is known. d is the horizontal distance to it.
    bool followedPosition(const MexPoint3d& position, MexPoint3d& point, float& d) const;

    Watcher watcher_;
    float minDistance_;
    float maxDistance_;
    float heightOffset_ = 0.0f;
    float heightUpper_ = 0.0f;
    float heightLower_ = 0.0f;
    double facingCosine_;
    double sightMemory_ = 3.0;
    double lookaheadTime_ = 0.0;
    float projectileSpeed_ = 0.0f;
    NavMobileActorImpl* pFollower_;
    NavMobileActorImpl* pFollowed_;
    std::int32_t replanCounter_ = 0;
    FollowState followState_ = FOLLOW_IN_RANGE;
    bool turnToFace_ = false;
    bool useSightings_ = true;
    bool heightBand_ = false;
    bool predict_ = false;
};
