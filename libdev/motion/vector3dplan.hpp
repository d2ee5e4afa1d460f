#pragma once

// PhysVector3dPlan: a 3D vector as a function of time, measured from the plan's start, shared through
// CtlCountedPtr. The duration tells the owner how long the plan runs; it may be set after
// construction.

#include "persistence/constructor.hpp"

#include <iosfwd>

class MexVec3;
class PerIstream;
class PerOstream;

class PhysVector3dPlan
{
public:
    PhysVector3dPlan(const PhysVector3dPlan&) = delete;
    PhysVector3dPlan& operator=(const PhysVector3dPlan&) = delete;
    virtual ~PhysVector3dPlan();

    virtual void value(const double& time, MexVec3& out) const = 0;

    const double& duration() const { return duration_; }
    void duration(const double& duration) { duration_ = duration; }

    static const char* perClassName() { return "PhysVector3dPlan"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const PhysVector3dPlan& plan);
    friend void perRead(PerIstream& in, PhysVector3dPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysVector3dPlan& plan);

protected:
    explicit PhysVector3dPlan(const double& duration) : duration_(duration) {}
    explicit PhysVector3dPlan(PerConstructor) : duration_(0.0) {}

private:
    double duration_;
};
