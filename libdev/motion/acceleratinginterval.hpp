#pragma once

// PhysAcceleratingInterval: a number that starts at a value and changes with a constant
// acceleration over a duration; value() answers for any time, without clamping.

#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;

class PhysAcceleratingInterval
{
public:
    // All 0, lasting 1 s.
    PhysAcceleratingInterval() = default;
    explicit PhysAcceleratingInterval(PerConstructor) {}
    // The velocity is chosen so that the interval reaches endValue at its end (0 when it has no
    // duration).
    PhysAcceleratingInterval(float startValue, float endValue, float acceleration, const double& duration);

    float value(const double& time) const
    {
        return static_cast<float>(startValue_ + time * (velocity_ + 0.5 * acceleration_ * time));
    }

    float startValue() const { return startValue_; }
    float velocity() const { return velocity_; }
    float acceleration() const { return acceleration_; }
    const double& duration() const { return duration_; }

    static const char* perClassName() { return "PhysAcceleratingInterval"; }
    friend void perWrite(PerOstream& out, const PhysAcceleratingInterval& interval);
    friend void perRead(PerIstream& in, PhysAcceleratingInterval& interval);

    friend std::ostream& operator<<(std::ostream& out, const PhysAcceleratingInterval& interval);

private:
    float startValue_ = 0.0f;
    float velocity_ = 0.0f;
    float acceleration_ = 0.0f;
    double duration_ = 1.0;
};
