// The display gamma ramp and the screen capture, headless: a capture read back from its file
// against the frame read back from the device.

#include "readback.hpp"

#include "render/camera.hpp"
#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/imagebuffer.hpp"
#include "render/impl/devicei.hpp"
#include "render/surfacebuffer.hpp"
#include "render/viewportstate.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gfx = platform::gfx;

namespace
{
// Gives each test a machine with no gamma settings and no injected faults. Both live in
// process-wide singletons, so they are cleared before and after a test; otherwise one test's gamma
// would leak into the next device.
class RenCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gfx::Faults::instance().reset();
        SysRegistry& registry = SysRegistry::instance();
        registry.setCompanyName("Orvane");
        registry.setProductName("Velmora 2");
        setGlobal("gammaTimes1000", 0);
        setGlobal("image gammaTimes1000", 0);
    }
    void TearDown() override
    {
        setGlobal("gammaTimes1000", 0);
        setGlobal("image gammaTimes1000", 0);
        gfx::Faults::instance().reset();
    }

    // The gamma settings are stored under a product name of their own. The name is switched for
    // the write and then put back, because the registry object is shared and later reads depend on
    // the current name.
    static void setGlobal(const char* name, std::uint32_t value)
    {
        SysRegistry& registry = SysRegistry::instance();
        registry.setProductName("Global Settings");
        registry.setIntegerValue("Render", name, value, SysRegistry::LOCAL_MACHINE);
        registry.setProductName("Velmora 2");
    }

    static gfx::GammaRamp ramp(RenDevice& device)
    {
        gfx::GammaRamp r{};
        device.impl().d3dDevice()->getGammaRamp(&r);
        return r;
    }
    // The expected ramp value, rounded to nearest. For gamma 2 and entry 128: 128 / 255 is
    // 0.50196, its square root 0.70849, times 65535 gives 46431.
    static std::uint16_t rampEntry(double gamma, int i)
    {
        return static_cast<std::uint16_t>(std::min(std::pow(i / 255.0, 1.0 / gamma), 1.0) * 65535 + 0.5);
    }

    // A frame cleared to the background with a 16 by 8 stripe pattern copied over its top left.
    static void drawFrame(RenDevice& device, bool present)
    {
        RenViewportState state;
        RenPerspectiveCamera camera;
        ASSERT_TRUE(device.startFrame());
        device.startViewport(state, camera);
        device.endViewport(state, camera);
        const RenSurfaceBuffer stripes(16, 8, RenSurfaceBuffer::X8R8G8B8);
        {
            // The inner scope releases the lock before the image is copied to the back buffer.
            RenSurfaceBuffer::Lock lock(stripes);
            for (std::uint32_t y = 0; y < 8; ++y)
                for (std::uint32_t x = 0; x < 16; ++x)
                    static_cast<std::uint32_t*>(lock.bits())[y * lock.pitch() / 4 + x] =
                        0xFF000000u | (x * 16) << 16 | (y * 32) << 8 | 0x40;
        }
        stripes.copyToBackBuffer(0, 0);
        // Without endFrame the picture stays on the back buffer and is not shown.
        if (present)
            device.endFrame();
    }

    // The image as written: 0xRRGGBB per pixel (the reader gives red in the low byte).
    static std::vector<std::uint32_t> captured(const char* path)
    {
        RenImageBuffer image;
        EXPECT_TRUE(image.readFile(path));
        EXPECT_EQ(image.bitsPerPixel(), 24u);
        std::vector<std::uint32_t> out;
        // Swaps red and blue: 0x332211 from the reader becomes 0x112233.
        for (const std::uint32_t p : image.pixels())
            out.push_back((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
        return out;
    }
};
} // namespace

// The gamma setting is taken when a device is created, so each value needs a new device, and the
// scopes destroy the old one first.
TEST_F(RenCaptureTest, StartUpGammaFromTheMachineSettings)
{
    {
        RenDevice device(nullptr, true, 16, 16);
        EXPECT_DOUBLE_EQ(device.impl().gamma(), 1.0);
        const gfx::GammaRamp r = ramp(device);
        // Multiplying by 257 spreads 0..255 exactly over 0..65535, as 255 * 257 = 65535.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(r.red[i], i * 257) << "identity ramp at " << i;
    }
    setGlobal("gammaTimes1000", 2000);
    {
        RenDevice device(nullptr, true, 16, 16);
        EXPECT_DOUBLE_EQ(device.impl().gamma(), 2.0);
        const gfx::GammaRamp r = ramp(device);
        EXPECT_EQ(r.red[128], rampEntry(2.0, 128));
        EXPECT_EQ(r.green[128], r.red[128]);
        EXPECT_EQ(r.blue[128], r.red[128]);
        EXPECT_EQ(r.red[0], 0);
        EXPECT_EQ(r.red[255], 65535);

        device.setGamma(0.5);
        EXPECT_DOUBLE_EQ(device.impl().gamma(), 0.5);
        EXPECT_EQ(ramp(device).red[128], rampEntry(0.5, 128));
    }
    // Without gamma support nothing is set.
    gfx::Faults::instance().setCapsOverride([](gfx::Caps& caps) { caps.caps2 &= ~gfx::caps2::fullScreenGamma; });
    // The setting is still 2000 here, yet gamma stays 1 and the ramp stays the identity.
    RenDevice device(nullptr, true, 16, 16);
    EXPECT_DOUBLE_EQ(device.impl().gamma(), 1.0);
    EXPECT_EQ(ramp(device).red[128], 128 * 257);
}

