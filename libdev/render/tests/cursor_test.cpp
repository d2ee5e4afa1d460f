// The hardware cursor: definition files from the demo set, the animation stepped by the test's
// own clock, the hide count and the cursor thread.

#include "render/animatedcursor.hpp"
#include "render/cursorlist.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/mousecursor.hpp"
#include "render/texmanager.hpp"
#include "render/tests/demotextures.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/impl/deviceimpl.hpp"
#include "platform/gfx/trace.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace gfx = platform::gfx;

// frameAt takes the time by reference and reduces it to the period, so the caller's clock stays
// small. With 4 frames in 0.5 s, time 1.3 wraps to 0.3, and 0.3 / 0.5 * 4 = 2.4 picks frame 2. A
// time just under the period must give frame 3 and not run past the last frame.
TEST(RenAnimatedCursorFrames, FrameAtWrapsTheTimeIntoThePeriod)
{
    struct Case
    {
        std::size_t frames;
        float period;
        float time;
        std::size_t frame;
        float wrapped;
    };
    const Case cases[] = {
        {4, 0.5f, 0.0f, 0, 0.0f},  {4, 0.5f, 0.3f, 2, 0.3f},  {4, 0.5f, 0.5f, 0, 0.0f},
        {4, 0.5f, 1.3f, 2, 0.3f},  {4, 0.5f, 0.49999997f, 3, 0.49999997f},
        {1, 0.5f, 0.7f, 0, 0.7f},  // one frame: the time is left as it is
        {4, 0.0f, 0.2f, 0, 0.2f},  // no period: the first frame for ever
    };
    for (const Case& c : cases)
    {
        float time = c.time;
        EXPECT_EQ(RenAnimatedCursor::frameAt(c.frames, c.period, time), c.frame) << c.frames << " " << c.time;
        EXPECT_NEAR(time, c.wrapped, 1e-6f) << c.frames << " " << c.time;
    }
}

namespace
{
// Gives each test a small windowed device whose cursor list and mouse cursor start empty, with
// textures found in the demo cursor folder. Cursor images are judged by what the device has
// applied, not by what was requested.
class RenCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gfx::Faults::instance().reset();
        // The demo files lie on disk, so the archive is switched off before anything is loaded.
        SysMetaFile::setUseMetaFile(false);
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        cursorDir_ = testsupport::demoDir() / "models" / "gui" / "cursors";
        rentest::searchTexturesIn(cursorDir_.string());
    }
    void TearDown() override
    {
        gfx::Trace::instance().enable(false);
        // Harmless when a test has already destroyed the device itself, as the thread test does.
        pDevice_.reset();
    }

    SysPathName demoFile(const char* name) const { return SysPathName((cursorDir_ / name).string().c_str()); }

    RenCursorList& cursors() { return pDevice_->cursors(); }
    RenMouseCursor& mouse() { return *pDevice_->mouseCursor(); }
    gfx::Device* d3d() { return pDevice_->impl().d3dDevice(); }

    // The frame number the applied cursor image carries in its marker (red = 40 + 50 n).
    int appliedFrame()
    {
        // The device keeps requested and applied cursor state apart; this brings the applied state
        // up to date before it is read.
        d3d()->applyCursor();
        const gfx::CursorState applied = d3d()->impl().appliedCursor();
        // -1 matches no frame number, so a cursor of the wrong size, or none, fails the
        // comparison.
        if (applied.width != 32 || applied.height != 32)
            return -1;
        // The marker is the bottom right pixel. Red 190 gives (190 - 40) / 50 = frame 3.
        const int red = int(applied.image[31 * 32 + 31] >> 16 & 0xFF);
        return (red - 40) / 50;
    }

    std::unique_ptr<RenDevice> pDevice_;
    std::filesystem::path cursorDir_;
};
} // namespace

// An index is the position in load order, so the third file loaded is 2, and names are found
// whatever their case. An unknown name gives -1.
TEST_F(RenCursorTest, DemoDefinitionsLoadOnceByName)
{
    for (const char* name : {"cursor_attack.ccf", "cursor_move.ccf", "cursor_select.ccf", "cursor_pointer.ccf"})
        EXPECT_TRUE(cursors().load(demoFile(name))) << name;
    ASSERT_EQ(cursors().size(), 4u);
    EXPECT_EQ(cursors().indexOf("CURSOR_Select"), 2);
    EXPECT_EQ(cursors().indexOf("cursor_none"), -1);
    const RenAnimatedCursor* pAttack = cursors().cursor(cursors().indexOf("cursor_attack"));
    ASSERT_NE(pAttack, nullptr);
    EXPECT_EQ(pAttack->surfaces().size(), 4u);
    EXPECT_FLOAT_EQ(pAttack->period(), 0.5f);
    EXPECT_EQ(pAttack->xHotspot(), 3u);
    EXPECT_EQ(pAttack->yHotspot(), 2u);
    EXPECT_EQ(cursors().cursor(1)->surfaces().size(), 1u);

    // The same name again, in another case, adds nothing.
    testsupport::writeFile("again.ccf", "name CURSOR_MOVE\nhotspot 0 0\nroottexture cursor_pointer_0.tga\n"
                                        "cycle 0 0\nduration 1\n");
    EXPECT_FALSE(cursors().load(SysPathName("again.ccf")));
    EXPECT_EQ(cursors().size(), 4u);
}

