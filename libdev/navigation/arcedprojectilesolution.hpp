#pragma once
// NavArcedProjectileSolution: a weapon whose projectiles leave along the barrel and fall on a
// parabola through the aim point. The arc lies in a firing frame at the muzzle (x horizontal
// towards the aim point, z up): height(x) = curvature (x - vertexX)² + vertexHeight. An arc that
// would not bend down is bent by the least curvature, its aim point lowered onto it. Its line of
// fire is the arc, tested chord by chord.

#include "navigation/firingsolution.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

class NavMobileActorImpl;
class NavObstacleBody;

class NavArcedProjectileSolution : public NavProjectileSolution
{
public:
    // The least downward curvature of an arc.
    static constexpr float leastCurvature = -0.0001f;

    struct Arc
    {
        enum Hit : std::int32_t
        {
            NONE = 0,
            TERRAIN = 1,
            OBSTACLE = 2,
            ACTOR = 3
        };

        // In the firing frame.
        float height(float x) const { return curvature * (x - vertexX) * (x - vertexX) + vertexHeight; }

        MexPoint3d aimPoint;
        MexTransform3d frame;
        float distance = 0.0f;
        float distanceSquared = 0.0f;
        // Tangent of the launch elevation.
        float slope = 0.0f;
        float curvature = leastCurvature;
        float vertexX = 0.0f;
        float vertexHeight = 0.0f;
        double timeToImpact = 0.0;
        MexPoint3d hitPoint;
        std::int32_t hitKind = NONE;
        NavObstacleBody* pHitObstacle = nullptr;
        NavMobileActorImpl* pHitActor = nullptr;
    };

    using NavProjectileSolution::NavProjectileSolution;

    NavAttackResult checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint) override;
    // For the current muzzle, the target predicted by the flight time with the fire delay.
    void aimPoint(MexPoint3d& point) override;
    // The parabola at the projectile's speed over the full range, up to the first obstacle or
    // ground hit (and 0.05 s beyond it).
    PlanPtr launchPlan(const MexTransform3d& parent, std::int32_t& hitKind, double& timeToImpact) override;

    // The arc of the last check or plan.
    const Arc& arc() const { return arc_; }

protected:
    // Limited to the horizontal fire arc only, then the arc computed.
    void aimPointFor(const MexTransform3d& muzzle, MexPoint3d& aim) override;

private:
    void computeArc(const MexTransform3d& muzzle, MexPoint3d& aim);
    // Chords of the arc from x0 to x1, halved while longer than the projectile flies in a 30th
    // of a second and more than 0.1 off the arc at the middle; true at the first hit, which the
    // arc records with its time.
    bool testArc(float x0, float x1, float h0, float h1, bool obstacles, bool actors, NavLogicObject exclude1,
                 NavLogicObject exclude2);
    NavAttackResult lineOfFireFrom(const MexTransform3d& muzzle, W4dEntity*& pEntity, MexPoint3d& hitPoint);

    Arc arc_;
};
