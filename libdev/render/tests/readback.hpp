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
    // How many pixels from (x0, y0) up to but not including (x1, y1) pass the test.
    template <class Test>
    int count(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Test test) const
    {
        int n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

// The current device's back buffer as it is now.
Frame readBack();
// The same, but a 32-bit back buffer's pixels as they are stored, the top byte kept.
Frame readBackAsStored();

// Each channel within 2 of the expected value.
bool near(std::uint32_t pixel, int r, int g, int b);
} // namespace rentest