// Each case spoils one thing in a definition that is otherwise good. The list must still be empty
// at the end, so a load that fails halfway leaves nothing behind.
TEST_F(RenCursorTest, BrokenDefinitionsAddNothing)
{
    const std::string good = "name broken\nhotspot 1 1\nroottexture cursor_attack_0.tga\ncycle 1 4\nduration 0.5\n";
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Cuts one whole line out of the good text. The line must be given exactly, with its newline:
    // if find does not meet it, erase throws.
    const auto without = [&](const char* line) {
        std::string t = good;
        t.erase(t.find(line), std::string(line).size());
        return t;
    };
    // Cases that append to the good text rely on a repeated keyword being read again, with the
    // later value replacing the earlier one. The last case asks for a cycle of four billion
    // frames, which has to be refused and not attempted.
    const Case cases[] = {
        {"no name", without("name broken\n")},
        {"no hotspot", without("hotspot 1 1\n")},
        {"no root texture", without("roottexture cursor_attack_0.tga\n")},
        {"no cycle", without("cycle 1 4\n")},
        {"no duration", without("duration 0.5\n")},
        {"last frame below the first", good + "cycle 4 1\n"},
        {"unknown keyword", good + "speed 2\n"},
        {"keywords are matched exactly", without("name broken\n") + "Name broken\n"},
        {"bad number", good + "hotspot 1 x\n"},
        {"wrong item count", good + "duration 0.5 0.6\n"},
        {"a frame that does not load", without("cycle 1 4\n") + "cycle 1 5\n"},
        {"several frames without '_'", without("roottexture cursor_attack_0.tga\n") + "roottexture attack.tga\n"},
        {"a cycle too long to be one", without("cycle 1 4\n") + "cycle 0 4000000000\n"},
    };
    for (const Case& c : cases)
    {
        testsupport::writeFile("broken.ccf", c.text);
        EXPECT_FALSE(cursors().load(SysPathName("broken.ccf"))) << c.what;
    }
    EXPECT_EQ(cursors().size(), 0u);
    EXPECT_FALSE(cursors().load(SysPathName("missing.ccf")));
    // The good text itself loads, under its later values.
    testsupport::writeFile("broken.ccf", good + "hotspot 5 6\n");
    ASSERT_TRUE(cursors().load(SysPathName("broken.ccf")));
    EXPECT_EQ(cursors().cursor(0)->xHotspot(), 5u);
}

TEST_F(RenCursorTest, FourFramesInHalfASecondChangeTheImageEightTimesASecond)
{
    ASSERT_TRUE(cursors().load(demoFile("cursor_attack.ccf")));
    ASSERT_TRUE(cursors().load(demoFile("cursor_move.ccf")));
    RenMouseCursor& cursor = mouse();
    // Must come before enable, which would otherwise start the cursor thread, and the steps would
    // no longer be the test's own.
    cursor.setSteppedByCaller(true);
    cursor.setCursor(cursors().indexOf("cursor_attack"));
    EXPECT_EQ(appliedFrame(), 0);
    cursor.enable(true);
    EXPECT_FALSE(cursor.isThreadRunning());

    // Hidden (the count starts at 1): steps change nothing.
    cursor.tick();
    EXPECT_FLOAT_EQ(cursor.animationTime(), 0.0f);
    // Brings the hide count from 1 to 0, which is what makes an enabled cursor visible.
    cursor.showHide(true);
    ASSERT_TRUE(cursor.isVisible());

    // One second of steps: frame = floor(8 t) mod 4 at t = k / 60.
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
    int changes = 0;
    std::size_t previous = 0;
    for (int k = 1; k <= 60; ++k)
    {
        cursor.tick();
        // Integer arithmetic gives the floor: step 7 has 56 / 60 = 0, step 8 has 64 / 60 = 1, and
        // step 60 reaches 8, which is frame 0 again. The quotient passes 1 to 8 in the 60 steps,
        // hence the eight changes counted below.
        const std::size_t expected = std::size_t(k * 8 / 60) % 4;
        ASSERT_EQ(cursor.frameIndex(), expected) << "step " << k;
        changes += expected != previous;
        previous = expected;
        // Checks the image on the device as well as the index, so an index that moves without its
        // picture fails.
        ASSERT_EQ(appliedFrame(), int(expected)) << "step " << k;
    }
    EXPECT_EQ(changes, 8);
    EXPECT_EQ(gfx::Trace::instance().count("setCursorProperties"), 8u);
    // Every step places the cursor once, and once more (a pixel aside) when a new image came
    // while the pointer stood still.
    EXPECT_EQ(gfx::Trace::instance().count("setCursorPosition"), 60u + 8u);
    EXPECT_EQ(gfx::Trace::instance().count("setCursorPosition 1 0"), 8u);

    // A single frame never changes its image; the steps only move it.
    cursor.setCursor(cursors().indexOf("cursor_move"));
    // Cleared after setCursor, so that the calls made by the switch itself are not counted.
    gfx::Trace::instance().clear();
    for (int k = 0; k < 90; ++k)
        cursor.tick();
    EXPECT_EQ(gfx::Trace::instance().count("setCursorProperties"), 0u);
    EXPECT_EQ(gfx::Trace::instance().count("setCursorPosition"), 90u);
}

