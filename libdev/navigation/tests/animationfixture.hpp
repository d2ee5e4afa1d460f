#pragma once
// Named animations for the locomotion tests: each moves its entity (or a link) from x = 0 to
// x = its length over its length in seconds, so where the entity stands tells the time the
// animation is shown at.

#include "motion/linearmotionplan.hpp"
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <string_view>

namespace navtest
{
class SlideMotion : public W4dAnimationData
{
public:
    SlideMotion(double length, float height, W4dEntity* pLink = nullptr)
        : length_(length), height_(height), pLink_(pLink)
    {
    }
    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override
    {
        const MexTransform3d from(MexPoint3d(0.0f, 0.0f, height_));
        const MexTransform3d to(MexPoint3d(static_cast<float>(length_), 0.0f, height_));
        (pLink_ ? pLink_ : pEntity)->entityPlanForEdit().motionPlan(
            W4dEntityPlan::MotionPlanPtr(new PhysLinearMotionPlan(from, to, length_)), startTime, repetitions,
            animationId);
    }
    double duration() const override { return length_; }
    const char* perMostDerivedClassName() const override { return "SlideMotion"; }
    const void* perMostDerivedAddress() const override { return this; }

private:
    double length_;
    float height_;
    W4dEntity* pLink_;
};

// Adds an animation of that name and length to the entity's table (made when missing); with a
// target, the slide moves that entity (a link) at the given height instead.
inline W4dEntityAnimation* addAnimation(W4dEntity& entity, std::string_view name, double length,
                                        float height = 0.0f, W4dEntity* pLink = nullptr)
{
    if (!entity.hasAnimations())
        entity.animations(W4dEntity::AnimationTablePtr(new W4dAnimationTable));
    auto* pAnimation = new W4dEntityAnimation(string(name));
    pAnimation->addData(new SlideMotion(length, height, pLink));
    (*entity.animations())->add(pAnimation);
    return pAnimation;
}

// The entity's own transform now, its motion plans evaluated at the world time.
inline MexPoint3d shownAt(const W4dEntity& entity, double time)
{
    MexTransform3d result;
    std::uint32_t nObsolete = 0;
    entity.entityPlanForEdit().transform(time, &result, &nObsolete);
    return result.position();
}
} // namespace navtest
