// The movie player on the demo's films and on small films made by the test: the choice of
// decoder, the frame drawn onto the back buffer by each update mode (headless, read back), the
// kit's paced decoding with its sound (OpenAL Soft's null output), pausing and the end.

#include "movies/directshowmovie.hpp"
#include "movies/movieplayer.hpp"
#include "movies/vadedezo.hpp"

#include "render/tests/readback.hpp"
#include "sound/device.hpp"
#include "sound/tests/soundfixture.hpp"

#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/viewportstate.hpp"

#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "testsupport/tool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// Gives each test a fresh copy of the demo's films in the working folder and a headless device
// that is made on first use. The helpers render a player until a condition holds, with a limit on
// the rounds, because the pictures arrive over real time.
class FlicMoviePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Films that an earlier test added, such as ident.wmv, must go: copy_file fails when its
        // target exists.
        std::filesystem::remove_all("Movies");
        std::filesystem::copy(testsupport::demoDir() / "movies", "Movies");
    }
    void TearDown() override { pDevice_.reset(); }

    // The size counts only for the call that creates the device; later calls return the existing
    // one whatever they pass. A test that needs another size resets pDevice_ first.
    RenDevice& device(int width = 640, int height = 480)
    {
        if (!pDevice_)
            pDevice_ = std::make_unique<RenDevice>(nullptr, true, width, height);
        return *pDevice_;
    }

    // One frame cleared to grey.
    void clearFrame()
    {
        RenViewportState state;
        RenPerspectiveCamera camera;
        device().setBackgroundColour(RenColour(0.5f, 0.5f, 0.5f));
        // ASSERT_TRUE returns from the function on failure, which is why clearFrame must return
        // void.
        ASSERT_TRUE(device().startFrame());
        device().startViewport(state, camera);
        device().endViewport(state, camera);
        device().endFrame();
    }
    static std::vector<std::uint32_t> backBuffer() { return rentest::readBack().pixels; }
    // The frame surface of a 32-bit movie as 0x00RRGGBB rows.
    static std::vector<std::uint32_t> framePixels(const FlicMovie& movie)
    {
        const RenSurfaceBuffer& frame = movie.frame();
        RenSurfaceBuffer::Lock lock(frame);
        std::vector<std::uint32_t> pixels;
        // The pitch is in bytes and may exceed the row's pixels, so rows are found through it and
        // packed without padding. The mask drops the unused top byte, which lets the result be
        // compared with the back buffer.
        for (std::uint32_t y = 0; y < frame.height(); ++y)
            for (std::uint32_t x = 0; x < frame.width(); ++x)
                pixels.push_back(static_cast<const std::uint32_t*>(lock.bits())[y * (lock.pitch() / 4) + x] & 0xFFFFFF);
        return pixels;
    }
    // Black counts as no picture, so this works only for films whose awaited frame has some colour
    // and for a surface that starts out clear.
    static bool anyNonZero(const std::vector<std::uint32_t>& pixels)
    {
        for (const std::uint32_t p : pixels)
            if (p != 0)
                return true;
        return false;
    }
    // Renders until the frame surface holds a picture (the library decodes on its own thread).
    static bool renderUntilPicture(FlicMoviePlayer& player, int x, int y)
    {
        // Waits at least 3 seconds (300 rounds of 10 ms) before giving up. The player must have a
        // movie, since movie() is dereferenced.
        for (int i = 0; i < 300; ++i)
        {
            player.render(x, y);
            if (anyNonZero(framePixels(*player.movie())))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static bool renderUntilFinished(FlicMoviePlayer& player)
    {
        // The calls to render drive the kit's decoding, so sleeping alone would not bring its film
        // to the end. The sleeps allow at least 10 seconds, well over the 2 seconds of the demo's
        // intro.
        for (int i = 0; i < 2000 && !player.finished(); ++i)
        {
            player.render(0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked again after the loop, because the end may come in the very last round.
        return player.finished();
    }

    std::unique_ptr<RenDevice> pDevice_;
};
} // namespace

TEST(FlicMovieFiles, TheLastExtensionChoosesTheDecoder)
{
    struct Case
    {
        const char* name;
        bool kit;
        bool library;
    };
    // The rows cover upper case, names with two extensions, where the last one decides, and a dot
    // in the folder part, which does not count.
    const Case cases[] = {
        {"intro.AVI", false, true},     {"intro.4XM", true, false},     {"intro.wmv", false, false},
        {"a.mpeg", false, true},        {"a.mov", false, true},         {"a.mp3", false, true},
        {"a.4xm.avi", false, true},     {"a.avi.4xm", true, false},     {"movies.4xm\\intro", false, false},
        {"intro", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(isVadEdezoFile(SysPathName(c.name)), c.kit) << c.name;
        EXPECT_EQ(isDirectShowMovieFile(SysPathName(c.name)), c.library) << c.name;
    }
}

TEST_F(FlicMoviePlayerTest, InformationOfTheDemoFilms)
{
    FlicMovie::Info info;
    ASSERT_TRUE(FlicMovie::info(SysPathName("movies\\IDENT.avi"), &info)) << "found whatever the case";
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.format, 2);
    EXPECT_FLOAT_EQ(info.fps, 10.0f);
    EXPECT_NEAR(info.duration, 2.0f, 0.05f);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_FALSE(info.hasSound);
    std::ostringstream printed;
    printed << info;
    EXPECT_EQ(printed.str(), "Information: \n  Width    : 320\n  Height   : 240\n  Format   : 2\n  FPS      : 10\n"
                             "  Duration : 2\n  HasVideo : Yes\n  HasSound : No\n");

    ASSERT_TRUE(FlicMovie::info(SysPathName("Movies/intro.4xm"), &info));
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.format, 3) << "32-bit video";
    // The film's 20 frames at 10 per second.
    EXPECT_FLOAT_EQ(info.duration, 2.0f) << "frames over frames per second";
    EXPECT_TRUE(info.hasSound);

    EXPECT_FALSE(FlicMovie::info(SysPathName("Movies/missing.avi"), &info));
    // The content is still a readable film, so the refusal below can only come from the extension.
    std::filesystem::copy_file("Movies/ident.avi", "Movies/ident.wmv");
    EXPECT_FALSE(FlicMovie::info(SysPathName("Movies/ident.wmv"), &info));
    // The record held the intro's width of 320 before; 0 shows that a refused file clears it.
    EXPECT_EQ(info.width, 0);
}

TEST_F(FlicMoviePlayerTest, TheExtensionPicksThePlayer)
{
    // The device has to exist before the players, whose frame surfaces are created on it.
    device();
    FlicMoviePlayer library(SysPathName("Movies/ident.avi"), 0, 0, RenSurfaceBuffer::X8R8G8B8, false, AUTOMATIC);
    // dynamic_cast gives null for another class, so the check below proves which decoder was
    // chosen.
    const auto* pLibrary = dynamic_cast<const FlicDirectShowMovie*>(library.movie());
    ASSERT_NE(pLibrary, nullptr);
    EXPECT_TRUE(pLibrary->hasDecoder());
    EXPECT_EQ(library.movie()->frame().width(), 320u) << "the film's own size";
    EXPECT_EQ(library.decoderPosition(), 0);
    std::ostringstream printed;
    printed << *library.movie();
    // The path was given with a slash but is printed in its stored form, with a backslash.
    EXPECT_EQ(printed.str(), "Flic Movie Movies\\ident.avi 320x240\n");

    FlicMoviePlayer kit(SysPathName("Movies/intro.4xm"), 0, 0, RenSurfaceBuffer::X8R8G8B8, true, AUTOMATIC);
    const auto* pKit = dynamic_cast<const FlicVadEdezo*>(kit.movie());
    ASSERT_NE(pKit, nullptr);
    EXPECT_TRUE(pKit->hasDecoder());
    EXPECT_TRUE(pKit->hasSound());

    std::filesystem::copy_file("Movies/ident.avi", "Movies/ident.wmv");
    FlicMoviePlayer neither(SysPathName("Movies/ident.wmv"), 0, 0, RenSurfaceBuffer::X8R8G8B8, false, AUTOMATIC);
    EXPECT_EQ(neither.movie(), nullptr);
    EXPECT_TRUE(neither.finished());
    EXPECT_FALSE(neither.isPaused());
    // Passes if the call returns: without a movie there is nothing to draw.
    neither.render(0, 0);
}

TEST_F(FlicMoviePlayerTest, AutomaticModeByTheWindowsSize)
{
    struct Case
    {
        int windowWidth, windowHeight;
        FlicUpdateMode asked, used;
    };
    const Case cases[] = {{320, 240, AUTOMATIC, BLIT},
                          {640, 480, AUTOMATIC, TEXTURED_QUAD},
                          {640, 480, WINDOW_BUFFER, WINDOW_BUFFER},
                          {640, 480, NO_DRAW, NO_DRAW}};
    for (const Case& c : cases)
    {
        // Without the reset, device() would return the previous row's device and ignore the new
        // size. The previous player is already gone, as it lives inside the loop body.
        pDevice_.reset();
        device(c.windowWidth, c.windowHeight);
        FlicMoviePlayer player(SysPathName("Movies/ident.avi"), 0, 0, RenSurfaceBuffer::X8R8G8B8, false, c.asked);
        ASSERT_NE(player.movie(), nullptr);
        EXPECT_EQ(player.movie()->updateMode(), c.used) << c.windowWidth;
    }
}

TEST_F(FlicMoviePlayerTest, ASmallFrameIsDrawnCentredAndAWindowSizedOneAtTheOrigin)
{
    clearFrame();
    FlicMoviePlayer player(SysPathName("Movies/ident.avi"), 0, 0, RenSurfaceBuffer::X8R8G8B8, false, BLIT);
    ASSERT_TRUE(renderUntilPicture(player, -1, -1));
    // Pausing freezes the frame surface, so the frame and the back buffer read below show the same
    // picture.
    player.pause(true);
    EXPECT_TRUE(player.isPaused());
    player.render(-1, -1);
    const std::vector<std::uint32_t> frame = framePixels(*player.movie());
    const std::vector<std::uint32_t> back = backBuffer();
    for (std::uint32_t y = 0; y < 480; ++y)
        for (std::uint32_t x = 0; x < 640; ++x)
        {
            // The margins are (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120, so the frame covers
            // columns 160 to 479 and rows 120 to 359. Back buffer pixel (160, 120) is the frame's
            // first pixel.
            const bool inside = x >= 160 && x < 480 && y >= 120 && y < 360;
            const std::uint32_t expected = inside ? frame[(y - 120) * 320 + (x - 160)] : 0x808080;
            // Green is compared apart from the other channels: exact inside the frame, within 2 on
            // the grey ground. Red and blue must match exactly everywhere.
            ASSERT_NEAR(double(back[y * 640 + x] >> 8 & 0xFF), double(expected >> 8 & 0xFF), inside ? 0 : 2)
                << x << "," << y;
            ASSERT_EQ(back[y * 640 + x] & 0xFF00FF, expected & 0xFF00FF) << x << "," << y;
        }

    // A paused movie keeps its frame and draws it again; a frame of the window's size goes to (0, 0).
    pDevice_.reset();
    device(320, 240);
    clearFrame();
    FlicMoviePlayer full(SysPathName("Movies/ident.avi"), 0, 0, RenSurfaceBuffer::X8R8G8B8, false, AUTOMATIC);
    ASSERT_TRUE(renderUntilPicture(full, -1, -1));
    full.pause(true);
    const std::vector<std::uint32_t> kept = framePixels(*full.movie());
    // At 10 frames per second, 250 ms span two whole frames, so a movie that ignored the pause
    // would have moved on.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    full.render(-1, -1);
    EXPECT_EQ(framePixels(*full.movie()), kept);
    // The frame has the window's size, so it covers the whole back buffer and the two can be
    // compared pixel for pixel.
    EXPECT_EQ(backBuffer(), kept);
    full.pause(false);
    EXPECT_FALSE(full.isPaused());
}

TEST_F(FlicMoviePlayerTest, TheWindowBufferModeDoublesAFrameOfHalfTheWindow)
{
    clearFrame();
    FlicMoviePlayer player(SysPathName("Movies/publisher.avi"), 0, 0, RenSurfaceBuffer::X8R8G8B8, false,
                           WINDOW_BUFFER);
    ASSERT_TRUE(renderUntilPicture(player, 0, 0));
    player.pause(true);
    player.render(0, 0);
    const std::vector<std::uint32_t> frame = framePixels(*player.movie());
    const std::vector<std::uint32_t> back = backBuffer();
    // Each frame pixel fills a block of 2 by 2: back buffer pixel (3, 5) comes from frame pixel
    // (1, 2), which is index 2 * 320 + 1 = 641.
    for (std::uint32_t y = 0; y < 480; ++y)
        for (std::uint32_t x = 0; x < 640; ++x)
            ASSERT_EQ(back[y * 640 + x], frame[(y / 2) * 320 + x / 2]) << x << "," << y;
}

TEST_F(FlicMoviePlayerTest, TheKitDecodesAtItsPaceWithSoundToTheEnd)
{
    device(320, 240);
    // With NO_DRAW, render still refreshes the frame, so the decoding is tested without any
    // drawing.
    FlicMoviePlayer player(SysPathName("Movies/intro.4xm"), 0, 0, RenSurfaceBuffer::R5G6B5, true, NO_DRAW);
    ASSERT_NE(player.movie(), nullptr);
    EXPECT_FALSE(player.finished());

    // Paused, nothing is decoded.
    player.pause(true);
    EXPECT_TRUE(player.isPaused());
    // Five sleeps of 30 ms exceed the film's frame interval of 100 ms, so a running movie would
    // have decoded a frame by now.
    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        player.render(0, 0);
    }
    EXPECT_EQ(player.decoderPosition(), 0);
    player.pause(false);

    ASSERT_TRUE(renderUntilFinished(player));
    // The position stays readable after the end, because the movie keeps its kit until it is
    // destroyed.
    EXPECT_EQ(player.decoderPosition(), 20) << "every frame decoded, one per refresh at most";
    // The intro's ground is dark red: 0x60 red is 12 in 5 bits.
    RenSurfaceBuffer::Lock lock(player.movie()->frame());
    // In 5-6-5 pixels red has the top five bits, so shifting out the 11 bits of green and blue
    // leaves it: 0x60 >> 3 = 12.
    EXPECT_NEAR(static_cast<const std::uint16_t*>(lock.bits())[0] >> 11, 12, 1);
}

