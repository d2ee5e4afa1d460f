#pragma once
// The current back buffer of a device read back as 0xAARRGGBB pixels, rows top to bottom.

#include <cstdint>
#include <vector>

class RenDevice;

struct RenReadBack
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

RenReadBack renReadBackBuffer(RenDevice& device);

// Each channel of the pixel within the tolerance of the expected 0xRRGGBB.
bool renNearColour(std::uint32_t pixel, std::uint32_t expected, int tolerance = 2);
