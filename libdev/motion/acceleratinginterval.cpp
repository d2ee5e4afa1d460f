/*
 * Builds, saves and prints a number under constant acceleration. The end value serves only to work
 * out the velocity and is not stored.
 */
#include "motion/acceleratinginterval.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

PhysAcceleratingInterval::PhysAcceleratingInterval(float startValue, float endValue, float acceleration,
                                                   const double& duration)
    : startValue_(startValue), acceleration_(acceleration), duration_(duration)
{
    // From 0 to 10 with acceleration 2 over 2 s the velocity is (10 - 0 - 4) / 2 = 3, and value(2)
    // is then 2 * (3 + 2) = 10.
    if (duration != 0.0)
        velocity_ = static_cast<float>((endValue - startValue - 0.5 * acceleration * duration * duration) / duration);
}

void perWrite(PerOstream& out, const PhysAcceleratingInterval& interval)
{
    out << interval.startValue_ << interval.velocity_ << interval.acceleration_ << interval.duration_;
}

void perRead(PerIstream& in, PhysAcceleratingInterval& interval)
{
    in >> interval.startValue_ >> interval.velocity_ >> interval.acceleration_ >> interval.duration_;
}

std::ostream& operator<<(std::ostream& out, const PhysAcceleratingInterval& interval)
{
    return out << "PhysAcceleratingInterval start " << interval.startValue_ << " velocity " << interval.velocity_
               << " acceleration " << interval.acceleration_ << " duration " << interval.duration_ << '\n';
}
