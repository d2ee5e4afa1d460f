// The navigation tuning file: the demo file, each keyword's checks and messages, and the stop at
// the first bad line.

#include "navigation/tests/navfixture.hpp"

#include "navigation/clearancetable.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/navigationconfig.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

namespace
{
// What one reading gave: the function's result and the text it printed to stderr, kept together
// because tests compare both.
struct Outcome
{
    bool ok;
    std::string errors;
};

// Each test gets a new space with default values, and read() runs a piece of configuration text
// against it. Attribute names and the archive switch are global and outlive a test, so SetUp puts
// them in a known state.
class NavigationConfigTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The archive test in this file turns the archive on for the whole process. Here files
        // must come from disk, where read() writes them.
        SysMetaFile::setUseMetaFile(false);
        UtlAttributeMaskSet& attributes = W4dManager::instance().attributeMaskSet();
        // The attribute set belongs to the world manager singleton and keeps its names between
        // tests, so they are defined once. Water is bit 10 and lava bit 12, which the expected
        // masks rely on.
        if (!attributes.isNameDefined("water"))
        {
            attributes.define("water", 10);
            attributes.define("lava", 12);
        }
    }

    // Writes the text to navigation.dat and reads it back through the real parser, so messages
    // carry that file name and a line number. Capturing starts after the file is written and ends
    // before the function returns. It changes whichever space pSpace_ holds at the time.
    Outcome read(const std::string& text)
    {
        testsupport::writeFile("navigation.dat", text);
        testing::internal::CaptureStderr();
        const bool ok = readNavigationConfig(SysPathName("navigation.dat"), *pSpace_);
        return {ok, testing::internal::GetCapturedStderr()};
    }

    // Looked up at each call because several tests replace pSpace_; a reference kept from before
    // would dangle.
    NavManagerImpl& space() { return pSpace_->impl(); }

    std::unique_ptr<NavManager> pSpace_ = navtest::makeSpace();
};
} // namespace

