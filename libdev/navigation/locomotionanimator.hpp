#pragma once
// NavLocomotionAnimator: how a mobile actor's model is animated while its body moves, one for
// the ground and one for the air. The body owns its animators and tells the current one each
// frame what it did.

#include <string_view>

class NavBodyState;
class NavMotionSlot;
class W4dEntity;
class W4dEntityAnimation;

class NavLocomotionAnimator
{
public:
    NavLocomotionAnimator() = default;
    virtual ~NavLocomotionAnimator();

    NavLocomotionAnimator(const NavLocomotionAnimator&) = delete;
    NavLocomotionAnimator& operator=(const NavLocomotionAnimator&) = delete;

    // Ends this animator's animations.
    virtual void stop() = 0;
    // Starts its idle animation state.
    virtual void restart() = 0;
    // The body's state now and at the previous update, their world times and the body's turn.
    virtual void update(const NavBodyState& state, double now, const NavBodyState& previousState, double previousTime,
                        const NavMotionSlot& turn) = 0;
    // A new animator of the same kind and data for another entity (a copy of the model).
    virtual NavLocomotionAnimator* copyFor(W4dEntity* pEntity) const = 0;
};

// True, writing the animation, when the entity has animations and one of that name.
bool navFindAnimation(W4dEntity& entity, std::string_view name, W4dEntityAnimation** ppAnimation);
