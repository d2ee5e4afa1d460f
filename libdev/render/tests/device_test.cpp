// The device's frame cycle, state caches, capabilities and viewports, headless, with frames read
// back through the graphics layer and device calls counted from its trace.

#include "readback.hpp"

#include "render/camera.hpp"
#include "render/capabilities.hpp"
#include "render/cliprectangle.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/statemanager.hpp"
#include "render/statistics.hpp"
#include "render/texture.hpp"
#include "render/texturestatemanager.hpp"
#include "render/viewportstate.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// Holds one lazily made device and keeps the process-wide fault settings and call trace from
// leaking between tests. A test sets its faults first, then makes a device, either through
// device() or as a local of its own, and counts calls from startTrace() on.
class RenDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gfx::Faults::instance().reset();
        gfx::Trace::instance().enable(false);
        gfx::Trace::instance().clear();
    }
    void TearDown() override
    {
        // The device goes first, so it is destroyed under the same faults it ran with.
        pDevice_.reset();
        gfx::Faults::instance().reset();
        gfx::Trace::instance().enable(false);
    }

    // Makes the windowed 64 by 48 device at the first call, so faults set before that call shape
    // its creation. Tests that build a RenDevice of their own don't call this, which keeps a
    // second device from existing beside theirs.
    RenDevice& device()
    {
        if (!pDevice_)
            pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        return *pDevice_;
    }

    void startTrace()
    {
        // Clearing before enabling makes the counts start at zero, whatever an earlier part of the
        // test recorded.
        gfx::Trace::instance().clear();
        gfx::Trace::instance().enable(true);
    }
    // Counts the entries that start with the prefix, so a longer prefix narrows the match:
    // "createDevice" counts all creation attempts, while one with flags and back buffers added
    // counts only those made that way.
    std::size_t traced(const char* prefix) const { return gfx::Trace::instance().count(prefix); }

    // The back buffer as 0xAARRGGBB, rows top to bottom.
    std::vector<std::uint32_t> readBack()
    {
        // Makes sure there is a device to read from, even if the test hasn't asked for one yet.
        device();
        return rentest::readBackAsStored().pixels;
    }

    // One frame with one viewport of the state.
    bool frame(RenViewportState& state)
    {
        // A refused frame returns before any viewport call, and endFrame is left out too, as no
        // frame was started.
        if (!device().startFrame())
            return false;
        device().startViewport(state, camera_);
        device().endViewport(state, camera_);
        device().endFrame();
        return true;
    }

    // Null until device() is first called.
    std::unique_ptr<RenDevice> pDevice_;
    RenPerspectiveCamera camera_;
};

using rentest::near;
} // namespace

TEST_F(RenDeviceTest, FrameClearsToTheBackgroundAndPresents)
{
    RenDevice& d = device();
    EXPECT_EQ(RenDevice::current(), &d);
    EXPECT_EQ(pRenIDev(), &d.impl());
    EXPECT_EQ(d.windowWidth(), 64u);
    EXPECT_EQ(d.windowHeight(), 48u);
    EXPECT_TRUE(d.isWindowed());
    EXPECT_TRUE(d.backgroundColour().isNearlyEqual(RenColour(0.2f, 0.5f, 0.8f, 1.0f)));

    // The trace starts after the device exists, so only the calls of the frame itself are counted.
    startTrace();
    RenViewportState state;
    ASSERT_TRUE(frame(state));
    EXPECT_EQ(traced("beginScene"), 1u);
    EXPECT_EQ(traced("present"), 1u);
    // The state took the full viewport at its first apply.
    EXPECT_TRUE(state.isViewportSet());
    EXPECT_EQ(state.viewportWidth(), 64);
    EXPECT_EQ(state.viewportHeight(), 48);
    // The default background (0.2, 0.5, 0.8) times 255 is (51, 127.5, 204), hence the 51, 128 and
    // 204 looked for in each pixel.
    const auto pixels = readBack();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_TRUE(near(pixels[i], 51, 128, 204)) << std::hex << pixels[i] << " at " << std::dec << i;

    // The new colour needs no new device: the clear of the next frame picks it up.
    d.setBackgroundColour(RenColour::red());
    ASSERT_TRUE(frame(state));
    EXPECT_TRUE(near(readBack()[0], 255, 0, 0));
}