TEST_F(NavigationConfigTest, TheDemoFileSetsEveryValue)
{
    const SysPathName path((testsupport::demoDir() / "data" / "navigation.dat").string());
    // Start from other values so that each line is seen to set its own.
    pSpace_->setLookaheadTime(1.0);
    pSpace_->setCircleObstacleThreshold(9.0f);
    pSpace_->setBarrierObstacleThreshold(9.0f);
    pSpace_->setGroupSeparationThreshold(9.0f);
    pSpace_->setMoveOutOfWayThreshold(9.0f);
    pSpace_->setMoveOutOfWayWaitTime(9.0);
    space().rangeChaseEscapeFactor(9.0f);
    space().maxMajorEvadeCosine(9.0f);
    space().maxLocalIntersectsPerIteration(9);
    pSpace_->clearanceTable().tallestActor(9.0f);
    pSpace_->clearanceTable().sizes(ctl_vector<float>{9.0f});

    testing::internal::CaptureStderr();
    EXPECT_TRUE(readNavigationConfig(path, *pSpace_));
    // Messages go to stderr, so an empty capture shows that no line was complained about.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FLOAT_EQ(space().lookaheadTime(), 5.0f);
    EXPECT_FLOAT_EQ(space().circleObstacleThreshold(), 3.0f);
    EXPECT_FLOAT_EQ(space().barrierObstacleThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(space().groupSeparationThreshold(), 5.0f);
    // The file gives an angle in degrees and the space keeps its cosine; 0.5 is the cosine of 60
    // degrees.
    EXPECT_FLOAT_EQ(space().maxMajorEvadeCosine(), 0.5f);
    EXPECT_EQ(space().maxLocalIntersectsPerIteration(), 75);
    EXPECT_FLOAT_EQ(space().moveOutOfWayThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(space().rangeChaseEscapeFactor(), 0.75f);
    EXPECT_DOUBLE_EQ(space().moveOutOfWayWaitTime(), 1.0);
    // Attribute names become a bit mask, and water alone is bit 10.
    EXPECT_EQ(space().fluidAttributes(), 1u << 10);
    EXPECT_FLOAT_EQ(pSpace_->clearanceTable().tallestActor(), 3.8f);
    EXPECT_EQ(pSpace_->clearanceTable().sizes(), (ctl_vector<float>{0.5f, 1.0f, 2.0f}));
}

TEST_F(NavigationConfigTest, AcceptedValuesReachTheSpace)
{
    // The expected values show the conversions. Keywords match in any case. Angles become cosines:
    // 0 gives 1, 180 gives -1, and 90 gives 0 within rounding. Counts are cut to whole numbers, so
    // 2.9 is 2, and too large a count stops at INT32_MAX. Water and lava together are 0x400 +
    // 0x1000 = 0x1400.
    const struct
    {
        const char* pLine;
        std::function<bool(NavManager&)> check;
    } cases[] = {
        {"LOOKAHEAD_TIME 2.5", [](NavManager& s) { return s.impl().lookaheadTime() == 2.5f; }},
        {"circle_obstacle_threshold 0", [](NavManager& s) { return s.impl().circleObstacleThreshold() == 0.0f; }},
        {"barrier_obstacle_threshold 0.25", [](NavManager& s) { return s.impl().barrierObstacleThreshold() == 0.25f; }},
        {"group_separation_threshold 7", [](NavManager& s) { return s.impl().groupSeparationThreshold() == 7.0f; }},
        {"max_major_evade_angle 90", [](NavManager& s) { return std::fabs(s.impl().maxMajorEvadeCosine()) < 1e-6f; }},
        {"max_major_evade_angle 180", [](NavManager& s) { return s.impl().maxMajorEvadeCosine() == -1.0f; }},
        {"max_major_evade_angle 0", [](NavManager& s) { return s.impl().maxMajorEvadeCosine() == 1.0f; }},
        {"max_local_intersects_per_iteration 2.9",
         [](NavManager& s) { return s.impl().maxLocalIntersectsPerIteration() == 2; }},
        {"max_local_intersects_per_iteration 99999999999",
         [](NavManager& s) { return s.impl().maxLocalIntersectsPerIteration() == INT32_MAX; }},
        {"move_out_of_way_threshold 2", [](NavManager& s) { return s.impl().moveOutOfWayThreshold() == 2.0f; }},
        {"range_chase_escape_factor 1.5", [](NavManager& s) { return s.impl().rangeChaseEscapeFactor() == 1.5f; }},
        {"move_out_of_way_wait_time 0.1", [](NavManager& s) { return s.impl().moveOutOfWayWaitTime() == 0.1; }},
        {"fluid_attributes water lava", [](NavManager& s) { return s.impl().fluidAttributes() == 0x1400u; }},
        {"tallest_actor 5.5", [](NavManager& s) { return s.clearanceTable().tallestActor() == 5.5f; }},
        {"actor_clearances 1.0", [](NavManager& s) { return s.clearanceTable().sizes() == ctl_vector<float>{1.0f}; }},
        // Reals are read as far as they are numbers.
        {"lookahead_time 3.5seconds", [](NavManager& s) { return s.impl().lookaheadTime() == 3.5f; }},
        {"lookahead_time 1 // a comment", [](NavManager& s) { return s.impl().lookaheadTime() == 1.0f; }},
    };
    for (const auto& c : cases)
    {
        // A new space for each row, so a value left by an earlier row cannot pass for this one's.
        pSpace_ = navtest::makeSpace();
        const Outcome outcome = read(std::string(c.pLine) + "\n");
        EXPECT_TRUE(outcome.ok) << c.pLine << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors, "") << c.pLine;
        EXPECT_TRUE(c.check(*pSpace_)) << c.pLine;
    }
}

TEST_F(NavigationConfigTest, ABadLineIsReportedAndEndsTheReading)
{
    // Some rows depend on the order of the steps. The word "soon" reads as 0 and so gets the
    // message for zero. The count 0.9 is cut to 0 before it is checked. NaN is refused by the
    // range check. Twenty sizes and the keyword make 21 items, over the limit of 20. "Speed" is
    // reported in lower case because keywords are lowered before they are matched.
    const struct
    {
        const char* pLine;
        const char* pMessage;
    } cases[] = {
        {"lookahead_time 0", "Lookahead time must be greater than zero"},
        {"lookahead_time soon", "Lookahead time must be greater than zero"},
        {"lookahead_time", "2 items expected"},
        {"lookahead_time 1 2", "2 items expected"},
        {"circle_obstacle_threshold -0.5", "circle_obstacle_threshold must not be negative"},
        {"barrier_obstacle_threshold -1", "barrier_obstacle_threshold must not be negative"},
        {"group_separation_threshold -1", "group_separation_threshold must not be negative"},
        {"max_major_evade_angle 180.5", "max_major_evade_angle must be between 0 and 180"},
        {"max_major_evade_angle -1", "max_major_evade_angle must be between 0 and 180"},
        {"max_major_evade_angle nan", "max_major_evade_angle must be between 0 and 180"},
        {"max_local_intersects_per_iteration 0.9", "max_local_intersects_per_iteration must be greater than 0"},
        {"move_out_of_way_threshold -1", "move_out_of_way_threshold must not be negative"},
        {"range_chase_escape_factor -1", "range_chase_escape_factor must not be negative"},
        {"move_out_of_way_wait_time -1", "move_out_of_way_wait_time must not be negative"},
        {"fluid_attributes water mud", "Unknown attribute: 'mud'"},
        {"tallest_actor 0", "tallest_actor size must be strictly positive"},
        {"actor_clearances 0.5 0.5", "clearance sizes must be in ascending order"},
        {"actor_clearances 0.5 0", "clearance size must be strictly positive"},
        {"actor_clearances 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20", "Too many items: only 20 expected"},
        {"fluid_attributes", "2 items expected"},
        {"Speed 3", "Unrecognised keyword 'speed'"},
    };
    for (const auto& c : cases)
    {
        pSpace_ = navtest::makeSpace();
        // The line after the bad one is never read.
        const Outcome outcome = read(std::string(c.pLine) + "\nlookahead_time 2\n");
        EXPECT_FALSE(outcome.ok) << c.pLine;
        EXPECT_NE(outcome.errors.find(std::string("navigation.dat(1): ")), std::string::npos)
            << c.pLine << ": " << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.pMessage), std::string::npos) << c.pLine << ": " << outcome.errors;
        // 5.0 is the default of a new space. Finding it shows that the second line, which would
        // set 2, was not reached, and in the first rows that the refused value was not stored.
        EXPECT_FLOAT_EQ(space().lookaheadTime(), 5.0f) << c.pLine;
    }
}

