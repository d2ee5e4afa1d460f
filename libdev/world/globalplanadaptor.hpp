#pragma once
// W4dGlobalPlanAdaptor: a motion plan written in world coordinates, played on an entity by
// re-expressing each transform in its parent's frame at the moment of evaluation, so that the
// world path holds while the parent moves. The entity must have a parent and outlive the plan.

#include "motion/motionplan.hpp"

#include <cstdint>

class W4dEntity;

class W4dGlobalPlanAdaptor : public PhysMotionPlan
{
public:
    // The duration is the wrapped plan's.
    W4dGlobalPlanAdaptor(const PlanPtr& worldPlan, W4dEntity* pEntity);
    ~W4dGlobalPlanAdaptor() override;

    void transform(const double& time, MexTransform3d* pResult) const override;
    static const char* perClassName() { return "W4dGlobalPlanAdaptor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

private:
    PlanPtr worldPlan_;
    W4dEntity* pEntity_;
};

// Queues the world-coordinate plan on the entity through an adaptor, without applying the
// entity's due plans first.
void w4dAddGlobalPlan(W4dEntity& entity, const PhysMotionPlan::PlanPtr& worldPlan, const double& startTime,
                      std::uint32_t repetitions, std::uint32_t animationId);
