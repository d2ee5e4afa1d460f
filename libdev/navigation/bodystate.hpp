#pragma once
// NavBodyState: where a navigation body is and how it moves: position, heading (a unit vector in
// the plane), current speed, slope factor, altitude above the ground and motion mode.

#include "maths/point3d.hpp"
#include "maths/vec2.hpp"

#include <cstdint>
#include <iosfwd>

enum class NavMotionMode : std::int32_t
{
    GROUND = 0,
    HIGH_FLIGHT = 1,
    LOW_FLIGHT = 2
};

std::ostream& operator<<(std::ostream& out, NavMotionMode mode);

class NavBodyState
{
public:
    // Heading (1, 0), slope factor 1, altitude 0, on the ground.
    NavBodyState(const MexPoint3d& position, float speed);

    MexPoint3d position;
    MexVec2 heading{1.0f, 0.0f};
    float speed;
    float slopeFactor = 1.0f;
    float altitude = 0.0f;
    NavMotionMode motionMode = NavMotionMode::GROUND;
};

std::ostream& operator<<(std::ostream& out, const NavBodyState& state);
