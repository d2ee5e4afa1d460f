/*
 * Works out a turn about a fixed axis from a list of angles and the times at which they are
 * reached. The constructor and perRead both pass the lists through mend, and angle relies on that
 * when it indexes them unchecked. transform asks angle for the turn and joins it with the fixed
 * position. The interval found last is remembered between calls, so even the const transform
 * changes state behind the pointer.
 */
#include "motion/timedangleplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <ostream>

class PhysTimedAnglePlanImpl
{
public:
    PhysTimedAnglePlanImpl() = default;
    explicit PhysTimedAnglePlanImpl(PerConstructor) {}

    // Needs lists that mend has accepted. For times {2, 6} and angles {0, 1, 3}, time 3 falls in
    // interval 1: s is 2, span 4 and f 0.25, which gives 0.75 * 1 + 0.25 * 3 = 1.5.
    float angle(double time)
    {
        const ctl_vector<float>& times = *times_;
        const ctl_vector<MexRadians>& angles = *angles_;
        const std::size_t n = times.size();
        // Handled before the search, so that an interval ending after the time exists. angles[n]
        // is the last angle, as there is one more angle than times.
        if (time >= times[n - 1])
            return angles[n];
        physimpl::findInterval(times, time, currentInterval_);
        const std::uint32_t i = currentInterval_;
        const double s = i == 0 ? 0.0 : times[i - 1];
        const double span = times[i] - s;
        // An interval without length would divide by zero; f = 1 gives its end angle instead.
        const double f = span > 0.0 ? (time - s) / span : 1.0;
        return static_cast<float>((1.0 - f) * angles[i] + f * angles[i + 1]);
    }

    // A damaged or empty list gives the angle 0 at every time.
    void mend()
    {
        // New lists replace the damaged ones rather than being edited in place, because others may
        // share the old ones. The single time 0 with two equal angles meets the size rule angle
        // needs.
        if (!times_.isSet() || !angles_.isSet() || times_->empty() || angles_->size() != times_->size() + 1)
        {
            times_ = PhysTimedAnglePlan::Times(new ctl_vector<float>(1, 0.0f));
            angles_ = PhysTimedAnglePlan::Angles(new ctl_vector<MexRadians>(2, MexRadians()));
        }
        // A saved index may lie beyond the list; searching from 0 is valid for a list of any
        // length.
        if (currentInterval_ >= times_->size())
            currentInterval_ = 0;
    }

    static const char* perClassName() { return "PhysTimedAnglePlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysTimedAnglePlanImpl& impl)
    {
        out << impl.position_ << impl.axis_ << impl.times_ << impl.angles_ << impl.currentInterval_;
    }
    friend void perRead(PerIstream& in, PhysTimedAnglePlanImpl& impl)
    {
        in >> impl.position_ >> impl.axis_ >> impl.times_ >> impl.angles_ >> impl.currentInterval_;
        // Must be worked out before mend, which makes the lists valid and so hides the damage.
        const bool damaged = !impl.times_.isSet() || !impl.angles_.isSet() || impl.times_->empty() ||
                             impl.angles_->size() != impl.times_->size() + 1;
        impl.mend();
        // An error already reported by the stream is kept.
        if (damaged && !in.failed())
            in.fail("a timed angle plan needs one more angle than times");
    }

    MexPoint3d position_;
    MexVec3 axis_{1.0f, 0.0f, 0.0f};
    PhysTimedAnglePlan::Times times_;
    PhysTimedAnglePlan::Angles angles_;
    std::uint32_t currentInterval_ = 0;
};

// The duration comes from the times as given, before mend. When only the number of angles is
// wrong, the plan keeps that duration but has the angle 0 throughout.
PhysTimedAnglePlan::PhysTimedAnglePlan(const Angles& angles, const Times& times, const MexVec3& axis,
                                       const MexPoint3d& position)
    : PhysMotionPlan(times.isSet() && !times->empty() ? times->back() : 0.0), pImpl_(new PhysTimedAnglePlanImpl)
{
    pImpl_->angles_ = angles;
    pImpl_->times_ = times;
    pImpl_->axis_ = axis;
    pImpl_->position_ = position;
    pImpl_->mend();
}

// The implementation stays null until perRead supplies it, so transform must not be called before
// then.
PhysTimedAnglePlan::PhysTimedAnglePlan(PerConstructor) : PhysMotionPlan(PerConstructor{}), pImpl_(nullptr) {}

PhysTimedAnglePlan::~PhysTimedAnglePlan()
{
    delete pImpl_;
}

void PhysTimedAnglePlan::transform(const double& time, MexTransform3d* pResult) const
{
    PhysTimedAnglePlanImpl& impl = *pImpl_;
    *pResult = MexTransform3d(MexQuaternion(impl.axis_, impl.angle(time)), impl.position_);
}

void perWrite(PerOstream& out, const PhysTimedAnglePlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan) << static_cast<const PhysTimedAnglePlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysTimedAnglePlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    physimpl::readImplementation(in, plan.pImpl_);
    // An implementation whose own perRead did not run still has unset lists, which angle would
    // dereference.
    plan.pImpl_->mend();
}

std::ostream& operator<<(std::ostream& out, const PhysTimedAnglePlan& plan)
{
    return out << static_cast<const PhysMotionPlan&>(plan) << "  " << plan.pImpl_->times_->size()
               << " times about " << plan.pImpl_->axis_ << '\n';
}
