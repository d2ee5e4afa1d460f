/*
 * Turns a link about one axis of its rest transform towards a target, at a limited speed. Each
 * transform call brings the target point into the rest frame, finds the wanted angle and steps
 * towards it from currentAngle_ as far as the time since lastTime_ allows. The result therefore
 * depends on earlier calls and on the manager's clock, not on the time argument. That running
 * state is stored with the plan, so a plan read back goes on from its last angle.
 */
#include "world/tracktargetplan.hpp"

#include "maths/alignedbox3d.hpp"
#include "maths/eulerangles.hpp"
#include "persistence/persistence.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float PI = std::numbers::pi_v<float>;

// Euler angles with only the angle about that axis set.
MexEulerAngles turnAbout(std::uint32_t axis, float angle)
{
    return MexEulerAngles(axis == 2 ? angle : 0.0f, axis == 1 ? angle : 0.0f, axis == 0 ? angle : 0.0f);
}

// Must pair axes and angles as turnAbout does, or the starting angle would be read from a
// different axis than the one being turned.
float angleAbout(const MexEulerAngles& angles, std::uint32_t axis)
{
    return axis == 0   ? angles.roll().asScalar()
           : axis == 1 ? angles.elevation().asScalar()
                       : angles.azimuth().asScalar();
}
} // namespace

W4dTrackTargetPlan::W4dTrackTargetPlan(W4dEntity* pLink, W4dEntity* pTarget, const MexTransform3d& baseTransform,
                                       std::uint32_t rotationAxis, std::uint32_t zeroAxis, float angularSpeed,
                                       const double& duration)
    : PhysMotionPlan(duration), pLink_(pLink), pTarget_(pTarget), baseTransform_(baseTransform),
      rotationAxis_(rotationAxis % 3), zeroAxis_(zeroAxis % 3), angularSpeed_(angularSpeed),
      lastTime_(W4dManager::instance().time())
{
    // The zero axis lies in the plane of the turn.
    if (zeroAxis_ == rotationAxis_)
        zeroAxis_ = (rotationAxis_ + 1) % 3;
    // The present turn: inverse(base), then the link's local transform.
    MexTransform3d relative;
    baseTransform_.invert(relative);
    relative.transform(pLink_->localTransform());
    MexEulerAngles angles;
    // Starting from the link's present angle keeps the first result from jumping. Only the part
    // about the rotation axis is kept.
    relative.rotation(angles);
    currentAngle_ = angleAbout(angles, rotationAxis_);
}

W4dTrackTargetPlan::W4dTrackTargetPlan(PerConstructor) : PhysMotionPlan(PerConstructor{})
{
}

W4dTrackTargetPlan::~W4dTrackTargetPlan() = default;

MexPoint3d W4dTrackTargetPlan::targetPoint(const W4dEntity& entity) const
{
    const MexAlignedBox3d& box = entity.boundingVolume().box();
    const MexPoint3d& low = box.minCorner();
    const MexPoint3d& high = box.maxCorner();
    // Whatever lies below the target's own origin is left out: a box from z = -1 to 3 is aimed at
    // 1.5, not 1.
    const float zLow = std::max(low.z(), 0.0f);
    return MexPoint3d((low.x() + high.x()) * 0.5f, (low.y() + high.y()) * 0.5f, (zLow + high.z()) * 0.5f);
}

void W4dTrackTargetPlan::target(W4dEntity* pTarget)
{
    // The angle is left as it is, so the link swings over from the old target at its usual speed.
    pTarget_ = pTarget;
    targetPoint_ = targetPoint(*pTarget_);
}

