#pragma once
// Frames of the current device read back for the screen drawing tests.

#include <cstdint>
#include <vector>

namespace rentest
{
struct Frame
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, rows top to bottom

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

// The current device's back buffer as it is now.
Frame readBack();

// Each channel within 2 of the expected value.
bool near(std::uint32_t pixel, int r, int g, int b);
} // namespace rentest
