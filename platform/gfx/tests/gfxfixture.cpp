/*
 * Gives each test a new software-vertex-processing device, copies its back buffer into plain
 * 32-bit pixels and compares colours channel by channel. SetUp builds the device that readBack
 * uses by default. readBack also stores its result in frame_, which pixel then indexes, so a test
 * draws, calls readBack, and only then calls pixel and near.
 */
#include "platform/gfx/tests/gfxfixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::gfx::test
{

void GfxTest::SetUp()
{
    // These two objects are reached through instance() and outlive a test, so they are put back
    // before the device is created.
    Faults::instance().reset();
    Trace::instance().enable(false);
    Trace::instance().clear();
    d3d_ = Ref<Direct3D>(createDirect3D(sdkVersion));
    // A fatal assertion leaves SetUp here, before makeDevice can dereference an empty d3d_.
    ASSERT_TRUE(d3d_);
    device_ = makeDevice(width_, height_, Format::x8r8g8b8);
    ASSERT_TRUE(device_);
}

void GfxTest::TearDown()
{
    // The device is released before the Direct3D object that created it.
    device_.reset();
    d3d_.reset();
    Faults::instance().reset();
    Trace::instance().enable(false);
}

Ref<Device> GfxTest::makeDevice(std::uint32_t width, std::uint32_t height, Format format)
{
    PresentParameters p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = format;
    p.backBufferCount = 1;
    p.swapEffect = SwapEffect::discard;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::d16;
    Ref<Device> device;
    const Result r = d3d_->createDevice(0, DeviceType::hal, nullptr, create::softwareVertexProcessing, &p,
                                        device.address());
    EXPECT_EQ(r, ok);
    return device;
}

std::vector<std::uint32_t> GfxTest::readBack(Device* pDevice)
{
    if (!pDevice)
        pDevice = device_.get();
    Ref<Surface> back;
    EXPECT_EQ(pDevice->getBackBuffer(0, BackBufferType::mono, back.address()), ok);
    SurfaceDesc desc;
    back->getDesc(&desc);
    Ref<Surface> image;
    EXPECT_EQ(pDevice->createImageSurface(desc.width, desc.height, desc.format, image.address()), ok);
    EXPECT_EQ(pDevice->copyRects(back.get(), nullptr, 0, image.get(), nullptr), ok);
    LockedRect locked;
    EXPECT_EQ(image->lockRect(&locked, nullptr, lock::readOnly), ok);
    std::vector<std::uint32_t> pixels(std::size_t(desc.width) * desc.height);
    for (std::uint32_t y = 0; y < desc.height; ++y)
    {
        // Rows are stepped by pitch, since a locked row may be longer than its visible pixels.
        const auto* pRow = static_cast<const std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch;
        for (std::uint32_t x = 0; x < desc.width; ++x)
        {
            std::uint32_t c = 0;
            if (desc.format == Format::r5g6b5)
            {
                const std::uint32_t v = std::uint32_t(pRow[x * 2] | pRow[x * 2 + 1] << 8);
                const std::uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
                // The top bits are repeated in the low ones so that full scale stays full: red 31
                // gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
                c = argb(255, (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
            }
            else
                std::memcpy(&c, pRow + x * 4, 4);
            pixels[std::size_t(y) * desc.width + x] = c;
        }
    }
    image->unlockRect();
    frame_ = pixels;
    return pixels;
}

std::uint32_t GfxTest::pixel(int x, int y)
{
    // The index uses width_, so frame_ must come from a surface that wide. at() throws past the
    // end, but x = 64 on row 0 would read pixel (0, 1).
    return frame_.at(std::size_t(y) * width_ + std::size_t(x));
}

Rgb rgbOf(std::uint32_t c)
{
    return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
}

::testing::AssertionResult GfxTest::near(std::uint32_t actual, Rgb e, int tolerance)
{
    const Rgb a = rgbOf(actual);
    // The top byte is not compared.
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance)
        return ::testing::AssertionSuccess();
    char text[128];
    std::snprintf(text, sizeof text, "pixel (%d, %d, %d), expected (%d, %d, %d) within %d", a.r, a.g, a.b, e.r, e.g,
                  e.b, tolerance);
    return ::testing::AssertionFailure() << text;
}

} // namespace platform::gfx::test