TEST_F(RenDeviceTest, LostDeviceSkipsTheFrameAndAResetFrameDrawsAgain)
{
    RenDevice& d = device();
    RenViewportState state;
    // While the device is lost, startFrame gives up without trying a reset, because a reset can
    // only work once the device reports deviceNotReset.
    gfx::Faults::instance().setCooperativeLevel(gfx::err::deviceLost);
    startTrace();
    EXPECT_FALSE(d.startFrame());
    EXPECT_EQ(traced("reset"), 0u);
    EXPECT_EQ(traced("beginScene"), 0u);

    gfx::Faults::instance().setCooperativeLevel(gfx::err::deviceNotReset);
    // Now a reset is due but fails itself, so there is one reset call and still no scene.
    gfx::Faults::instance().setResetResult(gfx::err::deviceLost);
    EXPECT_FALSE(d.startFrame());
    EXPECT_EQ(traced("reset"), 1u);
    EXPECT_EQ(traced("beginScene"), 0u);

    // With a working reset, a single startFrame call both resets the device and begins the scene.
    // The trace has run since the top of the test, so this is its first beginScene.
    gfx::Faults::instance().setResetResult(gfx::ok);
    d.setBackgroundColour(RenColour::green());
    ASSERT_TRUE(d.startFrame()); // the same frame goes on after the reset
    EXPECT_EQ(traced("beginScene"), 1u);
    d.startViewport(state, camera_);
    d.endViewport(state, camera_);
    d.endFrame();
    // Index 100 in rows of 64 is column 36 of row 1.
    EXPECT_TRUE(near(readBack()[100], 0, 255, 0));
}

TEST_F(RenDeviceTest, SecondViewportWithoutZWritesIsNotCleared)
{
    RenDevice& d = device();
    RenViewportState first;
    RenViewportState second;
    second.setViewport(0, 0, 32, 24);
    second.zWriting_ = false;
    ASSERT_TRUE(d.startFrame());
    // Tracing starts after startFrame, so the counts below cover the clears made for the viewports
    // alone.
    startTrace();
    d.startViewport(first, camera_);
    d.endViewport(first, camera_);
    EXPECT_EQ(traced("clear"), 1u);
    // The count stays at 1: a later viewport that doesn't write depth is drawn over what the frame
    // already holds.
    d.startViewport(second, camera_);
    d.endViewport(second, camera_);
    EXPECT_EQ(traced("clear"), 1u);
    // The same viewport with depth writes on does get its own clear, which shows that the flag
    // decides and not the smaller size.
    second.zWriting_ = true;
    d.startViewport(second, camera_);
    d.endViewport(second, camera_);
    EXPECT_EQ(traced("clear"), 2u);
    d.endFrame();
}

TEST_F(RenDeviceTest, CreationLadderWithTripleBufferingAndTheHardwareCursor)
{
    // Three failures make the fourth attempt the first to succeed, so the trace shows the whole
    // ladder. For each value of the flags, two back buffers are tried before one, and the flags
    // change only when both counts have failed.
    gfx::Faults::instance().failDeviceCreations(3);
    startTrace();
    RenDevice d(nullptr, false, 64, 48);
    const auto entries = gfx::Trace::instance().entries();
    std::vector<std::string> creations;
    for (const auto& e : entries)
        if (e.rfind("createDevice", 0) == 0)
            creations.push_back(e);
    ASSERT_EQ(creations.size(), 4u);
    EXPECT_NE(creations[0].find("flags=0x84 backBuffers=2"), std::string::npos) << creations[0];
    EXPECT_NE(creations[1].find("flags=0x84 backBuffers=1"), std::string::npos) << creations[1];
    EXPECT_NE(creations[2].find("flags=0x24 backBuffers=2"), std::string::npos) << creations[2];
    EXPECT_NE(creations[3].find("flags=0x24 backBuffers=1"), std::string::npos) << creations[3];
    EXPECT_EQ(d.impl().presentationParameters().backBufferFormat, gfx::Format::r5g6b5);
    EXPECT_TRUE(d.impl().isTripleBuffered());
}

