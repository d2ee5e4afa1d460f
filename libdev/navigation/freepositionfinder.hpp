#pragma once
// NavFreePositionFinder: where near a point something of a clearance can be put: created and
// teleported actors, corpses, arrivals through portals, destinations moved off a crowded spot.
// Mode 1 ignores mobile actors; mode 2 counts those that are not about to move; any other mode
// counts every actor. The two filters are the caller's to set.

#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"

#include "containers/countedptr.hpp"
#include "maths/vec2.hpp"

#include <cstdint>

class MexPoint2d;
class NavManager;
class NavManagerImpl;
class NavMobileActor;

class NavFreePositionFinder
{
public:
    enum Mode : std::int32_t
    {
        ALL_ACTORS = 0,
        IGNORE_ACTORS = 1,
        STANDING_ACTORS = 2
    };
    // Which obstacle attributes an actor may cross in findFor.
    enum AttributeChoice : std::int32_t
    {
        PASS_ATTRIBUTES = 0,
        OWN_ATTRIBUTES = 1,
        FLYING_ATTRIBUTES = 2
    };

    explicit NavFreePositionFinder(NavManager& space);
    ~NavFreePositionFinder();

    void setMaxDistance(float distance);
    void setPreferredDirection(const MexVec2& direction);
    // A spot reached only across a large obstacle is not taken.
    void setKeepOffLargeObstacles(bool keepOff) { keepOffLargeObstacles_ = keepOff; }

    bool find(const MexPoint2d& point, float clearance, std::int32_t mode, MexPoint2d& out) const;
    // With the actor's size, height and attributes; the actor never blocks its own spot.
    bool findFor(const MexPoint2d& point, const NavMobileActor& actor, std::int32_t mode,
                 std::int32_t attributeChoice, MexPoint2d& out) const;

    // What the search leaves out besides.
    CtlCountedPtr<NavObstacleFilter> obstacleFilter_;
    CtlCountedPtr<NavRaceFilter> actorFilter_;

private:
    bool search(const MexPoint2d& point, float clearance, const CtlCountedPtr<NavRaceFilter>& actors,
                const CtlCountedPtr<NavObstacleFilter>& obstacles, bool ignoreActors, MexPoint2d& out) const;

    NavManagerImpl* pSpace_;
    float maxDistance_ = 0.0f;
    bool hasMaxDistance_ = false;
    MexVec2 preferredDirection_;
    bool hasPreferredDirection_ = false;
    bool keepOffLargeObstacles_ = false;
};
