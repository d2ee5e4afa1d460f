// The device's display gamma and its screen capture.

#include "render/impl/devicei.hpp"

#include "render/capabilities.hpp"
#include "render/d3dchecker.hpp"
#include "render/imagebuffer.hpp"
#include "render/impl/viewportmanager.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/surface.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx = platform::gfx;

// Reads one "Render" value under the product name "Global Settings", then puts the former product
// name back so that later queries are not redirected. The result is 0 when no registry root is
// set, and both callers here take 0 as no setting. `recorded` only chooses which of the two query
// calls is used.
std::uint32_t renGlobalRenderSetting(std::string_view name, bool recorded)
{
    SysRegistry& registry = SysRegistry::instance();
    if (!registry.isRootSet())
        return 0;
    const string product = registry.productName();
    registry.setProductName("Global Settings");
    const std::uint32_t value = recorded ? registry.queryIntegerValue("Render", name, SysRegistry::LOCAL_MACHINE)
                                         : registry.queryIntegerValueUnrecorded("Render", name, SysRegistry::LOCAL_MACHINE);
    registry.setProductName(product.view());
    return value;
}

// Each of the 256 steps becomes (i / 255) to the power 1 / gamma, scaled to 16 bits and rounded.
// With gamma 2, step 64 gives 0.501 and the entry 32832. Gamma must be above zero. The value is
// kept in gamma_ because captureScreen applies the same curve to the saved picture.
void RenIDevice::setGamma(double gamma)
{
    gfx::GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
    {
        const double v = std::min(std::pow(i / 255.0, 1.0 / gamma), 1.0);
        const auto entry = static_cast<std::uint16_t>(v * 65535 + 0.5);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
    device_->setGammaRamp(gfx::gammaFlags::noCalibration, ramp);
    gamma_ = gamma;
}

namespace
{
// Takes and returns a channel of 0 to 255; the cap at 1.0 keeps the result within eight bits, so
// three can be packed side by side. Channel 64 with exponent 0.5 gives 128.
std::uint32_t corrected(std::uint32_t channel, double exponent)
{
    const double v = std::min(std::pow(channel / 255.0, exponent), 1.0);
    return static_cast<std::uint32_t>(v * 255 + 0.5);
}
} // namespace

// Copies the screen into an image surface, locks it, converts it pixel by pixel and writes it to
// `path`. The result is true only if the file was written.
bool RenIDevice::captureScreen(const SysPathName& path)
{
    gfx::Ref<gfx::Surface> imageBuffer;
    if (windowed_)
    {
        // The back buffer in its own format, as it is now.
        gfx::Ref<gfx::Surface> backBuffer;
        gfx::SurfaceDesc ddsd;
        REN_TRY(device_->getBackBuffer(0, gfx::BackBufferType::mono, backBuffer.address()));
        if (backBuffer)
            REN_TRY(backBuffer->getDesc(&ddsd));
        REN_TRY(device_->createImageSurface(ddsd.width, ddsd.height, ddsd.format, imageBuffer.address()));
        REN_TRY(device_->copyRects(backBuffer.get(), 0, 0, imageBuffer.get(), 0));
    }
    else
    {
        // The frame last shown.
        const RenRect& full = pViewportManager_->fullViewport();
        const auto w = std::uint32_t(full.width);
        const auto h = std::uint32_t(full.height);
        // Asking for a8r8g8b8 sends the full-screen copy down the four-byte path below.
        REN_TRY(device_->createImageSurface(w, h, gfx::Format::a8r8g8b8, imageBuffer.address()));
        REN_TRY(device_->getFrontBuffer(imageBuffer.get()));
    }
    if (!imageBuffer)
        return false;

    gfx::LockedRect lock;
    gfx::SurfaceDesc desc;
    const bool locked = REN_TRY(imageBuffer->lockRect(&lock, 0, gfx::lock::readOnly));
    REN_TRY(imageBuffer->getDesc(&desc));
    if (!locked)
        return false;

    // From here on there is no early return, so the unlock at the end is reached even if the
    // format is not handled or no image could be created.
    bool result = false;
    const bool wide = desc.format == gfx::Format::a8r8g8b8 || desc.format == gfx::Format::x8r8g8b8;
    std::unique_ptr<RenImageBuffer> pImage;
    if ((wide || desc.format == gfx::Format::r5g6b5) &&
        (pImage = RenImageBuffer::create(desc.width, desc.height, 24)) != nullptr)
    {
        double exponent = caps_->supportsGamma() ? 1.0 / gamma_ : 1.0;
        // A nonzero setting replaces the device's gamma for saved pictures: 2000 means gamma 2 and
        // exponent 0.5, while 1000 turns correction off.
        if (const std::uint32_t imageGammaTimes1000 = renGlobalRenderSetting("image gammaTimes1000", false))
            exponent = 1.0 / (imageGammaTimes1000 * 0.001);

        for (std::uint32_t row = 0; row < desc.height; ++row)
        {
            // Rows are `pitch` bytes apart, which may be more than the pixels of one row take up.
            const auto* pRow = static_cast<const std::uint8_t*>(lock.bits) + std::size_t(row) * lock.pitch;
            for (std::uint32_t column = 0; column < desc.width; ++column)
            {
                std::uint32_t pixel = 0;
                std::uint32_t red = 0;
                std::uint32_t green = 0;
                std::uint32_t blue = 0;
                if (wide)
                {
                    std::memcpy(&pixel, pRow + column * 4, 4);
                    red = pixel >> 16 & 0xFF;
                    green = pixel >> 8 & 0xFF;
                    blue = pixel & 0xFF;
                }
                else
                {
                    std::uint16_t p16 = 0;
                    std::memcpy(&p16, pRow + column * 2, 2);
                    // The five and six bit channels are scaled by shifting up, without filling the
                    // low bits: 0xFFFF becomes 0xF8FCF8.
                    red = (p16 >> 11 & 0x1F) * 8;
                    green = (p16 >> 5 & 0x3F) * 4;
                    blue = (p16 & 0x1F) * 8;
                    pixel = red << 16 | green << 8 | blue;
                }
                if (exponent != 1.0)
                    pixel = corrected(red, exponent) << 16 | corrected(green, exponent) << 8 | corrected(blue, exponent);
                pImage->setPixel(column, row, pixel);
            }
        }
        result = pImage->write(path.pathname().view());
    }
    REN_TRY(imageBuffer->unlockRect());
    return result;
}