TEST_F(RenDeviceTest, WindowedAttemptsUseOneBackBufferAndTheDesktopDepth)
{
    struct Case
    {
        std::uint32_t bits;
        gfx::Format format;
    };
    // The desktop depth picks the format of a windowed back buffer: 16 bits give r5g6b5, 32 give
    // x8r8g8b8, and the 24 bits of the last case give unknown.
    for (const Case c : {Case{16, gfx::Format::r5g6b5}, Case{32, gfx::Format::x8r8g8b8}, Case{24, gfx::Format::unknown}})
    {
        gfx::Faults::instance().setDesktopBitsPerPixel(c.bits);
        // One failure forces a second attempt. Both are createDevice calls but only one matches
        // the longer prefix, so the retry must differ in adapter, type, flags or back buffers.
        gfx::Faults::instance().failDeviceCreations(1);
        startTrace();
        RenDevice d(nullptr, true, 32, 16);
        EXPECT_EQ(traced("createDevice"), 2u);
        EXPECT_EQ(traced("createDevice adapter=0 type=1 flags=0x84 backBuffers=1"), 1u);
        EXPECT_EQ(d.impl().presentationParameters().backBufferFormat, c.format) << c.bits;
    }
}

// In a window the ladder has no steps with two back buffers, yet four failures are enough to use
// up all its attempts.
TEST_F(RenDeviceTest, DeathAfterEveryCreationAttemptFails)
{
    // The threadsafe style runs the test again from its start in a child process, so the fixture
    // is set up there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The faults are set inside the statement and therefore exist only in the child. The expected
    // message is a regular expression, which is why its question mark is escaped.
    EXPECT_EXIT(
        {
            gfx::Faults::instance().failDeviceCreations(4);
            RenDevice d(nullptr, true, 64, 48);
        },
        ::testing::ExitedWithCode(1), "Failed to initialise Direct3D.  Perhaps there is a driver problem\\?");
}

TEST_F(RenDeviceTest, CapsWithoutLinearMipFilteringEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gfx::Faults::instance().setCapsOverride([](gfx::Caps& caps) { caps.textureFilterCaps &= ~gfx::filterCaps::mipLinear; });
            RenDevice d(nullptr, true, 64, 48);
        },
        ::testing::ExitedWithCode(1),
        "Hardware support error: Linear texture mip-mapping is not supported.  This engine doesn't work without it.");
    // A second child starts without the first one's override, so the missing texture stages alone
    // cause this exit.
    EXPECT_EXIT(
        {
            gfx::Faults::instance().setCapsOverride([](gfx::Caps& caps) { caps.maxSimultaneousTextures = 0; });
            RenDevice d(nullptr, true, 64, 48);
        },
        ::testing::ExitedWithCode(1), "Hardware support error: Multi-texturing\n");
}

TEST_F(RenDeviceTest, CapabilityLimits)
{
    struct Case
    {
        std::uint32_t activeLights;
        std::uint32_t blendMatrices;
        std::uint32_t lights;
        std::uint32_t matrices;
    };
    // Lights are capped at 8 and matrices at 4. Reported values of 3 and 2 pass through, 12 lights
    // become 8 and 6 matrices become 4. A report of 0 active lights is taken as no limit and gives
    // 8.
    for (const Case c : {Case{0, 6, 8, 4}, Case{3, 2, 3, 2}, Case{12, 4, 8, 4}})
    {
        gfx::Faults::instance().setCapsOverride([c](gfx::Caps& caps) {
            caps.maxActiveLights = c.activeLights;
            caps.maxVertexBlendMatrices = c.blendMatrices;
        });
        // Without r5g6b5 the standard opaque format falls back to x1r5g5b5, as checked below.
        gfx::Faults::instance().setTextureFormatSupport(gfx::Format::r5g6b5, false);
        RenDevice d(nullptr, true, 16, 16);
        const RenCapabilities& caps = d.capabilities();
        EXPECT_EQ(caps.maxLights(), c.lights);
        EXPECT_EQ(caps.maxVertexBlendMatrices(), c.matrices);
        EXPECT_EQ(caps.mipFilter(), gfx::filter::linear);
        EXPECT_EQ(caps.standardOpaqueFormat(), gfx::Format::x1r5g5b5);
        EXPECT_EQ(caps.standardAlphaFormat(), gfx::Format::a4r4g4b4);
        EXPECT_EQ(caps.best32BitOpaqueFormat(), gfx::Format::x8r8g8b8);
        EXPECT_TRUE(caps.supportsA8R8G8B8());
    }
}

