// Two-dimensional drawing: the 2D lock's coordinate modes and nesting, read back headless.

#include "demotextures.hpp"
#include "readback.hpp"

#include "render/2ddevicelock.hpp"
#include "render/2ddigitdisplay.hpp"
#include "render/2dlineset.hpp"
#include "render/2dtextureddisc.hpp"
#include "render/2dtexturedquad.hpp"
#include "render/trigroup.hpp"
#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/statemanager.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/uvtranslation.hpp"
#include "render/vertexdata.hpp"
#include "render/viewportstate.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace gfx = platform::gfx;

namespace
{
struct ColouredPoint
{
    float x, y, z;
    std::uint32_t colour;
};
constexpr std::uint32_t xyzDiffuse = 0x042;

class Ren2dTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gfx::Faults::instance().reset();
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 640, 480);
        pDevice_->setBackgroundColour(RenColour::black());
    }
    void TearDown() override
    {
        gfx::Trace::instance().enable(false);
        pDevice_.reset();
    }

    void startFrame()
    {
        ASSERT_TRUE(pDevice_->startFrame());
        pDevice_->startViewport(state_, camera_);
    }
    void endFrame()
    {
        pDevice_->endViewport(state_, camera_);
        pDevice_->endFrame();
    }

    static gfx::Device* d3d() { return RenIDevice::pRenIDev()->d3dDevice(); }
    static std::uint32_t lighting()
    {
        return RenIDevice::pRenIDev()->pStateManager()->state(gfx::RenderState::lighting);
    }

    // An axis-aligned red rectangle in the coordinates of the lock, untransformed vertices.
    static void drawRectangle(float left, float top, float right, float bottom)
    {
        const std::uint32_t red = 0xFFFF0000;
        const ColouredPoint strip[4] = {
            {left, top, 0.5f, red}, {right, top, 0.5f, red}, {left, bottom, 0.5f, red}, {right, bottom, 0.5f, red}};
        RenIDevice::pRenIDev()->pStateManager()->setState(gfx::RenderState::cullMode, gfx::cull::none);
        d3d()->setVertexShader(xyzDiffuse);
        ASSERT_EQ(d3d()->drawPrimitiveUP(gfx::PrimitiveType::triangleStrip, 2, strip, sizeof(ColouredPoint)), gfx::ok);
    }

    std::unique_ptr<RenDevice> pDevice_;
    RenViewportState state_;
    RenPerspectiveCamera camera_;
};

int countRed(const rentest::Frame& frame, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1)
{
    return frame.count(x0, y0, x1, y1, [](std::uint32_t p) { return rentest::near(p, 255, 0, 0); });
}
} // namespace

TEST_F(Ren2dTest, PixelAndViewWindowModesMapTheirRectanglesOntoTheScreen)
{
    state_.setViewWindow(0.0f, 0.0f, 2.0f, 1.0f);
    struct Case
    {
        int mode;
        float right, bottom; // the top-left quarter of the screen
    };
    for (const Case c : {Case{Ren2dDeviceLock::PIXELS, 320, 240}, Case{Ren2dDeviceLock::VIEW_WINDOW, 1.0f, 0.5f}})
    {
        startFrame();
        {
            Ren2dDeviceLock lock;
            lock.setMode(c.mode);
            EXPECT_EQ(Ren2dDeviceLock::current(), &lock);
            drawRectangle(0, 0, c.right, c.bottom);
        }
        EXPECT_EQ(Ren2dDeviceLock::current(), nullptr);
        endFrame();
        const rentest::Frame frame = rentest::readBack();
        ASSERT_EQ(frame.width, 640u);
        EXPECT_EQ(countRed(frame, 0, 0, 320, 240), 320 * 240) << "mode " << c.mode;
        EXPECT_EQ(countRed(frame, 320, 0, 640, 480) + countRed(frame, 0, 240, 320, 480), 0) << "mode " << c.mode;
    }

    // A 2 by 1 rectangle under the 2 by 1 view window covers the whole frame.
    startFrame();
    {
        Ren2dDeviceLock lock;
        lock.setMode(Ren2dDeviceLock::VIEW_WINDOW);
        drawRectangle(0, 0, 2, 1);
    }
    endFrame();
    EXPECT_EQ(countRed(rentest::readBack(), 0, 0, 640, 480), 640 * 480);
}

