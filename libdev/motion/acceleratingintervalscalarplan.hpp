#pragma once

// PhysAcceleratingIntervalScalarPlan: intervals of constant acceleration joined end to start; it
// holds the last interval's end value from its duration on.

#include "motion/scalarplan.hpp"

#include "motion/acceleratinginterval.hpp"

#include "containers/vector.hpp"

#include <iosfwd>

class PhysAcceleratingIntervalScalarPlanImpl;

class PhysAcceleratingIntervalScalarPlan : public PhysScalarPlan
{
public:
    using PerBase = PhysScalarPlan;

    // Lasts the sum of the intervals' durations. Each interval runs from its own start value.
    explicit PhysAcceleratingIntervalScalarPlan(const ctl_vector<PhysAcceleratingInterval>& intervals);
    explicit PhysAcceleratingIntervalScalarPlan(PerConstructor);
    ~PhysAcceleratingIntervalScalarPlan() override;

    float value(const double& time) const override;

    static const char* perClassName() { return "PhysAcceleratingIntervalScalarPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysAcceleratingIntervalScalarPlan& plan);
    friend void perRead(PerIstream& in, PhysAcceleratingIntervalScalarPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysAcceleratingIntervalScalarPlan& plan);

private:
    PhysAcceleratingIntervalScalarPlanImpl* pImpl_;
};
