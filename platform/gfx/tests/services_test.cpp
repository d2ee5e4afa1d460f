// Surfaces and copies, gamma, the cursor from another thread, text, matrices and the desktop depth.

#include "platform/gfx/tests/gfxfixture.hpp"

#include "platform/gfx/font.hpp"
#include "platform/gfx/impl/deviceimpl.hpp"
#include "platform/gfx/matrices.hpp"
#include "platform/gfx/texture.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

namespace platform::gfx::test
{

namespace
{
using ServicesTest = GfxTest;

// Exercises device services beyond plain drawing: surface copies, the gamma ramp, the cursor,
// text, glyphs, projection matrices and injected faults. The device tests act through the
// fixture's device_, then call readBack() before pixel() looks at the frame; the text test makes a
// second device and indexes its returned pixels directly. fill() paints a lockable 32-bit surface
// from a function of x and y, stepping rows by the returned pitch, and supplies the source images
// for the copy and cursor tests. The last two tests set overrides on the shared Faults::instance()
// and check that the calls after them obey.
void fill(Surface* pSurface, std::uint32_t width, std::uint32_t height, Colour (*colourAt)(std::uint32_t, std::uint32_t))
{
    LockedRect locked;
    // A failed assertion here returns from fill() but not from the calling test, which would go on
    // with an unpainted surface.
    ASSERT_EQ(pSurface->lockRect(&locked, nullptr, 0), ok);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const Colour c = colourAt(x, y);
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &c, 4);
        }
    pSurface->unlockRect();
}
} // namespace

