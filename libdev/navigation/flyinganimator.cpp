/*
 * Turns changes of motion mode into animations queued under one id, and eases a joint's roll over
 * successive updates. The public constructor finds the animations and measures the take-off lift
 * by playing two of them on the entity; a copy takes both results over and looks up just its own
 * joint. The body sets a target bank, and update() moves the shown bank towards it during high or
 * low flight. The phase times come from the lengths that play() returns, so "Fly" begins where
 * "Takeoff" ends.
 */
#include "navigation/flyinganimator.hpp"

#include "navigation/bodystate.hpp"

#include "maths/eulerangles.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

namespace
{
constexpr std::uint32_t forEver = 10000000;

// The entity's transform in the world at that time, its own motion plans and those of the
// entities above it evaluated then; nothing queued is dropped.
MexTransform3d globalTransformAt(const W4dEntity& entity, double time)
{
    MexTransform3d global;
    bool first = true;
    for (const W4dEntity* pEntity = &entity; pEntity; pEntity = pEntity->pParent())
    {
        // The stored local transform is used wherever the plan has no motion or does not evaluate
        // at that time.
        MexTransform3d local = pEntity->localTransform();
        W4dEntityPlan& plan = pEntity->entityPlanForEdit();
        if (plan.hasMotionPlan())
        {
            std::uint32_t nObsolete = 0;
            MexTransform3d evaluated;
            if (plan.transform(time, &evaluated, &nObsolete) == W4dEntityPlan::EVALUATED)
                local = evaluated;
        }
        // The entity's own transform comes first and each parent's is applied after it, so the
        // walk has to go upwards.
        if (first)
            global = local;
        else
            global.transformBy(local);
        first = false;
    }
    return global;
}
} // namespace

NavFlyingAnimator::NavFlyingAnimator(W4dEntity* pEntity) : pEntity_(pEntity)
{
    // The search stops at the first animation missing.
    hasFlight_ = navFindAnimation(*pEntity_, "Takeoff", &pTakeoff_) && navFindAnimation(*pEntity_, "Land", &pLand_) &&
                 navFindAnimation(*pEntity_, "Fly", &pFly_);
    if (hasFlight_)
        measureTakeoffLift();
    pEntity_->findLink("bank", &pBankJoint_);
}

// Bank and phases start at zero, whatever the source is showing; measuring the lift again would
// replay animations on the new entity.
NavFlyingAnimator::NavFlyingAnimator(const NavFlyingAnimator& source, W4dEntity* pEntity)
    : takeoffLift_(source.takeoffLift_),
      pEntity_(pEntity),
      pTakeoff_(source.pTakeoff_),
      pFly_(source.pFly_),
      pLand_(source.pLand_),
      hasFlight_(source.hasFlight_)
{
    pEntity_->findLink("bank", &pBankJoint_);
}

NavFlyingAnimator::~NavFlyingAnimator() = default;

NavLocomotionAnimator* NavFlyingAnimator::copyFor(W4dEntity* pEntity) const
{
    return new NavFlyingAnimator(*this, pEntity);
}

void NavFlyingAnimator::measureTakeoffLift()
{
    W4dEntity* pHip = nullptr;
    // Without a hip the lift stays 0.
    if (!pEntity_->findLink("hip", &pHip))
        return;
    // The hip at the end of "Takeoff", then at the start of "Fly" (which replaces it in the queue).
    const double t = W4dManager::instance().time();
    const double takeoff = pTakeoff_->play(pEntity_, t, 1, animationId);
    const float top = globalTransformAt(*pHip, t + takeoff).position().z();
    pFly_->play(pEntity_, t, 1, animationId);
    const float flying = globalTransformAt(*pHip, t).position().z();
    // A hip at 1.5 when "Takeoff" ends and at 0.2 when "Fly" starts gives a lift of 1.3.
    takeoffLift_ = top - flying;
}

void NavFlyingAnimator::stop()
{
    pEntity_->clearAnimation(animationId);
    targetBank_ = 0.0f;
    bank_ = 0.0f;
}

void NavFlyingAnimator::restart()
{
    phaseStart_ = 0.0;
    phaseEnd_ = 0.0;
    if (pBankJoint_)
        pBankJoint_->localTransform(bankRest_);
    if (hasFlight_)
        pFly_->play(pEntity_, W4dManager::instance().time(), forEver, animationId);
}

void NavFlyingAnimator::update(const NavBodyState& state, double now, const NavBodyState& previousState,
                               double previousTime, const NavMotionSlot& /*turn*/)
{
    if (!hasFlight_)
        return;
    const auto m = static_cast<std::int32_t>(state.motionMode);
    const auto p = static_cast<std::int32_t>(previousState.motionMode);
    if (p == static_cast<std::int32_t>(NavMotionMode::GROUND) && m == takingOff)
    {
        pEntity_->clearAnimation(animationId);
        phaseStart_ = now;
        phaseEnd_ = now + pTakeoff_->play(pEntity_, now, 1, animationId);
        pFly_->play(pEntity_, phaseEnd_, forEver, animationId);
    }
    else if (m == landing && p != landing)
    {
        // Queued at the end time the entity reports for this id, not at now, so the landing phase
        // can begin later than this call.
        phaseStart_ = pEntity_->endTime(animationId);
        phaseEnd_ = phaseStart_ + pLand_->play(pEntity_, phaseStart_, 1, animationId);
    }
    else if (state.motionMode == NavMotionMode::HIGH_FLIGHT || state.motionMode == NavMotionMode::LOW_FLIGHT)
        bankOver(now - previousTime);
}

void NavFlyingAnimator::bankOver(double dt)
{
    if (!pBankJoint_ || bank_ == targetBank_)
        return;
    // A bank of exactly 0 means the joint is at rest, so this is the moment to keep its pose;
    // later the joint already holds a roll.
    if (bank_ == 0.0f)
        bankRest_ = pBankJoint_->localTransform();
    const float most = static_cast<float>(0.5 * std::numbers::pi * dt);
    const float gap = targetBank_ - bank_;
    // The last step lands on the target itself, which lets the equality test above end the work.
    bank_ = std::fabs(gap) > most ? bank_ + std::copysign(most, gap) : targetBank_;
    if (bank_ == 0.0f)
        pBankJoint_->localTransform(bankRest_);
    else
    {
        // Rolled about the joint's own x axis.
        MexTransform3d banked(MexEulerAngles(0.0f, 0.0f, bank_));
        // The roll is applied before the rest pose; the other order would turn the joint about its
        // parent's axis.
        banked.transformBy(bankRest_);
        pBankJoint_->localTransform(banked);
    }
}

std::ostream& operator<<(std::ostream& out, const NavFlyingAnimator& animator)
{
    return out << "NavFlyingAnimator phase " << animator.phaseStart_ << " to " << animator.phaseEnd_ << " bank "
               << animator.bank_ << " / " << animator.targetBank_ << " lift " << animator.takeoffLift_
               << (animator.hasFlight_ ? "" : " without flight") << '\n';
}