TEST_F(RenDeviceTest, StatesReachTheDeviceOnlyWhenTheyChange)
{
    RenIDevice& d = device().impl();
    RenStateManager& states = *d.pStateManager();
    startTrace();
    std::uint32_t cull = 0;
    // The present value is read first, so that setting it again is certain to be no change,
    // whatever the default is.
    states.getState(gfx::RenderState::cullMode, &cull);
    EXPECT_EQ(states.setState(gfx::RenderState::cullMode, cull), gfx::ok);
    EXPECT_EQ(traced("setRenderState"), 0u);
    // Of two equal changes only the first reaches the device; the second finds the value already
    // in the table.
    states.setState(gfx::RenderState::cullMode, gfx::cull::none);
    states.setState(gfx::RenderState::cullMode, gfx::cull::none);
    EXPECT_EQ(traced("setRenderState"), 1u);

    // The remembered alpha reference is apart from the table.
    std::uint32_t ref = 0;
    gfx::Device* pD = d.d3dDevice();
    pD->getRenderState(gfx::RenderState::alphaRef, &ref);
    states.setState(gfx::RenderState::alphaRef, ref + 10);
    const std::size_t before = traced("setRenderState");
    // setState put ref + 10 in the table, but this call compares with its own remembered value,
    // which is still ref, and sends nothing. Code that mixes both ways of setting the alpha
    // reference can't rely on the last call winning.
    states.setAlphaRefState(ref);
    EXPECT_EQ(traced("setRenderState"), before);

    RenTextureStateManager& stages = *d.pTextureStateManager();
    stages.setAlphaOp(0, false);
    EXPECT_TRUE(stages.defaultsInPlace(0));
    // Changing the alpha op leaves the stage's defaults in place, whereas the change of a colour
    // argument below takes them away.
    stages.setState(0, gfx::StageState::alphaOp, gfx::textureOp::modulate);
    EXPECT_TRUE(stages.defaultsInPlace(0));
    stages.setState(0, gfx::StageState::colourArg1, gfx::textureArg::diffuse);
    EXPECT_FALSE(stages.defaultsInPlace(0));
    const std::size_t stageCalls = traced("setTextureStageState");
    // Only the states that differ are sent again: the colour argument changed above and the alpha
    // op, which was left at modulate.
    stages.setAlphaOp(0, false);
    EXPECT_EQ(traced("setTextureStageState"), stageCalls + 2); // colour arg 1 back and the alpha op

    int used = 0;
    stages.usageTracker([&used](RenITexBody&) { ++used; });
    const std::size_t textureCalls = traced("setTexture");
    // The tracker runs at each call, even when the texture is the same as before, while the device
    // is called only for a change. Counting uses must not depend on the cache.
    stages.setTexture(1, RenTexture());
    stages.setTexture(1, RenTexture());
    EXPECT_EQ(used, 2);
    EXPECT_EQ(traced("setTexture"), textureCalls);
}

TEST_F(RenDeviceTest, RepeatedFramesSendNoRedundantStates)
{
    RenViewportState state;
    // The first frame brings the caches to the state this viewport needs; the second, with nothing
    // changed, must then find every state already set.
    ASSERT_TRUE(frame(state));
    startTrace();
    ASSERT_TRUE(frame(state));
    EXPECT_EQ(traced("setRenderState"), 0u);
    EXPECT_EQ(traced("setTextureStageState"), 0u);
}