// Child side of the next test: the intro with its sound while the game's sound device is open.
using KitSoundChild = FlicMoviePlayerTest;

// Runs in a process of its own, started by name from the test below; the alias gives it a separate
// suite name with the same fixture.
TEST_F(KitSoundChild, Plays)
{
    // In an ordinary run of all tests there is no scenario, so the test skips itself.
    if (!sndtest::childScenario())
        GTEST_SKIP() << "run by the wave-output test";
    // Declared before the player and so destroyed after it: the movie's sound plays through this
    // device, which must outlive it.
    const std::unique_ptr<SndDevice> pGameSound = sndtest::openDevice();
    ASSERT_NE(pGameSound, nullptr);
    device(320, 240);
    FlicMoviePlayer player(SysPathName("Movies/intro.4xm"), 0, 0, RenSurfaceBuffer::X8R8G8B8, true, NO_DRAW);
    const auto* pKit = dynamic_cast<const FlicVadEdezo*>(player.movie());
    ASSERT_NE(pKit, nullptr);
    EXPECT_TRUE(pKit->hasSound()) << "played through the open output";
    ASSERT_TRUE(renderUntilFinished(player));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST_F(FlicMoviePlayerTest, AKitFilmPlaysItsSoundThroughTheGamesOpenSoundDevice)
{
    // The intro's chord of 220 and 330 Hz, written by OpenAL Soft's wave output of the game's device.
    const sndtest::Levels levels = sndtest::levelsOf(sndtest::renderToWave("KitSoundChild.Plays", "intro"));
    EXPECT_GT(levels.left, 0.005) << "silent";
    // The lower bound avoids a division by zero when the right side is silent; the ratio is then
    // huge and the check fails.
    EXPECT_NEAR(levels.left / std::max(levels.right, 1e-9), 1.0, 0.1) << "a mono film in the middle";
}

TEST_F(FlicMoviePlayerTest, TheLibraryMovieEndsAndCallerSizesOrFormatsThatDifferAreCopiedOnlyWhereTheyFit)
{
    device(64, 48);
    ASSERT_TRUE(testsupport::makeMovie("short.avi", "color=c=0x2040F8:s=32x16:r=25:d=0.3"));
    // Larger than the film: its 32 by 16 pixels land at the top left, the rest stays clear.
    FlicMoviePlayer larger(SysPathName("short.avi"), 40, 20, RenSurfaceBuffer::R5G6B5, false, NO_DRAW);
    ASSERT_TRUE(renderUntilFinished(larger));
    {
        RenSurfaceBuffer::Lock lock(larger.movie()->frame());
        const auto* pRow = static_cast<const std::uint16_t*>(lock.bits());
        // The three channels become 4, 16 and 31, packed as 4 << 11 | 16 << 5 | 31 = 0x221F.
        EXPECT_EQ(pRow[0], (0x20 >> 3) << 11 | (0x40 >> 2) << 5 | (0xF8 >> 3));
        EXPECT_EQ(pRow[31], pRow[0]);
        // Column 31 is the film's last and 32 the first beyond it; likewise row 16 below is the
        // first under the film. The pitch is halved there because it counts bytes and a pixel has
        // two.
        EXPECT_EQ(pRow[32], 0);
        EXPECT_EQ(static_cast<const std::uint16_t*>(lock.bits())[16 * (lock.pitch() / 2)], 0);
    }
    // Smaller than the film, and 16-bit 1-5-5-5 pixels while the library gives 32-bit ones.
    FlicMoviePlayer smaller(SysPathName("short.avi"), 8, 4, RenSurfaceBuffer::X8R8G8B8, false, NO_DRAW);
    FlicMoviePlayer otherFormat(SysPathName("short.avi"), 0, 0, RenSurfaceBuffer::A1R5G5B5, false, NO_DRAW);
    ASSERT_TRUE(renderUntilFinished(smaller));
    // The end comes from the decoder, not from the copying, so this movie finishes although its
    // pixel format keeps every frame out of the surface.
    ASSERT_TRUE(renderUntilFinished(otherFormat));
    {
        RenSurfaceBuffer::Lock lock(smaller.movie()->frame());
        EXPECT_EQ(static_cast<const std::uint32_t*>(lock.bits())[8 * 4 - 1] & 0xFFFFFF, 0x2040F8u);
    }
    RenSurfaceBuffer::Lock lock(otherFormat.movie()->frame());
    EXPECT_EQ(static_cast<const std::uint16_t*>(lock.bits())[0], 0) << "nothing copied";
}
