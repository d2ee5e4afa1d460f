#pragma once
// NavModeTransition: a change of a body's motion mode while it runs: take-off (the "Takeoff"
// animation, then up to the take-off lift), the climb or descent between the flight modes, and
// landing (down to the lift, the bank levelled, then "Land" and down on the ground). Only when it
// is complete does the body take its new mode, with its policy, pass attributes, beacon graph
// and animator; until then the body's normal step does not run.

#include "navigation/bodystate.hpp"

#include <iosfwd>

class NavFlyingAnimator;
class NavMobileActorImpl;

class NavModeTransition
{
public:
    // The transition of the body from its mode to the target mode (not its current one).
    static NavModeTransition* make(NavMobileActorImpl& actor, NavMotionMode target);
    virtual ~NavModeTransition();

    NavModeTransition(const NavModeTransition&) = delete;
    NavModeTransition& operator=(const NavModeTransition&) = delete;

    // One step at world time now since the previous step; true once complete, the body then in
    // the target mode.
    virtual bool update(double now, double previous) = 0;

    NavMotionMode targetMode() const { return targetMode_; }
    // Absolute; 0 when not used.
    float targetHeight() const { return targetHeight_; }
    // The terrain under the body when the transition began.
    float groundHeight() const { return groundHeight_; }
    // Take-off: the body was walking; landing: it has been put on the ground.
    bool startedOnGround() const { return startedOnGround_; }

protected:
    NavModeTransition(NavMobileActorImpl& actor, NavMotionMode target);

    // The body's flying animator when it is one, else null.
    NavFlyingAnimator* animator() const;
    // Moves the body by its climb rate over dt towards the target height; false when there.
    bool approachTargetHeight(double dt);
    // The body's height becomes that, its entity following without turning.
    void setHeight(float height);
    // Hands the body's state, with the motion state given, to the flying animator.
    void animate(std::int32_t motionState, double now, double previous);
    // The body takes the target mode.
    void complete();

    NavMobileActorImpl& actor() const { return *pActor_; }

    float groundHeight_;
    NavMobileActorImpl* pActor_;
    NavMotionMode targetMode_;
    float targetHeight_ = 0.0f;
    bool startedOnGround_ = false;

private:
    // The motion state last handed to the animator.
    std::int32_t lastMotionState_;
};

std::ostream& operator<<(std::ostream& out, const NavModeTransition& transition);
