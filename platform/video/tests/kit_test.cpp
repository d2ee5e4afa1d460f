/*
 * Runs KitMovie over real files: two movies made by the ffmpeg tool in the test work folder and
 * one taken from the fuzz corpus. The first test follows a whole playback, with one decoder
 * filling surfaces of two layouts until the frames run out, and then collects the sound that built
 * up on the way. The other two cover 16-bit movies, refused surfaces and files that fail to open,
 * where the exact error text is part of what is checked. The ffmpeg tool has to be available,
 * since the first two tests have no movie without it.
 */
#include "platform/video/kit.hpp"

#include "testsupport/testfolder.hpp"
#include "testsupport/tool.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vid = platform::video;

namespace
{
// One second of pure red at 10 frames a second with a mono tone. FFV1 is lossless, so the tests
// can compare exact pixel values.
std::string movieWithSound()
{
    const std::string path = (testsupport::workDir() / "sounding.avi").string();
    // An EXPECT, because gtest's fatal ASSERT macros cannot be used in a function that returns a
    // value. If the tool fails, the path is still returned and the open in the test fails.
    EXPECT_TRUE(testsupport::runTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      "color=red:s=64x48:r=10:d=1,format=bgr0", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=22050:duration=1", "-c:v", "ffv1", "-pix_fmt",
                                      "bgr0", "-c:a", "pcm_s16le", path}));
    return path;
}
} // namespace

TEST(MovieKit, DecodesFrameByFrameIntoTheCallersSurfaceWithItsSound)
{
    vid::KitMovie movie;
    ASSERT_TRUE(movie.open(movieWithSound())) << movie.lastError();
    EXPECT_TRUE(movie.hasVideo());
    EXPECT_TRUE(movie.hasAudio());
    EXPECT_EQ(movie.width(), 64);
    EXPECT_EQ(movie.height(), 48);
    EXPECT_EQ(movie.videoFormat(), 1);
    EXPECT_EQ(movie.frameCount(), 10);
    EXPECT_DOUBLE_EQ(movie.framesPerSecond(), 10.0);
    EXPECT_EQ(movie.audioRate(), 22050);
    EXPECT_EQ(movie.audioChannels(), 1);

    // A 16-bit surface with a pitch wider than its rows.
    const int pitch = 64 * 2 + 16;
    // The 0xAB fill makes any write into the 16 spare bytes of a row visible.
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * 48, 0xAB);
    ASSERT_TRUE(movie.decodeNextFrame(surface.data(), 64, 48, pitch, 2)) << movie.lastError();
    // Pure red in r5g6b5 has its five top bits set, 0xF800, stored low byte first.
    EXPECT_EQ(surface[0] | surface[1] << 8, 0xF800);
    // The last pixel of the last row: 47 rows of 144 bytes down, then 63 pixels of 2 bytes across,
    // which is byte 126.
    EXPECT_EQ(surface[pitch * 47 + 126] | surface[pitch * 47 + 127] << 8, 0xF800);
    EXPECT_EQ(surface[128], 0xAB) << "the padding of a row is left alone";
    EXPECT_EQ(movie.position(), 1);

    std::vector<std::uint8_t> bgra(64 * 4 * 48);
    ASSERT_TRUE(movie.decodeNextFrame(bgra.data(), 64, 48, 64 * 4, 3));
    EXPECT_EQ(bgra[0], 0);
    EXPECT_EQ(bgra[2], 255);
    EXPECT_EQ(bgra[3], 255);

    // Two frames were already decoded above, so the count starts there and must end at 10.
    int frames = 2;
    while (movie.moreFrames() && movie.decodeNextFrame(bgra.data(), 64, 48, 64 * 4, 3))
        ++frames;
    EXPECT_EQ(frames, 10);
    EXPECT_FALSE(movie.moreFrames());
    EXPECT_FALSE(movie.decodeNextFrame(bgra.data(), 64, 48, 64 * 4, 3));
    EXPECT_EQ(movie.lastError(), "no more frames");

    // The sound came along with the frames: about one second of 16-bit mono at 22,050 Hz.
    const std::size_t ready = movie.soundBytesReady();
    // 22,050 samples of 2 bytes make 44,100 bytes for the second; the margin is a tenth of that.
    EXPECT_NEAR(static_cast<double>(ready), 44100.0, 4410.0);
    std::vector<std::uint8_t> pcm(ready);
    // Sound is handed out in whole 16-bit samples, so an odd byte, if there were one, would stay
    // waiting.
    EXPECT_EQ(movie.takeSound(pcm.data(), pcm.size()), ready & ~std::size_t{1});
    EXPECT_EQ(movie.soundBytesReady(), ready & 1);

    movie.togglePause();
    EXPECT_TRUE(movie.isPaused());
    movie.togglePause();
    EXPECT_FALSE(movie.isPaused());
}

TEST(MovieKit, SixteenBitMoviesAndRefusals)
{
    const std::string path = (testsupport::workDir() / "blue565.nut").string();
    ASSERT_TRUE(testsupport::runTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      "color=blue:s=32x16:r=10:d=0.5,format=rgb565le", "-c:v", "rawvideo",
                                      "-pix_fmt", "rgb565le", path}));
    vid::KitMovie movie;
    ASSERT_TRUE(movie.open(path)) << movie.lastError();
    EXPECT_EQ(movie.videoFormat(), 0);
    EXPECT_FALSE(movie.hasAudio());
    std::vector<std::uint8_t> small(16);
    // A row needs 32 * 2 = 64 bytes and the pitch gives 8. The buffer holds only 16 bytes, so the
    // refusal has to come before any pixel is written.
    EXPECT_FALSE(movie.decodeNextFrame(small.data(), 32, 16, 8, 2)) << "a pitch narrower than a row";
    EXPECT_FALSE(movie.decodeNextFrame(small.data(), 32, 16, 64, 7)) << "an unknown surface type";
    std::vector<std::uint8_t> surface(32 * 2 * 16);
    // The two refusals must leave the movie usable: a proper surface still gets a frame.
    ASSERT_TRUE(movie.decodeNextFrame(surface.data(), 32, 16, 64, 2));
    EXPECT_EQ(surface[0] | surface[1] << 8, 0x001F);

    vid::KitMovie missing;
    EXPECT_FALSE(missing.open("missing.4xm"));
    EXPECT_EQ(missing.lastError(), "cannot open missing.4xm");
    EXPECT_FALSE(missing.moreFrames());
}

TEST(MovieKit, AFilmWhoseDecoderHasNoPixelFormatDoesNotOpen)
{
    // This file is stored in the source tree, not generated, so the test depends on its exact
    // contents.
    const std::string path =
        (testsupport::sourceDir() / "platform/video/fuzz/corpus/moviekit/movie-no-pixel-format.avi").string();
    vid::KitMovie movie;
    EXPECT_FALSE(movie.open(path));
    EXPECT_EQ(movie.lastError(), "no video stream that can be decoded in " + path);
    EXPECT_FALSE(movie.isOpen());
    std::vector<std::uint8_t> surface(16 * 16 * 4);
    EXPECT_FALSE(movie.decodeNextFrame(surface.data(), 16, 16, 64, 3));
}
