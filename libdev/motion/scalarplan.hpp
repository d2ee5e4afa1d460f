#pragma once

// PhysScalarPlan: a number as a function of time, measured from the plan's start, shared through
// CtlCountedPtr. The duration tells the owner how long the plan runs; it may be set after
// construction.

#include "persistence/constructor.hpp"

#include <iosfwd>

class MexVec3;
class PerIstream;
class PerOstream;

class PhysScalarPlan
{
public:
    PhysScalarPlan(const PhysScalarPlan&) = delete;
    PhysScalarPlan& operator=(const PhysScalarPlan&) = delete;
    virtual ~PhysScalarPlan();

    virtual float value(const double& time) const = 0;

    const double& duration() const { return duration_; }
    void duration(const double& duration) { duration_ = duration; }

    static const char* perClassName() { return "PhysScalarPlan"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const PhysScalarPlan& plan);
    friend void perRead(PerIstream& in, PhysScalarPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysScalarPlan& plan);

protected:
    explicit PhysScalarPlan(const double& duration) : duration_(duration) {}
    explicit PhysScalarPlan(PerConstructor) : duration_(0.0) {}

private:
    double duration_;
};
