/*
 * Checks when a cached option follows its registry value and when it keeps its own: the tests
 * write the value, then read, set or reload the option.
 */
#include "game/logic/actors/scoringoption.hpp"

#include "system/registry.hpp"

#include <gtest/gtest.h>

namespace
{
void setSetting(std::uint32_t value)
{
    SysRegistry::instance().setIntegerValue("options", "scoring system", value, SysRegistry::CURRENT_USER);
}
} // namespace

TEST(ScoringSystemOption, OneIsOnAnythingElseOffAndTheValueIsKeptUntilAReload)
{
    setSetting(1);
    EXPECT_EQ(scoringSystemOption(), 1);
    setSetting(2);
    EXPECT_EQ(scoringSystemOption(), 1) << "kept from the first read";
    // Now the 2 is read, and as it is not 1 the option turns off.
    EXPECT_EQ(reloadScoringSystemOption(), 0);
    setScoringSystemOption(1);
    EXPECT_EQ(scoringSystemOption(), 1);
    setSetting(1);
    EXPECT_EQ(scoringSystemOption(), 1);
    setSetting(0);
    EXPECT_EQ(reloadScoringSystemOption(), 0);
}

TEST(ScoringSystemOption, SettingReadsTheRegistryOnceFirstThenKeepsTheGivenValue)
{
    setSetting(1);
    // The registry holds 1 here, so a late first read would undo the given 0.
    setScoringSystemOption(0);
    EXPECT_EQ(scoringSystemOption(), 0) << "the given value replaces what was read";
    EXPECT_EQ(reloadScoringSystemOption(), 1);
}
