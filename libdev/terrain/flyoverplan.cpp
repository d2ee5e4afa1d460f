/*
 * Computes a camera's transform at a given time of a flight, and writes and reads the plan. The
 * two transforms and the level sit in an implementation object that the plan owns; it is absent
 * between construction for reading and perRead, so level and transform both handle a null pointer.
 * The level is not stored, and it has to be set after reading, not before, because perRead
 * replaces the implementation.
 */
#include "terrain/flyoverplan.hpp"

#include "terrain/levelingame.hpp"

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"

class TerrainFlyOverMotionPlanImpl
{
public:
    TerrainFlyOverMotionPlanImpl() = default;
    TerrainFlyOverMotionPlanImpl(const MexTransform3d& start, const MexTransform3d& end, LevelInGame* pLevel)
        : start_(start), end_(end), pLevel_(pLevel)
    {
    }

    static const char* perClassName() { return "TerrainFlyOverMotionPlanImpl"; }
    friend void perWrite(PerOstream& out, const TerrainFlyOverMotionPlanImpl& impl) { out << impl.start_ << impl.end_; }
    friend void perRead(PerIstream& in, TerrainFlyOverMotionPlanImpl& impl) { in >> impl.start_ >> impl.end_; }

    MexTransform3d start_;
    MexTransform3d end_;
    LevelInGame* pLevel_ = nullptr;
};

TerrainFlyOverMotionPlan::TerrainFlyOverMotionPlan(const MexTransform3d& start, const MexTransform3d& end,
                                                   const double& duration, LevelInGame* pLevel)
    : PhysMotionPlan(duration), pImpl_(new TerrainFlyOverMotionPlanImpl(start, end, pLevel))
{
}

TerrainFlyOverMotionPlan::TerrainFlyOverMotionPlan(PerConstructor constructor)
    : PhysMotionPlan(constructor), pImpl_(nullptr)
{
}

TerrainFlyOverMotionPlan::~TerrainFlyOverMotionPlan()
{
    delete pImpl_;
}

void TerrainFlyOverMotionPlan::level(LevelInGame* pLevel)
{
    if (!pImpl_)
        pImpl_ = new TerrainFlyOverMotionPlanImpl();
    pImpl_->pLevel_ = pLevel;
}

void TerrainFlyOverMotionPlan::transform(const double& time, MexTransform3d* pResult) const
{
    if (!pImpl_)
    {
        *pResult = MexTransform3d();
        return;
    }
    const TerrainFlyOverMotionPlanImpl& impl = *pImpl_;
    // Time 2.5 of duration 10 gives 0.25, so an x going from 100 to 300 becomes 150. A zero
    // duration cannot be divided by and takes the end transform.
    const double f = duration() != 0.0 ? time / duration() : 1.0;
    const auto mix = [f](float a, float b) { return float((1.0 - f) * double(a) + f * double(b)); };
    const MexPoint3d from = impl.start_.position();
    const MexPoint3d to = impl.end_.position();
    const float x = mix(from.x(), to.x());
    const float y = mix(from.y(), to.y());
    float z = mix(from.z(), to.z());
    if (impl.pLevel_)
    {
        // The ground is taken under the interpolated x and y: with terrain at 12.5, a z of 10 is
        // raised to 13.5. The negated test also replaces a z that is not a number.
        const float ground = impl.pLevel_->terrainHeight(x, y) + 1.0f;
        if (!(z > ground))
            z = ground;
    }
    MexEulerAngles a;
    MexEulerAngles b;
    impl.start_.rotation(a);
    impl.end_.rotation(b);
    const MexEulerAngles angles(mix(a.azimuth(), b.azimuth()), mix(a.elevation(), b.elevation()),
                                mix(a.roll(), b.roll()));
    MexTransform3d result(angles, MexPoint3d(x, y, z));
    *pResult = result;
}

void perWrite(PerOstream& out, const TerrainFlyOverMotionPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan);
    out << static_cast<const TerrainFlyOverMotionPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, TerrainFlyOverMotionPlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    // Set to null before reading, so that the plan holds no pointer to the deleted object
    // meanwhile.
    delete plan.pImpl_;
    plan.pImpl_ = nullptr;
    perReadOwnedPointer(in, plan.pImpl_);
}
