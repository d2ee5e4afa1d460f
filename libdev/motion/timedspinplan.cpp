/*
 * Works out a spin whose angular acceleration is constant within each interval. The constructor
 * adds up the angle and speed at the end of each interval once, so angle needs only the interval
 * that holds the time and the end values of the one before. transform turns that angle into a
 * rotation and applies it within the base. Four lists run in parallel with one entry per interval,
 * and both the constructor and perRead keep them equally long. The interval found last is
 * remembered and changes even in the const transform.
 */
#include "motion/timedspinplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "maths/quaternion.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <ostream>

class PhysTimedSpinPlanImpl
{
public:
    PhysTimedSpinPlanImpl() = default;
    explicit PhysTimedSpinPlanImpl(PerConstructor) {}

    std::uint32_t intervals() const { return static_cast<std::uint32_t>(endTimes_.size()); }

    // Applies a0 + w0 * d + 0.5 * acceleration * d * d, with d measured from the interval's start.
    // From rest with end times {2, 4} and accelerations {1, 0}, the first interval ends at angle 2
    // and speed 2, so time 3 gives 2 + 2 * 1 = 4.
    float angle(double time)
    {
        const std::uint32_t n = intervals();
        // Without intervals the plan stands at its initial angle; n - 1 would wrap round below.
        if (n == 0)
            return initialAngle_;
        // The last angle is held from here on, whatever speed is left. It also leaves the search
        // only times before the last end.
        if (time >= endTimes_[n - 1])
            return endAngles_[n - 1];
        physimpl::findInterval(endTimes_, time, currentInterval_);
        const std::uint32_t i = currentInterval_;
        // The first interval has none before it, so it starts at time 0 with the initial angle and
        // speed.
        const double x = i == 0 ? 0.0 : endTimes_[i - 1];
        const double a0 = i == 0 ? initialAngle_ : endAngles_[i - 1];
        const double w0 = i == 0 ? initialSpeed_ : endSpeeds_[i - 1];
        const double d = time - x;
        return static_cast<float>(a0 + w0 * d + 0.5 * accelerations_[i] * d * d);
    }

    static const char* perClassName() { return "PhysTimedSpinPlanImpl"; }
    // The end angles and speeds are saved as well, so reading does not add them up again. The
    // order must match perRead.
    friend void perWrite(PerOstream& out, const PhysTimedSpinPlanImpl& impl)
    {
        out << impl.axis_ << impl.base_ << impl.initialAngle_ << impl.initialSpeed_ << impl.endTimes_
            << impl.accelerations_ << impl.endAngles_ << impl.endSpeeds_ << impl.currentInterval_;
    }
    friend void perRead(PerIstream& in, PhysTimedSpinPlanImpl& impl)
    {
        in >> impl.axis_ >> impl.base_ >> impl.initialAngle_ >> impl.initialSpeed_ >> impl.endTimes_ >>
            impl.accelerations_ >> impl.endAngles_ >> impl.endSpeeds_ >> impl.currentInterval_;
        const std::size_t n = impl.endTimes_.size();
        // angle uses one index for all four lists. If their lengths differ, all are emptied, which
        // leaves a valid plan that stays at its initial angle.
        if (impl.accelerations_.size() != n || impl.endAngles_.size() != n || impl.endSpeeds_.size() != n)
        {
            impl.endTimes_.clear();
            impl.accelerations_.clear();
            impl.endAngles_.clear();
            impl.endSpeeds_.clear();
            if (!in.failed())
                in.fail("a timed spin plan needs an acceleration, an end angle and an end speed per interval");
        }
        // Also covers the emptied lists, where no index is valid and 0 is the neutral start.
        if (impl.currentInterval_ >= impl.intervals())
            impl.currentInterval_ = 0;
    }

    MexVec3 axis_{0.0f, 0.0f, 1.0f};
    MexTransform3d base_;
    MexRadians initialAngle_;
    MexRadians initialSpeed_;
    ctl_vector<float> endTimes_;
    ctl_vector<MexRadians> accelerations_;
    // Angle and speed reached at endTimes_ of the same index; the next interval starts from them.
    ctl_vector<MexRadians> endAngles_;
    ctl_vector<MexRadians> endSpeeds_;
    std::uint32_t currentInterval_ = 0;
};

PhysTimedSpinPlan::PhysTimedSpinPlan(const MexVec3& axis, const MexTransform3d& base, MexRadians initialAngle,
                                     MexRadians initialSpeed, const ctl_vector<float>& endTimes,
                                     const ctl_vector<MexRadians>& accelerations)
    : PhysMotionPlan(endTimes.empty() ? 0.0 : endTimes.back()), pImpl_(new PhysTimedSpinPlanImpl)
{
    PhysTimedSpinPlanImpl& impl = *pImpl_;
    impl.axis_ = axis;
    impl.base_ = base;
    impl.initialAngle_ = initialAngle;
    impl.initialSpeed_ = initialSpeed;
    // The sums run in double and are rounded to float only when stored, so rounding does not build
    // up from interval to interval.
    double angle = initialAngle, speed = initialSpeed, start = 0.0;
    // Stops at the shorter list, so surplus end times or accelerations are dropped. The duration
    // still comes from the last end time given.
    for (std::size_t i = 0; i < endTimes.size() && i < accelerations.size(); ++i)
    {
        const double d = endTimes[i] - start;
        // The angle comes before the speed because it needs the speed at the interval's start.
        // With end times {2, 3} and accelerations {1, -2} from rest, angle and speed are 2 and 2,
        // then 2 + 2 - 1 = 3 and 0.
        angle += speed * d + 0.5 * accelerations[i] * d * d;
        speed += accelerations[i] * d;
        start = endTimes[i];
        impl.endTimes_.push_back(endTimes[i]);
        impl.accelerations_.push_back(accelerations[i]);
        impl.endAngles_.push_back(static_cast<float>(angle));
        impl.endSpeeds_.push_back(static_cast<float>(speed));
    }
}

// Null until perRead supplies the implementation; deleting it before that does nothing.
PhysTimedSpinPlan::PhysTimedSpinPlan(PerConstructor) : PhysMotionPlan(PerConstructor{}), pImpl_(nullptr) {}

PhysTimedSpinPlan::~PhysTimedSpinPlan()
{
    delete pImpl_;
}

void PhysTimedSpinPlan::transform(const double& time, MexTransform3d* pResult) const
{
    PhysTimedSpinPlanImpl& impl = *pImpl_;
    // The base class keeps the duration apart from the end times. From the duration on the final
    // angle holds, even if the last interval were to end later. The interval count is checked
    // because back() needs a non-empty list.
    const float a = time >= duration() && impl.intervals() != 0 ? static_cast<float>(impl.endAngles_.back())
                                                                  : impl.angle(time);
    impl.base_.transform(MexTransform3d(MexQuaternion(impl.axis_, a)), *pResult);
}

void perWrite(PerOstream& out, const PhysTimedSpinPlan& plan)
{
    out << static_cast<const PhysMotionPlan&>(plan) << static_cast<const PhysTimedSpinPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysTimedSpinPlan& plan)
{
    in >> static_cast<PhysMotionPlan&>(plan);
    // No repair is needed afterwards: an implementation with empty lists is already valid.
    physimpl::readImplementation(in, plan.pImpl_);
}

std::ostream& operator<<(std::ostream& out, const PhysTimedSpinPlan& plan)
{
    return out << static_cast<const PhysMotionPlan&>(plan) << "  " << plan.pImpl_->intervals()
               << " intervals about " << plan.pImpl_->axis_ << '\n';
}
