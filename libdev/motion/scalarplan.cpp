/*
 * Holds the shared part of the scalar plans: the destructor, and the saving, loading and printing
 * of the duration, their only common state.
 */
#include "motion/scalarplan.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

PhysScalarPlan::~PhysScalarPlan() = default;

void perWrite(PerOstream& out, const PhysScalarPlan& plan)
{
    out << plan.duration_;
}

void perRead(PerIstream& in, PhysScalarPlan& plan)
{
    in >> plan.duration_;
}

std::ostream& operator<<(std::ostream& out, const PhysScalarPlan& plan)
{
    return out << plan.perMostDerivedClassName() << " duration " << plan.duration_ << '\n';
}