TEST_F(ServicesTest, RectangleCopiesKeepRowsTopToBottom)
{
    device_->clear(0, nullptr, clear::target, 0, 1.0f, 0);
    Ref<Surface> image;
    ASSERT_EQ(device_->createImageSurface(8, 4, Format::x8r8g8b8, image.address()), ok);
    // Red encodes the column and green the row, so a shifted or flipped copy shows. The largest
    // values, 7 * 30 = 210 and 3 * 60 = 180, still fit a byte.
    fill(image.get(), 8, 4, [](std::uint32_t x, std::uint32_t y) { return argb(255, x * 30, y * 60, 7); });
    Ref<Surface> back;
    device_->getBackBuffer(0, BackBufferType::mono, back.address());
    // Right and bottom are exclusive: columns 2 to 5 and rows 1 to 3, a block of 4 x 3 texels.
    const Rect source{2, 1, 6, 4};
    const Point to{20, 10};
    ASSERT_EQ(device_->copyRects(image.get(), &source, 1, back.get(), &to), ok);
    readBack();
    // Pixel (20, 10) must hold source texel (2, 1), which is {60, 60, 7}, and pixel (23, 12) must
    // hold texel (5, 3), {150, 180, 7}.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(near(pixel(20 + x, 10 + y), {(x + 2) * 30, (y + 1) * 60, 7}, 0)) << x << ", " << y;
    // One pixel to the left of the block and one row below it still have the clear colour.
    EXPECT_TRUE(near(pixel(19, 10), {0, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(20, 13), {0, 0, 0}, 0));

    // Formats must match and rectangles must fit.
    Ref<Surface> other;
    device_->createImageSurface(8, 4, Format::r5g6b5, other.address());
    EXPECT_EQ(device_->copyRects(image.get(), nullptr, 0, other.get(), nullptr), err::invalidCall);
    // The block is 4 wide, so placed at x = 62 it would end at 66; the check relies on a narrower
    // back buffer.
    const Point outside{62, 0};
    EXPECT_EQ(device_->copyRects(image.get(), &source, 1, back.get(), &outside), err::invalidCall);

    // Into a texture level, which the next draw uploads.
    Ref<Texture> texture;
    ASSERT_EQ(device_->createTexture(8, 4, 1, 0, Format::x8r8g8b8, Pool::managed, texture.address()), ok);
    Ref<Surface> level;
    ASSERT_EQ(texture->getSurfaceLevel(0, level.address()), ok);
    // No rectangles and a count of 0 copy the whole surface.
    ASSERT_EQ(device_->copyRects(image.get(), nullptr, 0, level.get(), nullptr), ok);
    LockedRect locked;
    texture->lockRect(0, &locked, nullptr, lock::readOnly);
    std::uint32_t c = 0;
    // Texel (5, 3) of the level: 5 * 30 = 150 and 3 * 60 = 180.
    std::memcpy(&c, static_cast<std::uint8_t*>(locked.bits) + 3 * locked.pitch + 5 * 4, 4);
    EXPECT_EQ(c, argb(255, 150, 180, 7));
    texture->unlockRect(0);
}

TEST_F(ServicesTest, GammaRampIsKeptAsGiven)
{
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
    {
        // Each channel gets a different curve, rising, falling and nearly flat, so swapped or
        // shared channels break the comparison.
        ramp.red[i] = std::uint16_t(i * 256);
        ramp.green[i] = std::uint16_t(65535 - i * 256);
        ramp.blue[i] = std::uint16_t(i);
    }
    device_->setGammaRamp(gammaFlags::noCalibration, ramp);
    GammaRamp back;
    device_->getGammaRamp(&back);
    EXPECT_EQ(std::memcmp(&ramp, &back, sizeof ramp), 0);
    // The ramp acts on the way to the display; the frame and the front buffer keep their colours.
    device_->clear(0, nullptr, clear::target, argb(255, 51, 128, 204), 1.0f, 0);
    ASSERT_EQ(device_->present(), ok);
    readBack();
    // If the ramp reached the frame, blue 204 would turn almost black, because blue[204] is just
    // 204 out of 65535.
    EXPECT_TRUE(near(pixel(0, 0), {51, 128, 204}, 0));
}

TEST_F(ServicesTest, CursorCallsFromAnotherThreadApplyOnTheMainThread)
{
    Ref<Surface> image;
    ASSERT_EQ(device_->createImageSurface(4, 4, Format::a8r8g8b8, image.address()), ok);
    fill(image.get(), 4, 4, [](std::uint32_t x, std::uint32_t) { return x < 2 ? 0xFFFFFFFFu : 0u; });
    // Starts as a failure, so the check below passes only once the worker has stored its own
    // result.
    Result result = err::fail;
    std::thread worker([&] {
        result = device_->setCursorProperties(1, 2, image.get());
        device_->setCursorPosition(100, 50, cursorUpdate::immediate);
        // showCursor returns the previous visibility: false here, and true in the later call that
        // hides the cursor again.
        EXPECT_FALSE(device_->showCursor(true));
    });
    // Joining first makes result readable here and guarantees that all three cursor calls were
    // made before applyCursor().
    worker.join();
    EXPECT_EQ(result, ok);
    // The worker's calls are merely recorded; the applied state stays untouched until
    // applyCursor() runs on this thread.
    EXPECT_EQ(device_->impl().appliedCursor().imageChanges, 0u);
    device_->applyCursor();
    const CursorState applied = device_->impl().appliedCursor();
    EXPECT_EQ(applied.imageChanges, 1u);
    EXPECT_EQ(applied.hotspotX, 1u);
    EXPECT_EQ(applied.hotspotY, 2u);
    EXPECT_EQ(applied.x, 100);
    EXPECT_EQ(applied.y, 50);
    EXPECT_TRUE(applied.visible);
    ASSERT_EQ(applied.image.size(), 16u);
    EXPECT_EQ(applied.image[0], 0xFFFFFFFFu);
    // Columns 2 and 3 of the image were filled with 0, so the fourth texel is transparent.
    EXPECT_EQ(applied.image[3], 0u);
    EXPECT_TRUE(device_->showCursor(false));
    // Only A8R8G8B8 images with the hotspot inside.
    EXPECT_EQ(device_->setCursorProperties(4, 0, image.get()), err::invalidCall);
}

TEST_F(ServicesTest, TextBreaksLinesAndExpandsTabs)
{
    Ref<Font> font;
    ASSERT_EQ(createFont(device_.get(), {"Arial", 14}, font.address()), ok);
    EXPECT_EQ(font->lineHeight(), 14);
    EXPECT_GT(font->averageCharWidth(), 3);
    Ref<Device> device = makeDevice(128, 64, Format::x8r8g8b8);
    Ref<Font> wide;
    ASSERT_EQ(createFont(device.get(), {"Arial", 14}, wide.address()), ok);
    device->clear(0, nullptr, clear::target, 0, 1.0f, 0);
    Rect rect{2, 2, 127, 63};
    ASSERT_EQ(wide->begin(), ok);
    const int height = wide->drawText("A\tB\nC", &rect, textFormat::expandTabs, argb(255, 255, 255, 0));
    wide->end();
    EXPECT_EQ(height, 28);
    const auto pixels = readBack(device.get());
    // Counts the pixels in a half-open box whose colour is not black, ignoring alpha. The 128 is
    // the width of this test's own device.
    auto lit = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += (pixels[std::size_t(y) * 128 + std::size_t(x)] & 0xFFFFFF) != 0;
        return n;
    };
    // The stop is eight average character widths from the rectangle's left edge, not from the end
    // of the "A".
    const int tab = 8 * wide->averageCharWidth();
    EXPECT_GT(lit(2, 2, 2 + tab, 16), 10) << "A on line 1";
    EXPECT_GT(lit(2 + tab, 2, 2 + tab + 14, 16), 10) << "B at the tab stop";
    // The box starts two pixels after the measured end of "A", which begins at x = 2, to leave
    // room for edge pixels.
    EXPECT_EQ(lit(4 + wide->textWidth("A"), 2, 2 + tab, 16), 0) << "nothing between A and the tab stop";
    EXPECT_GT(lit(2, 16, 16, 30), 10) << "C on line 2";
    EXPECT_EQ(lit(16, 16, 128, 30), 0);
    EXPECT_EQ(lit(0, 30, 128, 64), 0);

    // Clipped to the rectangle; calcRect measures without drawing.
    device->clear(0, nullptr, clear::target, 0, 1.0f, 0);
    Rect narrow{2, 2, 6, 63};
    wide->drawText("MMMM", &narrow, 0, argb(255, 255, 255, 255));
    const auto clipped = readBack(device.get());
    for (int y = 0; y < 64; ++y)
        for (int x = 6; x < 128; ++x)
            ASSERT_EQ(clipped[std::size_t(y) * 128 + std::size_t(x)] & 0xFFFFFF, 0u) << x << ", " << y;
    // Right and bottom are outputs here. Two lines of 14 give 10 + 28 = 38 for the bottom, and the
    // wider line "AB" sets the right edge.
    Rect measure{10, 10, 0, 0};
    EXPECT_EQ(wide->drawText("AB\nC", &measure, textFormat::calcRect, 0), 28);
    EXPECT_EQ(measure.right, 10 + wide->textWidth("AB"));
    EXPECT_EQ(measure.bottom, 38);
}

