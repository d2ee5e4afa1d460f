// The timing constants: the defaults, the demo's file and a file that changes some of them.

#include "simulation/simstats.hpp"

#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
void readFromDisk()
{
    SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);
}
} // namespace

TEST(SimStatsTest, TheDemoFileGivesTheUsualConstants)
{
    readFromDisk();
    std::filesystem::create_directories("data");
    std::filesystem::copy_file(testsupport::demoDir() / "data" / "simstats.ini", "data/simstats.ini");
    const SimStats& stats = SimStats::instance();
    EXPECT_DOUBLE_EQ(stats.minComputationTime(), 0.01);
    EXPECT_DOUBLE_EQ(stats.targetRenderInterval(), 0.03);
    EXPECT_DOUBLE_EQ(stats.minProcessUpdateTime(), 0.001);
}

TEST(SimStatsTest, KeysInAnyCaseSetTheirConstantAndTheLastLineWins)
{
    readFromDisk();
    std::filesystem::create_directories("data");
    testsupport::writeFile("data/simstats.ini", "// timing\nMINCOMPUTATIONTIME 0.02\nminComputationTime 0.05\n"
                                                "targetRenderInterval\nminProcessUpdateTime fast\nother 7\n");
    const SimStats& stats = SimStats::instance();
    EXPECT_DOUBLE_EQ(stats.minComputationTime(), 0.05);
    // A key without a value keeps the default; a word that is no number gives 0.
    EXPECT_DOUBLE_EQ(stats.targetRenderInterval(), 0.03);
    EXPECT_DOUBLE_EQ(stats.minProcessUpdateTime(), 0.0);
}

TEST(SimStatsTest, WithoutTheFileTheDefaultsHold)
{
    readFromDisk();
    EXPECT_DOUBLE_EQ(SimStats::instance().minComputationTime(), 0.01);
}
