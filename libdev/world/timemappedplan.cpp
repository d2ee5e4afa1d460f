/*
 * Plays another motion plan through a time mapping: the duration is mapped once, on construction,
 * and the time on each transform call.
 */
#include "world/timemappedplan.hpp"

#include "world/timemapping.hpp"

// The base is initialised before the members, so it must read the arguments.
W4dTimeMappedPlan::W4dTimeMappedPlan(const PlanPtr& plan, const CtlCountedPtr<W4dTimeMapping>& mapping)
    : PhysMotionPlan(mapping->mappedDuration(plan->duration())), plan_(plan), mapping_(mapping)
{
}

W4dTimeMappedPlan::~W4dTimeMappedPlan() = default;

void W4dTimeMappedPlan::transform(const double& time, MexTransform3d* pResult) const
{
    const double mapped = mapping_->mappedTime(time);
    plan_->transform(mapped, pResult);
}