TEST(GlyphSource, GlyphsOfTheFaceAsTheFontLaysThemOut)
{
    std::string error;
    const std::unique_ptr<GlyphSource> pSource = GlyphSource::open({"Arial", 16}, &error);
    ASSERT_TRUE(pSource) << error;
    EXPECT_EQ(pSource->lineHeight(), 16);
    EXPECT_GT(pSource->ascent(), 8);
    EXPECT_LT(pSource->ascent(), 16);
    GlyphBitmap a;
    ASSERT_TRUE(pSource->glyph('A', &a));
    EXPECT_GT(a.width, 4);
    EXPECT_GT(a.advance, 4);
    EXPECT_EQ(a.top, pSource->ascent() - 3) << "a capital reaches the cap height";
    // Coverage is one byte per pixel with no padding between rows.
    ASSERT_EQ(a.coverage.size(), std::size_t(a.width) * std::size_t(a.height));
    EXPECT_EQ(*std::max_element(a.coverage.begin(), a.coverage.end()), 255);
    GlyphBitmap euro;
    // Glyphs are looked up by code page byte and not by Unicode value.
    EXPECT_TRUE(pSource->glyph(0x80, &euro)) << "the code page's euro sign";
    GlyphBitmap none;
    EXPECT_FALSE(pSource->glyph(0x81, &none)) << "a byte the code page leaves empty";
    EXPECT_FALSE(pSource->glyph(0x0A, &none));
}

