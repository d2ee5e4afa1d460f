/*
 * Interpolates an entity's scale linearly from a start to an end value over a duration, with
 * either one factor for the three axes or a separate factor for each. Once local time reaches the
 * duration both kinds give exactly the end scale, so a finished plan can still be evaluated. The
 * stored forms put the base part, which holds the duration, before the two end values, and reading
 * has to follow the same order.
 */
#include "world/scaleplan.hpp"

#include "persistence/persistence.hpp"
#include "render/scale.hpp"
#include "world/simplenonuniformscaleplan.hpp"

void W4dScalePlan::uniformScale(float factor, RenScale* pScale)
{
    pScale->x(factor);
    pScale->y(factor);
    pScale->z(factor);
    pScale->recomputeFlags();
    // Set last, so that it stands whatever the recomputation has derived from the three factors.
    pScale->uniformFlag(true);
}

void perWrite(PerOstream& out, const W4dScalePlan& plan)
{
    out << plan.duration_;
}

void perRead(PerIstream& in, W4dScalePlan& plan)
{
    in >> plan.duration_;
}

W4dSimpleUniformScalePlan::W4dSimpleUniformScalePlan(float startScale, float endScale, const double& duration)
    : W4dScalePlan(duration), startScale_(startScale), endScale_(endScale)
{
}

W4dSimpleUniformScalePlan::W4dSimpleUniformScalePlan(PerConstructor constructor) : W4dScalePlan(constructor)
{
}

void W4dSimpleUniformScalePlan::scale(const double& localTime, RenScale* pScale) const
{
    float factor = endScale_;
    // Dividing only while the duration is greater than the local time means that a plan of zero
    // duration evaluated at time 0 skips the division and gives the end scale. With scales 1 to 3,
    // duration 4 and local time 1, f is 0.25 and the factor 0.75 * 1 + 0.25 * 3 = 1.5.
    if (duration_ > localTime)
    {
        const float f = static_cast<float>(localTime / duration_);
        factor = (1.0f - f) * startScale_ + f * endScale_;
    }
    uniformScale(factor, pScale);
}

void perWrite(PerOstream& out, const W4dSimpleUniformScalePlan& plan)
{
    out << static_cast<const W4dScalePlan&>(plan);
    out << plan.startScale_ << plan.endScale_;
}

void perRead(PerIstream& in, W4dSimpleUniformScalePlan& plan)
{
    in >> static_cast<W4dScalePlan&>(plan);
    in >> plan.startScale_ >> plan.endScale_;
}

W4dSimpleNonUniformScalePlan::W4dSimpleNonUniformScalePlan(const RenScale& startScale, const RenScale& endScale,
                                                           const double& duration)
    : W4dScalePlan(duration), startScale_(startScale), endScale_(endScale)
{
}

W4dSimpleNonUniformScalePlan::W4dSimpleNonUniformScalePlan(PerConstructor constructor)
    : W4dScalePlan(constructor)
{
}

void W4dSimpleNonUniformScalePlan::scale(const double& localTime, RenScale* pScale) const
{
    if (duration_ <= localTime)
    {
        *pScale = endScale_;
        return;
    }
    const float f = static_cast<float>(localTime / duration_);
    pScale->x((1.0f - f) * startScale_.x() + f * endScale_.x());
    pScale->y((1.0f - f) * startScale_.y() + f * endScale_.y());
    pScale->z((1.0f - f) * startScale_.z() + f * endScale_.z());
    // The three factors may agree at one instant and differ at the next, so the flags are derived
    // afresh after all of them are set, and no uniform flag is forced here.
    pScale->recomputeFlags();
}

// Composes each end scale with the transform and keeps the duration, so the copy runs in step with
// this plan.
W4dScalePlan* W4dSimpleNonUniformScalePlan::transformedCopy(const MexTransform3d& transform) const
{
    RenScale start;
    start.composeWith(startScale_, transform);
    RenScale end;
    end.composeWith(endScale_, transform);
    return new W4dSimpleNonUniformScalePlan(start, end, duration_);
}

void perWrite(PerOstream& out, const W4dSimpleNonUniformScalePlan& plan)
{
    out << static_cast<const W4dScalePlan&>(plan);
    out << plan.startScale_ << plan.endScale_;
}

void perRead(PerIstream& in, W4dSimpleNonUniformScalePlan& plan)
{
    in >> static_cast<W4dScalePlan&>(plan);
    in >> plan.startScale_ >> plan.endScale_;
}