TEST_F(RenDeviceTest, DisjointClipRectangleGivesAZeroAreaViewport)
{
    RenDevice& d = device();
    RenIViewportManager& viewports = d.impl().viewportManager();
    // This rectangle starts at (40, 30), beyond the 20 by 20 viewport set below, so the two share
    // no area.
    RenClipRectangle clip(40, 30, 10, 10);
    startTrace();
    viewports.setViewport(RenRect{0, 0, 20, 20});
    EXPECT_EQ(traced("setViewport"), 1u);
    // An empty overlap isn't sent as a viewport. The depth function becomes never instead, so no
    // depth-tested pixel can pass.
    clip.registerWith(&d);
    EXPECT_EQ(traced("setViewport"), 1u);
    std::uint32_t zFunc = 0;
    d.impl().pStateManager()->getState(gfx::RenderState::zFunc, &zFunc);
    EXPECT_EQ(zFunc, gfx::cmp::never);
    clip.setRectangle(10, 5, 40, 40);
    clip.unregister();
    clip.registerWith(&d);
    // The viewport spans 0 to 20 both ways and the rectangle starts at (10, 5) and reaches past
    // 20, so the overlap is 20 - 10 = 10 wide and 20 - 5 = 15 high.
    EXPECT_EQ(viewports.currentViewport().x, 10u);
    EXPECT_EQ(viewports.currentViewport().y, 5u);
    EXPECT_EQ(viewports.currentViewport().width, 10u);
    EXPECT_EQ(viewports.currentViewport().height, 15u);
    // Once there is an overlap again, the depth function must return to lessEqual, or nothing
    // would be drawn any more.
    d.impl().pStateManager()->getState(gfx::RenderState::zFunc, &zFunc);
    EXPECT_EQ(zFunc, gfx::cmp::lessEqual);
}

TEST_F(RenDeviceTest, RestoringTheCurrentSnapshotMakesNoCall)
{
    RenIViewportManager& viewports = device().impl().viewportManager();
    viewports.setViewport(RenRect{0, 0, 32, 32});
    const RenSnapshotHandle a = viewports.snapshot();
    viewports.setViewport(RenRect{0, 0, 16, 16});
    const RenSnapshotHandle b = viewports.snapshot();
    // With no change in between, a second snapshot gives the same handle, which lets restore tell
    // by the handle that there is nothing to do.
    EXPECT_EQ(viewports.snapshot(), b);
    startTrace();
    viewports.restore(b);
    EXPECT_EQ(traced("setViewport"), 0u);
    viewports.restore(a);
    EXPECT_EQ(traced("setViewport"), 1u);
    EXPECT_EQ(viewports.currentViewport().width, 32u);
}

TEST_F(RenDeviceTest, CameraViewMatrixReadsBackFromTheDevice)
{
    RenDevice& d = device();
    RenPerspectiveCamera camera;
    camera.transform(MexTransform3d(MexPoint3d(1, 2, 3)));
    RenViewportState state;
    ASSERT_TRUE(d.startFrame());
    d.startViewport(state, camera);
    const gfx::Matrix& view = d.impl().viewportManager().viewMatrix();
    // Looking along +x from (1, 2, 3): a point 10 ahead has view depth 10.
    d.impl().transformManager().setWorldTransform(MexTransform3d());
    EXPECT_NEAR(d.impl().depthOf(11, 2, 3), 10.0f, 1e-4f);
    EXPECT_NEAR(view.m[3][2], -1.0f, 1e-5f); // -(eye . forward)
    d.endViewport(state, camera);
    d.endFrame();
}

