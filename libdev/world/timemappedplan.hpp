#pragma once
// W4dTimeMappedPlan: another motion plan evaluated at mapped times; its duration is the mapped
// duration of the other plan's, fixed when it is made. Never stored.

#include "containers/countedptr.hpp"
#include "motion/motionplan.hpp"

class W4dTimeMapping;

class W4dTimeMappedPlan : public PhysMotionPlan
{
public:
    W4dTimeMappedPlan(const PlanPtr& plan, const CtlCountedPtr<W4dTimeMapping>& mapping);
    ~W4dTimeMappedPlan() override;

    void transform(const double& time, MexTransform3d* pResult) const override;

    const PlanPtr& plan() const { return plan_; }

private:
    PlanPtr plan_;
    CtlCountedPtr<W4dTimeMapping> mapping_;
};
