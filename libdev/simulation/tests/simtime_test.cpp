// The simulation clock over a hand-driven clock: registry settings, rate, frame limit, pause,
// setting the time, recording and playback, and its saved form.

#include "simulation/simtime.hpp"

#include "persistence/persistence.hpp"
#include "recorder/recorder.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Stands still until a test moves it. It starts at 100 so that its own reading can't be mistaken
// for the simulation time, which starts at 0.
class ManualTime : public DevTime
{
public:
    double time() const override { return now; }
    double now = 100.0;
};

// A SimTime takes these values up when it is constructed, so a test has to call this first.
void setting(const char* name, std::uint32_t value)
{
    SysRegistry::instance().setIntegerValue("SimTime", name, value, SysRegistry::LOCAL_MACHINE);
}
} // namespace

TEST(SimTimeTest, AtRate500TheClockAdvancesHalfTheRealTime)
{
    // The setting is in thousandths: 500 gives a rate of 0.5.
    setting("Rate (x1000)", 500);
    ManualTime clock;
    SimTime simTime(clock);
    EXPECT_DOUBLE_EQ(simTime.rate(), 0.5);
    // Makes the present reading, 100, the zero of the simulation clock.
    simTime.synchronise();
    EXPECT_NEAR(simTime.time(), 0.0, 1e-9);
    for (int i = 1; i <= 5; ++i)
    {
        // 0.1 s of real time at rate 0.5 adds 0.05 s per update.
        clock.now += 0.1;
        simTime.update();
        EXPECT_NEAR(simTime.time(), 0.05 * i, 1e-9) << "update " << i;
    }
}

TEST(SimTimeTest, AFrameLimitMakesUpAStallPerUpdateWithoutDroppingTime)
{
    setting("Max Frame Time (ms)", 100);
    ManualTime clock;
    SimTime simTime(clock);
    EXPECT_DOUBLE_EQ(simTime.maxFrameTime(), 0.1);
    simTime.synchronise();
    // Below the limit of 0.1 s, so the span is passed on whole.
    clock.now += 0.05;
    simTime.update();
    EXPECT_NEAR(simTime.time(), 0.05, 1e-9);

    // A 1 s stall gives 0.2 s at once; then frames of 0.02 s advance 0.1 s per update until the
    // clock has caught up with real time.
    clock.now += 1.0;
    // The stall is worth 1.0 s, of which this update gives 0.2: the clock goes from 0.05 to 0.25
    // and is left 0.8 s behind.
    simTime.update();
    EXPECT_NEAR(simTime.time(), 0.25, 1e-9);
    int updates = 0;
    // clock.now - 100.0 is the real time since synchronise(). The bound of 20 ends the loop if the
    // clock never catches up, and 1e-9 allows for rounding.
    for (; updates < 20 && simTime.time() < clock.now - 100.0 - 1e-9; ++updates)
    {
        const double before = simTime.time();
        clock.now += 0.02;
        simTime.update();
        const double behind = clock.now - 100.0 - before;
        EXPECT_NEAR(simTime.time() - before, std::min(0.1, behind), 1e-9) << "update " << updates;
    }
    // Each update gains 0.1 and loses 0.02 to the passing frame, so the gap of 0.8 s closes by
    // 0.08 at a time: 10 updates.
    EXPECT_EQ(updates, 10);
    EXPECT_NEAR(simTime.time(), clock.now - 100.0, 1e-9);
}

