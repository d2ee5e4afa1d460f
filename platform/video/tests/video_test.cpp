/*
 * Checks probe() and Player against short generated movies and a file that is no movie. The
 * playback test runs in real time: the sink records frames on the decoding thread while the test
 * thread sleeps, pauses, resumes and polls for the completion event. Its frame counts before the
 * pause are therefore ranges, while the total after the end is exact.
 */
#include "platform/video/video.hpp"

#include "testsupport/testfolder.hpp"
#include "testsupport/tool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vid = platform::video;

namespace
{
std::string movie(const std::string& name, const std::string& graph)
{
    const std::string path = (testsupport::workDir() / name).string();
    EXPECT_TRUE(testsupport::makeMovie(path, graph)) << graph;
    return path;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

TEST(Video, ProbeReportsTheVideoStream)
{
    vid::MovieInfo info;
    ASSERT_TRUE(vid::probe(movie("red.avi", "color=red:s=320x240:r=25:d=2"), &info));
    EXPECT_TRUE(info.hasVideo);
    EXPECT_FALSE(info.hasSound);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_NEAR(info.fps, 25.0, 0.01);
    EXPECT_NEAR(info.duration, 2.0, 0.05);

    const std::string sound = (testsupport::workDir() / "tone.wav").string();
    ASSERT_TRUE(testsupport::runTool({"sox", "-n", "-r", "22050", sound, "synth", "0.2", "sine", "440"}));
    // The file opens and has a sound stream, but probe() succeeds only with a video stream.
    EXPECT_FALSE(vid::probe(sound, &info)) << "no video stream";
    EXPECT_FALSE(vid::probe("missing.avi", &info));
    // 304 characters exceed the name limit, so this is refused before the file system is asked.
    EXPECT_FALSE(vid::probe(std::string(300, 'a') + ".avi", &info));
}

TEST(Video, FramesArriveBottomUpInTimeAndPauseStopsThem)
{
    // Top half red, bottom half blue, odd width.
    const std::string path =
        movie("halves.avi", "color=blue:s=33x18:r=25:d=0.6,format=bgr0[b];color=red:s=33x9:r=25:d=0.6,format=bgr0[r];[b][r]overlay=0:0:format=rgb");
    // The sink writes these from the decoding thread. They are declared before the player so that
    // they outlive it: its destructor joins that thread before they go.
    std::mutex mutex;
    std::vector<std::uint8_t> last;
    int stride = 0;
    std::atomic<int> frames{0};
    vid::Player player(path, [&](const vid::Frame& frame) {
        std::lock_guard lock(mutex);
        // The pixels are copied because the player reuses its image buffer for the next frame.
        last.assign(frame.pData, frame.pData + frame.size);
        stride = frame.stride;
        ++frames;
    });
    ASSERT_TRUE(player.isOpen());
    EXPECT_EQ(player.width(), 33);
    EXPECT_EQ(player.height(), 18);
    EXPECT_FALSE(player.isRunning());
    player.start();
    EXPECT_TRUE(player.isRunning());
    // At 40 ms a frame, about five or six frames come due in 200 ms; the bounds below leave room
    // for a slow or uneven machine.
    sleepMs(200);
    player.pause(true);
    EXPECT_FALSE(player.isRunning());
    // Lets a frame that had already passed its wait when the pause came reach the sink before the
    // count is read.
    sleepMs(50);
    const int shownBeforePause = frames;
    EXPECT_GE(shownBeforePause, 3);
    EXPECT_LE(shownBeforePause, 8) << "frames are paced at 25 a second";
    sleepMs(200);
    EXPECT_EQ(frames, shownBeforePause) << "a paused movie shows no new frame";
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(stride, 100); // (3 * 33 + 3) & ~3
        ASSERT_EQ(last.size(), 100u * 18);
        // Row 0 is the bottom of the picture (blue); the last row the top (red). Bytes are B, G, R.
        EXPECT_EQ(last[0], 255);
        EXPECT_EQ(last[2], 0);
        EXPECT_EQ(last[17 * 100 + 0], 0);
        EXPECT_EQ(last[17 * 100 + 2], 255);
    }
    int event = 0;
    EXPECT_FALSE(player.takeEvent(&event));
    player.pause(false);
    // Polls for up to 100 * 20 ms = 2 s, well beyond the remaining play time, so a missing event
    // fails the test and does not hang it.
    for (int i = 0; i < 100 && !player.takeEvent(&event); ++i)
        sleepMs(20);
    EXPECT_EQ(event, vid::eventComplete);
    // 0.6 s at 25 frames a second: the pause neither dropped nor repeated a frame.
    EXPECT_EQ(frames, 15);
    EXPECT_FALSE(player.takeEvent(&event));
}

TEST(Video, APlayerOfABrokenFileNeverRuns)
{
    testsupport::writeFile(testsupport::workDir() / "broken.avi", "RIFF not really a movie");
    vid::Player player((testsupport::workDir() / "broken.avi").string(), [](const vid::Frame&) {});
    EXPECT_FALSE(player.isOpen());
    // With no decoder open, start() returns before it creates a thread.
    player.start();
    EXPECT_FALSE(player.isRunning());
}
