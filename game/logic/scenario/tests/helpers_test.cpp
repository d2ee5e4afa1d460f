/*
 * Checks the helpers that give the world time and that parse two kinds of script block: lists of
 * type names, and references to an actor and its race. The parsers read from a line tokeniser over
 * a string, and the list tests also look at the line it stops on, since a caller goes on from
 * there. Race names are looked up in the VLLogScenarioImpl singleton, which must be given them
 * first.
 */
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "utility/linetokeniser.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace
{
// Returns the names readTypeList finds. pCurrent, if given, receives the first token of the line
// the tokeniser stopped on, or "<end>" when no tokens are left.
std::vector<std::string> typeList(const std::string& text, std::string* pCurrent = nullptr)
{
    std::istringstream in(text);
    UtlLineTokeniser tokeniser(in, SysPathName("proximity.act"));
    ctl_vector<string> names;
    EXPECT_TRUE(readTypeList(names, tokeniser));
    if (pCurrent)
        *pCurrent = tokeniser.tokens().empty() ? std::string("<end>") : std::string(tokeniser.tokens()[0]);
    return std::vector<std::string>(names.begin(), names.end());
}
} // namespace

TEST(LogicHelpers, WorldTimeNowFollowsTheWorldAndRepeatsWhileFrozen)
{
    W4dManager& world = W4dManager::instance();
    world.setTime(12.5);
    EXPECT_DOUBLE_EQ(worldTimeNow(), 12.5);
    world.freeze(20.0);
    world.setTime(30.0);
    EXPECT_DOUBLE_EQ(worldTimeNow(), 20.0);
    world.setTime(31.0);
    EXPECT_DOUBLE_EQ(worldTimeNow(), 20.0);
    // The times set during the freeze were hidden but not lost: the clock goes on with 31, the
    // last one set.
    world.unfreeze();
    EXPECT_DOUBLE_EQ(worldTimeNow(), 31.0);
    EXPECT_EQ(actorDefaultSetting5(), 5);
    EXPECT_EQ(actorDefaultSetting3(), 3);
}

TEST(LogicHelpers, ATypeListTakesTheNamesInOrderAndStopsOnTheClosingBrace)
{
    std::string current;
    EXPECT_EQ(typeList("type\n{\ngoblin wolf\narcher\n}\nafter\n", &current),
              (std::vector<std::string>{"goblin", "wolf", "archer"}));
    EXPECT_EQ(current, "}") << "the closing line stays current";
    // The word types inside the braces is not taken as a name, and a closing brace counts even
    // with more words behind it.
    EXPECT_EQ(typeList("if_morphed_deactivate_types\n{\ntypes\nbat\n} trailing\n", &current),
              (std::vector<std::string>{"bat"}));
    EXPECT_EQ(current, "}");
}

TEST(LogicHelpers, ATypeListWithoutItsClosingBraceStopsAtTheEndOfTheFile)
{
    std::string current;
    EXPECT_EQ(typeList("type\n{\ngoblin\ndragon bat\n", &current),
              (std::vector<std::string>{"goblin", "dragon", "bat"}));
    EXPECT_EQ(current, "<end>");
    EXPECT_TRUE(typeList("").empty());
}

TEST(LogicHelpers, AnActorReferenceNeedsANameAndARaceTheScenarioKnows)
{
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    VLLogScenarioImpl::instance().setRaceNames(races);
    struct Case
    {
        const char* block;
        bool ok;
        const char* name;
        std::int32_t race;
    };
    // The two lines may come in either order, and no_race is accepted as race 0. An unknown race
    // fails after the name has been written, while a block lacking either line leaves both outputs
    // as they were.
    const Case cases[] = {{"target\n{\nname boss\nrace law\n}\n", true, "boss", 1},
                          {"target\n{\nrace no_race\nname boss\n}\n", true, "boss", 0},
                          {"target\n{\nname boss\nrace chaos\n}\n", false, "boss", -1},
                          {"target\n{\nname boss\n}\n", false, "", -1},
                          {"target\n{\nrace law\n}\n", false, "", -1}};
    for (const Case& c : cases)
    {
        std::istringstream in(c.block);
        UtlLineTokeniser tokeniser(in, SysPathName("script.act"));
        string name;
        std::int32_t race = -1;
        EXPECT_EQ(readActorReference(name, race, tokeniser), c.ok) << c.block;
        EXPECT_EQ(name, c.name) << c.block;
        EXPECT_EQ(race, c.race) << c.block;
    }
}
