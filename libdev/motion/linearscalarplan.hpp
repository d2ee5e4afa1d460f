#pragma once

// PhysLinearScalarPlan: a number interpolated linearly between timed values; before 0 the first
// value, after the last time the last.

#include "motion/scalarplan.hpp"

#include "containers/vector.hpp"

#include <iosfwd>

class PhysLinearScalarPlanImpl;

class PhysLinearScalarPlan : public PhysScalarPlan
{
public:
    using PerBase = PhysScalarPlan;

    // values[0] at time 0 and values[k + 1] at times[k] (rising); lasts until the last time.
    PhysLinearScalarPlan(const ctl_vector<float>& times, const ctl_vector<float>& values);
    explicit PhysLinearScalarPlan(PerConstructor);
    ~PhysLinearScalarPlan() override;

    float value(const double& time) const override;

    static const char* perClassName() { return "PhysLinearScalarPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysLinearScalarPlan& plan);
    friend void perRead(PerIstream& in, PhysLinearScalarPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysLinearScalarPlan& plan);

private:
    PhysLinearScalarPlanImpl* pImpl_;
};
