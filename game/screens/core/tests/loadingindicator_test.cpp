// The loading progress indicator on a test clock: its settings, how often it redraws, the progress
// it shows, the world time of the loading screen's animations, and its place among the progress
// reporters.

#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/frontend/progressdisplay.hpp"

#include "devices/time.hpp"
#include "system/registry.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Time stands still until a test adds to it, so the number of redraws depends on the test's steps
// and not on the machine's speed.
class TestClock : public DevTime
{
public:
    double time() const override { return now; }
    // A start far from zero shows whether times are taken relative to the indicator's making: an
    // absolute reading would put 50 s into the animations.
    double now = 50.0;
};

// Notes each progress it is given, and the world time at that moment.
class RecordingDisplay : public VLGuiProgressDisplay
{
public:
    struct Shown
    {
        float progress;
        double worldTime;
    };
    // The indicator is handed the display itself, so the records live in the test's vector and can
    // be read after the indicator is gone. The vector must outlive the display.
    explicit RecordingDisplay(std::vector<Shown>& shown) : shown_(shown) {}
    // The world time has to be read during the call, since the indicator puts the old time back
    // after the redraw.
    void setProgress(float fraction) override { shown_.push_back({fraction, W4dManager::instance().time()}); }

private:
    std::vector<Shown>& shown_;
};

// Keeps the information texts and the reports it is given.
class RecordingReporter : public BaseProgressReporter
{
public:
    std::vector<std::string> texts;
    std::vector<float> reports;
    int refreshes = 0;
    // Level and text go into one string, such as "0 Loading fonts...", so a single comparison
    // checks both.
    void information(const char* pText, int level) override { texts.push_back(std::to_string(level) + " " + pText); }

protected:
    float doReport(float fraction) override
    {
        reports.push_back(fraction);
        return 0.25f;
    }
    void doRefresh() override { ++refreshes; }
};

// A negative value is stored as its unsigned 32-bit pattern, -5 as 4294967291, and the indicator
// has to read it back as signed. The value stays stored after the call, and 0 counts as no
// setting.
void setSetting(const char* name, std::int32_t value)
{
    SysRegistry::instance().setIntegerValue("ProgressIndicators", name, static_cast<std::uint32_t>(value),
                                            SysRegistry::CURRENT_USER);
}
} // namespace

TEST(VLGuiLoadingProgressIndicator, WithoutSettingsRedrawsAtMost25TimesASecondAndNeverShowsLessThanBefore)
{
    TestClock clock;
    std::vector<RecordingDisplay::Shown> shown;
    VLGuiLoadingProgressIndicator indicator(new RecordingDisplay(shown), true, clock);
    EXPECT_DOUBLE_EQ(indicator.minimumFrameTime(), 0.04);
    EXPECT_DOUBLE_EQ(indicator.maximumFrameTime(), 0.2);
    EXPECT_FLOAT_EQ(indicator.reportIncrement(), 0.0005f);
    EXPECT_FALSE(indicator.showsText());
    EXPECT_EQ(indicator.status(), "-");
    EXPECT_EQ(indicator.latestInformation(), "-");
    EXPECT_EQ(&currentProgressReporter(), &indicator);

    // A report every millisecond for one second.
    for (int ms = 1; ms <= 1000; ++ms)
    {
        // The clock moves before each report, so the last of the 1000 reports falls at one full
        // second.
        clock.now += 0.001;
        EXPECT_FLOAT_EQ(indicator.report(ms / 1000.0f, 1.0f), 0.0005f);
    }
    EXPECT_GE(shown.size(), 20u);
    // One second holds at most 1 / 0.04 = 25 redraws. The lower bound of 20 leaves room for
    // intervals that end slightly late on the millisecond steps.
    EXPECT_LE(shown.size(), 25u);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i].progress, shown[i - 1].progress);

    // The last reports may have fallen within 40 ms of a redraw and not been shown. After another
    // 50 ms a refresh is due and shows the latest progress.
    clock.now += 0.05;
    indicator.refresh();
    EXPECT_FLOAT_EQ(shown.back().progress, 1.0f);
}

TEST(VLGuiLoadingProgressIndicator, ClampsTheProgressAndNeverTakesItBack)
{
    TestClock clock;
    std::vector<RecordingDisplay::Shown> shown;
    VLGuiLoadingProgressIndicator indicator(new RecordingDisplay(shown), true, clock);
    struct Case
    {
        float reported;
        float expected;
    };
    // The cases share one indicator, so each starts from the highest progress so far: 0.3 after
    // 0.6 stays at 0.6, and 0.2 after the clamped 1.5 stays at 1.
    for (const Case c : {Case{-2.0f, 0.0f}, Case{0.6f, 0.6f}, Case{0.3f, 0.6f}, Case{1.5f, 1.0f}, Case{0.2f, 1.0f}})
    {
        indicator.report(c.reported, 1.0f);
        EXPECT_FLOAT_EQ(indicator.progress(), c.expected) << "after " << c.reported;
    }
    clock.now += 0.05;
    indicator.refresh();
    // The clock stood still during the reports, so none of them redrew; the refresh after 50 ms is
    // the first redraw and shows the final value.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown.back().progress, 1.0f);
}

