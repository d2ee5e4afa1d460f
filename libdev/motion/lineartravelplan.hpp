#pragma once

// PhysLinearTravelPlan: moves along a route of transforms as a vehicle would. Each straight leg
// speeds up, cruises and slows down by its ramp and turns towards the next point's orientation
// during its last 2.0 units; where two consecutive points share a position the plan turns on the
// spot with its own angular speed and accelerations (radians).

#include "motion/motionplan.hpp"

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"

#include <iosfwd>

class MexTransform3d;
class PhysLinearTravelPlanImpl;

class PhysLinearTravelPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;
    using Route = CtlCountedPtr<ctl_vector<MexTransform3d>>;

    // A route of fewer than two points is refused (a user error): the plan then stays at its
    // point, or at the identity, and lasts 0 s.
    PhysLinearTravelPlan(const Route& route, float startSpeed, float linearSpeed, float linearAcceleration,
                         float linearDeceleration, float turnSpeed, float turnAcceleration, float turnDeceleration,
                         bool stopAtEachPoint);
    explicit PhysLinearTravelPlan(PerConstructor);
    ~PhysLinearTravelPlan() override;

    void transform(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysLinearTravelPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysLinearTravelPlan& plan);
    friend void perRead(PerIstream& in, PhysLinearTravelPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysLinearTravelPlan& plan);

private:
    PhysLinearTravelPlanImpl* pImpl_;
};
