/*
 * Evaluates a number that starts at an initial value and adds up the distances of consecutive
 * ramps. The constructor stores each ramp's full distance, so value() only has to evaluate the
 * ramp in progress. The plan owns a separately allocated implementation, which is streamed after
 * the base class part.
 */
#include "motion/acceleratedscalarplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <ostream>

class PhysAcceleratedScalarPlanImpl
{
public:
    PhysAcceleratedScalarPlanImpl() = default;
    explicit PhysAcceleratedScalarPlanImpl(PerConstructor) {}

    static const char* perClassName() { return "PhysAcceleratedScalarPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysAcceleratedScalarPlanImpl& impl)
    {
        out << impl.ramps_ << impl.distances_ << impl.initialValue_;
    }
    friend void perRead(PerIstream& in, PhysAcceleratedScalarPlanImpl& impl)
    {
        in >> impl.ramps_ >> impl.distances_ >> impl.initialValue_;
        // value() indexes distances_ with the ramp's index, so the sizes must agree. On a mismatch
        // both are emptied, which leaves a constant plan at initialValue_, and an earlier stream
        // failure is not replaced.
        if (impl.distances_.size() != impl.ramps_.size())
        {
            impl.ramps_.clear();
            impl.distances_.clear();
            if (!in.failed())
                in.fail("an accelerated scalar plan needs one distance per ramp");
        }
    }

    ctl_vector<PhysRampAcceleration> ramps_;
    // One per ramp, in the same order: what the ramp has added by its end.
    ctl_vector<float> distances_;
    float initialValue_ = 0.0f;
};

namespace
{
double sumOfTimes(const ctl_vector<PhysRampAcceleration>& ramps)
{
    double sum = 0.0;
    for (const PhysRampAcceleration& ramp : ramps)
        sum += ramp.totalTime();
    return sum;
}
} // namespace

PhysAcceleratedScalarPlan::PhysAcceleratedScalarPlan(const ctl_vector<PhysRampAcceleration>& ramps,
                                                     float initialValue)
    : PhysScalarPlan(sumOfTimes(ramps)), pImpl_(new PhysAcceleratedScalarPlanImpl)
{
    pImpl_->ramps_ = ramps;
    pImpl_->initialValue_ = initialValue;
    for (const PhysRampAcceleration& ramp : ramps)
        pImpl_->distances_.push_back(static_cast<float>(ramp.distance(ramp.totalTime())));
}

// pImpl_ stays null until perRead fills it, so value() and printing must not come before that.
PhysAcceleratedScalarPlan::PhysAcceleratedScalarPlan(PerConstructor)
    : PhysScalarPlan(PerConstructor{}), pImpl_(nullptr)
{
}

PhysAcceleratedScalarPlan::~PhysAcceleratedScalarPlan()
{
    delete pImpl_;
}

float PhysAcceleratedScalarPlan::value(const double& time) const
{
    const PhysAcceleratedScalarPlanImpl& impl = *pImpl_;
    float result = impl.initialValue_;
    double start = 0.0;
    for (std::size_t k = 0; k < impl.ramps_.size() && start < time; ++k)
    {
        const double end = start + impl.ramps_[k].totalTime();
        // Ramps of 2 s and 3 s at time 4: the first adds its stored distance and start becomes 2,
        // then the second adds distance(2). At exactly time 2 the loop stops after the first ramp.
        // A time of 0 or less skips the loop.
        const double moved = time < end ? impl.ramps_[k].distance(time - start) : impl.distances_[k];
        result = static_cast<float>(result + moved);
        start = end;
    }
    return result;
}

void perWrite(PerOstream& out, const PhysAcceleratedScalarPlan& plan)
{
    out << static_cast<const PhysScalarPlan&>(plan) << static_cast<const PhysAcceleratedScalarPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysAcceleratedScalarPlan& plan)
{
    in >> static_cast<PhysScalarPlan&>(plan);
    physimpl::readImplementation(in, plan.pImpl_);
}

std::ostream& operator<<(std::ostream& out, const PhysAcceleratedScalarPlan& plan)
{
    out << static_cast<const PhysScalarPlan&>(plan) << "  from " << plan.pImpl_->initialValue_ << '\n';
    for (const PhysRampAcceleration& ramp : plan.pImpl_->ramps_)
        out << "  " << ramp;
    return out;
}
