#pragma once
// NavObstacleTarget: an entity made of obstacles (an immobile actor) as a weapon's target. Its
// volume is its obstacles' bodies: their lowest bottom to their highest top, relative to the
// entity's height, aimed at midway between. It never moves.

#include "navigation/target.hpp"

#include "maths/point3d.hpp"

class NavObstacleBody;
class NavObstacleHolder;
class W4dEntity;

class NavObstacleTarget : public NavTarget
{
public:
    // The entity and its obstacle set outlive the target.
    NavObstacleTarget(W4dEntity& entity, NavObstacleHolder& obstacles);
    ~NavObstacleTarget() override;

    // The client data of the entity.
    NavLogicObject subject() const override;
    bool isMoving() const override { return false; }
    MexPoint3d aimOffset() const override { return aimOffset_; }
    void verticalExtent(float& bottom, float& top) const override;
    // The entity's global transform.
    const MexTransform3d& transform() const override;
    // The nearest body's squared distance from the point, over the bodies whose bottom stands
    // below the height limit above the ground; without one, to the aim point.
    float edgeDistanceSquared(const MexPoint3d& from, float reach, float heightLimit) const override;
    float edgeDistanceSquared(const MexPoint3d& from, float reach) const override;
    // The smallest placement of the bodies; inside, the deepest depth.
    Placement classifyPoint(const MexPoint3d& point, float& depth) const override;
    // The earliest entry and the latest exit over the bodies hit.
    bool sweepTest(const MexLine3d& segment, float& entry, float& exit) const override;
    void beginPrediction(double /*seconds*/) override {}
    void endPrediction() override {}

private:
    // The set's body i, or null when it has none.
    const NavObstacleBody* body(std::size_t i) const;
    float edgeDistanceSquared(const MexPoint3d& from, float reach, bool limited, float heightLimit) const;

    MexPoint3d aimOffset_;
    float bottom_ = 0.0f;
    float top_ = 0.0f;
    W4dEntity* pEntity_;
    NavObstacleHolder* pObstacles_;
};