// Frames far shorter than the clock's tick: most updates see no change, the next tick brings the
// whole span, so the clock keeps real time over many frames (a fast machine, a frame drawing
// nothing). Also the ticks of a nanosecond clock after a month of uptime, where a double's
// precision is near the step.
TEST(SimTimeTest, FramesShorterThanTheClockTickStillAddUpToRealTime)
{
    class TickedTime : public DevTime
    {
    public:
        // Rounds down to whole ticks, so the reading stands still between two ticks and then
        // jumps.
        double time() const override { return std::floor(now / tick) * tick; }
        double now = 0.0;
        double tick = 0.0;
    };
    const struct
    {
        const char* clock;
        double origin, tick, frame;
        std::uint32_t rateX1000, maxFrameMs;
    } cases[] = {
        {"millisecond timer", 86400.0, 1e-3, 1e-5, 1000, 0},
        {"millisecond timer, frame limit", 86400.0, 1e-3, 7e-6, 1000, 100},
        {"millisecond timer, rate 2", 86400.0, 1e-3, 3e-5, 2000, 100},
        {"nanosecond counter, a month up", 2.6e6, 1e-9, 2.5e-7, 1000, 100},
    };
    for (const auto& c : cases)
    {
        // Both settings are written before the clock is constructed, as that is when they are
        // read.
        setting("Rate (x1000)", c.rateX1000);
        setting("Max Frame Time (ms)", c.maxFrameMs);
        TickedTime clock;
        clock.tick = c.tick;
        clock.now = c.origin;
        SimTime simTime(clock);
        simTime.synchronise();
        const double start = clock.time();
        // Enough frames to cover half a second: 0.5 / 1e-5 is 50,000, and the nanosecond row takes
        // 2,000,000.
        const int frames = int(std::lround(0.5 / c.frame));
        int still = 0;
        for (int i = 1; i <= frames; ++i)
        {
            const double before = simTime.time();
            // Worked out from the origin each time, so that rounding errors don't pile up over the
            // many frames.
            clock.now = c.origin + i * c.frame;
            simTime.update();
            // Only for the failure message. With a tick of 1e-3 and frames of 1e-5, about 99
            // updates in 100 see no change.
            still += simTime.time() == before;
        }
        const double real = clock.time() - start;
        // The last reading may lag the true time by up to one tick, so the span may miss 0.5 s by
        // that much.
        EXPECT_NEAR(real, 0.5, c.tick + 1e-6) << c.clock;
        // Compared with the ticked span times the rate: at 2000, half a second of readings makes 1
        // s.
        EXPECT_NEAR(simTime.time(), real * c.rateX1000 * 0.001, 1e-6) << c.clock << ", " << still << " of " << frames
                                                                       << " updates stood still";
    }
    // Puts both settings back to 0, which means rate 1 and no frame limit.
    setting("Rate (x1000)", 0);
    setting("Max Frame Time (ms)", 0);
}

// The device clock itself, read as fast as the loop runs.
TEST(SimTimeTest, UpdatesAsFastAsTheLoopRunsKeepTheDeviceClocksTime)
{
    setting("Rate (x1000)", 0);
    setting("Max Frame Time (ms)", 100);
    // Without an argument the simulation runs on the device clock, the one read directly below.
    SimTime simTime;
    simTime.synchronise();
    const double start = DevTime::instance().time();
    for (int i = 0; i < 200000; ++i)
        simTime.update();
    const double real = DevTime::instance().time() - start;
    // Without this, a clock that never moved would pass the next check whenever the loop took less
    // than 1 ms.
    EXPECT_GT(simTime.time(), 0.0);
    EXPECT_NEAR(simTime.time(), real, 1e-3) << "200000 updates in " << real << " s";
}

