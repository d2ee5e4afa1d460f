#include "world/globalplanadaptor.hpp"

#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

W4dGlobalPlanAdaptor::W4dGlobalPlanAdaptor(const PlanPtr& worldPlan, W4dEntity* pEntity)
    : PhysMotionPlan(worldPlan->duration()), worldPlan_(worldPlan), pEntity_(pEntity)
{
}

W4dGlobalPlanAdaptor::~W4dGlobalPlanAdaptor() = default;

void W4dGlobalPlanAdaptor::transform(const double& time, MexTransform3d* pResult) const
{
    MexTransform3d world;
    worldPlan_->transform(time, &world);
    pEntity_->pParent()->globalTransform().transformInverse(world, *pResult);
}

void w4dAddGlobalPlan(W4dEntity& entity, const PhysMotionPlan::PlanPtr& worldPlan, const double& startTime,
                      std::uint32_t repetitions, std::uint32_t animationId)
{
    const PhysMotionPlan::PlanPtr adaptor(new W4dGlobalPlanAdaptor(worldPlan, &entity));
    entity.entityPlanForEdit().motionPlan(adaptor, startTime, repetitions, animationId);
}