// Visibility needs two things at once: the cursor enabled and a hide count of zero. The count goes
// 1, 0, then 2 after two hides, 1 after one show, and 0 after the next.
TEST_F(RenCursorTest, HideCountAndIndicesOutsideTheList)
{
    RenMouseCursor& cursor = mouse();
    cursor.setSteppedByCaller(true);
    EXPECT_EQ(cursor.hideCount(), 1);
    cursor.enable(true);
    EXPECT_FALSE(cursor.isVisible());
    cursor.showHide(true);
    EXPECT_TRUE(cursor.isVisible());
    // Hiding twice and showing once leaves it hidden.
    cursor.showHide(false);
    cursor.showHide(false);
    cursor.showHide(true);
    EXPECT_EQ(cursor.hideCount(), 1);
    EXPECT_FALSE(cursor.isVisible());
    d3d()->applyCursor();
    EXPECT_FALSE(d3d()->impl().appliedCursor().visible);
    cursor.showHide(true);
    d3d()->applyCursor();
    EXPECT_TRUE(d3d()->impl().appliedCursor().visible);

    // No cursor loaded: -1 and any other index change nothing.
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
    // With an empty list 0 is out of range too, so the three indices stand for below, at and
    // beyond its end.
    for (const int index : {-1, 0, 7})
        cursor.setCursor(index);
    EXPECT_FALSE(cursor.isCursorSet());
    EXPECT_EQ(gfx::Trace::instance().count("setCursorProperties"), 0u);
    // The count is still 0 here, so it is the disabling alone that hides the cursor.
    cursor.enable(false);
    d3d()->applyCursor();
    EXPECT_FALSE(d3d()->impl().appliedCursor().visible);
}

// Runs the real thread, so the checks use bounds instead of exact frames. setSteppedByCaller is
// not called, which lets enable start the thread.
TEST_F(RenCursorTest, CursorThreadAnimatesUntilStopped)
{
    ASSERT_TRUE(cursors().load(demoFile("cursor_attack.ccf")));
    ASSERT_TRUE(cursors().load(demoFile("cursor_select.ccf")));
    RenMouseCursor& cursor = mouse();
    cursor.setCursor(0);
    cursor.showHide(true);
    cursor.enable(true);
    ASSERT_TRUE(cursor.isThreadRunning());
    // The main thread switches cursors and hides and shows while the thread steps.
    for (int i = 0; i < 100; ++i)
    {
        // Switching, hiding and showing from this thread meets the steps of the other one, so the
        // cursor's state is used from both at the same time.
        cursor.setCursor(i % 2);
        cursor.showHide(false);
        cursor.showHide(true);
        d3d()->applyCursor();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    cursor.setCursor(0);
    // Waits for progress but gives up after 500 rounds, so a thread that stands still fails the
    // next check instead of hanging the test. 0.15 s is past the first frame, which lasts 0.5 / 4
    // = 0.125 s.
    for (int i = 0; i < 500 && cursor.animationTime() < 0.15f; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(cursor.animationTime(), 0.15f);
    cursor.enable(false);
    EXPECT_FALSE(cursor.isThreadRunning());
    // Stopped: the animation stays where it is.
    const float stoppedAt = cursor.animationTime();
    // Longer than two steps at 60 a second, so a thread that was still stepping would have moved
    // the time.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(cursor.animationTime(), stoppedAt);
    // On again, and the device goes with the thread still running.
    cursor.enable(true);
    EXPECT_TRUE(cursor.isThreadRunning());
    // Destroying the device has to end the running thread first, since that thread uses the
    // device's cursor.
    pDevice_.reset();
}
