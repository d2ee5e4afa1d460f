/*
 * Builds circle, polygon and barrier bodies from shapes in an entity's frame and passes later
 * changes on to them. Each constructor moves its points through the transform, samples the terrain
 * under them and gives the body its heights relative to that ground. A polygon can be refused,
 * which leaves the handle without a body, so the setters test for one first. Route cutting depends
 * on two flags together: the ground graph is told of a change only when the obstacle starts or
 * stops being both enabled and cutting routes.
 */
#include "navigation/obstacle.hpp"

#include "navigation/beacongraph.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacleshapes.hpp"
#include "navigation/terrain.hpp"

#include "base/usererror.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <algorithm>
#include <ostream>

namespace
{
MexPoint3d placed(const MexTransform3d& transform, float x, float y, float z)
{
    MexPoint3d p(x, y, z);
    transform.transform(p);
    return p;
}
} // namespace

NavObstacle::~NavObstacle()
{
    if (!pBody_)
        return;
    // For an enabled body that cuts routes this makes the closing cutArcs call while the body
    // still exists to be passed to the graph.
    setCutsRoutes(false);
    // Detaches the body from this half-destroyed handle before the delete, since a body can own
    // its handle (setOwnsHandle).
    pBody_->forgetHandle();
    delete pBody_;
    pBody_ = nullptr;
}

void NavObstacle::setEnabled(bool enabled)
{
    // An unchanged value returns here, so the graph hears of each change once.
    if (!pBody_ || pBody_->enabled() == enabled)
        return;
    // Enabling passes false to cutArcs and disabling passes true; a body that cuts no routes
    // changes its flag only.
    pBody_->enabled(enabled);
    if (pBody_->cutsRoutes())
        pBody_->space()->groundGraph().cutArcs(*pBody_, !enabled);
}

void NavObstacle::setCutsRoutes(bool cutsRoutes)
{
    if (!pBody_ || pBody_->cutsRoutes() == cutsRoutes)
        return;
    pBody_->cutsRoutes(cutsRoutes);
    // A disabled body just records the flag; a later setEnabled(true) then makes the cutArcs call.
    if (pBody_->enabled())
        pBody_->space()->groundGraph().cutArcs(*pBody_, !cutsRoutes);
}

void NavObstacle::setEntity(W4dEntity* pEntity)
{
    if (pBody_)
        pBody_->setEntity(pEntity);
}

void NavObstacle::setLarge(bool large)
{
    if (pBody_)
        pBody_->large(large);
}

void NavObstacle::setOwnsHandle(bool owns)
{
    if (pBody_)
        pBody_->ownsHandle(owns);
}

// The transform moves the centre alone and the radius is used as given. With bottom 1 and top 3, a
// centre that lands at z 11 over ground 10 gives heights 1 and 3 above ground.
NavCircleObstacle::NavCircleObstacle(NavManager& space, float x, float y, float radius, float bottom, float top,
                                     const MexTransform3d& transform, std::uint32_t attributes)
{
    NavManagerImpl& impl = space.impl();
    const MexPoint3d centre = placed(transform, x, y, bottom);
    const float ground = impl.terrain().height(centre.x(), centre.y());
    body(new NavCircleObstacleBody(centre.x(), centre.y(), radius, &impl, this, ground, centre.z() - ground,
                                   centre.z() + (top - bottom) - ground, attributes));
}

NavPolygonObstacle::NavPolygonObstacle(NavManager& space, const ctl_vector<MexPoint2d>& vertices, float bottom,
                                       float top, const MexTransform3d& transform, std::uint32_t attributes)
{
    NavManagerImpl& impl = space.impl();
    if (vertices.size() < 3)
    {
        BaseUserError::instance().setErrorType(BaseUserError::WARNING);
        BaseUserError::instance().stream() << "Navigation polygon obstacle with " << vertices.size()
                                           << " vertices is ignored" << std::endl;
        return;
    }
    ctl_vector<MexPoint2d> outline;
    outline.reserve(vertices.size());
    float ground = 0.0f;
    float heights = 0.0f;
    float area = 0.0f;
    for (std::size_t i = 0; i != vertices.size(); ++i)
    {
        const MexPoint3d p = placed(transform, vertices[i].x(), vertices[i].y(), bottom);
        const float here = impl.terrain().height(p.x(), p.y());
        // On a slope the highest terrain under a vertex counts as the ground: 2, 5 and 3 give 5.
        // The bottom is instead the mean of the placed vertices' heights, so a tilted outline
        // still gets one level base.
        ground = i == 0 ? here : std::max(ground, here);
        heights += p.z();
        outline.push_back(MexPoint2d(p.x(), p.y()));
    }
    for (std::size_t i = 0; i != outline.size(); ++i)
    {
        const MexPoint2d& p = outline[i];
        const MexPoint2d& q = outline[(i + 1) % outline.size()];
        // Sums twice the signed area, of which only the sign is used: the square (0,0) (1,0) (1,1)
        // (0,1) gives 2, the same corners in reverse order -2.
        area += p.x() * q.y() - q.x() * p.y();
    }
    // A mirroring transform winds the outline clockwise: every polygon routine needs it
    // counter-clockwise.
    if (area < 0.0f)
        std::reverse(outline.begin(), outline.end());
    // The outline tested is the reordered one; a refusal returns before body() is set, so callers
    // can recognise it by the null body.
    if (!MexConvexPolygon2d(outline).isClockwiseAndConvex())
    {
        BaseUserError::instance().setErrorType(BaseUserError::WARNING);
        BaseUserError::instance().stream() << "Navigation polygon obstacle at " << outline[0]
                                           << " is not convex and is ignored" << std::endl;
        return;
    }
    const float z = heights / static_cast<float>(outline.size());
    body(new NavPolygonObstacleBody(outline, &impl, this, ground, z - ground, z + (top - bottom) - ground,
                                    attributes));
}

// The ground is sampled under the start point, and the base is the mean height of the two placed
// ends. Ends at z 4 and 6 over ground 3, with bottom 0 and top 2, give heights 2 and 4 above
// ground.
NavBarrierObstacle::NavBarrierObstacle(NavManager& space, const MexPoint2d& start, const MexPoint2d& end,
                                       std::int32_t side, float bottom, float top, const MexTransform3d& transform,
                                       std::uint32_t attributes)
{
    NavManagerImpl& impl = space.impl();
    const MexPoint3d a = placed(transform, start.x(), start.y(), bottom);
    const MexPoint3d b = placed(transform, end.x(), end.y(), bottom);
    const float ground = impl.terrain().height(a.x(), a.y());
    const float z = 0.5f * (a.z() + b.z());
    body(new NavBarrierObstacleBody(MexPoint2d(a.x(), a.y()), MexPoint2d(b.x(), b.y()), side, &impl, this, ground,
                                    z - ground, z + (top - bottom) - ground, attributes));
}