TEST(SimTimeTest, ANegativeOrMissingFrameLimitMeansNoLimit)
{
    // The registry value is unsigned, so -50 is stored as 4294967246.
    setting("Max Frame Time (ms)", static_cast<std::uint32_t>(-50));
    ManualTime clock;
    SimTime simTime(clock);
    simTime.synchronise();
    clock.now += 3.0;
    // The 3 s arrive in a single update, with no part held back.
    simTime.update();
    EXPECT_NEAR(simTime.time(), 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(simTime.rate(), 1.0);
}

TEST(SimTimeTest, StartPausedReadsTheFirstThreeLettersWithoutRegardToCase)
{
    // "ye" is too short to match, while "Yesterday" counts as yes because only its first three
    // letters are compared.
    const struct
    {
        const char* text;
        bool paused;
    } cases[] = {{"yes", true}, {"YES", true}, {"Yesterday", true}, {"ye", false}, {"no", false}, {"", false}};
    for (const auto& c : cases)
    {
        SysRegistry::instance().setStringValue("SimTime", "Start Paused", c.text, SysRegistry::LOCAL_MACHINE);
        ManualTime clock;
        // The setting is read in the constructor, so each row needs a new clock.
        const SimTime simTime(clock);
        EXPECT_EQ(simTime.isPaused(), c.paused) << '"' << c.text << '"';
    }
}

TEST(SimTimeTest, APausedClockResumesWhereItStoppedAndARateChangeAppliesFromTheLastReading)
{
    ManualTime clock;
    SimTime simTime(clock);
    simTime.synchronise();
    clock.now += 2.0;
    simTime.pause();
    // A second pause while already paused must change nothing.
    simTime.pause();
    EXPECT_NEAR(simTime.time(), 2.0, 1e-9);
    // These 10 s fall within the pause and are lost: neither the update nor resume() adds them.
    clock.now += 10.0;
    simTime.update();
    EXPECT_NEAR(simTime.time(), 2.0, 1e-9);
    simTime.resume();
    EXPECT_NEAR(simTime.time(), 2.0, 1e-9);
    clock.now += 1.0;
    // The second since the last reading has not been counted yet, so it runs at the new rate: 2 +
    // 1 * 2 = 4. At the old rate the result would be 3.
    simTime.rate(2.0);
    simTime.update();
    EXPECT_NEAR(simTime.time(), 4.0, 1e-9);

    simTime.time(5.0);
    EXPECT_NEAR(simTime.time(), 5.0, 1e-9);
}

TEST(SimTimeTest, ATimeSetReadsBackExactlyOnAClockThatMovesBetweenReadings)
{
    // Each reading a millisecond later, as when the process is preempted between two of them.
    class MovingTime : public DevTime
    {
    public:
        // Every call moves the clock, hence the mutable member in a const method.
        double time() const override { return now += 0.001; }
        mutable double now = 100.0;
    };
    MovingTime clock;
    SimTime simTime(clock);
    simTime.synchronise();
    for (const double t : {5.0, 0.0, 1234.5678})
    {
        simTime.time(t);
        // Compared exactly: had setting the time or reading it back taken one more clock reading,
        // the result would be a millisecond off.
        EXPECT_EQ(simTime.time(), t);
        // Takes the member and not time(), since a call would itself move the clock.
        const double before = clock.now;
        simTime.update();
        EXPECT_NEAR(simTime.time(), t + (clock.now - before), 1e-9) << "counted on from the reading";
    }
}

TEST(SimTimeTest, ARecordedRunPlaysBackWithIdenticalTimes)
{
    const std::string file = (testsupport::workDir() / "clock.rec").string();
    // The second name is the file to record to; the first, used further down, is the file to play
    // back.
    RecRecorder::instance().configure("", file);
    std::vector<double> recorded;
    {
        ManualTime clock;
        SimTime simTime(clock);
        simTime.synchronise();
        for (int frame = 0; frame < 100; ++frame)
        {
            // Steps of 0.010 to 0.016 s, uneven so that a frame played back out of place would
            // show.
            clock.now += 0.01 + 0.001 * (frame % 7);
            simTime.update();
            recorded.push_back(simTime.time());
        }
    }
    // The file has to be complete before it is opened for playback.
    RecRecorder::instance().flush();
    RecRecorder::instance().configure(file, "");
    ManualTime other;
    SimTime simTime(other);
    simTime.synchronise();
    for (int frame = 0; frame < 100; ++frame)
    {
        // The live clock now moves 1 s per frame, so a time taken from it and not from the
        // recording would differ at once: 1.0 against 0.01 at the first frame.
        other.now += 1.0;
        simTime.update();
        // Exact equality, with no tolerance for rounding.
        ASSERT_EQ(simTime.time(), recorded[frame]) << "frame " << frame;
    }
    EXPECT_FALSE(RecRecorder::instance().playbackFailed());
    // The recorder is shared by the whole process, so it is switched off again for whatever runs
    // next.
    RecRecorder::instance().configure("", "");
}

TEST(SimTimeTest, ASavedClockReadsBackAtItsTimeRunningAtRateOne)
{
    // This setting also applies to the clock read into below, which therefore starts at rate 0.25
    // and has to be put to 1 by the read.
    setting("Rate (x1000)", 250);
    ManualTime clock;
    SimTime simTime(clock);
    simTime.time(7.5);
    simTime.pause();
    const std::string file = (testsupport::workDir() / "clock.bin").string();
    {
        // The inner block closes the file, so its bytes are written out before it is opened for
        // reading.
        std::ofstream out(file, std::ios::binary);
        PerOstream stream(out);
        stream << simTime;
    }
    SimTime read(clock);
    std::ifstream in(file, std::ios::binary);
    PerIstream stream(in);
    stream >> read;
    ASSERT_FALSE(stream.failed()) << stream.errorText();
    EXPECT_NEAR(read.time(), 7.5, 1e-9);
    // The clock was saved while paused, but the pause does not come back with it.
    EXPECT_FALSE(read.isPaused());
    EXPECT_DOUBLE_EQ(read.rate(), 1.0);
    clock.now += 1.0;
    read.update();
    // One real second at rate 1 gives 8.5; at the rate of 0.25 it would be 7.75.
    EXPECT_NEAR(read.time(), 8.5, 1e-9);
}
