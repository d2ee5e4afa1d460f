#pragma once
// A headless device for each test, and frames read back as 0xAARRGGBB pixels.

#include "platform/gfx/device.hpp"
#include "platform/gfx/direct3d.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/gfx/trace.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx::test
{

// A pre-transformed vertex with both colours and one set of texture coordinates.
struct TlVertex
{
    float x, y, z, rhw;
    Colour diffuse;
    Colour specular;
    float u, v;
};
constexpr std::uint32_t tlFormat = fvf::xyzRhw | fvf::diffuse | fvf::specular | fvf::tex1;

struct Rgb
{
    int r;
    int g;
    int b;
};

class GfxTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A device of the size and back buffer format, with a 16-bit depth buffer.
    Ref<Device> makeDevice(std::uint32_t width, std::uint32_t height, Format format);

    // The back buffer as 0xAARRGGBB, rows top to bottom.
    std::vector<std::uint32_t> readBack(Device* pDevice = nullptr);
    std::uint32_t pixel(int x, int y);
    // Fails with both colours when a channel differs by more than the tolerance.
    ::testing::AssertionResult near(std::uint32_t actual, Rgb expected, int tolerance = 2);

    Ref<Direct3D> d3d_;
    Ref<Device> device_;
    std::uint32_t width_ = 64;
    std::uint32_t height_ = 48;
    std::vector<std::uint32_t> frame_;
};

Rgb rgbOf(std::uint32_t argb);

} // namespace platform::gfx::test
