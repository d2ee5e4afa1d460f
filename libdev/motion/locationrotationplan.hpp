#pragma once

// Location-rotation plans: the transform from two independent answers, where the object is and
// how it is turned. Below time 0 they give the identity; beyond the duration, the duration's
// answer. The model animation reader makes them from keyframe tracks: a constant plan for one
// location and one rotation key, a single-location plan for one location and several rotation
// keys, the default plan otherwise.

#include "motion/motionplan.hpp"

#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "maths/quaternion.hpp"

#include <iosfwd>

// Keys, 16 and 20 bytes in saved files.
struct PhysLocationKey
{
    float time = 0.0f;
    MexPoint3d location;
};

struct PhysRotationKey
{
    float time = 0.0f;
    MexQuaternion rotation;
};

class PhysLocationRotationPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    void transform(const double& time, MexTransform3d* pResult) const override;

    // The result's position, or its rotation, at the time; the other is left as it is.
    virtual void location(const double& time, MexTransform3d* pResult) const = 0;
    virtual void rotation(const double& time, MexTransform3d* pResult) const = 0;

    static const char* perClassName() { return "PhysLocationRotationPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysLocationRotationPlan& plan);
    friend void perRead(PerIstream& in, PhysLocationRotationPlan& plan);

protected:
    explicit PhysLocationRotationPlan(const double& duration) : PhysMotionPlan(duration) {}
    explicit PhysLocationRotationPlan(PerConstructor) : PhysMotionPlan(PerConstructor{}) {}
};

// One location and one rotation; lasts 0.1 s.
class PhysLocationRotationPlanConstant : public PhysLocationRotationPlan
{
public:
    using PerBase = PhysLocationRotationPlan;

    PhysLocationRotationPlanConstant(const MexPoint3d& location, const MexQuaternion& rotation);
    explicit PhysLocationRotationPlanConstant(PerConstructor) : PhysLocationRotationPlan(PerConstructor{}) {}

    void location(const double& time, MexTransform3d* pResult) const override;
    void rotation(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysLocationRotationPlanConstant"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysLocationRotationPlanConstant& plan);
    friend void perRead(PerIstream& in, PhysLocationRotationPlanConstant& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysLocationRotationPlanConstant& plan);

private:
    MexPoint3d location_;
    MexQuaternion rotation_;
};

// One location; rotation keys in rising time order, turned along the shorter arc between them.
class PhysLocationRotationPlanSingleLocation : public PhysLocationRotationPlan
{
public:
    using PerBase = PhysLocationRotationPlan;

    // Lasts until the last key.
    PhysLocationRotationPlanSingleLocation(const MexPoint3d& location, const ctl_vector<PhysRotationKey>& keys);
    explicit PhysLocationRotationPlanSingleLocation(PerConstructor) : PhysLocationRotationPlan(PerConstructor{}) {}

    void location(const double& time, MexTransform3d* pResult) const override;
    void rotation(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysLocationRotationPlanSingleLocation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysLocationRotationPlanSingleLocation& plan);
    friend void perRead(PerIstream& in, PhysLocationRotationPlanSingleLocation& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysLocationRotationPlanSingleLocation& plan);

private:
    MexPoint3d location_;
    ctl_vector<PhysRotationKey> keys_;
};

class PhysIDefaultLocationRotationPlanImpl;

// Location and rotation keys, each list kept sorted by time with one key per time.
class PhysDefaultLocationRotationPlan : public PhysLocationRotationPlan
{
public:
    using PerBase = PhysLocationRotationPlan;

    // The counts only reserve room.
    PhysDefaultLocationRotationPlan(const double& duration, std::uint32_t locationKeys, std::uint32_t rotationKeys);
    explicit PhysDefaultLocationRotationPlan(PerConstructor);
    ~PhysDefaultLocationRotationPlan() override;

    // Sets a key at the time, or at the duration when the time is later; a key already at that
    // time takes the new value.
    void location(const double& time, const MexPoint3d& location);
    void rotation(const double& time, const MexQuaternion& rotation);

    void location(const double& time, MexTransform3d* pResult) const override;
    void rotation(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysDefaultLocationRotationPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysDefaultLocationRotationPlan& plan);
    friend void perRead(PerIstream& in, PhysDefaultLocationRotationPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysDefaultLocationRotationPlan& plan);

private:
    PhysIDefaultLocationRotationPlanImpl* pImpl_;
};
