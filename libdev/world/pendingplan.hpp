/*
 * Declares a small copyable value whose plan and repetitions can be replaced later, while the
 * start time and animation id change only by assignment or reading.
 */
#pragma once
// W4dPendingPlan: one motion entry of an entity plan: the shared motion plan, when it starts,
// how often it repeats and the animation it belongs to.

#include "containers/intrusivecountedptr.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
// A forward declaration is enough here because the copy operations, the destructor and duration()
// are defined in the source file, where the full type is included.
class PhysMotionPlan;

class W4dPendingPlan
{
public:
    using PlanPtr = CtlIntrusiveCountedPtr<PhysMotionPlan>;

    W4dPendingPlan(const PlanPtr& plan, const double& startTime, std::uint32_t repetitions, std::uint32_t animationId);
    explicit W4dPendingPlan(PerConstructor);
    W4dPendingPlan(const W4dPendingPlan&);
    W4dPendingPlan& operator=(const W4dPendingPlan&);
    ~W4dPendingPlan();

    const PlanPtr& plan() const { return plan_; }
    void plan(const PlanPtr& plan);
    double startTime() const { return startTime_; }
    std::uint32_t repetitions() const { return repetitions_; }
    void repetitions(std::uint32_t n) { repetitions_ = n; }
    std::uint32_t animationId() const { return animationId_; }
    // Length of one run of the plan, ignoring repetitions; 0 without a plan.
    double duration() const;

    static const char* perClassName() { return "W4dPendingPlan"; }
    friend void perWrite(PerOstream&, const W4dPendingPlan&);
    friend void perRead(PerIstream&, W4dPendingPlan&);
    friend std::ostream& operator<<(std::ostream&, const W4dPendingPlan&);

private:
    // May be unset after the persistence constructor or a failed read.
    PlanPtr plan_;
    double startTime_ = 0.0;
    std::uint32_t repetitions_ = 0;
    std::uint32_t animationId_ = 0;
};
