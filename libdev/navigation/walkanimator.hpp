#pragma once
// NavWalkAnimator: which of a walking model's animations "Stand", "WalkLeft", "WalkRight",
// "TurnLeft" and "TurnRight" is shown, and where in it. The animation is scrubbed, not run by the
// clock: a walk advances by the distance covered over the stride, a turn in place shows the share
// of the turn done, and only a walk through a small turn advances with time. The animations play
// under id 777 and read their time from the animator's time source.

#include "containers/countedptr.hpp"
#include "world/timemapping.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class NavBodyState;
class NavMotionSlot;
class W4dEntity;
class W4dEntityAnimation;

// One stored animation time, whatever time is asked; a span of 1,000,000 seconds.
class NavAnimationTimeSource : public W4dTimeMapping
{
public:
    double mappedTime(double /*time*/) const override { return time_; }
    double mappedDuration(double /*duration*/) const override { return 1000000.0; }
    double time() const { return time_; }
    void time(double value) { time_ = value; }

private:
    double time_ = 0.0;
};

class NavWalkAnimator
{
public:
    enum Mode : std::int32_t
    {
        STANDING = 0,
        TURNING = 1,
        WALKING = 2
    };

    static constexpr std::uint32_t animationId = 777;

    // Invalid, and then idle, unless the entity has all five animations.
    NavWalkAnimator(W4dEntity* pEntity, float stride);
    ~NavWalkAnimator();

    NavWalkAnimator(const NavWalkAnimator&) = delete;
    NavWalkAnimator& operator=(const NavWalkAnimator&) = delete;

    // A turn larger than this (radians) is shown with the turn animations.
    void setTurnThreshold(float radians) { turnThreshold_ = radians; }
    float turnThreshold() const { return turnThreshold_; }
    // state's position and speed now; the body's turn intention, when it turns in place.
    void update(const NavBodyState& state, double now, const MexPoint3d& previousPosition, double previousTime,
                const NavMotionSlot& turn);
    // The same animations for another entity, turn threshold 0 and no animation shown yet.
    NavWalkAnimator* copyFor(W4dEntity* pEntity) const;

    W4dEntity& entity() const { return *pEntity_; }
    bool valid() const { return valid_; }
    Mode mode() const { return mode_; }
    float phase() const { return phase_; }
    float stride() const { return stride_; }
    bool left() const { return left_; }
    // Null before the first update.
    const W4dEntityAnimation* current() const { return pCurrent_; }
    const NavAnimationTimeSource& timeSource() const { return *pTimeSource_; }

    friend std::ostream& operator<<(std::ostream& out, const NavWalkAnimator& animator);

private:
    NavWalkAnimator(const NavWalkAnimator& source, W4dEntity* pEntity);

    W4dEntity* pEntity_;
    W4dEntityAnimation* pStand_ = nullptr;
    W4dEntityAnimation* pWalkLeft_ = nullptr;
    W4dEntityAnimation* pWalkRight_ = nullptr;
    W4dEntityAnimation* pTurnLeft_ = nullptr;
    W4dEntityAnimation* pTurnRight_ = nullptr;
    W4dEntityAnimation* pCurrent_ = nullptr;
    float stride_;
    float turnThreshold_;
    float phase_ = 0.0f;
    CtlCountedPtr<W4dTimeMapping> timePlan_;
    NavAnimationTimeSource* pTimeSource_;
    Mode mode_ = STANDING;
    bool left_ = false;
    bool valid_ = false;
};
