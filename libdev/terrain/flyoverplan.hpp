#pragma once
// TerrainFlyOverMotionPlan: a camera flight along a straight line from one transform to another
// over a duration, never lower than 1.0 above the level's terrain. The Euler angles are
// interpolated one by one as they are, so an azimuth from 3.1 to -3.1 turns the long way round.
// A plan read back has no level (and follows no ground) until it is given one; a plan of zero
// duration is at its end transform.

#include "motion/motionplan.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class LevelInGame;
class MexTransform3d;
class TerrainFlyOverMotionPlanImpl;

class TerrainFlyOverMotionPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    // The level is not owned and must outlive the plan.
    TerrainFlyOverMotionPlan(const MexTransform3d& start, const MexTransform3d& end, const double& duration,
                             LevelInGame* pLevel);
    explicit TerrainFlyOverMotionPlan(PerConstructor);
    ~TerrainFlyOverMotionPlan() override;

    // Times outside 0 .. duration go on along the same line.
    void transform(const double& time, MexTransform3d* pResult) const override;
    void level(LevelInGame* pLevel);

    static const char* perClassName() { return "TerrainFlyOverMotionPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const TerrainFlyOverMotionPlan& plan);
    friend void perRead(PerIstream& in, TerrainFlyOverMotionPlan& plan);

private:
    TerrainFlyOverMotionPlanImpl* pImpl_;
};
