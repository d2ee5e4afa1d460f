/*
 * Builds a body state from a position and speed, leaving the rest at the defaults of its class,
 * and prints states for logs. The state's printer ends with the motion mode's.
 */
#include "navigation/bodystate.hpp"

#include <ostream>

NavBodyState::NavBodyState(const MexPoint3d& position, float speed) : position(position), speed(speed) {}

std::ostream& operator<<(std::ostream& out, NavMotionMode mode)
{
    switch (mode)
    {
    case NavMotionMode::GROUND: return out << "GROUND";
    case NavMotionMode::HIGH_FLIGHT: return out << "HIGH_FLIGHT";
    case NavMotionMode::LOW_FLIGHT: return out << "LOW_FLIGHT";
    }
    // A value outside the three modes is printed as its number.
    return out << "mode " << static_cast<std::int32_t>(mode);
}

std::ostream& operator<<(std::ostream& out, const NavBodyState& state)
{
    return out << "NavBodyState (" << state.position.x() << ", " << state.position.y() << ", " << state.position.z()
               << ") heading (" << state.heading.x() << ", " << state.heading.y() << ") speed " << state.speed
               << " slope " << state.slopeFactor << " altitude " << state.altitude << " " << state.motionMode;
}
