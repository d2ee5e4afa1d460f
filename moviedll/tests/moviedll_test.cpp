/*
 * Tests the movie library on small films, generated except for one damaged file, through its
 * factory and buffer lock. The tests check pixel values in both formats, row order, pausing, the
 * end of a movie, and which files are refused. Frames arrive on the decoding thread, so the
 * playing tests poll with a time limit and then hand their movie back to deleteDirectShowMovie.
 */
#include "moviedll/directshowinterface.hpp"
#include "moviedll/directshowmovielock.hpp"

#include "testsupport/testfolder.hpp"
#include "testsupport/tool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// EXPECT and not ASSERT, because ASSERT macros cannot be used in a function that returns a value.
// A failure is recorded and the caller goes on with the path.
std::string movie(const std::string& name, const std::string& graph)
{
    const std::string path = (testsupport::workDir() / name).string();
    EXPECT_TRUE(testsupport::makeMovie(path, graph)) << graph;
    return path;
}

// Waits for the first converted frame.
bool waitForUpdate(FlicIDirectShowMovieImpl* pMovie)
{
    // At most 200 waits of 10 ms, about 2 seconds, so a movie that delivers no frame fails its
    // test and does not hang it.
    for (int i = 0; i < 200 && !pMovie->hadAnUpdate(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pMovie->hadAnUpdate();
}
} // namespace

TEST(MovieLibrary, RedBecomesF800AndBgraBytes)
{
    const std::string path = movie("red.avi", "color=red:s=320x240:r=25:d=2");
    FlicIDirectShowMovieImpl::Info info;
    ASSERT_TRUE(FlicIDirectShowMovieImpl::getMovieInfo(path.c_str(), &info));
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_NEAR(info.fps, 25.0f, 0.01f);
    EXPECT_NEAR(info.duration, 2.0f, 0.05f);

    FlicIDirectShowMovieImpl* pMovie = FlicDirectShowInterface::createDirectShowMovie(path.c_str(), MOVIE_PIXEL_FORMAT_RGB565);
    ASSERT_NE(pMovie, nullptr);
    EXPECT_EQ(pMovie->width(), 320u);
    EXPECT_EQ(pMovie->format(), MOVIE_PIXEL_FORMAT_RGB565);
    ASSERT_TRUE(waitForUpdate(pMovie));
    {
        // The inner block ends the lock before the movie is deleted; the lock's destructor still
        // needs the movie's mutex.
        FlicDirectShowMovieLock lock(pMovie);
        const auto* pPixels = static_cast<const std::uint16_t*>(lock.pBuffer());
        // Red alone in 5-6-5 is 31 << 11 = 0xF800. Checking the first and the last pixel shows
        // that the conversion reached both ends of the buffer.
        EXPECT_EQ(pPixels[0], 0xF800);
        EXPECT_EQ(pPixels[320 * 240 - 1], 0xF800);
        pMovie->resetUpdateFlag();
    }
    FlicDirectShowInterface::deleteDirectShowMovie(pMovie);
    EXPECT_EQ(pMovie, nullptr);

    pMovie = FlicDirectShowInterface::createDirectShowMovie(path.c_str(), MOVIE_PIXEL_FORMAT_BGRA);
    ASSERT_NE(pMovie, nullptr);
    ASSERT_TRUE(waitForUpdate(pMovie));
    {
        FlicDirectShowMovieLock lock(pMovie);
        const auto* pBytes = static_cast<const std::uint8_t*>(lock.pBuffer());
        // The byte order is blue, green, red, alpha, so red sits in the third byte.
        EXPECT_EQ(pBytes[0], 0x00);
        EXPECT_EQ(pBytes[1], 0x00);
        EXPECT_EQ(pBytes[2], 0xFF);
        EXPECT_EQ(pBytes[3], 0xFF);
    }
    FlicDirectShowInterface::deleteDirectShowMovie(pMovie);
}

TEST(MovieLibrary, OddWidthIsTopRowFirstWithoutPadding)
{
    // A row of 33 pixels is 99 bytes in the decoded 24-bit image, padded to 100. The red film of 9
    // rows covers the top half of the blue one, so padding carried into the buffer, or rows left
    // bottom-up, would move the colours checked below.
    const std::string path =
        movie("halves.avi", "color=blue:s=33x18:r=25:d=1,format=bgr0[b];color=red:s=33x9:r=25:d=1,format=bgr0[r];[b][r]overlay=0:0:format=rgb");
    FlicIDirectShowMovieImpl* pMovie = FlicDirectShowInterface::createDirectShowMovie(path.c_str(), MOVIE_PIXEL_FORMAT_BGRA);
    ASSERT_NE(pMovie, nullptr);
    ASSERT_TRUE(waitForUpdate(pMovie));
    {
        FlicDirectShowMovieLock lock(pMovie);
        const auto* pBytes = static_cast<const std::uint8_t*>(lock.pBuffer());
        const std::uint8_t red[4] = {0, 0, 255, 255};
        const std::uint8_t blue[4] = {255, 0, 0, 255};
        EXPECT_EQ(std::memcmp(pBytes, red, 4), 0) << "top left";
        // Pixel 33 * 9 - 1 = 296 is the last of row 8 and pixel 297, checked next, is the first of
        // row 9, so the two checks meet at the colour border.
        EXPECT_EQ(std::memcmp(pBytes + (33 * 9 - 1) * 4, red, 4), 0) << "end of the top half";
        EXPECT_EQ(std::memcmp(pBytes + 33 * 9 * 4, blue, 4), 0) << "start of the bottom half";
        EXPECT_EQ(std::memcmp(pBytes + (33 * 18 - 1) * 4, blue, 4), 0) << "bottom right";
    }
    FlicDirectShowInterface::deleteDirectShowMovie(pMovie);
}

TEST(MovieLibrary, PauseResumeAndTheEnd)
{
    // 0.4 seconds at 25 frames a second is 10 frames, which ends well within the 2 second limit of
    // the loop below.
    const std::string path = movie("short.avi", "color=green:s=64x48:r=25:d=0.4");
    FlicIDirectShowMovieImpl* pMovie = FlicDirectShowInterface::createDirectShowMovie(path.c_str(), MOVIE_PIXEL_FORMAT_RGB565);
    ASSERT_NE(pMovie, nullptr);
    EXPECT_FALSE(pMovie->isPaused());
    pMovie->pause(true);
    EXPECT_TRUE(pMovie->isPaused());
    pMovie->pause(false);
    EXPECT_FALSE(pMovie->isPaused());
    for (int i = 0; i < 200 && !pMovie->reachedEndOfMovie(); ++i)
    {
        pMovie->checkMovieStatus();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(pMovie->reachedEndOfMovie());
    // A further call after the end must leave the flag set.
    pMovie->checkMovieStatus();
    EXPECT_TRUE(pMovie->reachedEndOfMovie());
    FlicDirectShowInterface::deleteDirectShowMovie(pMovie);

    FlicIDirectShowMovieImpl* pNone = nullptr;
    FlicDirectShowInterface::deleteDirectShowMovie(pNone);
    EXPECT_EQ(pNone, nullptr);
}

TEST(MovieLibrary, FilesWithoutVideoAndOverlongNamesAreRefused)
{
    const std::string sound = (testsupport::workDir() / "tone.wav").string();
    // A proper sound file has no video stream, so getMovieInfo returns false and the factory stops
    // there.
    ASSERT_TRUE(testsupport::runTool({"sox", "-n", "-r", "22050", sound, "synth", "0.2", "sine", "440"}));
    FlicIDirectShowMovieImpl::Info info;
    EXPECT_FALSE(FlicIDirectShowMovieImpl::getMovieInfo(sound.c_str(), &info));
    EXPECT_EQ(FlicDirectShowInterface::createDirectShowMovie(sound.c_str(), MOVIE_PIXEL_FORMAT_BGRA), nullptr);
    // 259 characters and the terminating null make 260 for the factory's length check.
    const std::string longName = std::string(259, 'a');
    EXPECT_EQ(FlicDirectShowInterface::createDirectShowMovie(longName.c_str(), MOVIE_PIXEL_FORMAT_BGRA), nullptr);
}

TEST(MovieLibrary, AFilmWhoseDecoderHasNoPixelFormatDoesNotOpen)
{
    // A damaged header: the decoder opens without a pixel format, which the scaler does not survive.
    const std::string path =
        (testsupport::sourceDir() / "moviedll/fuzz/corpus/movielibrary/movie-no-pixel-format.avi").string();
    for (const MoviePixelFormat format : {MOVIE_PIXEL_FORMAT_RGB565, MOVIE_PIXEL_FORMAT_BGRA})
        EXPECT_EQ(FlicDirectShowInterface::createDirectShowMovie(path.c_str(), format), nullptr);
}
