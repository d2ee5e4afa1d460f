/*
 * Answers a weapon's questions about an entity by asking each of its obstacle bodies and merging
 * the answers. The vertical extent and the aim offset are worked out once, in the constructor,
 * while distance, placement and sweep queries walk the obstacle set afresh on each call. Obstacles
 * without a body are passed over throughout, and each query has a defined answer when none is
 * left.
 */
#include "navigation/obstacletarget.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/obstacleholder.hpp"
#include "navigation/spacebody.hpp"

#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <algorithm>

// Bodies spanning 10 to 14 and 12 to 20 on an entity at height 10 give a bottom of 0, a top of 10
// and an aim offset of 5. With no body, all three stay 0.
NavObstacleTarget::NavObstacleTarget(W4dEntity& entity, NavObstacleHolder& obstacles)
    : pEntity_(&entity), pObstacles_(&obstacles)
{
    bool any = false;
    float lowest = 0.0f;
    float highest = 0.0f;
    for (std::size_t i = 0; i < pObstacles_->count(); ++i)
    {
        const NavObstacleBody* pBody = body(i);
        if (!pBody)
            continue;
        // The first body sets both limits outright; starting the minimum from 0 would be wrong for
        // bodies that stand wholly above height 0.
        lowest = any ? std::min(lowest, pBody->bottom()) : pBody->bottom();
        highest = any ? std::max(highest, pBody->top()) : pBody->top();
        any = true;
    }
    if (any)
    {
        const float base = pEntity_->globalTransform().position().z();
        bottom_ = lowest - base;
        top_ = highest - base;
    }
    aimOffset_ = MexPoint3d(0.0f, 0.0f, (bottom_ + top_) / 2.0f);
}

NavObstacleTarget::~NavObstacleTarget() = default;

const NavObstacleBody* NavObstacleTarget::body(std::size_t i) const
{
    // The cast selects the const overload of obstacle().
    return static_cast<const NavObstacleHolder*>(pObstacles_)->obstacle(i).body();
}

NavLogicObject NavObstacleTarget::subject() const
{
    return pEntity_->clientData();
}

void NavObstacleTarget::verticalExtent(float& bottom, float& top) const
{
    bottom = bottom_;
    top = top_;
}

const MexTransform3d& NavObstacleTarget::transform() const
{
    return pEntity_->globalTransform();
}

float NavObstacleTarget::edgeDistanceSquared(const MexPoint3d& from, float reach, bool limited, float heightLimit) const
{
    const MexPoint2d point(from.x(), from.y());
    bool any = false;
    float nearest = 0.0f;
    for (std::size_t i = 0; i < pObstacles_->count(); ++i)
    {
        const NavObstacleBody* pBody = body(i);
        // A body whose bottom is exactly at the limit is left out.
        if (!pBody || (limited && !(pBody->bottomAboveGround() < heightLimit)))
            continue;
        const float distance = pBody->sqrDistance(point, reach);
        nearest = any ? std::min(nearest, distance) : distance;
        any = true;
    }
    if (any)
        return nearest;
    const MexPoint3d aim = aimPoint();
    const float dx = aim.x() - from.x();
    const float dy = aim.y() - from.y();
    return dx * dx + dy * dy;
}

float NavObstacleTarget::edgeDistanceSquared(const MexPoint3d& from, float reach, float heightLimit) const
{
    return edgeDistanceSquared(from, reach, true, heightLimit);
}

float NavObstacleTarget::edgeDistanceSquared(const MexPoint3d& from, float reach) const
{
    return edgeDistanceSquared(from, reach, false, 0.0f);
}

NavTarget::Placement NavObstacleTarget::classifyPoint(const MexPoint3d& point, float& depth) const
{
    // Starting from BESIDE makes that the answer without bodies, and a placement with a higher
    // value could never replace it.
    int best = BESIDE;
    bool inside = false;
    float deepest = 0.0f;
    for (std::size_t i = 0; i < pObstacles_->count(); ++i)
    {
        const NavObstacleBody* pBody = body(i);
        if (!pBody)
            continue;
        float bodyDepth = 0.0f;
        const int code = pBody->containment(point, bodyDepth);
        best = std::min(best, code);
        if (code == INSIDE)
        {
            deepest = inside ? std::max(deepest, bodyDepth) : bodyDepth;
            inside = true;
        }
    }
    // Unless some body contains the point, the caller's depth is left as it was.
    if (inside)
        depth = deepest;
    return static_cast<Placement>(best);
}

bool NavObstacleTarget::sweepTest(const MexLine3d& segment, float& entry, float& exit) const
{
    bool hit = false;
    for (std::size_t i = 0; i < pObstacles_->count(); ++i)
    {
        const NavObstacleBody* pBody = body(i);
        float a = 0.0f;
        float b = 0.0f;
        if (!pBody || !pBody->hitBySegment(segment, a, b))
            continue;
        // The merged span covers gaps too: hits from 2 to 3 and from 7 to 9 give 2 to 9. On a
        // miss, entry and exit are not written.
        entry = hit ? std::min(entry, a) : a;
        exit = hit ? std::max(exit, b) : b;
        hit = true;
    }
    return hit;
}
