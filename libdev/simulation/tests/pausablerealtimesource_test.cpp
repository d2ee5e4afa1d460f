/*
 * Checks a clock that can be paused, first over a time set by hand and then over the device clock.
 * Setting the time by hand gives each pause an exact length, so the lag behind real time can be
 * compared with the sum of the pauses.
 */
#include "simulation/pausablerealtimesource.hpp"

#include <gtest/gtest.h>

namespace
{
class ManualTime : public DevTime
{
public:
    double time() const override { return now; }
    double now = 100.0;
};
} // namespace

TEST(PausableRealTime, StandsStillWhilePausedAndFallsBehindByEachPause)
{
    ManualTime clock;
    PhysPausableRealTimeSource source(clock);
    EXPECT_DOUBLE_EQ(source.time(), 100.0);
    source.resume(); // not paused: nothing
    clock.now = 102.0;
    EXPECT_DOUBLE_EQ(source.time(), 102.0);

    source.pause();
    EXPECT_TRUE(source.isPaused());
    clock.now = 104.5;
    const double first = source.time();
    clock.now = 107.0;
    source.pause(); // paused already: the pause still began at 102
    EXPECT_DOUBLE_EQ(source.time(), first);
    EXPECT_DOUBLE_EQ(first, 102.0);
    source.resume();
    EXPECT_FALSE(source.isPaused());
    // The pause ran from 102 to 107, so the source reads 102 when the clock reads 107.
    EXPECT_DOUBLE_EQ(clock.now - source.time(), 5.0) << "a 5 s pause leaves it 5 s behind real time";

    clock.now = 110.0;
    source.pause();
    clock.now = 112.0;
    source.resume();
    clock.now = 120.0;
    // The second pause, from 110 to 112, adds 2 to the 5 before it: at 120 the source reads 113.
    EXPECT_DOUBLE_EQ(clock.now - source.time(), 7.0) << "a second pause adds its own length";
}

TEST(PausableRealTime, TheInstanceAndTheRealTimeReadTheDeviceClock)
{
    PhysPausableRealTimeSource& source = pausableRealTimeSource();
    EXPECT_EQ(&source, &pausableRealTimeSource());
    // The source's reading is taken between two of real time and must lie between them. This holds
    // only while nothing has paused the shared source.
    const double before = physRealTime();
    const double reading = source.time();
    EXPECT_LE(before, reading + 1e-9);
    EXPECT_LE(reading, physRealTime() + 1e-9);
}
