/*
 * Copies the current device's back buffer into a lockable image surface and turns it into a Frame
 * of 32-bit pixels for tests to inspect. Both public readers share one routine and differ only in
 * the mask, which decides whether the top byte survives. If a device call that is checked fails,
 * the Frame comes back with zero size and no pixels, so a test should check the width before it
 * asks for a pixel.
 */
#include "readback.hpp"

#include "render/impl/devicei.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/surface.hpp"

#include <cstdlib>

namespace gfx = platform::gfx;

namespace rentest
{
namespace
{
// The back buffer, 32-bit pixels masked with the mask.
Frame readBackMasked(std::uint32_t mask)
{
    Frame frame;
    gfx::Device* pD = RenIDevice::pRenIDev()->d3dDevice();
    gfx::Ref<gfx::Surface> back;
    if (pD->getBackBuffer(0, gfx::BackBufferType::mono, back.address()) != gfx::ok)
        return frame;
    gfx::SurfaceDesc desc;
    back->getDesc(&desc);
    // The back buffer copied in its own format, then widened to 32 bits per pixel.
    gfx::Ref<gfx::Surface> same;
    // The copy has the back buffer's own size and format, so copyRects has nothing to convert or
    // stretch.
    if (pD->createImageSurface(desc.width, desc.height, desc.format, same.address()) != gfx::ok ||
        pD->copyRects(back.get(), nullptr, 0, same.get(), nullptr) != gfx::ok)
        return frame;
    gfx::LockedRect locked;
    if (same->lockRect(&locked, nullptr, gfx::lock::readOnly) != gfx::ok)
        return frame;
    frame.width = desc.width;
    frame.height = desc.height;
    frame.pixels.resize(std::size_t(desc.width) * desc.height);
    const auto* pBytes = static_cast<const std::uint8_t*>(locked.bits);
    // Rows are stepped by the pitch in bytes, which may exceed the width times the pixel size; the
    // Frame's rows are packed.
    for (std::uint32_t y = 0; y < desc.height; ++y)
        for (std::uint32_t x = 0; x < desc.width; ++x)
        {
            std::uint32_t p = 0;
            if (desc.format == gfx::Format::r5g6b5)
            {
                const std::uint16_t v = reinterpret_cast<const std::uint16_t*>(pBytes + y * locked.pitch)[x];
                // Scales each channel so that its maximum becomes 255, rounding down: a green of
                // 32 gives 32 * 255 / 63 = 129. The top byte stays 0 whatever the mask.
                p = std::uint32_t((v >> 11) * 255 / 31) << 16 | std::uint32_t(((v >> 5) & 63) * 255 / 63) << 8 |
                    std::uint32_t((v & 31) * 255 / 31);
            }
            else
                p = reinterpret_cast<const std::uint32_t*>(pBytes + y * locked.pitch)[x] & mask;
            frame.pixels[std::size_t(y) * desc.width + x] = p;
        }
    same->unlockRect();
    return frame;
}
} // namespace

Frame readBack()
{
    return readBackMasked(0xFFFFFF);
}

Frame readBackAsStored()
{
    return readBackMasked(0xFFFFFFFF);
}

bool near(std::uint32_t pixel, int r, int g, int b)
{
    // The top byte is ignored, so pixels from either reader can be compared.
    return std::abs(int(pixel >> 16 & 0xFF) - r) <= 2 && std::abs(int(pixel >> 8 & 0xFF) - g) <= 2 &&
           std::abs(int(pixel & 0xFF) - b) <= 2;
}
} // namespace rentest