TEST_F(ServicesTest, ProjectionMatricesEqualTheirFormulas)
{
    struct Window
    {
        float l, r, b, t, n, f;
    };
    // The first window is symmetric, so its offset terms are 0; the second is off centre and gives
    // -0.5 for the x offset: 0.6 / -1.2.
    const Window windows[] = {{-1.0f, 1.0f, -0.75f, 0.75f, 1.0f, 500.0f}, {-0.3f, 0.9f, -0.2f, 0.4f, 0.5f, 80.0f}};
    for (const Window& w : windows)
    {
        Matrix p;
        perspectiveOffCenterLH(&p, w.l, w.r, w.b, w.t, w.n, w.f);
        // Row vectors: the last row translates, and the 1 in the last column copies z into w.
        // Depth z = n maps to 0 and z = f to 1 after the division.
        const double expected[4][4] = {{2 * w.n / (w.r - w.l), 0, 0, 0},
                                       {0, 2 * w.n / (w.t - w.b), 0, 0},
                                       {(w.l + w.r) / (w.l - w.r), (w.t + w.b) / (w.b - w.t), w.f / (w.f - w.n), 1},
                                       {0, 0, w.n * w.f / (w.n - w.f), 0}};
        Matrix o;
        orthoOffCenterLH(&o, w.l, w.r, w.b, w.t, w.n, w.f);
        // Depth is (z - n) / (f - n) and w stays 1, so no division by distance takes place.
        const double ortho[4][4] = {{2 / (w.r - w.l), 0, 0, 0},
                                    {0, 2 / (w.t - w.b), 0, 0},
                                    {0, 0, 1 / (w.f - w.n), 0},
                                    {(w.l + w.r) / (w.l - w.r), (w.t + w.b) / (w.b - w.t), w.n / (w.n - w.f), 1}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                // The tolerance is absolute for terms up to 1 and relative for larger ones.
                EXPECT_NEAR(p.m[i][j], expected[i][j], 1e-6 * std::max(1.0, std::abs(expected[i][j]))) << i << j;
                EXPECT_NEAR(o.m[i][j], ortho[i][j], 1e-6 * std::max(1.0, std::abs(ortho[i][j]))) << i << j;
            }
    }
}

TEST_F(ServicesTest, DesktopDepthCountsBytesPerPixel)
{
    const std::uint32_t bits = desktopBitsPerPixel();
    EXPECT_TRUE(bits == 16 || bits == 32) << bits;
    Faults::instance().setDesktopBitsPerPixel(16);
    EXPECT_EQ(desktopBitsPerPixel(), 16u);
    EXPECT_GT(physicalMemory(), 64ull << 20);
    // The real amount was just checked to be larger, so reading exactly 64 MiB proves the override
    // is used.
    Faults::instance().setPhysicalMemory(64ull << 20);
    EXPECT_EQ(physicalMemory(), 64ull << 20);
}

TEST_F(ServicesTest, ResourceCreationFailuresAreInjected)
{
    // The count of 1 covers the next creation; the same call right after it succeeds.
    Faults::instance().failResourceCreations(1, err::outOfVideoMemory);
    Ref<Texture> texture;
    EXPECT_EQ(device_->createTexture(4, 4, 1, 0, Format::a8r8g8b8, Pool::managed, texture.address()),
              err::outOfVideoMemory);
    EXPECT_EQ(device_->createTexture(4, 4, 1, 0, Format::a8r8g8b8, Pool::managed, texture.address()), ok);
    EXPECT_EQ(device_->createTexture(4, 4, 1, 0, Format::dxt1, Pool::managed, texture.address()), err::invalidCall);
}

} // namespace platform::gfx::test
