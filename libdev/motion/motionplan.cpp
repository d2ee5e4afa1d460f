/*
 * Handles what plans have in common: saving and reading the duration, and writing a plan through a
 * base pointer after checking its class name.
 */
#include "motion/motionplan.hpp"

#include "persistence/persistence.hpp"

#include <cstring>
#include <iostream>

PhysMotionPlan::PhysMotionPlan(const double& duration) : duration_(duration) {}

PhysMotionPlan::PhysMotionPlan(PerConstructor) : duration_(0.0) {}

PhysMotionPlan::~PhysMotionPlan() = default;

void perWrite(PerOstream& out, const PhysMotionPlan& plan)
{
    out << plan.duration_;
}

void perRead(PerIstream& in, PhysMotionPlan& plan)
{
    in >> plan.duration_;
}

PerOstream& operator<<(PerOstream& out, const PhysMotionPlan* pPlan)
{
    // A class that does not override perMostDerivedClassName answers with the base's name, so
    // equal text reveals it. A null plan skips the test and goes on to perWritePointer.
    const bool unnamed = pPlan && std::strcmp(pPlan->perMostDerivedClassName(), PhysMotionPlan::perClassName()) == 0;
    if (unnamed)
        std::cerr << "PerOstream: a plan of a class that reports \"PhysMotionPlan\" cannot be read back; written as "
                     "\"PhysMotionPlan\""
                  << std::endl;
    perWritePointer(out, pPlan);
    if (unnamed)
        out.markFailed();
    return out;
}

std::ostream& operator<<(std::ostream& out, const PhysMotionPlan& plan)
{
    return out << plan.perMostDerivedClassName() << " duration " << plan.duration_ << " count "
               << plan.referenceCount_ << '\n';
}
