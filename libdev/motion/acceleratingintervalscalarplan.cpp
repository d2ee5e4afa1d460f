/*
 * Evaluates a number given by consecutive intervals, each with its own start value, velocity and
 * acceleration. value() holds times outside the plan at its ends, and otherwise walks the list,
 * subtracting durations until the time falls inside an interval. The plan owns its implementation
 * object, which is streamed after the base class part.
 */
#include "motion/acceleratingintervalscalarplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <ostream>

class PhysAcceleratingIntervalScalarPlanImpl
{
public:
    PhysAcceleratingIntervalScalarPlanImpl() = default;
    explicit PhysAcceleratingIntervalScalarPlanImpl(PerConstructor) {}

    static const char* perClassName() { return "PhysAcceleratingIntervalScalarPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysAcceleratingIntervalScalarPlanImpl& impl)
    {
        out << impl.intervals_;
    }
    friend void perRead(PerIstream& in, PhysAcceleratingIntervalScalarPlanImpl& impl) { in >> impl.intervals_; }

    ctl_vector<PhysAcceleratingInterval> intervals_;
};

namespace
{
double sumOfDurations(const ctl_vector<PhysAcceleratingInterval>& intervals)
{
    double sum = 0.0;
    for (const PhysAcceleratingInterval& interval : intervals)
        sum += interval.duration();
    return sum;
}
} // namespace

PhysAcceleratingIntervalScalarPlan::PhysAcceleratingIntervalScalarPlan(
    const ctl_vector<PhysAcceleratingInterval>& intervals)
    : PhysScalarPlan(sumOfDurations(intervals)), pImpl_(new PhysAcceleratingIntervalScalarPlanImpl)
{
    pImpl_->intervals_ = intervals;
}

// pImpl_ is null until perRead fills it, and value() and printing dereference it.
PhysAcceleratingIntervalScalarPlan::PhysAcceleratingIntervalScalarPlan(PerConstructor)
    : PhysScalarPlan(PerConstructor{}), pImpl_(nullptr)
{
}

PhysAcceleratingIntervalScalarPlan::~PhysAcceleratingIntervalScalarPlan()
{
    delete pImpl_;
}

float PhysAcceleratingIntervalScalarPlan::value(const double& time) const
{
    const ctl_vector<PhysAcceleratingInterval>& intervals = pImpl_->intervals_;
    // front() and back() below need at least one interval.
    if (intervals.empty())
        return 0.0f;
    // An interval's own value() does not clamp, so earlier times are held at the start here.
    if (time <= 0.0)
        return intervals.front().value(0.0);
    const PhysAcceleratingInterval& last = intervals.back();
    if (time >= duration())
        return last.value(last.duration());
    double rest = time;
    for (const PhysAcceleratingInterval& interval : intervals)
    {
        // With durations 2 and 3, time 3.5 leaves 1.5 for the second interval. A time exactly on a
        // joint, such as 2, takes the end of the earlier interval, which matters when the next one
        // starts at another value.
        if (rest <= interval.duration())
            return interval.value(rest);
        rest -= interval.duration();
    }
    // Reached when rounding in the subtractions leaves a little over, or when duration() is longer
    // than the intervals' sum.
    return last.value(last.duration());
}

void perWrite(PerOstream& out, const PhysAcceleratingIntervalScalarPlan& plan)
{
    out << static_cast<const PhysScalarPlan&>(plan)
        << static_cast<const PhysAcceleratingIntervalScalarPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysAcceleratingIntervalScalarPlan& plan)
{
    in >> static_cast<PhysScalarPlan&>(plan);
    physimpl::readImplementation(in, plan.pImpl_);
}

std::ostream& operator<<(std::ostream& out, const PhysAcceleratingIntervalScalarPlan& plan)
{
    out << static_cast<const PhysScalarPlan&>(plan);
    for (const PhysAcceleratingInterval& interval : plan.pImpl_->intervals_)
        out << "  " << interval;
    return out;
}
