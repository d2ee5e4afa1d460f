/*
 * Interpolates vectors linearly between timed points, with the first point at time 0 and point k +
 * 1 at times_[k]. The point list must therefore be one longer than the time list; construction and
 * reading restore this, and value() depends on it. Points are saved through a pair of local
 * functions that write and read their coordinates one by one, while the times use the stream
 * operators.
 */
#include "motion/linearvector3dplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "persistence/impl/elements.hpp"
#include "persistence/nbvector.hpp"
#include "persistence/persistence.hpp"

#include <ostream>

namespace
{
// The points as a "ctl_nb_vector" section: the count, then x, y, z of each as raw floats.
void writePoints(PerOstream& out, const ctl_nb_vector<MexVec3>& points)
{
    // The Pre and Post calls frame the section and must name the same object and class;
    // readPoints() mirrors this sequence step by step.
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &points, ctl_nb_vector<MexVec3>::perClassName());
    perWriteCount(out, static_cast<std::uint32_t>(points.size()));
    for (const MexVec3& point : points)
    {
        perWriteRaw(out, point.x());
        perWriteRaw(out, point.y());
        perWriteRaw(out, point.z());
    }
    persistence.writeObjectPost(out, &points, ctl_nb_vector<MexVec3>::perClassName());
}

void readPoints(PerIstream& in, ctl_nb_vector<MexVec3>& points)
{
    Persistence& persistence = Persistence::instance();
    points.clear();
    persistence.readObjectPre(in, &points, ctl_nb_vector<MexVec3>::perClassName(),
                              perTypeKey<ctl_nb_vector<MexVec3>>());
    const std::uint32_t count = persistence.readCount(in, 12, perimpl::MAX_ELEMENTS, "vector size");
    points.reserve(count);
    // Stops at the first failure, so a broken stream does not go on adding points up to the stated
    // count.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        // Set to 0 first, so the point holds defined numbers even if a read fails before filling
        // them.
        float x = 0, y = 0, z = 0;
        perReadRaw(in, x);
        perReadRaw(in, y);
        perReadRaw(in, z);
        points.push_back(MexVec3(x, y, z));
    }
    persistence.readObjectPost(in, &points, ctl_nb_vector<MexVec3>::perClassName());
}
} // namespace

class PhysLinearVector3dPlanImpl
{
public:
    PhysLinearVector3dPlanImpl() = default;
    explicit PhysLinearVector3dPlanImpl(PerConstructor) {}

    static const char* perClassName() { return "PhysLinearVector3dPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysLinearVector3dPlanImpl& impl)
    {
        // Points come before times, and perRead() must keep that order.
        writePoints(out, impl.points_);
        out << impl.times_;
    }
    friend void perRead(PerIstream& in, PhysLinearVector3dPlanImpl& impl)
    {
        readPoints(in, impl.points_);
        in >> impl.times_;
        // On a mismatch neither list can be matched to the other, so both are dropped and a single
        // default point remains, which value() then gives at any time.
        if (impl.points_.size() != impl.times_.size() + 1)
        {
            impl.times_.clear();
            impl.points_.assign(1, MexVec3());
            if (!in.failed())
                in.fail("a linear vector plan needs one more point than times");
        }
    }

    ctl_nb_vector<MexVec3> points_;
    ctl_nb_vector<double> times_;
};

PhysLinearVector3dPlan::PhysLinearVector3dPlan(const ctl_nb_vector<double>& times,
                                               const ctl_nb_vector<MexVec3>& points)
    : PhysVector3dPlan(times.empty() ? 0.0 : times.back()), pImpl_(new PhysLinearVector3dPlanImpl)
{
    pImpl_->times_ = times;
    pImpl_->points_ = points;
    // Cuts surplus points or repeats the last one: two times with one point p give p, p, p, a plan
    // that stands still.
    pImpl_->points_.resize(times.size() + 1, points.empty() ? MexVec3() : points.back());
}

// pImpl_ stays null until perRead() fills it, and value() needs it set.
PhysLinearVector3dPlan::PhysLinearVector3dPlan(PerConstructor)
    : PhysVector3dPlan(PerConstructor{}), pImpl_(nullptr)
{
}

PhysLinearVector3dPlan::~PhysLinearVector3dPlan()
{
    delete pImpl_;
}

void PhysLinearVector3dPlan::value(const double& time, MexVec3& out) const
{
    const ctl_nb_vector<double>& times = pImpl_->times_;
    const ctl_nb_vector<MexVec3>& points = pImpl_->points_;
    // Handles empty times before anything indexes them. It also bounds the search below: past this
    // test the last time is greater than time, so the loop must stop inside the list.
    if (times.empty() || time >= times.back())
    {
        out = points.back();
        return;
    }
    if (time <= 0.0)
    {
        out = points.front();
        return;
    }
    std::size_t k = 0;
    // Passing equal times as well leaves times[k] above time and start at or below it, so the
    // division below never meets a zero span. With times 2, 2 and 6 and time 2, k ends at 2 and f
    // = 0, which gives points[2], the later point of the repeated time.
    while (times[k] <= time)
        ++k;
    const double start = k == 0 ? 0.0 : times[k - 1];
    // With start 2, times[k] = 6 and time 3, f = 0.25, so the result is three quarters of a and
    // one quarter of b.
    const double f = (time - start) / (times[k] - start);
    const MexVec3& a = points[k];
    const MexVec3& b = points[k + 1];
    out.set(static_cast<float>(f * b.x() + (1.0 - f) * a.x()), static_cast<float>(f * b.y() + (1.0 - f) * a.y()),
            static_cast<float>(f * b.z() + (1.0 - f) * a.z()));
}

void perWrite(PerOstream& out, const PhysLinearVector3dPlan& plan)
{
    out << static_cast<const PhysVector3dPlan&>(plan)
        << static_cast<const PhysLinearVector3dPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysLinearVector3dPlan& plan)
{
    in >> static_cast<PhysVector3dPlan&>(plan);
    physimpl::readImplementation(in, plan.pImpl_);
    // A fresh implementation from readImplementation() has no points, and value() needs at least
    // one.
    if (plan.pImpl_->points_.size() != plan.pImpl_->times_.size() + 1)
        plan.pImpl_->points_.resize(plan.pImpl_->times_.size() + 1, MexVec3());
}

std::ostream& operator<<(std::ostream& out, const PhysLinearVector3dPlan& plan)
{
    return out << static_cast<const PhysVector3dPlan&>(plan) << "  " << plan.pImpl_->points_.size() << " points\n";
}
