#pragma once

// The renderer's one tolerance of geometric comparisons (positions, scale factors, line ends).

inline float renTolerance() noexcept
{
    return 0.0001f;
}
