#pragma once
// W4dTrackTargetPlan: turns one link about one axis of its rest frame so that it faces a target
// entity, the shorter way round and no faster than its angular speed: a turret or a head
// following what it watches. It follows world time, not its own; queue it on the link from the
// current world time with 1 repetition, and remove it before the target is deleted. Stored with
// its link and target as references: both must be in the same stored item.

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/motionplan.hpp"

#include <cstdint>

class PerIstream;
class PerOstream;
class W4dEntity;

class W4dTrackTargetPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    enum Axis : std::uint32_t
    {
        X_AXIS = 0,
        Y_AXIS = 1,
        Z_AXIS = 2
    };

    // The base is the link's rest transform relative to its parent (callers pass its current
    // local transform); the zero axis, one of the two others, is where the angle is 0. The
    // angle starts as the link's present turn from the base.
    W4dTrackTargetPlan(W4dEntity* pLink, W4dEntity* pTarget, const MexTransform3d& baseTransform,
                       std::uint32_t rotationAxis, std::uint32_t zeroAxis, float angularSpeed, const double& duration);
    explicit W4dTrackTargetPlan(PerConstructor);
    ~W4dTrackTargetPlan() override;

    // The time is not used: the turn is limited by the world time since the last evaluation.
    void transform(const double& time, MexTransform3d* pResult) const override;
    static const char* perClassName() { return "W4dTrackTargetPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    // Where on the entity to aim, in its own coordinates: the centre of the part of its bounding
    // box at or above z = 0. Derived plans aim elsewhere.
    virtual MexPoint3d targetPoint(const W4dEntity& entity) const;

    // Sets the target and reads its point at once.
    void target(W4dEntity* pTarget);
    W4dEntity* target() const { return pTarget_; }
    // Radians in (-pi, pi].
    float currentAngle() const { return currentAngle_; }

    friend void perWrite(PerOstream& out, const W4dTrackTargetPlan& plan);
    friend void perRead(PerIstream& in, W4dTrackTargetPlan& plan);

private:
    W4dEntity* pLink_ = nullptr;
    W4dEntity* pTarget_ = nullptr;
    mutable MexPoint3d targetPoint_;
    MexTransform3d baseTransform_;
    std::uint32_t rotationAxis_ = Z_AXIS;
    std::uint32_t zeroAxis_ = X_AXIS;
    float angularSpeed_ = 0.0f;
    // World frames between readings of the target point; 0 until the first evaluation.
    mutable std::uint32_t refreshPeriod_ = 0;
    mutable double lastTime_ = 0.0;
    mutable float currentAngle_ = 0.0f;
};