// Takes a pixel to a point 7 units away and back again for both kinds of camera. The viewport
// starts at (10, 20) rather than at zero, so an offset left out in one direction would show.
TEST(RenCameraTest, ProjectUndoesPointAt)
{
    const RenRect viewport{10, 20, 640, 480};
    RenPerspectiveCamera perspective;
    RenOrthographicCamera orthographic;
    // The casts give both list elements one type; without them the element type of the braced list
    // couldn't be deduced.
    for (const RenCamera* pCamera : {static_cast<const RenCamera*>(&perspective), static_cast<const RenCamera*>(&orthographic)})
        for (const MexPoint2d pixel : {MexPoint2d(10, 20), MexPoint2d(330, 260), MexPoint2d(600, 100)})
        {
            const MexPoint3d p = pCamera->pointAt(pixel, viewport, 7.0);
            const MexPoint2d back = pCamera->project(p, viewport);
            EXPECT_NEAR(back.x(), pixel.x(), 1e-3f);
            EXPECT_NEAR(back.y(), pixel.y(), 1e-3f);
        }
    // Depth below 0.001 projects as 0.001.
    const MexPoint2d a = perspective.project(MexPoint3d(0.0004f, 0.001f, 0), viewport);
    // The two points differ only in depth, 0.0004 against 0.001, so equal results show that the
    // smaller depth was raised.
    const MexPoint2d b = perspective.project(MexPoint3d(0.001f, 0.001f, 0), viewport);
    EXPECT_FLOAT_EQ(a.x(), b.x());
}

TEST(RenViewportStateTest, PixelToViewportOfTheTopLeftPixelIsTheOrigin)
{
    RenViewportState state;
    state.setViewport(10, 20, 200, 100);
    EXPECT_FLOAT_EQ(state.aspectRatio(), 2.0f);
    // The window is 2 wide and 1 high over 200 by 100 pixels. Pixel (110, 70) lies 100 and 50
    // pixels from the corner, which gives 100 / 200 * 2 = 1 and 50 / 100 * 1 = 0.5.
    state.setViewWindow(0, 0, state.aspectRatio(), 1.0f);
    const MexPoint2d p = state.pixelToViewport(10, 20);
    EXPECT_FLOAT_EQ(p.x(), 0.0f);
    EXPECT_FLOAT_EQ(p.y(), 0.0f);
    const MexPoint2d q = state.pixelToViewport(110, 70);
    EXPECT_FLOAT_EQ(q.x(), 1.0f);
    EXPECT_FLOAT_EQ(q.y(), 0.5f);
}

TEST_F(RenDeviceTest, TextOfTheFrameIsDrawnUnlessBlank)
{
    RenDevice& d = device();
    RenViewportState state;
    startTrace();
    // Text of nothing but spaces and line breaks must not cost a drawText call.
    d.out() << "  \n \n";
    ASSERT_TRUE(frame(state));
    EXPECT_EQ(traced("drawText"), 0u);

    d.out() << "MMMM\nMMMM";
    ASSERT_TRUE(frame(state));
    EXPECT_EQ(traced("drawText"), 1u);
    // Yellow text over the background in the top-left corner; the text stream is empty again.
    const auto pixels = readBack();
    int yellow = 0;
    int other = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const std::uint32_t p = pixels[y * 64 + x];
            // Glyph pixels blend yellow into the background: red and green up, blue down.
            const bool inked = (p >> 16 & 0xFF) > 120 && (p & 0xFF) < 180;
            (y < 40 && x < 50 ? yellow : other) += inked;
        }
    EXPECT_GT(yellow, 30);
    EXPECT_EQ(other, 0);
    // No new text was written, so the count stays at 1; a stream that kept its text would draw it
    // again here.
    ASSERT_TRUE(frame(state));
    EXPECT_EQ(traced("drawText"), 1u);
}

TEST_F(RenDeviceTest, StatisticsGiveTheFrameRateAfterASample)
{
    RenDevice& d = device();
    RenStatistics* pStatistics = d.statistics();
    ASSERT_NE(pStatistics, nullptr);
    EXPECT_EQ(pStatistics->framesPerSecond(), 0.0);
    // A short interval lets the first sample finish within a few frames. The loop below stops at
    // the first rate above zero, and its bound of 200 frames keeps a rate that never comes from
    // hanging the test.
    pStatistics->setSampleInterval(0.02);
    pStatistics->show();
    RenViewportState state;
    for (int i = 0; i < 200 && pStatistics->framesPerSecond() == 0.0; ++i)
        ASSERT_TRUE(frame(state));
    EXPECT_GT(pStatistics->framesPerSecond(), 0.0);
    EXPECT_EQ(pStatistics->trianglesPerSecond(), 0.0); // nothing drawn
    const std::string text = pStatistics->text().c_str();
    EXPECT_EQ(text.rfind("Frame rate=", 0), 0u) << text;
    EXPECT_EQ(text.find("Batched Tris"), std::string::npos) << "level 2 hidden at display level 0";
}

