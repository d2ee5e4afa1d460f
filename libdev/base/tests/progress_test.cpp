// GCC 12 warns falsely inside <regex> when the sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "base/appmonitor.hpp"
#include "base/progressreporter.hpp"
#include "base/stringostream.hpp"

#include "base/tests/childprocess.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Records the positions that the base class works out, as fractions of the whole work. The step it
// returns is also a fraction of the whole; report converts it to the caller's units.
class RecordingReporter : public BaseProgressReporter
{
public:
    float step = 0.1f;
    std::vector<float> positions;

protected:
    float doReport(float position) override
    {
        positions.push_back(position);
        return step;
    }
    void doRefresh() override { ++refreshes; }

public:
    int refreshes = 0;
};
} // namespace

TEST(BaseProgressReporter, ReportsPositionsWithinNestedRanges)
{
    RecordingReporter reporter;
    // 5 of 10 is position 0.5, and a step of 0.1 of the whole is 1 of the caller's 10 units.
    EXPECT_FLOAT_EQ(reporter.report(5, 10), 1.0f);
    EXPECT_FLOAT_EQ(reporter.positions.back(), 0.5f);

    // Limits are given relative to the range around them: the second pair takes the lower half of
    // 0.5 to 1.0, which is 0.5 to 0.75 of the whole.
    reporter.pushLimits(0.5f, 1.0f);
    reporter.pushLimits(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(reporter.lowerLimit(), 0.5f);
    EXPECT_FLOAT_EQ(reporter.upperLimit(), 0.75f);
    reporter.report(1, 1);
    EXPECT_FLOAT_EQ(reporter.positions.back(), 0.75f);
    // The step of 0.1 of the whole is 0.4 of this quarter.
    EXPECT_FLOAT_EQ(reporter.report(0, 1), 0.4f);

    // Work below zero or beyond the total is held at the ends of the current range, here 0.5 and
    // 0.75.
    reporter.report(-3, 10);
    EXPECT_FLOAT_EQ(reporter.positions.back(), 0.5f);
    reporter.report(12, 10);
    EXPECT_FLOAT_EQ(reporter.positions.back(), 0.75f);

    // Replaces the innermost range without adding a level. The new pair is measured in the range
    // around it, 0.5 to 1.0, and gives 0.75 to 1.0; a single pop then returns to that outer range.
    reporter.changeLimits(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(reporter.lowerLimit(), 0.75f);
    EXPECT_FLOAT_EQ(reporter.upperLimit(), 1.0f);
    reporter.popLimits();
    EXPECT_FLOAT_EQ(reporter.lowerLimit(), 0.5f);
    EXPECT_FLOAT_EQ(reporter.upperLimit(), 1.0f);

    reporter.pushLimits(0.3f, 0.3f); // no width: the rest of the work in the caller's units
    // A range without width cannot scale the step, so the result is what remains: 10 - 4 = 6.
    EXPECT_FLOAT_EQ(reporter.report(4, 10), 6.0f);
    reporter.popLimits();
    reporter.popLimits();

    // Work of no units is complete.
    EXPECT_FLOAT_EQ(reporter.report(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(reporter.positions.back(), 1.0f);
    reporter.refresh();
    EXPECT_EQ(reporter.refreshes, 1);
}

TEST(BaseProgressReporter, SlotsAndDebugPrint)
{
    RecordingReporter reporter;
    // Both slots must be empty at the start, so a test that fills one has to clear it again. This
    // also keeps them from pointing to a reporter that no longer exists.
    EXPECT_FALSE(hasCurrentProgressReporter());
    EXPECT_FALSE(hasErrorReporter());
    setCurrentProgressReporter(&reporter);
    setErrorReporter(&reporter);
    EXPECT_EQ(&currentProgressReporter(), &reporter);
    EXPECT_EQ(&errorReporter(), &reporter);
    clearCurrentProgressReporter();
    clearErrorReporter();
    EXPECT_FALSE(hasCurrentProgressReporter() || hasErrorReporter());

    StringOStream out;
    out << reporter;
    // regex_match has to cover the whole text, so nothing may stand before, between or after these
    // three lines.
    EXPECT_TRUE(std::regex_match(std::string(out.str().view()),
                                 std::regex("BaseProgressReporter 0x[0-9a-f]{16} start\npImpl_ 0x[0-9a-f]{16}\n"
                                            "BaseProgressReporter 0x[0-9a-f]{16} end\n")))
        << out.str().c_str();
}

// Child of AnAppMonitorWritesTwoLinesOverARun.
TEST(AppMonitorChild, PlainRun)
{
    if (!basetest::isChild("appmonitor"))
        GTEST_SKIP() << "run by AnAppMonitorWritesTwoLinesOverARun";
    AppMonitor::instance().information("Create AfxWin95App", 0);
    setErrorReporter(&AppMonitor::instance());
    // This report returns a step of 0 and must add no information line, because the parent accepts
    // exactly two.
    EXPECT_FLOAT_EQ(AppMonitor::instance().report(1, 2), 0.0f);
}

TEST(AppMonitor, AnAppMonitorWritesTwoLinesOverARun)
{
    const auto root = testsupport::testRoot() / "appmonitor";
    const auto result = basetest::runChild("AppMonitorChild.PlainRun", {"VL2_CHILD=appmonitor"}, root);
    ASSERT_TRUE(result.exited && result.exitCode == 0);
    std::string output = testsupport::readFile(root / "stdout.txt");
    // Keep only the monitor's lines (the rest is the test framework's).
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("BaseProgressReporter::information "))
            lines.push_back(line);
    // One line comes from the child's information call, the other gives the end time.
    ASSERT_EQ(lines.size(), 2u) << output;
    EXPECT_EQ(lines[0], "BaseProgressReporter::information Create AfxWin95App");
    // The pattern ends with a space after the year, which the line must have too.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("BaseProgressReporter::information End time: "
                                                      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} ")))
        << lines[1];
}
