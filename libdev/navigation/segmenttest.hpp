#pragma once
// NavSegmentTest: what a straight line through the navigation space meets first: a mobile actor,
// an obstacle or the ground. Spell casting and the placement tests of the AI use it.

#include "containers/countedptr.hpp"

#include <cstdint>

class MexLine3d;
class NavManagerImpl;
class NavManager;
class NavObstacleFilter;
class NavRaceFilter;
class W4dEntity;

class NavSegmentTest
{
public:
    enum Hit : std::int32_t
    {
        NOTHING = 0,
        // The ground, or an obstacle of no entity.
        GROUND = 1,
        OBJECT = 2,
        ACTOR = 3
    };

    explicit NavSegmentTest(NavManager& space);
    ~NavSegmentTest();

    void setTestActors(bool test) { testActors_ = test; }
    void setTestObstacles(bool test) { testObstacles_ = test; }
    void setTestGround(bool test) { testGround_ = test; }
    // The actors and obstacles these filters match are left out.
    void setActorFilter(const CtlCountedPtr<NavRaceFilter>& filter) { actorFilter_ = filter; }
    void setObstacleFilter(const CtlCountedPtr<NavObstacleFilter>& filter) { obstacleFilter_ = filter; }

    // The kind of the first thing met, with the distance along the segment and, for an object or
    // an actor, its entity. A segment starting inside an actor ends the test there.
    Hit firstHit(const MexLine3d& segment, float& distance, W4dEntity*& pHit) const;

private:
    NavManagerImpl* pSpace_;
    CtlCountedPtr<NavRaceFilter> actorFilter_;
    CtlCountedPtr<NavObstacleFilter> obstacleFilter_;
    bool testObstacles_ = true;
    bool testActors_ = true;
    bool testGround_ = true;
};
