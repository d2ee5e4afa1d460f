/*
 * Produces scales by sampling a shared motion-library plan at the local time. The uniform kind
 * hands one factor to uniformScale(); the non-uniform kind builds three factors and, in a
 * transformed copy, composes them with the transform that copy owns. An unset plan, as after
 * construction for reading, counts as a factor of 1.
 */
#include "world/generalscaleplans.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "motion/scalarplan.hpp"
#include "motion/vector3dplan.hpp"
#include "persistence/countedptr.hpp"
#include "render/scale.hpp"

// The plan must be set, because its duration is read here to initialise the base.
W4dGeneralUniformScalePlan::W4dGeneralUniformScalePlan(const ScalarPlanPtr& plan)
    : W4dScalePlan(plan->duration()), plan_(plan)
{
}

W4dGeneralUniformScalePlan::W4dGeneralUniformScalePlan(PerConstructor constructor) : W4dScalePlan(constructor)
{
}

W4dGeneralUniformScalePlan::~W4dGeneralUniformScalePlan() = default;

void W4dGeneralUniformScalePlan::scale(const double& localTime, RenScale* pScale) const
{
    uniformScale(plan_.isSet() ? plan_->value(localTime) : 1.0f, pScale);
}

void perWrite(PerOstream& out, const W4dGeneralUniformScalePlan& plan)
{
    out << static_cast<const W4dScalePlan&>(plan);
    out << plan.plan_;
}

void perRead(PerIstream& in, W4dGeneralUniformScalePlan& plan)
{
    in >> static_cast<W4dScalePlan&>(plan);
    in >> plan.plan_;
}

W4dGeneralNonUniformScalePlan::W4dGeneralNonUniformScalePlan(const VectorPlanPtr& plan)
    : W4dScalePlan(plan->duration()), plan_(plan)
{
}

W4dGeneralNonUniformScalePlan::W4dGeneralNonUniformScalePlan(PerConstructor constructor)
    : W4dScalePlan(constructor)
{
}

W4dGeneralNonUniformScalePlan::~W4dGeneralNonUniformScalePlan()
{
    delete pTransform_;
}

void W4dGeneralNonUniformScalePlan::scale(const double& localTime, RenScale* pScale) const
{
    MexVec3 v(1.0f, 1.0f, 1.0f);
    if (plan_.isSet())
        plan_->value(localTime, v);
    RenScale factors;
    factors.x(v.x());
    factors.y(v.y());
    factors.z(v.z());
    if (pTransform_)
        pScale->composeWith(factors, *pTransform_);
    else
    {
        *pScale = factors;
        // The factors were set one at a time, so the flags must be brought in line with them
        // before the scale is used.
        pScale->recomputeFlags();
    }
}

W4dScalePlan* W4dGeneralNonUniformScalePlan::transformedCopy(const MexTransform3d& transform) const
{
    // The copy's scale depends on the shared plan and the transform passed in; a transform held by
    // this plan is not combined with it. The caller receives a new object.
    W4dGeneralNonUniformScalePlan* pCopy = new W4dGeneralNonUniformScalePlan(plan_);
    pCopy->pTransform_ = new MexTransform3d(transform);
    return pCopy;
}

void perWrite(PerOstream& out, const W4dGeneralNonUniformScalePlan& plan)
{
    out << static_cast<const W4dScalePlan&>(plan);
    out << plan.plan_;
    // Null unless the plan was made by transformedCopy().
    out << static_cast<const MexTransform3d*>(plan.pTransform_);
}

void perRead(PerIstream& in, W4dGeneralNonUniformScalePlan& plan)
{
    in >> static_cast<W4dScalePlan&>(plan);
    in >> plan.plan_;
    // Frees a transform held from before the read; the null keeps the old address from being
    // deleted a second time.
    delete plan.pTransform_;
    plan.pTransform_ = nullptr;
    // Read back with a fresh change stamp.
    perReadOwnedPointer(in, plan.pTransform_);
}