TEST_F(NavigationConfigTest, ARefusedLineLeavesItsValuesAndEarlierLinesStay)
{
    const Outcome outcome = read("fluid_attributes lava\n"
                                 "tallest_actor 4\n"
                                 "actor_clearances 0.5 0.5\n"
                                 "fluid_attributes water mud\n");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errors, "navigation.dat(3): clearance sizes must be in ascending order\n");
    // These are the default sizes: the list is checked before it replaces the old one. Equal
    // neighbours such as 0.5 0.5 already break the ascending order.
    EXPECT_EQ(pSpace_->clearanceTable().sizes(), (ctl_vector<float>{0.5f, 1.0f, 2.0f}));
    EXPECT_FLOAT_EQ(pSpace_->clearanceTable().tallestActor(), 4.0f);
    EXPECT_EQ(space().fluidAttributes(), 1u << 12);

    pSpace_ = navtest::makeSpace();
    // Starts from lava so that a half-applied line would show. Water is known, but the unknown mud
    // after it refuses the line, and the mask must not have become water's.
    pSpace_->setFluidAttributes(1u << 12);
    EXPECT_FALSE(read("fluid_attributes water mud\n").ok);
    EXPECT_EQ(space().fluidAttributes(), 1u << 12);
}

TEST_F(NavigationConfigTest, AnEmptyOrMissingFileChangesNothing)
{
    // Blank and comment lines count as nothing to do, and a file made of them is a success.
    EXPECT_TRUE(read("").ok);
    EXPECT_TRUE(read("// only a comment\n\n").ok);
    EXPECT_FLOAT_EQ(space().lookaheadTime(), 5.0f);
    testing::internal::CaptureStderr();
    // A missing file is a success too, without a message, so the space keeps its defaults. This
    // calls the reader directly because read() would create the file first.
    EXPECT_TRUE(readNavigationConfig(SysPathName("no/such/navigation.dat"), *pSpace_));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A later line overwrites an earlier one.
    EXPECT_TRUE(read("lookahead_time 2\nLookAhead_Time 3\n").ok);
    EXPECT_FLOAT_EQ(space().lookaheadTime(), 3.0f);
}

// Does without the fixture, whose SetUp would turn the archive off. The archive is named and its
// mode set before it is switched on, and the path is the one the file has inside it.
TEST(NavigationConfigArchiveTest, TheDemoFileReadsThroughTheDemoArchive)
{
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    UtlAttributeMaskSet& attributes = W4dManager::instance().attributeMaskSet();
    attributes.define("water", 10);
    const auto pSpace = navtest::makeSpace();
    // The file's value equals the default of 5.0, so the space is moved off it first; otherwise a
    // file that was not found, which also returns true, would look like a good reading.
    pSpace->setLookaheadTime(1.0);
    EXPECT_TRUE(readNavigationConfig(SysPathName("data/navigation.dat"), *pSpace));
    EXPECT_FLOAT_EQ(pSpace->impl().lookaheadTime(), 5.0f);
    EXPECT_EQ(pSpace->impl().fluidAttributes(), 1u << 10);
}
