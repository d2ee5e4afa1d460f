#pragma once

// PhysAcceleratedScalarPlan: a number that moves by a sequence of ramp profiles. Saved games hold
// them; the constructor makes one in code.

#include "motion/scalarplan.hpp"

#include "motion/rampacceleration.hpp"

#include "containers/vector.hpp"

#include <iosfwd>

class PhysAcceleratedScalarPlanImpl;

class PhysAcceleratedScalarPlan : public PhysScalarPlan
{
public:
    using PerBase = PhysScalarPlan;

    // The ramps one after the other from the initial value, each adding its full distance once
    // it is over. Lasts the sum of the ramps' times.
    PhysAcceleratedScalarPlan(const ctl_vector<PhysRampAcceleration>& ramps, float initialValue);
    explicit PhysAcceleratedScalarPlan(PerConstructor);
    ~PhysAcceleratedScalarPlan() override;

    float value(const double& time) const override;

    static const char* perClassName() { return "PhysAcceleratedScalarPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysAcceleratedScalarPlan& plan);
    friend void perRead(PerIstream& in, PhysAcceleratedScalarPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysAcceleratedScalarPlan& plan);

private:
    PhysAcceleratedScalarPlanImpl* pImpl_;
};
