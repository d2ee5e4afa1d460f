#pragma once
// NavPointTarget: a point of the world with a radius, aimed at its centre. It never moves.

#include "navigation/target.hpp"

#include "maths/transform3d.hpp"

class NavPointTarget : public NavTarget
{
public:
    NavPointTarget(const MexPoint3d& point, float radius);

    NavLogicObject subject() const override { return 0; }
    bool isMoving() const override { return false; }
    MexPoint3d aimOffset() const override;
    // (radius, radius).
    void verticalExtent(float& bottom, float& top) const override;
    const MexTransform3d& transform() const override { return transform_; }
    // To the point itself: the radius is not taken off.
    float edgeDistanceSquared(const MexPoint3d& from, float reach, float heightLimit) const override;
    float edgeDistanceSquared(const MexPoint3d& from, float reach) const override;
    // Inside the sphere of the radius, else above its top, below its bottom or beside it.
    Placement classifyPoint(const MexPoint3d& point, float& depth) const override;
    // The vertical cylinder of the radius from centre - radius to centre + radius.
    bool sweepTest(const MexLine3d& segment, float& entry, float& exit) const override;
    void beginPrediction(double) override {}
    void endPrediction() override {}

    float radius() const { return radius_; }

private:
    MexTransform3d transform_;
    float radius_;
};
