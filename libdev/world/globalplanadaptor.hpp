#pragma once
// W4dGlobalPlanAdaptor: a motion plan written in world coordinates, played on an entity by
// re-expressing each transform in its parent's frame at the moment of evaluation, so that the
// world path holds while the parent moves. The entity must have a parent and outlive the plan.
// Stored with the wrapped plan and the entity as a reference (it must be in the same item).

#include "motion/motionplan.hpp"

#include <cstdint>

class PerIstream;
class PerOstream;
class W4dEntity;

class W4dGlobalPlanAdaptor : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    // The duration is the wrapped plan's.
    W4dGlobalPlanAdaptor(const PlanPtr& worldPlan, W4dEntity* pEntity);
    explicit W4dGlobalPlanAdaptor(PerConstructor);
    ~W4dGlobalPlanAdaptor() override;

    void transform(const double& time, MexTransform3d* pResult) const override;
    static const char* perClassName() { return "W4dGlobalPlanAdaptor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const W4dGlobalPlanAdaptor& plan);
    friend void perRead(PerIstream& in, W4dGlobalPlanAdaptor& plan);

private:
    PlanPtr worldPlan_;
    W4dEntity* pEntity_ = nullptr;
};

// Queues the world-coordinate plan on the entity through an adaptor, without applying the
// entity's due plans first.
void w4dAddGlobalPlan(W4dEntity& entity, const PhysMotionPlan::PlanPtr& worldPlan, const double& startTime,
                      std::uint32_t repetitions, std::uint32_t animationId);
