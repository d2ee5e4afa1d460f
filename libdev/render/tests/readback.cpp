#include "readback.hpp"

#include "render/device.hpp"
#include "render/impl/devicei.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/surface.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace gfx = platform::gfx;

RenReadBack renReadBackBuffer(RenDevice& device)
{
    gfx::Device* pD = device.impl().d3dDevice();
    gfx::Ref<gfx::Surface> back;
    EXPECT_EQ(pD->getBackBuffer(0, gfx::BackBufferType::mono, back.address()), gfx::ok);
    gfx::SurfaceDesc desc;
    back->getDesc(&desc);
    gfx::Ref<gfx::Surface> copy;
    EXPECT_EQ(pD->createImageSurface(desc.width, desc.height, desc.format, copy.address()), gfx::ok);
    EXPECT_EQ(pD->copyRects(back.get(), nullptr, 0, copy.get(), nullptr), gfx::ok);
    gfx::LockedRect locked;
    EXPECT_EQ(copy->lockRect(&locked, nullptr, gfx::lock::readOnly), gfx::ok);
    RenReadBack result;
    result.width = desc.width;
    result.height = desc.height;
    result.pixels.resize(std::size_t(desc.width) * desc.height);
    for (std::uint32_t y = 0; y < desc.height; ++y)
    {
        const auto* pRow = static_cast<const std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch;
        for (std::uint32_t x = 0; x < desc.width; ++x)
        {
            std::uint32_t p = 0;
            if (desc.format == gfx::Format::r5g6b5)
            {
                std::uint16_t v = 0;
                std::memcpy(&v, pRow + x * 2, 2);
                p = 0xFF000000u | (v & 0xF800u) << 8 | (v & 0x07E0u) << 5 | (v & 0x1Fu) << 3;
            }
            else
                std::memcpy(&p, pRow + x * 4, 4);
            result.pixels[std::size_t(y) * desc.width + x] = p;
        }
    }
    copy->unlockRect();
    return result;
}

bool renNearColour(std::uint32_t pixel, std::uint32_t expected, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int(pixel >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}
