#pragma once
// How a flying body flies: speeds, the two cruise height bands, turning and banking, and the
// attributes of what it flies over.

#include "maths/radians.hpp"

#include <cstdint>
#include <iosfwd>
#include <numbers>

class NavFlightData
{
public:
    static constexpr float degrees(float value) { return value * std::numbers::pi_v<float> / 180.0f; }

    float speed = 2.0f;
    float climbRate = 1.0f;
    float lowCruiseMin = 0.0f;
    float lowCruiseMax = 0.5f;
    float highCruiseMin = 2.0f;
    float highCruiseMax = 5.0f;
    float flyOverClearance = 0.5f;
    MexRadians maxTurnRate = degrees(90.0f);
    MexRadians minTurnRate = degrees(30.0f);
    MexRadians maxBankAngle = degrees(60.0f);
    MexRadians stopAndTurnThreshold = degrees(120.0f);
    std::uint32_t attributes = 0;
    std::uint32_t flyOverAttributes = 0;
    bool landsWhenIdle = false;

    friend std::ostream& operator<<(std::ostream& out, const NavFlightData& data);
};
