#pragma once
// NavTarget: what a weapon aims at: a point with a radius or a mobile actor (and, elsewhere, an
// immobile actor). A moving target is aimed at where it will be: while a prediction is active its
// transform is the predicted one. NavTargetPrediction starts and ends predictions.

#include "navigation/racerelations.hpp"

#include <cstdint>
#include <iosfwd>

class MexLine3d;
class MexPoint3d;
class MexTransform3d;

class NavTarget
{
public:
    // Where a point lies against the target's volume.
    enum Placement : std::int32_t
    {
        INSIDE = 0,
        ABOVE = 1,
        BELOW = 2,
        BESIDE = 3
    };

    NavTarget() = default;
    virtual ~NavTarget();

    NavTarget(const NavTarget&) = delete;
    NavTarget& operator=(const NavTarget&) = delete;

    // The target's logic object; 0 for a point.
    virtual NavLogicObject subject() const = 0;
    virtual bool isMoving() const = 0;
    // The aim point in the target's own frame.
    virtual MexPoint3d aimOffset() const = 0;
    // Relative to the target's base.
    virtual void verticalExtent(float& bottom, float& top) const = 0;
    // The world transform, predicted while a prediction is active.
    virtual const MexTransform3d& transform() const = 0;
    // Squared horizontal distance from the point to the target's edge; neither kind here uses the
    // reach or the height limit.
    virtual float edgeDistanceSquared(const MexPoint3d& from, float reach, float heightLimit) const = 0;
    virtual float edgeDistanceSquared(const MexPoint3d& from, float reach) const = 0;
    // INSIDE with how deep, or ABOVE, BELOW or BESIDE.
    virtual Placement classifyPoint(const MexPoint3d& point, float& depth) const = 0;
    // The segment passes through the target's volume between the two distances along it.
    virtual bool sweepTest(const MexLine3d& segment, float& entry, float& exit) const = 0;
    virtual void beginPrediction(double seconds) = 0;
    virtual void endPrediction() = 0;

    // The aim point in the world, by the current transform.
    MexPoint3d aimPoint() const;

    // Seconds ahead; 0 while no prediction is active.
    double predictionTime() const { return predictionTime_; }
    // World time at which the prediction was made.
    double predictionStamp() const { return predictionStamp_; }

private:
    friend class NavTargetPrediction;

    double predictionTime_ = 0.0;
    double predictionStamp_ = 0.0;
};

// Predicts the target for the scope's life: a non-zero time starts (or keeps, when neither the
// time nor the world time changed) a prediction; 0 ends an active one. Leaving the scope ends it.
class NavTargetPrediction
{
public:
    NavTargetPrediction(NavTarget& target, double seconds);
    ~NavTargetPrediction();

    NavTargetPrediction(const NavTargetPrediction&) = delete;
    NavTargetPrediction& operator=(const NavTargetPrediction&) = delete;

private:
    NavTarget& target_;
};

std::ostream& operator<<(std::ostream& out, const NavTarget& target);