TEST_F(Ren2dTest, NestedLocksRestoreTheOuterLockAndLighting)
{
    startFrame();
    ASSERT_EQ(lighting(), 1u);
    gfx::Matrix view;
    {
        Ren2dDeviceLock outer;
        EXPECT_EQ(lighting(), 0u);
        {
            Ren2dDeviceLock inner;
            inner.setMode(Ren2dDeviceLock::VIEW_WINDOW);
            EXPECT_EQ(Ren2dDeviceLock::current(), &inner);
        }
        // The outer lock is current again, with its own pixel view and lighting still off.
        EXPECT_EQ(Ren2dDeviceLock::current(), &outer);
        EXPECT_EQ(lighting(), 0u);
        d3d()->getTransform(gfx::TransformState::view, &view);
        EXPECT_FLOAT_EQ(view.m[1][1], -1.0f);
        EXPECT_FLOAT_EQ(view.m[3][0], -320.0f);
        EXPECT_FLOAT_EQ(view.m[3][1], 240.0f);
        drawRectangle(0, 0, 320, 240);

        // Setting the mode it has changes nothing on the device.
        gfx::Trace::instance().clear();
        gfx::Trace::instance().enable(true);
        outer.setMode(Ren2dDeviceLock::PIXELS);
        EXPECT_EQ(gfx::Trace::instance().count("setTransform"), 0u);
        gfx::Trace::instance().enable(false);
    }
    EXPECT_EQ(Ren2dDeviceLock::current(), nullptr);
    EXPECT_EQ(lighting(), 1u);
    // The camera's view is back.
    d3d()->getTransform(gfx::TransformState::view, &view);
    EXPECT_NE(view.m[1][1], -1.0f);

    // A lock made while lighting is off leaves it off.
    RenIDevice::pRenIDev()->pStateManager()->setState(gfx::RenderState::lighting, false);
    {
        Ren2dDeviceLock lock;
    }
    EXPECT_EQ(lighting(), 0u);
    endFrame();
    EXPECT_EQ(countRed(rentest::readBack(), 0, 0, 320, 240), 320 * 240);
}

TEST_F(Ren2dTest, LineSetLightsWholePixelsFromItsPlacement)
{
    // A view window of the viewport's own size: one unit a pixel.
    state_.setViewWindow(0.0f, 0.0f, 640.0f, 480.0f);
    startFrame();
    Ren2dLineSet lines(RenMaterial(RenColour(0.0f, 1.0f, 0.0f)));
    lines.insertLine(0, Ren2dLine(MexPoint2d(0, 0), MexPoint2d(5, 0)));
    {
        Ren2dDeviceLock lock;
        lines.render(MexTransform2d(MexPoint2d(10, 20)), 0.5, 1.0, nullptr);
    }
    endFrame();
    {
        RenITLVertexData::ReadLock read(lines.vertexData());
        ASSERT_TRUE(read.isLocked());
        EXPECT_EQ(read[0].x, 10.0f);
        EXPECT_EQ(read[0].y, 20.0f);
        EXPECT_EQ(read[1].x, 15.0f);
        EXPECT_EQ(read[1].y, 20.0f);
    }
    // From pixel 10 to pixel 15: the device draws a line's last pixel (its last-pixel state is on).
    const rentest::Frame frame = rentest::readBack();
    std::string row;
    for (std::uint32_t x = 0; x < 24; ++x)
        row += rentest::near(frame.at(x, 20), 0, 255, 0) ? '#' : '.';
    EXPECT_EQ(row, "..........######........");
    for (const std::uint32_t y : {19u, 21u})
        for (std::uint32_t x = 0; x < 24; ++x)
            EXPECT_FALSE(rentest::near(frame.at(x, y), 0, 255, 0)) << x << ", " << y;
}

