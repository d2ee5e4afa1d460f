/*
 * Shows a walking body by scrubbing one of five animations rather than letting it run. Each update
 * picks an animation from the turn intention and speed, moves a phase that counts cycles of it,
 * and writes phase times duration into a time source. The playing animation reads its time from
 * that source, so the source must be mapped onto it each time a new one is played.
 */
#include "navigation/walkanimator.hpp"

#include "navigation/bodystate.hpp"
#include "navigation/locomotionanimator.hpp"
#include "navigation/motionslot.hpp"

#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

// The counted pointer keeps the time source alive; the raw pointer is a typed view of the same
// object, used to set the time. The threshold starts at a quarter turn.
NavWalkAnimator::NavWalkAnimator(W4dEntity* pEntity, float stride)
    : pEntity_(pEntity),
      stride_(stride),
      turnThreshold_(0.5f * std::numbers::pi_v<float>),
      timePlan_(new NavAnimationTimeSource),
      pTimeSource_(static_cast<NavAnimationTimeSource*>(&*timePlan_))
{
    // The search stops at the first animation missing.
    valid_ = navFindAnimation(*pEntity_, "Stand", &pStand_) && navFindAnimation(*pEntity_, "WalkLeft", &pWalkLeft_) &&
             navFindAnimation(*pEntity_, "WalkRight", &pWalkRight_) &&
             navFindAnimation(*pEntity_, "TurnLeft", &pTurnLeft_) &&
             navFindAnimation(*pEntity_, "TurnRight", &pTurnRight_);
}

// Takes the animations already found instead of searching again, but makes its own time source, so
// that two entities never scrub each other. With threshold 0, every nonzero turn uses the turn
// animations until a threshold is set.
NavWalkAnimator::NavWalkAnimator(const NavWalkAnimator& source, W4dEntity* pEntity)
    : pEntity_(pEntity),
      pStand_(source.pStand_),
      pWalkLeft_(source.pWalkLeft_),
      pWalkRight_(source.pWalkRight_),
      pTurnLeft_(source.pTurnLeft_),
      pTurnRight_(source.pTurnRight_),
      stride_(source.stride_),
      turnThreshold_(0.0f),
      timePlan_(new NavAnimationTimeSource),
      pTimeSource_(static_cast<NavAnimationTimeSource*>(&*timePlan_)),
      valid_(source.valid_)
{
}

NavWalkAnimator::~NavWalkAnimator() = default;

// The caller owns the new animator.
NavWalkAnimator* NavWalkAnimator::copyFor(W4dEntity* pEntity) const { return new NavWalkAnimator(*this, pEntity); }

void NavWalkAnimator::update(const NavBodyState& state, double now, const MexPoint3d& previousPosition,
                             double previousTime, const NavMotionSlot& turn)
{
    // After a failed search some of the animation pointers may still be null.
    if (!valid_)
        return;
    const NavTurnIntention* pTurn = turn.turn();
    mode_ = pTurn ? TURNING : (state.speed != 0.0f ? WALKING : STANDING);
    // A negative total is a turn to the left. The side is kept when the turn ends, so the walk
    // that follows starts with the same one.
    if (pTurn)
        left_ = pTurn->total < 0.0f;

    W4dEntityAnimation* pChoice = pStand_;
    bool walkingWhileTurning = false;
    if (mode_ == TURNING)
    {
        // At a threshold of 1.57, a total of -2.0 shows TurnLeft and one of -1.0 shows WalkLeft.
        if (std::fabs(pTurn->total) > turnThreshold_)
            pChoice = left_ ? pTurnLeft_ : pTurnRight_;
        else
        {
            pChoice = left_ ? pWalkLeft_ : pWalkRight_;
            walkingWhileTurning = true;
        }
    }
    else if (mode_ == WALKING)
        pChoice = left_ ? pWalkLeft_ : pWalkRight_;

    // Compares animations, not modes: a small left turn that becomes a left walk keeps its phase
    // and runs on without a jump.
    const bool changed = pChoice != pCurrent_;
    if (changed)
    {
        if (pCurrent_)
            pEntity_->clearAnimation(animationId);
        phase_ = 0.0f;
    }

    // A small turn adds time: 0.1 s of a 2 s walk adds 0.05. A large turn sets the phase outright:
    // 0.5 left of 2.0 gives 0.75. A walk adds distance: 0.5 at stride 2 adds 0.25. Standing adds
    // nothing, so Stand is held at its start.
    if (mode_ == TURNING && walkingWhileTurning)
    {
        // A walk that lasts no time at all cannot be scrubbed by time.
        const double duration = pChoice->duration();
        if (duration > 0.0)
            phase_ += static_cast<float>((now - previousTime) / duration);
    }
    else if (mode_ == TURNING)
        phase_ = pTurn->total != 0.0f ? 1.0f - pTurn->remaining / pTurn->total : 0.0f;
    else if (mode_ == WALKING && stride_ > 0.0f)
        phase_ += previousPosition.euclideanDistance(state.position) / stride_;

    // Whole cycles are dropped; a phase that is no number at all starts again.
    if (!std::isfinite(phase_))
        phase_ = 0.0f;
    else if (phase_ >= 1.0f)
        phase_ -= std::floor(phase_);

    if (changed)
    {
        pChoice->play(pEntity_, now, 1, animationId);
        pCurrent_ = pChoice;
        // The mapping is attached by id, so it comes after the play that puts the animation under
        // that id.
        pEntity_->entityPlanForEdit().applyTimeMapping(timePlan_, animationId);
    }
    // The first valid update counts as a change from null, so there is a current animation here. A
    // 2 s animation at phase 0.25 is shown at 0.5 s.
    pTimeSource_->time(pCurrent_->duration() * phase_);
}

std::ostream& operator<<(std::ostream& out, const NavWalkAnimator& animator)
{
    return out << "NavWalkAnimator mode " << animator.mode_ << " phase " << animator.phase_ << " stride "
               << animator.stride_ << " threshold " << animator.turnThreshold_ << (animator.valid_ ? "" : " invalid")
               << '\n';
}