TEST_F(RenDeviceTest, RegistrySettingsShapeTheDevice)
{
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("options", "adapter", 1, SysRegistry::CURRENT_USER); // the adapter count
    registry.setIntegerValue("display", "do not use hw cursor", 1, SysRegistry::CURRENT_USER);
    registry.setIntegerValue("display", "not triple buffered", 1, SysRegistry::CURRENT_USER);
    registry.setIntegerValue("display", "Max Texture Stages", 1, SysRegistry::CURRENT_USER);
    // Values are stored under the product name in force, so it is switched for the gamma value and
    // then set back before the device is made.
    registry.setProductName("Global Settings");
    registry.setIntegerValue("Render", "gammaTimes1000", 1200, SysRegistry::LOCAL_MACHINE);
    registry.setProductName("Velmora 2");

    startTrace();
    {
        RenDevice d(nullptr, false, 32, 32);
        EXPECT_EQ(traced("createDevice"), 1u);
        EXPECT_EQ(traced("createDevice adapter=0 type=1 flags=0x80 backBuffers=1"), 1u);
        // Adapter numbers start at 0, so an index equal to the count is out of range and adapter 0
        // is used.
        EXPECT_EQ(d.impl().adapterIndex(), 0u);
        EXPECT_FALSE(d.impl().isTripleBuffered());
        EXPECT_FALSE(d.hardwareCursorAvailable());
        EXPECT_EQ(d.capabilities().maxTextureStages(), 1u);
        // The registry holds whole numbers, so gamma is stored a thousandfold: 1200 / 1000 = 1.2.
        EXPECT_DOUBLE_EQ(d.impl().gamma(), 1.2);
    }
    // A stage limit of 0 or above the hardware's leaves the hardware's.
    for (const std::uint32_t limit : {0u, 0xFFFFFFFFu, 99u})
    {
        registry.setIntegerValue("display", "Max Texture Stages", limit, SysRegistry::CURRENT_USER);
        RenDevice d(nullptr, true, 16, 16);
        // The expected stage count is read from the device itself, so the test doesn't depend on a
        // fixed number.
        gfx::Caps caps;
        d.impl().d3dDevice()->getDeviceCaps(&caps);
        EXPECT_EQ(d.capabilities().maxTextureStages(), caps.maxTextureBlendStages) << limit;
    }
    // The fixture doesn't reset the registry, so the CURRENT_USER values set here are put back to
    // 0 for the tests that follow.
    for (const char* name : {"do not use hw cursor", "not triple buffered", "Max Texture Stages"})
        registry.setIntegerValue("display", name, 0, SysRegistry::CURRENT_USER);
    registry.setIntegerValue("options", "adapter", 0, SysRegistry::CURRENT_USER);
}

TEST_F(RenDeviceTest, WorldTransformWithScaleAndRestoredSnapshots)
{
    RenTransformManager& world = device().impl().transformManager();
    const MexTransform3d t(MexPoint3d(1, 2, 3));
    RenScale scale;
    scale.x(2.0f);
    scale.recomputeFlags();
    world.setWorldTransform(t, scale);
    gfx::Matrix m;
    device().impl().d3dDevice()->getTransform(gfx::TransformState::world, &m);
    // The scale doubles the x axis, 1 * 2 = 2, while row 3 keeps the unscaled translation, whose y
    // is 2.
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);
    // The manager hands back the caller's own object and not a copy, so a transform must outlive
    // its use as the current one.
    EXPECT_EQ(&world.currentTransform(), &t);
    const RenSnapshotHandle saved = world.snapshot();
    world.setWorldTransform(MexTransform3d());
    world.restore(saved);
    // The restored matrix without its scale.
    const MexTransform3d& restored = world.currentTransform();
    // The stored matrix has 2 at (0, 0). Divided by the x scale of 2 it gives 1 again, and the
    // scale is still available separately through currentScale().
    EXPECT_NEAR(restored.element(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(restored.element(3, 2), 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(world.currentScale().x(), 2.0f);
}