TEST_F(Ren2dTest, LineSetTakesItsTextureThroughTheUVTransform)
{
    // The icon atlas: clear at its corner texel, the red sword at (16, 16) of 64 by 64.
    rentest::searchDemoTextures();
    RenMaterial material(RenColour::white());
    material.setTexture(RenTexManager::instance().createTexture("icons_a.tga"));
    ASSERT_TRUE(material.hasTextureEffect());
    state_.setViewWindow(0.0f, 0.0f, 640.0f, 480.0f);
    Ren2dLineSet lines(material);
    lines.insertLine(0, Ren2dLine(MexPoint2d(0, 0), MexPoint2d(5, 0)));
    const RenUVTranslation toTheSword(MexVec2(0.25f, 0.25f));
    for (const RenUVTransform* pTransform : {static_cast<const RenUVTransform*>(nullptr),
                                             static_cast<const RenUVTransform*>(&toTheSword)})
    {
        startFrame();
        {
            Ren2dDeviceLock lock;
            lines.render(MexTransform2d(MexPoint2d(10, 20)), 0.5, 1.0, pTransform);
        }
        endFrame();
        // The sword's red as the 16-bit texture keeps it.
        const rentest::Frame frame = rentest::readBack();
        int sword = 0;
        int other = 0;
        for (std::uint32_t y = 0; y < 40; ++y)
            for (std::uint32_t x = 0; x < 40; ++x)
            {
                const bool drawn = frame.at(x, y) != 0;
                (y == 20 && x >= 10 && x <= 15 ? sword : other) += drawn;
            }
        EXPECT_EQ(sword, pTransform ? 6 : 0) << (pTransform ? "translated" : "untransformed");
        if (pTransform)
        {
            EXPECT_TRUE(rentest::near(frame.at(12, 20), 204, 34, 34)) << std::hex << frame.at(12, 20);
        }
        EXPECT_EQ(other, 0);
    }
}

TEST_F(Ren2dTest, LineVerticesRoundScaleAndGrow)
{
    // Two units a pixel across and down: kx = ky = 0.5.
    state_.setViewWindow(0.0f, 0.0f, 1280.0f, 960.0f);
    startFrame();
    Ren2dLineSet lines;
    EXPECT_EQ(lines.vertexData().capacity(), 32u);
    // (5, 7) is 2.5 by 3.5 pixels: pixels 3 and 4. The placement (21, 41) floors to (10, 20).
    lines.insertLine(0, Ren2dLine(MexPoint2d(5, 7), MexPoint2d(-3, 0)));
    for (int i = 1; i < 20; ++i)
        lines.insertLine(std::size_t(i), Ren2dLine(MexPoint2d(float(i), 0), MexPoint2d(0, float(2 * i))));
    lines.insertLine(99, Ren2dLine()); // past the end: nothing
    EXPECT_EQ(lines.nLines(), 20u);
    struct Case
    {
        double scale;
        float x0, y0, x1, y1; // the first line's pixels
    };
    for (const Case c : {Case{1.0, 13, 24, 9, 20}, Case{2.0, 15, 27, 7, 20}})
    {
        {
            Ren2dDeviceLock lock;
            lines.render(MexTransform2d(MexPoint2d(21, 41)), 0.25, c.scale, nullptr);
        }
        const RenITLVertexData& data = lines.vertexData();
        EXPECT_EQ(data.capacity(), 64u);
        ASSERT_EQ(data.nVertices(), 40u);
        RenITLVertexData::ReadLock read(data);
        ASSERT_TRUE(read.isLocked());
        EXPECT_EQ(read[0].x, c.x0) << c.scale;
        EXPECT_EQ(read[0].y, c.y0) << c.scale;
        EXPECT_EQ(read[1].x, c.x1) << c.scale;
        EXPECT_EQ(read[1].y, c.y1) << c.scale;
        EXPECT_FLOAT_EQ(read[0].z, 0.25f);
        EXPECT_FLOAT_EQ(read[0].rhw, 4.0f);
        EXPECT_EQ(read[0].diffuse, RenMaterial().diffuse().asD3DColour());
        EXPECT_EQ(read[0].specular, 0u);
        // Line 19: (19, 0) to (0, 38) units.
        EXPECT_EQ(read[39].y, float(20 + std::floor(19 * c.scale + 0.5)));
    }

    // An empty set draws nothing and leaves the alpha states alone.
    Ren2dLineSet empty(RenMaterial(RenColour(1.0f, 1.0f, 1.0f, 0.5f)));
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
    empty.render(MexTransform2d(), 0.5, 1.0, nullptr);
    EXPECT_EQ(gfx::Trace::instance().count("drawPrimitive"), 0u);
    EXPECT_EQ(gfx::Trace::instance().count("setRenderState"), 0u);
    gfx::Trace::instance().enable(false);
    endFrame();
}

