/*
 * Stores, copies, saves and prints a motion entry whose plan is held through a counted pointer, so
 * copies of an entry share one plan.
 */
#include "world/pendingplan.hpp"

#include "motion/motionplan.hpp"
#include "persistence/intrusivecountedptr.hpp"

#include <ostream>

W4dPendingPlan::W4dPendingPlan(const PlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                               std::uint32_t animationId)
    : plan_(plan), startTime_(startTime), repetitions_(repetitions), animationId_(animationId)
{
}

// Leaves the plan unset and the numbers at zero, ready for perRead to fill.
W4dPendingPlan::W4dPendingPlan(PerConstructor)
{
}

W4dPendingPlan::W4dPendingPlan(const W4dPendingPlan&) = default;
W4dPendingPlan& W4dPendingPlan::operator=(const W4dPendingPlan&) = default;
W4dPendingPlan::~W4dPendingPlan() = default;

void W4dPendingPlan::plan(const PlanPtr& plan)
{
    plan_ = plan;
}

double W4dPendingPlan::duration() const
{
    // A damaged file may leave an entry without its plan.
    return plan_.isSet() ? plan_->duration() : 0.0;
}

// The field order is the file format and must match perRead.
void perWrite(PerOstream& out, const W4dPendingPlan& entry)
{
    out << entry.plan_;
    out << entry.startTime_;
    out << entry.repetitions_;
    out << entry.animationId_;
}

void perRead(PerIstream& in, W4dPendingPlan& entry)
{
    in >> entry.plan_;
    // A stream that has already failed keeps its first error, which is the likelier cause of the
    // missing plan.
    if (!entry.plan_.isSet() && !in.failed())
        in.fail("a motion entry without its plan");
    in >> entry.startTime_;
    in >> entry.repetitions_;
    in >> entry.animationId_;
}

// The duration printed is that of the plan itself, not multiplied by the repetitions.
std::ostream& operator<<(std::ostream& out, const W4dPendingPlan& entry)
{
    return out << "motion plan from " << entry.startTime_ << " times " << entry.repetitions_ << " animation "
               << entry.animationId_ << " duration " << entry.duration();
}
