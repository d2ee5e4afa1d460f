#pragma once

// PhysRampAcceleration: the speed profile of a move over a distance. From a start speed it
// changes to a desired speed with the given acceleration or deceleration, cruises, and changes to
// an end speed; when the distance is too short for that it peaks without cruising or only speeds
// up or slows down. distance() gives the distance covered at a time.

#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;

class PhysRampAcceleration
{
public:
    // Acceleration and deceleration are magnitudes and must be positive. When the move cannot fit
    // in the distance both are doubled and it is tried again; inputs that still do not fit after
    // many doublings are reported as a user error and leave a profile of no length.
    PhysRampAcceleration(float distance, float startSpeed, float desiredSpeed, float endSpeed, float acceleration,
                         float deceleration);
    PhysRampAcceleration() = default;
    explicit PhysRampAcceleration(PerConstructor) {}

    double distance(const double& time) const;

    float startSpeed() const { return startSpeed_; }
    float firstAcceleration() const { return firstAcceleration_; }
    float secondAcceleration() const { return secondAcceleration_; }
    const double& totalTime() const { return totalTime_; }
    const double& firstTime() const { return firstTime_; }
    const double& secondTime() const { return secondTime_; }

    static const char* perClassName() { return "PhysRampAcceleration"; }
    friend void perWrite(PerOstream& out, const PhysRampAcceleration& ramp);
    friend void perRead(PerIstream& in, PhysRampAcceleration& ramp);

    friend std::ostream& operator<<(std::ostream& out, const PhysRampAcceleration& ramp);

private:
    bool attempt(float distance, float startSpeed, float desiredSpeed, float endSpeed, float acceleration,
                 float deceleration);
    void stoppingProfile(double distance, double startSpeed, double desiredSpeed, double endSpeed,
                         double acceleration, double deceleration);

    float startSpeed_ = 0.0f;
    float firstAcceleration_ = 0.0f;
    float secondAcceleration_ = 0.0f;
    double totalTime_ = 0.0;
    double firstTime_ = 0.0;
    double secondTime_ = 0.0;
};