namespace
{
// Rows of the frame's top-left corner, '#' where the pixel is near the colour.
std::string picture(const rentest::Frame& frame, std::uint32_t width, std::uint32_t height, int r, int g, int b)
{
    std::string text;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        for (std::uint32_t x = 0; x < width; ++x)
            text += rentest::near(frame.at(x, y), r, g, b) ? '#' : '.';
        text += '\n';
    }
    return text;
}
} // namespace

TEST_F(Ren2dTest, DigitDisplayDrawsItsGlyphsSideBySide)
{
    state_.setViewWindow(0.0f, 0.0f, 640.0f, 480.0f);
    startFrame();
    // Characters 4 pixels wide and 8 high, 5.6 pixels apart.
    Ren2dDigitDisplay display(RenMaterial(RenColour::yellow()), 4.0, 1);
    EXPECT_DOUBLE_EQ(display.lineHeight(), 10.4);
    display.setValue(12.46);
    EXPECT_EQ(display.text(), "12.5");
    {
        Ren2dDeviceLock lock;
        display.render(MexTransform2d(MexPoint2d(1, 1)), 0.5, 1.0, nullptr);
        display.setValue(7.0);
        display.render(MexTransform2d(MexPoint2d(1, 1 + float(display.lineHeight()))), 0.5, 2.0, nullptr);
    }
    endFrame();
    // "12.5" from x 1 (characters at 1, 6, 12 and 17: the pen moves 5.6 pixels, each glyph's
    // origin floored), lines with their last pixels; then "7.0" at twice the size one line height
    // below: 7 at 1, 0 at 23.
    const std::string expected = "................................\n"
                                 ".....######......#####..........\n"
                                 ".....#....#......#..............\n"
                                 ".....#....#......#..............\n"
                                 ".....#....#......#..............\n"
                                 ".....######......#####..........\n"
                                 ".....##..............#..........\n"
                                 ".....##..............#..........\n"
                                 ".....##.......#......#..........\n"
                                 ".....######...#..#####..........\n"
                                 "................................\n"
                                 ".#########.............#########\n"
                                 ".........#.............#.......#\n"
                                 ".........#.............#.......#\n";
    EXPECT_EQ(picture(rentest::readBack(), 32, 14, 255, 255, 0), expected);

    // A value longer than the display's characters is cut, never written past a buffer.
    display.setValue(1e300);
    EXPECT_EQ(display.text().length(), Ren2dDigitDisplay::maxCharacters);
    display.setValue(-2.5);
    EXPECT_EQ(display.text(), "-2.5"); // the sign has no glyph: its place stays empty
}