// The 40 by 24 frame is larger than the stripes, so both pattern and background are compared. The
// first capture runs with gamma 1 and must match the frame bit for bit in its three colour
// channels.
TEST_F(RenCaptureTest, CaptureEqualsTheReadBackFrame)
{
    RenDevice device(nullptr, true, 40, 24);
    drawFrame(device, false);
    const rentest::Frame back = rentest::readBack();
    ASSERT_TRUE(device.captureScreen(SysPathName("shot.tga")));
    const std::vector<std::uint32_t> image = captured("shot.tga");
    ASSERT_EQ(image.size(), back.pixels.size());
    for (std::size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(image[i], back.pixels[i] & 0xFFFFFF) << "pixel " << i;

    // The device's gamma is applied to the file; the image gamma replaces it.
    struct Case
    {
        double gamma;
        std::uint32_t imageGammaTimes1000;
        double exponent;
    };
    // The exponent is one over the gamma in force. Gamma 2 gives 0.5; an image gamma of 500 means
    // 0.5 and gives 2, whatever the device has.
    for (const Case c : {Case{2.0, 0, 0.5}, Case{2.0, 500, 2.0}})
    {
        device.setGamma(c.gamma);
        // Unlike the start-up gamma, this setting takes effect on a living device, at the next
        // capture.
        setGlobal("image gammaTimes1000", c.imageGammaTimes1000);
        ASSERT_TRUE(device.captureScreen(SysPathName("gamma.tga")));
        const std::vector<std::uint32_t> corrected = captured("gamma.tga");
        for (std::size_t i = 0; i < corrected.size(); ++i)
            for (int shift = 0; shift <= 16; shift += 8)
            {
                // Worked for the stripes' blue of 64: v is 0.251, which exponent 0.5 turns into
                // 128 and exponent 2 into 16.
                const double v = (back.pixels[i] >> shift & 0xFF) / 255.0;
                const auto expected = static_cast<std::uint32_t>(std::min(std::pow(v, c.exponent), 1.0) * 255 + 0.5);
                ASSERT_EQ(corrected[i] >> shift & 0xFF, expected) << "pixel " << i << " exponent " << c.exponent;
            }
    }
    EXPECT_FALSE(device.captureScreen(SysPathName("missing-folder/shot.tga")));
}

// Five bits of white widen to 0xF8 and six bits to 0xFC, with no filling of the low bits. The
// stripes would cover this 8 by 8 frame, but their 32-bit format differs from the back buffer's,
// so they are not copied and the white background remains.
TEST_F(RenCaptureTest, SixteenBitBackBufferPixelsKeepTheirLowBitsClear)
{
    // Set before the device is created, since a windowed device takes its pixel format from the
    // desktop.
    gfx::Faults::instance().setDesktopBitsPerPixel(16);
    RenDevice device(nullptr, true, 8, 8);
    device.setBackgroundColour(RenColour::white());
    drawFrame(device, false);
    ASSERT_TRUE(device.captureScreen(SysPathName("white.tga")));
    const std::vector<std::uint32_t> image = captured("white.tga");
    EXPECT_EQ(image.back(), 0xF8FCF8u);
}

// The red frame is presented and the blue one is only drawn, so a capture taken from the back
// buffer would be blue. The last pixel is checked because it lies outside the stripes.
TEST_F(RenCaptureTest, FullScreenCapturesTheFrameLastShown)
{
    RenDevice device(nullptr, false, 32, 16);
    device.setBackgroundColour(RenColour::red());
    drawFrame(device, true);
    device.setBackgroundColour(RenColour::blue());
    drawFrame(device, false);
    ASSERT_TRUE(device.captureScreen(SysPathName("front.tga")));
    const std::vector<std::uint32_t> image = captured("front.tga");
    ASSERT_EQ(image.size(), 32u * 16u);
    EXPECT_TRUE(rentest::near(image.back(), 255, 0, 0)) << std::hex << image.back();
}
