#pragma once
// NavWalkingAnimator: the ground locomotion animator of a walking creature: its walk animator
// chooses and scrubs the walk and turn animations.

#include "navigation/locomotionanimator.hpp"
#include "navigation/walkanimator.hpp"

#include <memory>

class NavWalkingAnimator : public NavLocomotionAnimator
{
public:
    NavWalkingAnimator(W4dEntity* pEntity, float stride);
    explicit NavWalkingAnimator(NavWalkAnimator* pWalk) : pWalk_(pWalk) {}
    ~NavWalkingAnimator() override;

    // Clears the id-777 animations of the walk animator's entity.
    void stop() override;
    void restart() override {}
    void update(const NavBodyState& state, double now, const NavBodyState& previousState, double previousTime,
                const NavMotionSlot& turn) override;
    NavLocomotionAnimator* copyFor(W4dEntity* pEntity) const override;

    void setTurnThreshold(float radians) { pWalk_->setTurnThreshold(radians); }
    const NavWalkAnimator& walkAnimator() const { return *pWalk_; }

private:
    std::unique_ptr<NavWalkAnimator> pWalk_;
};
