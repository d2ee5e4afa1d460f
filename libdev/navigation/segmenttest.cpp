/*
 * Finds the nearest hit on a segment by testing actors, then obstacles, then the ground, each only
 * if switched on. Each hit shortens the segment for the tests after it, so a later kind wins only
 * by being strictly nearer.
 */
#include "navigation/segmenttest.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"

namespace
{
// The part of the segment from its start to the distance.
MexLine3d cutAt(const MexLine3d& segment, float distance)
{
    MexPoint3d end;
    segment.pointAtDistance(distance, end);
    // The distance serves as the length of the new segment, which saves measuring it again.
    return MexLine3d(segment.end1(), end, distance);
}
} // namespace

NavSegmentTest::NavSegmentTest(NavManager& space) : pSpace_(&space.impl()) {}

NavSegmentTest::~NavSegmentTest() = default;

NavSegmentTest::Hit NavSegmentTest::firstHit(const MexLine3d& segment, float& distance, W4dEntity*& pHit) const
{
    Hit result = NOTHING;
    float nearest = 0.0f;
    W4dEntity* pEntity = nullptr;

    if (testActors_)
    {
        NavMobileActorImpl* pActor = nullptr;
        float at = 0.0f;
        if (pSpace_->nearestActorOnSegment(segment, actorFilter_.isSet() ? &*actorFilter_ : nullptr, pActor, at))
        {
            result = ACTOR;
            nearest = at;
            pEntity = pActor->entity();
        }
    }
    // A segment that starts inside an actor meets nothing before it.
    const bool ended = testObstacles_ && result == ACTOR && nearest == 0.0f;
    if (testObstacles_ && !ended)
    {
        // With an actor at 12 on a segment of 30, only the first 12 are searched for obstacles.
        const MexLine3d cut = result != NOTHING ? cutAt(segment, nearest) : segment;
        NavObstacleBody* pObstacle = nullptr;
        float at = 0.0f;
        if (pSpace_->nearestObstacleOnSegment(cut, obstacleFilter_.isSet() ? &*obstacleFilter_ : nullptr, pObstacle,
                                              at) &&
            (result == NOTHING || at < nearest))
        {
            pEntity = pObstacle->entity();
            // The entity found replaces that of a farther actor, even when it is null and the hit
            // counts as ground.
            result = pEntity ? OBJECT : GROUND;
            nearest = at;
        }
    }
    if (testGround_ && !ended)
    {
        const MexLine3d cut = result != NOTHING ? cutAt(segment, nearest) : segment;
        float at = 0.0f;
        if (pSpace_->terrain().intersectGround(cut, at) && (result == NOTHING || at < nearest))
        {
            result = GROUND;
            nearest = at;
        }
    }
    // Without a hit the distance keeps the caller's value, and the entity is written only for an
    // object or an actor, so callers must go by the result first.
    if (result != NOTHING)
        distance = nearest;
    if (result == OBJECT || result == ACTOR)
        pHit = pEntity;
    return result;
}
