/*
 * Presents a mobile actor to weapon code as an upright cylinder, and answers distance, containment
 * and sweep questions about it. These all take their position from transform(), which refreshes a
 * cached copy from the entity on each call. Between beginPrediction and endPrediction the cache
 * holds the predicted transform instead, so the same questions are answered for the future
 * position.
 */
#include "navigation/actortarget.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/segmenttests.hpp"

#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>

namespace
{
// Up (0, 0, 1) and the same facing when the up axis leans.
void makeUpright(MexTransform3d& transform)
{
    MexVec3 up;
    transform.zBasis(up);
    if (std::fabs(up.z() - 1.0f) <= 0.0001f)
        return;
    MexVec3 facing;
    transform.xBasis(facing);
    facing.set(facing.x(), facing.y(), 0.0f);
    // An x axis pointing straight up or down leaves no horizontal facing, so the world x axis
    // stands in.
    if (facing.x() == 0.0f && facing.y() == 0.0f)
        facing.set(1.0f, 0.0f, 0.0f);
    transform.setFromAxes(MexTransform3d::Z_ZX, MexVec3(0.0f, 0.0f, 1.0f), facing, transform.position());
}
} // namespace

NavActorTarget::NavActorTarget(NavMobileActor& actor) : pBody_(&actor.impl()) {}

NavLogicObject NavActorTarget::subject() const
{
    return pBody_->logicObject();
}

bool NavActorTarget::isMoving() const
{
    return pBody_->state().speed != 0.0f;
}

MexPoint3d NavActorTarget::aimOffset() const
{
    return MexPoint3d(0.0f, 0.0f, 0.75f * pBody_->height());
}

void NavActorTarget::verticalExtent(float& bottom, float& top) const
{
    bottom = 0.0f;
    top = pBody_->height();
}

const MexTransform3d& NavActorTarget::transform() const
{
    // The reference returned is to the cached member, so a later call outside a prediction
    // rewrites what it refers to.
    if (!predicting_)
    {
        transform_ = pBody_->entity()->globalTransform();
        makeUpright(transform_);
    }
    return transform_;
}

float NavActorTarget::edgeDistanceSquared(const MexPoint3d& from) const
{
    const MexPoint3d at = transform().position();
    const float dx = at.x() - from.x();
    const float dy = at.y() - from.y();
    // Inside the clearance circle the difference is negative; it becomes 0 here, because squaring
    // it would report a distance.
    const float gap = std::max(0.0f, std::sqrt(dx * dx + dy * dy) - pBody_->clearance());
    return gap * gap;
}

float NavActorTarget::edgeDistanceSquared(const MexPoint3d& from, float /*reach*/, float /*heightLimit*/) const
{
    return edgeDistanceSquared(from);
}

float NavActorTarget::edgeDistanceSquared(const MexPoint3d& from, float /*reach*/) const
{
    return edgeDistanceSquared(from);
}

NavTarget::Placement NavActorTarget::classifyPoint(const MexPoint3d& point, float& depth) const
{
    const MexPoint3d at = transform().position();
    const float height = pBody_->height();
    if (point.z() < at.z())
        return BELOW;
    if (point.z() > at.z() + height)
        return ABOVE;
    // Depth is the shortest way out through the side or an end. With height 2 and clearance 0.5, a
    // point 0.3 off the axis and 1.9 above the feet has e 0.2 and m 0.1, so depth is 0.1. For the
    // other placements depth is left unwritten.
    const float m = std::min(at.z() + height - point.z(), point.z() - at.z());
    const float dx = point.x() - at.x();
    const float dy = point.y() - at.y();
    const float e = pBody_->clearance() - std::sqrt(dx * dx + dy * dy);
    if (e >= 0.0f)
    {
        depth = std::min(e, m);
        return INSIDE;
    }
    return BESIDE;
}

bool NavActorTarget::sweepTest(const MexLine3d& segment, float& entry, float& exit) const
{
    const MexPoint3d at = transform().position();
    return segmentThroughCylinder(segment.end1(), segment.end2(), segment.length(), MexPoint2d(at.x(), at.y()),
                                  pBody_->clearance(), at.z(), at.z() + pBody_->height(), entry, exit);
}

void NavActorTarget::beginPrediction(double seconds)
{
    // Fills the cache before the flag is set; from then on transform() leaves it alone until
    // endPrediction.
    pBody_->predictedTransform(seconds, transform_);
    makeUpright(transform_);
    predicting_ = true;
}
