/*
 * Checks the time sources on a clock moved by hand, so every expected value follows from plain
 * arithmetic and nothing waits. Each source pulls its reading from the one below when asked, which
 * makes the order of readings part of several tests. The last test goes through the shared
 * recorder and has to end its playback again.
 */
#include "simulation/timesources.hpp"

#include "recorder/recorder.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

namespace
{
// A hand-driven clock.
class ManualTime : public DevTime
{
public:
    double time() const override { return now; }
    double now = 0.0;
};
} // namespace

TEST(TimeSources, PausableContinuesFromWhereItWasFrozen)
{
    ManualTime clock;
    clock.now = 3.0;
    PhysPausableTimeSource pausable(&clock);
    EXPECT_DOUBLE_EQ(pausable.time(), 3.0);
    pausable.pause();
    pausable.pause();
    clock.now = 13.0;
    EXPECT_DOUBLE_EQ(pausable.time(), 3.0);
    // Here the clock is at 13 and the frozen value is 3, so the paused span becomes 10; at 14 the
    // source then reads 4.
    pausable.resume();
    EXPECT_DOUBLE_EQ(pausable.time(), 3.0) << "paused for 10 s, resumes at the frozen value";
    clock.now = 14.0;
    EXPECT_DOUBLE_EQ(pausable.time(), 4.0);
    // A resume without a pause must change nothing: recomputing the span from the old frozen value
    // would drop the reading from 4 back to 3.
    pausable.resume();
    EXPECT_DOUBLE_EQ(pausable.time(), 4.0);
}

TEST(TimeSources, ScaledClampedOffsetAndCachedChain)
{
    ManualTime clock;
    PhysScaledTimeSource scaled(&clock);
    PhysClampedTimeSource clamped(&scaled);
    PhysOffsetTimeSource offset(&clamped);
    PhysCachedTimeSource cached(&offset);
    clock.now = 1.0;
    // This reading also brings the scaled source up to 1 at the old rate. Without it, the rate of
    // 0.5 would cover the whole 3 s and give 1.5.
    EXPECT_DOUBLE_EQ(clamped.time(), 1.0);
    scaled.rate(0.5);
    clock.now = 3.0; // rate applies from the previous reading on: 1 + 2 * 0.5
    EXPECT_DOUBLE_EQ(scaled.time(), 2.0);

    clamped.maxStep(0.1);
    clamped.setLastReading(2.0);
    clock.now = 7.0; // scaled reaches 4.0; the clamp lets it move 0.1 an update
    // The update stores min(2.0 + 0.1, 4.0) = 2.1 as the last reading, and the reading below may
    // go one more step beyond it, to 2.2.
    clamped.update();
    EXPECT_DOUBLE_EQ(clamped.time(), 2.2);
    offset.offset(2.0);
    cached.refresh();
    EXPECT_NEAR(cached.time(), 0.2, 1e-12);
    clock.now = 100.0;
    EXPECT_NEAR(cached.time(), 0.2, 1e-12) << "a cached reading does not move until refreshed";
}

TEST(TimeSources, TimerKeepsItsStartReading)
{
    ManualTime clock;
    clock.now = 5.0;
    PhysTimer timer(&clock);
    EXPECT_DOUBLE_EQ(timer.startTime(), 5.0);
    clock.now = 5.25;
    EXPECT_GE(timer.time() - timer.startTime(), 0.2);
    timer.startTime(timer.time());
    EXPECT_DOUBLE_EQ(timer.startTime(), 5.25);
}

TEST(TimeSources, RecordedReadingsPlayBackInOrder)
{
    const std::string file = (testsupport::workDir() / "time.rec").string();
    RecRecorder::instance().configure("", file);
    ManualTime clock;
    PhysRecordedTimeSource recorded(&clock);
    std::vector<double> seen;
    for (double t : {1.5, 2.25, 9.0})
    {
        clock.now = t;
        seen.push_back(recorded.time());
    }
    RecRecorder::instance().flush();
    // From here the readings come from the file, so the clock's 42 stays hidden until playback
    // ends.
    RecRecorder::instance().configure(file, "");
    clock.now = 42.0;
    for (double t : seen)
        EXPECT_DOUBLE_EQ(recorded.time(), t);
    RecRecorder::instance().configure("", "");
    EXPECT_DOUBLE_EQ(recorded.time(), 42.0);
    EXPECT_EQ(PhysTimeRecorderChannel::instance().keyName(0), "TIME");
    EXPECT_EQ(PhysTimeRecorderChannel::instance().keyName(1), "UNKNOWN");
    EXPECT_GT(physRealTime(), 0.0);
}
