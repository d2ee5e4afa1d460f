// The scanner map, the league table and the creature count icon of a skirmish with goblins of both
// races, law the player, driven through the window: blips, a click on the map, the key L, the
// creature count's text; and the lives rank of the league table.

#include "game/screens/ingame/creaturecounticon.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/leaguetable.hpp"
#include "game/screens/ingame/scannermap.hpp"
#include "game/screens/ingame/tests/goblins.hpp"

#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "world/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using ingametest::GoblinBattle;
using screentest::ScreenApp;

TEST(VLGuiLeagueTable, LivesRankOrdersWithoutOverflowAndALimitOfZeroRanksAsOne)
{
    struct Case
    {
        std::int64_t lives;
        double deathTime;
        std::int32_t limit;
        std::int64_t key;
    };
    const Case cases[] = {
        {5, 0.0, 5, 2576980373},       // all lives, never lost one
        {5, 30.0, 5, 2147483675},      // all lives, the last lost at 30 s
        {4, 0.0, 5, 2147483644},       // one life fewer, never lost: still below
        {0, 120.0, 5, -2147483527},    // out at 120 s
        {0, 60.0, 5, -2147483587},     // out at 60 s, below
        {2, 0.0, 3, 2 * 715827882 + 715827881},
        {1, 1e12, 5, 429496729 + 429496728},  // a death time past the step is clamped
        {3, 0.0, 0, 3 * std::int64_t(2147483647) + 2147483646},  // a limit of 0 counts as 1
        {4294967295, 0.0, 5, 4294967295 * std::int64_t(429496729) + 429496728},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLGuiLeagueTable::livesRank(c.lives, c.deathTime, c.limit), c.key)
            << c.lives << " lives, died " << c.deathTime << ", limit " << c.limit;
    EXPECT_GT(VLGuiLeagueTable::livesRank(4294967295, 0.0, 5), VLGuiLeagueTable::livesRank(4294967294, 0.0, 5));
    EXPECT_GT(VLGuiLeagueTable::livesRank(1, 0.0, 5), VLGuiLeagueTable::livesRank(0, 1e9, 5));
}

TEST(VLGuiScannerMap, BlipsAClickOnTheMapAndTheCreatureCountThroughTheWindow)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        VLGuiIngameOverlay& overlay = *battle.battle().overlay();
        ASSERT_NE(overlay.scannerMap(), nullptr) << "the overlay made the scanner map";
        VLGuiScannerMap& map = *overlay.scannerMap();
        EXPECT_EQ(battle.group().scannerMap(), &map);
        // Law's wizard and three goblins; chaos's only while law sees them.
        std::size_t wizards = 1, creatures = 3;
        for (VLLogActor* pActor : VLLogScenario::instance().raceMobileActors(2))
            if (pActor->isSeenByRace(VLPhysRace::RACE_1) && !pActor->isDead())
                ++(pActor->isWizard() ? wizards : creatures);
        app.frames(1);
        EXPECT_EQ(map.blipCount(VLGuiScannerMap::WIZARDS) + map.blipCount(VLGuiScannerMap::FLASHING_WIZARDS), wizards);
        EXPECT_EQ(map.blipCount(VLGuiScannerMap::CREATURES) + map.blipCount(VLGuiScannerMap::FLASHING_CREATURES),
                  creatures);
        EXPECT_EQ(map.blipCount(VLGuiScannerMap::PLACES_OF_POWER), 0u) << "no fog, no places of power";
        screentest::picture("scanner_and_count");

        // The map's centre in window pixels: dialog y runs up.
        const MexPoint2d centre = map.mapTransform().position();
        const int cx = int(centre.x()), cy = 480 - int(centre.y());
        app.moveMouse(cx + 25, cy);
        app.frames(3);
        ASSERT_TRUE(map.isCursorOverMap());
        const MexPoint3d aim = map.cursorWorldPoint();
        // 25 units right of the centre on a map that may turn with the camera.
        const MexTransform2d turn = map.mapTransform();
        MexPoint2d v(centre.x() + 25, centre.y());
        turn.transformInverse(v);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(4);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        screentest::picture("scanner_after_jump");
        EXPECT_NEAR(aim.x(), 10.0 + v.x() / 5.0, 0.2) << "20 x 20 level, 5 map units a metre";
        EXPECT_NEAR(aim.y(), 10.0 - v.y() / 5.0, 0.2);

        // On the ring: taken, no world point.
        app.moveMouse(cx + 53, cy);
        app.frames(3);
        EXPECT_FALSE(map.isCursorOverMap());
        EXPECT_EQ(map.cursorMode(), 0);

        // The creature count: " count/limit ", unchanged frames write nothing.
        ASSERT_NE(overlay.creatureCountIcon(), nullptr);
        VLGuiCreatureCountIcon& count = *overlay.creatureCountIcon();
        VLLogWizard& wizard = static_cast<VLLogWizard&>(*VLLogScenario::instance().localController().wizard());
        const std::string expected =
            " " + std::to_string(wizard.controlledCount()) + "/" + std::to_string(wizard.controlLimit()) + " ";
        EXPECT_EQ(std::string(count.board().text().view()), expected);
        const std::uint32_t changes = count.textChanges();
        app.frames(3);
        EXPECT_EQ(count.textChanges(), changes) << "no new text without a change";
        EXPECT_EQ(count.shownCount(), wizard.controlledCount());
    });
}

TEST(VLGuiLeagueTable, TheKeyLHidesAndShowsTheSkirmishTable)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(2);
        VLGuiIngameOverlay& overlay = *battle.battle().overlay();
        overlay.createLeagueTable();
        ASSERT_NE(overlay.leagueTable(), nullptr);
        VLGuiLeagueTable& table = *overlay.leagueTable();
        app.frames(2);
        const std::string scores(table.scoresText().text().view());
        const std::string names(table.namesText().text().view());
        EXPECT_NE(scores.find("Lives"), std::string::npos) << scores;
        EXPECT_NE(names.find("r1 "), std::string::npos) << names;
        EXPECT_NE(names.find("(computer)"), std::string::npos) << "chaos is the computer's: " << names;
        EXPECT_NE(scores.find("<1>"), std::string::npos) << "the local value through 10558: " << scores;
        EXPECT_TRUE(VLGuiLeagueTable::isShown());
        screentest::picture("league_shown");

        app.key(SDL_SCANCODE_L, true);
        app.frames(1);
        app.key(SDL_SCANCODE_L, false);
        app.frames(2);
        EXPECT_FALSE(VLGuiLeagueTable::isShown());
        EXPECT_FALSE(table.namesText().visible());
        screentest::picture("league_hidden");
        app.key(SDL_SCANCODE_L, true);
        app.frames(1);
        app.key(SDL_SCANCODE_L, false);
        app.frames(2);
        EXPECT_TRUE(VLGuiLeagueTable::isShown());
        EXPECT_TRUE(table.background().visible());
    });
}