TEST_F(Ren2dTest, QuadsCoverTheirRectangleAtOnceEvenWhenTranslucent)
{
    // A 2 by 1 quad at the middle of a 2 by 1 view window covers the whole frame.
    state_.setViewWindow(0.0f, 0.0f, 2.0f, 1.0f);
    startFrame();
    {
        Ren2dTexturedQuad quad(RenMaterial(RenColour::red()), 2.0f, 1.0f);
        Ren2dDeviceLock lock;
        quad.render(MexTransform2d(MexPoint2d(1.0f, 0.5f)), 0.5, 1.0, nullptr);
        EXPECT_EQ(countRed(rentest::readBack(), 0, 0, 640, 480), 640 * 480);

        // Half translucent, half the size: blended over the red at once (not deferred), and
        // blending is off again afterwards.
        Ren2dTexturedQuad glass(RenMaterial(RenColour(0.0f, 0.0f, 1.0f, 0.5f)), 2.0f, 1.0f);
        ASSERT_TRUE(RenIDevice::pRenIDev()->hasAlphaSortList());
        glass.render(MexTransform2d(MexPoint2d(0.5f, 0.25f)), 0.4, 0.5, nullptr);
        const rentest::Frame frame = rentest::readBack();
        EXPECT_TRUE(rentest::near(frame.at(100, 100), 128, 0, 127)) << std::hex << frame.at(100, 100);
        EXPECT_TRUE(rentest::near(frame.at(400, 100), 255, 0, 0)) << std::hex << frame.at(400, 100);
        EXPECT_FALSE(RenIDevice::pRenIDev()->isAlphaBlendEnabled());
        EXPECT_TRUE(RenIDevice::pRenIDev()->hasAlphaSortList());
    }
    // The quads' groups wait for the end of the frame.
    EXPECT_EQ(renFrameEndGroups().size(), 2u);
    endFrame();
    EXPECT_EQ(renFrameEndGroups().size(), 0u);
}

TEST_F(Ren2dTest, PixelAlignedQuadTakesWholePixelsAboutItsOrigin)
{
    state_.setViewWindow(0.0f, 0.0f, 640.0f, 480.0f);
    startFrame();
    Ren2dTexturedQuad quad(RenMaterial(RenColour::red()), 5.0f, 5.0f);
    quad.setPixelAligned(true);
    {
        Ren2dDeviceLock lock;
        quad.render(MexTransform2d(MexPoint2d(100.7f, 50.2f)), 0.5, 1.0, nullptr);
    }
    endFrame();
    // Origin pixel (100, 50): corners 3 left and above, 2 right and below, so pixels 97 to 101
    // and 47 to 51.
    const rentest::Frame frame = rentest::readBack();
    for (std::uint32_t y = 44; y < 56; ++y)
        for (std::uint32_t x = 94; x < 106; ++x)
        {
            const bool inside = x >= 97 && x <= 101 && y >= 47 && y <= 51;
            ASSERT_EQ(rentest::near(frame.at(x, y), 255, 0, 0), inside) << x << ", " << y;
        }
}

TEST_F(Ren2dTest, DiscOfFourSegmentsIsADiamond)
{
    // 480 pixels a unit both ways; the disc's centre on pixel (320, 240).
    state_.setViewWindow(0.0f, 0.0f, 4.0f / 3.0f, 1.0f);
    Ren2dTexturedDisc disc(RenMaterial(RenColour::red()), 4, 0.25f);
    EXPECT_EQ(disc.triangleGroup().nTriangles(), 4u);
    EXPECT_EQ(disc.triangleGroup().vertexData()->nVertices(), 5u);
    struct Case
    {
        double scale;
        int reach; // pixels from the centre to each corner
    };
    for (const Case c : {Case{1.0, 120}, Case{0.5, 60}})
    {
        startFrame();
        {
            Ren2dDeviceLock lock;
            disc.render(MexTransform2d(MexPoint2d(2.0f / 3.0f, 0.5f)), 0.5, c.scale, nullptr);
        }
        endFrame();
        const rentest::Frame frame = rentest::readBack();
        const auto red = [&](int dx, int dy) { return rentest::near(frame.at(320 + dx, 240 + dy), 255, 0, 0); };
        const int r = c.reach;
        EXPECT_TRUE(red(0, 0));
        for (const auto& [dx, dy] : {std::pair{r - 10, 0}, {-(r - 10), 0}, {0, r - 10}, {0, -(r - 10)}, {r / 3, r / 3}})
            EXPECT_TRUE(red(dx, dy)) << c.scale << ": " << dx << ", " << dy;
        // Outside the corners, and between them where a round disc would be.
        for (const auto& [dx, dy] : {std::pair{r + 10, 0}, {0, r + 10}, {-(r + 10), 0}, {2 * r / 3, 2 * r / 3}})
            EXPECT_FALSE(red(dx, dy)) << c.scale << ": " << dx << ", " << dy;
    }
}