TEST(VLGuiLoadingProgressIndicator, ALongStepMovesTheAnimationsByTheMaximumStepAndTheWorldTimeIsPutBack)
{
    struct Case
    {
        const char* what;
        std::int32_t maxFrameTimeSetting; // 0: none stored
        double expectedMove;
    };
    const Case cases[] = {{"the default of 200 ms", 0, 0.2}, {"a negative setting: no limit", -5, 3.0}};
    for (const Case& c : cases)
    {
        setSetting("Max Frame Time (ms)", c.maxFrameTimeSetting);
        W4dManager& world = W4dManager::instance();
        // A value the indicator wouldn't come to by itself, so finding it again after the redraws
        // shows that it was put back.
        world.setTime(7.5);
        TestClock clock;
        std::vector<RecordingDisplay::Shown> shown;
        {
            VLGuiLoadingProgressIndicator indicator(new RecordingDisplay(shown), true, clock);
            // A maximum of 0 stands for no limit, which is what the negative setting leads to.
            EXPECT_DOUBLE_EQ(indicator.maximumFrameTime(), c.maxFrameTimeSetting < 0 ? 0.0 : 0.2) << c.what;
            // More than the minimum frame time of 40 ms, so the first report redraws and gives the
            // world time to measure from.
            clock.now += 0.05;
            indicator.report(0.1f, 1.0f);
            // The step blocks for 3 s.
            clock.now += 3.0;
            indicator.report(0.2f, 1.0f);
            EXPECT_DOUBLE_EQ(world.time(), 7.5) << c.what << ": the world's time after the redraws";
        }
        ASSERT_EQ(shown.size(), 2u) << c.what;
        // The clock moved 3 s between the two redraws. With the default limit the animations
        // advance by 0.2 s, without a limit by the full 3 s.
        EXPECT_NEAR(shown[1].worldTime - shown[0].worldTime, c.expectedMove, 1e-9) << c.what;
        EXPECT_LE(shown[0].worldTime, 0.05 + 1e-9) << c.what << ": the animations start with the indicator";
    }
    // Puts back the value that reads as the default, so the limit of the last case doesn't stay
    // stored.
    setSetting("Max Frame Time (ms)", 0);
}

TEST(VLGuiLoadingProgressIndicator, SettingsComeFromTheRegistryAZeroTakingTheDefaultANegativeOneCountingAsZero)
{
    setSetting("Min Frame Time (ms)", 100);
    setSetting("Report Increment (m%)", -1);
    setSetting("ShowText", 1);
    setSetting("Max Frame Time (ms)", 0);
    TestClock clock;
    std::vector<RecordingDisplay::Shown> shown;
    VLGuiLoadingProgressIndicator indicator(new RecordingDisplay(shown), true, clock);
    EXPECT_DOUBLE_EQ(indicator.minimumFrameTime(), 0.1);
    EXPECT_FLOAT_EQ(indicator.reportIncrement(), 0.0f);
    EXPECT_TRUE(indicator.showsText());
    EXPECT_DOUBLE_EQ(indicator.maximumFrameTime(), 0.2);
    // 80 ms would be enough for the default of 40 ms but not for the stored 100 ms. The next step
    // brings the total to 110 ms.
    clock.now += 0.08;
    indicator.refresh();
    EXPECT_TRUE(shown.empty()) << "no redraw before 100 ms";
    clock.now += 0.03;
    indicator.refresh();
    EXPECT_EQ(shown.size(), 1u);
}

TEST(VLGuiLoadingProgressIndicator, OverAnotherReporterForwardsItsInformationAndReportsAndPutsItBack)
{
    RecordingReporter outer;
    // Must come before the indicator is made, which takes over from the reporter that is current
    // at that moment.
    setCurrentProgressReporter(&outer);
    TestClock clock;
    std::vector<RecordingDisplay::Shown> shown;
    {
        VLGuiLoadingProgressIndicator indicator(new RecordingDisplay(shown), true, clock);
        EXPECT_EQ(&currentProgressReporter(), &indicator);
        // Goes through the current reporter, as loading code would, and reaches both the indicator
        // and the outer reporter. The status set below isn't forwarded, so the outer texts hold
        // one entry.
        currentProgressReporter().information("Loading fonts...", 0);
        EXPECT_EQ(indicator.latestInformation(), "Loading fonts...");
        indicator.setStatus("Loading dialog data...");
        EXPECT_EQ(indicator.status(), "Loading dialog data...");
        // Within an inner range the outer reporter is told the indicator's whole fraction.
        indicator.pushLimits(0.5f, 1.0f);
        indicator.report(1.0f, 2.0f);
        indicator.popLimits();
        indicator.report(0.9f, 1.0f);
    }
    EXPECT_EQ(outer.texts, std::vector<std::string>{"0 Loading fonts..."});
    EXPECT_EQ(outer.reports, (std::vector<float>{0.75f, 0.9f}));
    EXPECT_EQ(outer.refreshes, 0) << "reports only";
    // Checked before the current reporter is read; a failure here ends the test.
    ASSERT_TRUE(hasCurrentProgressReporter());
    EXPECT_EQ(&currentProgressReporter(), &outer);
    // Sets up the second half, which needs no current reporter, and drops the pointer to outer
    // before that object goes out of scope.
    clearCurrentProgressReporter();

    // Made while none is current, it leaves none.
    {
        VLGuiLoadingProgressIndicator indicator(new RecordingDisplay(shown), true, clock);
        EXPECT_EQ(&currentProgressReporter(), &indicator);
    }
    EXPECT_FALSE(hasCurrentProgressReporter());
}
