#pragma once
// NavDestination: a counted motion goal of a mobile actor. Once a frame the body asks the goal
// where to go next (`steer`); the goal answers with a horizontal direction and a distance, or
// that it failed or is reached. A goal may lapse at a world time of its own.

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class MexVec2;
class NavMobileActor;
class W4dEntity;

enum NavSteerResult : std::int32_t
{
    // Go on along direction for distance; distance 0 turns on the spot to direction.
    STEER_MOVE = 0,
    // The goal cannot be got nearer.
    STEER_FAILED = 1,
    // Nothing left to do.
    STEER_ARRIVED = 2
};

class NavDestination
{
public:
    explicit NavDestination(NavMobileActor* pActor) : pActor_(pActor) {}
    virtual ~NavDestination();

    NavDestination(const NavDestination&) = delete;
    NavDestination& operator=(const NavDestination&) = delete;

    // The goal has just become its actor's current destination.
    virtual void activate() {}
    // direction comes preset to the heading and distance to 0; point receives the goal.
    virtual NavSteerResult steer(const MexPoint3d& position, const MexVec2& heading, MexVec2& direction,
                                 float& distance, MexPoint3d& point) = 0;
    // Writes a fixed target point when the goal has one.
    virtual bool targetPoint(MexPoint3d& point) const;
    // True when the goal follows the actor of that entity.
    virtual bool follows(const W4dEntity& entity) const = 0;
    virtual void print(std::ostream& out) const;

    // The goal lapses at that world time.
    void setExpiryTime(double worldTime)
    {
        expiryTime_ = worldTime;
        expires_ = true;
    }
    bool expires() const { return expires_; }
    double expiryTime() const { return expiryTime_; }

    NavMobileActor& actor() const { return *pActor_; }
    // The result of the last steering call; STEER_MOVE whenever the goal becomes current.
    std::int32_t state() const { return state_; }
    void state(std::int32_t result) { state_ = result; }

private:
    double expiryTime_ = 0.0;
    NavMobileActor* pActor_;
    std::int32_t state_ = STEER_MOVE;
    bool expires_ = false;
};

std::ostream& operator<<(std::ostream& out, const NavDestination& destination);
