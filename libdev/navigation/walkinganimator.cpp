/*
 * Fits a walk animator to the locomotion animator interface by forwarding each call to the one it
 * owns.
 */
#include "navigation/walkinganimator.hpp"

#include "navigation/bodystate.hpp"

#include "world/entity.hpp"

NavWalkingAnimator::NavWalkingAnimator(W4dEntity* pEntity, float stride)
    : pWalk_(std::make_unique<NavWalkAnimator>(pEntity, stride))
{
}

NavWalkingAnimator::~NavWalkingAnimator() = default;

void NavWalkingAnimator::stop() { pWalk_->entity().clearAnimation(NavWalkAnimator::animationId); }

void NavWalkingAnimator::update(const NavBodyState& state, double now, const NavBodyState& previousState,
                                double previousTime, const NavMotionSlot& turn)
{
    // Only the position of the previous state is needed, to measure the distance covered.
    pWalk_->update(state, now, previousState.position, previousTime, turn);
}

NavLocomotionAnimator* NavWalkingAnimator::copyFor(W4dEntity* pEntity) const
{
    // The new wrapper takes ownership of the copied walk animator.
    return new NavWalkingAnimator(pWalk_->copyFor(pEntity));
}