void W4dTrackTargetPlan::transform(const double&, MexTransform3d* pResult) const
{
    // Only a damaged stored plan has no link or target: it holds its angle.
    if (!pLink_ || !pTarget_)
    {
        *pResult = baseTransform_;
        pResult->transform(MexTransform3d(turnAbout(rotationAxis_, currentAngle_)));
        return;
    }
    W4dManager& manager = W4dManager::instance();
    // A period of 0 marks a plan that has not yet looked up its point, and must be replaced before
    // the modulo below. Later lookups come only on frames divisible by the period, but the
    // target's movement is followed on each call through its global transform.
    if (refreshPeriod_ == 0)
    {
        refreshPeriod_ = 50;
        targetPoint_ = targetPoint(*pTarget_);
    }
    else if (manager.frameNumber() % refreshPeriod_ == 0)
        targetPoint_ = targetPoint(*pTarget_);

    // The target point in the frame of the link's rest transform.
    MexPoint3d p = targetPoint_;
    pTarget_->globalTransform().transform(p);
    MexTransform3d base = baseTransform_;
    // The parent's present transform with the link's rest transform, not its turned one, so that
    // the angle is measured from rest.
    if (pLink_->hasParent())
        base.transformBy(pLink_->pParent()->globalTransform());
    base.transformInverse(p);

    float coordinates[3] = {p.x(), p.y(), p.z()};
    // Drops the part along the axis, leaving the direction within the plane of the turn.
    coordinates[rotationAxis_] = 0.0f;
    const float length =
        std::sqrt(coordinates[0] * coordinates[0] + coordinates[1] * coordinates[1] + coordinates[2] * coordinates[2]);
    float wanted = currentAngle_;
    // A target almost on the axis gives no direction; the present angle is kept and the division
    // by length avoided.
    if (length >= 0.0001f)
    {
        const std::uint32_t a = zeroAxis_;
        // The axis numbers add up to 3, so this is the remaining one. The sign flips when the zero
        // axis does not follow the rotation axis in the cycle x, y, z: turning about z with y as
        // zero, a target on +x needs -90 degrees.
        const std::uint32_t b = 3 - rotationAxis_ - a;
        float y = coordinates[b] / length;
        if (a != (rotationAxis_ + 1) % 3)
            y = -y;
        wanted = std::atan2(y, coordinates[a] / length);
    }

    // Takes the shorter way round: from 3.0 to -3.0 the difference of -6.0 becomes about 0.28.
    float d = wanted - currentAngle_;
    if (d > PI)
        d -= 2.0f * PI;
    else if (d < -PI)
        d += 2.0f * PI;
    const double now = manager.time();
    // Never negative, even if the clock runs back, because clamp needs its lower bound not above
    // its upper. A speed of 2 over 0.05 seconds allows a step of 0.1.
    const float most = static_cast<float>(std::max(0.0, (now - lastTime_) * angularSpeed_));
    d = std::clamp(d, -most, most);

    // Kept between -PI and PI so that a single correction of d is enough on the next call.
    float angle = currentAngle_ + d;
    if (angle > PI)
        angle -= 2.0f * PI;
    else if (angle <= -PI)
        angle += 2.0f * PI;

    *pResult = baseTransform_;
    pResult->transform(MexTransform3d(turnAbout(rotationAxis_, angle)));

    // While frozen the step is returned but not kept, so further calls start from the same angle.
    if (!manager.isFrozen())
    {
        lastTime_ = now;
        currentAngle_ = angle;
    }
}

// perRead takes the fields in this same order; a change to one needs the same change in the other.
void perWrite(PerOstream& out, const W4dTrackTargetPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan);
    perWriteReference(out, plan.pLink_);
    perWriteReference(out, plan.pTarget_);
    out << plan.targetPoint_ << plan.baseTransform_;
    out << plan.rotationAxis_ << plan.zeroAxis_ << plan.angularSpeed_;
    out << plan.refreshPeriod_ << plan.lastTime_ << plan.currentAngle_;
}

void perRead(PerIstream& in, W4dTrackTargetPlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    // Into the fields themselves: an entity read later is set at the end of the item.
    perReadReference(in, plan.pLink_);
    perReadReference(in, plan.pTarget_);
    in >> plan.targetPoint_ >> plan.baseTransform_;
    in >> plan.rotationAxis_ >> plan.zeroAxis_ >> plan.angularSpeed_;
    in >> plan.refreshPeriod_ >> plan.lastTime_ >> plan.currentAngle_;
    // transform uses the axes as array indices: two axes of 0 would make the third 3, past the end
    // of the coordinates.
    if (!in.failed() && (plan.rotationAxis_ > 2 || plan.zeroAxis_ > 2 || plan.zeroAxis_ == plan.rotationAxis_))
        in.fail("a tracking plan whose axes are not two of x, y and z");
    // Leaves a valid pair of axes behind even when reading failed.
    if (in.failed())
    {
        plan.rotationAxis_ = W4dTrackTargetPlan::Z_AXIS;
        plan.zeroAxis_ = W4dTrackTargetPlan::X_AXIS;
    }
}
