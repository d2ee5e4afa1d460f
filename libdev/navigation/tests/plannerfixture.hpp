#pragma once
// Local planners of actors on flat ground among circle obstacles; the obstacles go before the
// actors and the space.

#include "navigation/tests/stepfixture.hpp"

#include "navigation/impl/localgraph.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/obstacle.hpp"

#include "maths/transform3d.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace navtest
{
struct PlannerWorld : StepWorld
{
    ~PlannerWorld()
    {
        obstacles.clear();
        actors.clear();
    }

    NavObstacle& circle(float x, float y, float radius)
    {
        obstacles.push_back(
            std::make_unique<NavCircleObstacle>(*pSpace, x, y, radius, 0.0f, 2.0f, MexTransform3d(), 0u));
        return *obstacles.back();
    }

    NavObstacle& barrier(float x1, float y1, float x2, float y2)
    {
        obstacles.push_back(std::make_unique<NavBarrierObstacle>(*pSpace, MexPoint2d(x1, y1), MexPoint2d(x2, y2), 0,
                                                                 0.0f, 2.0f, MexTransform3d(), 0u));
        return *obstacles.back();
    }

    // Moves the actor's body (and its entity) to the point facing along the heading.
    static void place(NavMobileActor& actor, float x, float y, float hx = 1.0f, float hy = 0.0f)
    {
        actor.impl().placeAt(MexPoint3d(x, y, 0.0f), MexVec2(hx, hy));
    }

    static NavLocalPlanner& planner(NavMobileActor& actor) { return actor.impl().localPlanner(); }

    // One planning step of the actor towards the point, at most distance of it.
    static NavLocalPlanner::Result plan(NavMobileActor& actor, float x, float y, MexVec2& outDirection,
                                        float& outDistance)
    {
        const MexPoint3d& at = actor.impl().position();
        const float dx = x - at.x();
        const float dy = y - at.y();
        const float d = std::sqrt(dx * dx + dy * dy);
        return planner(actor).plan(MexVec2(dx / d, dy / d), d, outDirection, outDistance);
    }

    std::vector<std::unique_ptr<NavObstacle>> obstacles;
};

// The edges of the planner's last path from the start, in order.
inline std::vector<NavGraphEdge*> pathOf(const NavLocalPlanner& planner)
{
    std::vector<NavGraphEdge*> path;
    const NavGraphNode* pNode = planner.start();
    while (pNode && pNode->pNextEdge && path.size() < 1000)
    {
        path.push_back(pNode->pNextEdge);
        pNode = pNode->pNextEdge->other(pNode);
    }
    return path;
}

inline float distanceTo(const MexPoint2d& a, float x, float y)
{
    return std::sqrt((a.x() - x) * (a.x() - x) + (a.y() - y) * (a.y() - y));
}
} // namespace navtest
