#pragma once

// PhysLinearVector3dPlan: a vector interpolated linearly between timed points; before 0 the first
// point, after the last time the last.

#include "motion/vector3dplan.hpp"

#include "containers/nb_vector.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>

class PhysLinearVector3dPlanImpl;

class PhysLinearVector3dPlan : public PhysVector3dPlan
{
public:
    using PerBase = PhysVector3dPlan;

    // points[0] at time 0 and points[k + 1] at times[k] (rising); lasts until the last time.
    PhysLinearVector3dPlan(const ctl_nb_vector<double>& times, const ctl_nb_vector<MexVec3>& points);
    explicit PhysLinearVector3dPlan(PerConstructor);
    ~PhysLinearVector3dPlan() override;

    void value(const double& time, MexVec3& out) const override;

    static const char* perClassName() { return "PhysLinearVector3dPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysLinearVector3dPlan& plan);
    friend void perRead(PerIstream& in, PhysLinearVector3dPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysLinearVector3dPlan& plan);

private:
    PhysLinearVector3dPlanImpl* pImpl_;
};
