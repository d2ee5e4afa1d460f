/*
 * Treats timed numbers as a piecewise linear function and scans its intervals anew on each call.
 * The value list is one longer than the time list: its first number belongs to time 0, and number
 * k + 1 to times_[k]. Construction and reading both restore that relation, because value() indexes
 * by it without a check.
 */
#include "motion/linearscalarplan.hpp"

#include "motion/impl/planpersistence.hpp"

#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <ostream>

class PhysLinearScalarPlanImpl
{
public:
    PhysLinearScalarPlanImpl() = default;
    explicit PhysLinearScalarPlanImpl(PerConstructor) {}

    static const char* perClassName() { return "PhysLinearScalarPlanImpl"; }
    friend void perWrite(PerOstream& out, const PhysLinearScalarPlanImpl& impl) { out << impl.times_ << impl.values_; }
    friend void perRead(PerIstream& in, PhysLinearScalarPlanImpl& impl)
    {
        in >> impl.times_ >> impl.values_;
        // A mismatch drops both lists and leaves a single zero, so value() then gives 0 at any
        // time.
        if (impl.values_.size() != impl.times_.size() + 1)
        {
            impl.times_.clear();
            impl.values_.assign(1, 0.0f);
            if (!in.failed())
                in.fail("a linear scalar plan needs one more value than times");
        }
    }

    ctl_vector<float> times_;
    ctl_vector<float> values_;
};

PhysLinearScalarPlan::PhysLinearScalarPlan(const ctl_vector<float>& times, const ctl_vector<float>& values)
    : PhysScalarPlan(times.empty() ? 0.0 : times.back()), pImpl_(new PhysLinearScalarPlanImpl)
{
    // The copies may differ in length from what the plan needs, so the resize below also cuts
    // surplus values.
    pImpl_->times_ = times;
    pImpl_->values_ = values;
    // One more value than times: a missing value repeats the one before it.
    pImpl_->values_.resize(times.size() + 1, values.empty() ? 0.0f : values.back());
}

PhysLinearScalarPlan::PhysLinearScalarPlan(PerConstructor) : PhysScalarPlan(PerConstructor{}), pImpl_(nullptr) {}

PhysLinearScalarPlan::~PhysLinearScalarPlan()
{
    delete pImpl_;
}

float PhysLinearScalarPlan::value(const double& time) const
{
    const ctl_vector<float>& times = pImpl_->times_;
    const ctl_vector<float>& values = pImpl_->values_;
    // This test must come first: with no times there is no last time to compare, and the single
    // value is the answer.
    if (times.empty() || times.back() <= time)
        return values.back();
    if (time <= 0.0)
        return values.front();
    // With times 2 and 6, values 10, 20 and 40, and time 3, k = 1 matches: start is 2, f = 1 / 4,
    // and the result is 20 + 0.25 * 20 = 25.
    for (std::size_t k = 0; k < times.size(); ++k)
    {
        const double start = k == 0 ? 0.0 : times[k - 1];
        if (start <= time && time <= times[k])
        {
            // Repeated times: the later value holds.
            const double span = times[k] - start;
            if (span == 0.0)
                return values[k + 1];
            const double f = (time - start) / span;
            return static_cast<float>(values[k] + f * (values[k + 1] - values[k]));
        }
    }
    // Reached for a time that is not a number, since its comparisons above are false.
    return values.front();
}

void perWrite(PerOstream& out, const PhysLinearScalarPlan& plan)
{
    out << static_cast<const PhysScalarPlan&>(plan) << static_cast<const PhysLinearScalarPlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, PhysLinearScalarPlan& plan)
{
    in >> static_cast<PhysScalarPlan&>(plan);
    physimpl::readImplementation(in, plan.pImpl_);
    // A fresh implementation from readImplementation() holds no values, and value() needs at least
    // one.
    if (plan.pImpl_->values_.size() != plan.pImpl_->times_.size() + 1)
        plan.pImpl_->values_.resize(plan.pImpl_->times_.size() + 1, 0.0f);
}

std::ostream& operator<<(std::ostream& out, const PhysLinearScalarPlan& plan)
{
    out << static_cast<const PhysScalarPlan&>(plan) << "  " << plan.pImpl_->values_.front();
    for (std::size_t k = 0; k < plan.pImpl_->times_.size(); ++k)
        out << ", " << plan.pImpl_->values_[k + 1] << " at " << plan.pImpl_->times_[k];
    return out << '\n';
}
