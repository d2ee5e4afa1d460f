/*
 * Converts a world-space motion plan into local transforms while it plays. w4dAddGlobalPlan()
 * wraps the plan in an adaptor and queues that on the entity's own plan; transform() then samples
 * the wrapped plan and uses the parent's global transform of that moment. The adaptor shares the
 * wrapped plan through a counted pointer but holds the entity by plain pointer.
 */
#include "world/globalplanadaptor.hpp"

#include "maths/transform3d.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

W4dGlobalPlanAdaptor::W4dGlobalPlanAdaptor(const PlanPtr& worldPlan, W4dEntity* pEntity)
    : PhysMotionPlan(worldPlan->duration()), worldPlan_(worldPlan), pEntity_(pEntity)
{
}

W4dGlobalPlanAdaptor::W4dGlobalPlanAdaptor(PerConstructor) : PhysMotionPlan(PerConstructor{})
{
}

W4dGlobalPlanAdaptor::~W4dGlobalPlanAdaptor() = default;

void W4dGlobalPlanAdaptor::transform(const double& time, MexTransform3d* pResult) const
{
    // Only a damaged stored adaptor lacks its plan or its entity.
    if (!worldPlan_.get())
    {
        *pResult = MexTransform3d();
        return;
    }
    MexTransform3d world;
    worldPlan_->transform(time, &world);
    // With an unrotated parent at (10, 0, 0), a world position of (12, 0, 0) becomes the local
    // position (2, 0, 0). Without a parent the world transform is passed on unchanged.
    if (pEntity_ && pEntity_->hasParent())
        pEntity_->pParent()->globalTransform().transformInverse(world, *pResult);
    else
        *pResult = world;
}

void w4dAddGlobalPlan(W4dEntity& entity, const PhysMotionPlan::PlanPtr& worldPlan, const double& startTime,
                      std::uint32_t repetitions, std::uint32_t animationId)
{
    const PhysMotionPlan::PlanPtr adaptor(new W4dGlobalPlanAdaptor(worldPlan, &entity));
    entity.entityPlanForEdit().motionPlan(adaptor, startTime, repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dGlobalPlanAdaptor& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan);
    out << plan.worldPlan_;
    // The entity holds this adaptor through its own plan, so the link back is written as a
    // reference and not as something owned.
    perWriteReference(out, plan.pEntity_);
}

void perRead(PerIstream& in, W4dGlobalPlanAdaptor& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    in >> plan.worldPlan_;
    perReadReference(in, plan.pEntity_);
    // Checked only while the stream is still good, so an earlier error is not reported as a
    // missing plan.
    if (!in.failed() && !plan.worldPlan_.get())
        in.fail("a world-space plan adaptor without its plan");
}
