/*
 * Saves, reads and prints the duration, the only field of the base class. The printed name comes
 * from a virtual call, so it names the derived plan.
 */
#include "motion/vector3dplan.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

PhysVector3dPlan::~PhysVector3dPlan() = default;

void perWrite(PerOstream& out, const PhysVector3dPlan& plan)
{
    out << plan.duration_;
}

void perRead(PerIstream& in, PhysVector3dPlan& plan)
{
    in >> plan.duration_;
}

std::ostream& operator<<(std::ostream& out, const PhysVector3dPlan& plan)
{
    return out << plan.perMostDerivedClassName() << " duration " << plan.duration_ << '\n';
}
