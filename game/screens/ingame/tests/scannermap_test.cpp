// The scanner map, the league table and the creature count icon of a skirmish with goblins of both
// races, law the player, driven through the window: blips, a click on the map, the key L, the
// creature count's text; and the lives rank of the league table.

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/creaturecounticon.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/leaguetable.hpp"
#include "game/screens/ingame/scannermap.hpp"
#include "game/screens/ingame/tests/goblins.hpp"

#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/usererror.hpp"
#include "gui/resourcestring.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "render/colour.hpp"
#include "render/tests/readback.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/camera.hpp"
#include "navigation/mobileactor.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ingametest::GoblinBattle;
using screentest::ScreenApp;

namespace
{
// The window pixel of a world point on the map as it stands.
MexPoint2d pixelOf(const VLGuiScannerMap& map, float x, float y)
{
    // The map's own transform takes map units to dialog units, whose y runs up from the bottom of
    // a 480-high screen. Window y runs down, so dialog y 100 becomes pixel row 380.
    MexPoint2d p = map.worldToMap(x, y).position();
    map.mapTransform().transform(p);
    return MexPoint2d(p.x(), 480.0f - p.y());
}

bool near(std::uint32_t pixel, const RenColour& colour)
{
    // Channels run from 0 to 1 and are rounded to bytes by adding a half before the cut: 0.5 gives
    // 127.5 + 0.5 = 128.
    return rentest::near(pixel, int(colour.r() * 255 + 0.5f), int(colour.g() * 255 + 0.5f), int(colour.b() * 255 + 0.5f));
}

// The colour within 2 pixels of the point.
bool colourNear(const rentest::Frame& frame, const MexPoint2d& at, const RenColour& colour)
{
    // Searches a square of 5 x 5 pixels, which absorbs rounding of the blip's place. The point
    // must lie at least 2 pixels inside the frame, since a negative coordinate would wrap to a
    // huge unsigned one.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (near(frame.at(std::uint32_t(int(at.x()) + dx), std::uint32_t(int(at.y()) + dy)), colour))
                return true;
    return false;
}

// The actor taken there at once, its navigation body with it.
void place(VLLogActor& actor, float x, float y)
{
    // The cast to a reference throws for an actor that is not mobile, so a wrong actor ends the
    // test here.
    auto& mobile = dynamic_cast<VLLogMobileActor&>(actor);
    if (mobile.hasNavActor())
        mobile.navActor().stop();
    W4dEntity& entity = *actor.pEntity();
    // The plans of the old walk go before the new position is set; a plan left running could carry
    // the entity away from it in the next frames.
    entity.entityPlanForEdit().clearMotionPlans();
    MexPoint3d at;
    actor.position(&at);
    // The height is kept from the old position, so the actor moves in the plane alone.
    entity.globalTransform(MexTransform3d(MexPoint3d(x, y, at.z())));
    entity.clearIntersectingDomains();
    if (mobile.hasNavActor())
    {
        // The navigation body takes its place from the entity, so this has to follow the entity's
        // move.
        mobile.navActor().synchroniseWithEntity();
        mobile.navActor().setMotionMode(0);
    }
}

const RenColour white(1.0f, 1.0f, 1.0f, 1.0f);

// The player's move order at the front of the actor's queue, or none (goblins go for the apple
// by themselves).
const VLLogMoveToOperation* userMove(const VLLogActor& actor)
{
    // An empty queue has no front to look at. A front order of another kind, or a move the actor
    // chose itself, also gives null.
    if (actor.strategyQueue().isEmpty())
        return nullptr;
    const auto* pMove = dynamic_cast<const VLLogMoveToOperation*>(actor.strategyQueue().front());
    return pMove && pMove->isUserOrder() ? pMove : nullptr;
}

// Where the camera's view axis comes down to the height.
MexPoint2d lookedAt(float height)
{
    const MexTransform3d& global = VLLogCameras::instance().currentCamera().globalTransform();
    // The point one unit along the camera's x axis gives a second point on the view line. With the
    // camera at height 20, that point at 19.5 and a ground height of 0, t is 20 / 0.5 = 40, so the
    // ground is met 40 units along. The axis must not be level, or the divisor is zero.
    MexPoint3d p(1, 0, 0);
    global.transform(p);
    const MexPoint3d c = global.position();
    const double t = (c.z() - height) / (c.z() - p.z());
    return MexPoint2d(float((1 - t) * c.x() + t * p.x()), float((1 - t) * c.y() + t * p.y()));
}

MexVec2 xBasisOf(const VLGuiScannerMap& map)
{
    // An x component near 1 means the map is not turned, so that pixels to the right of its centre
    // are metres to the east. Tests that count on this assert it first.
    MexVec2 x;
    map.mapTransform().xBasis(x);
    return x;
}

// Each row's line, the gap and its value as shown fit between the names' x and the right edge.
void expectValuesClearOfNames(const VLGuiLeagueTable& table)
{
    // Splits at newlines and keeps empty lines, so n newlines give n + 1 lines. The exchange hands
    // over the finished line and leaves an empty one to go on with.
    const auto split = [](const string& text) {
        std::vector<std::string> lines;
        std::string line;
        for (const char c : text.view())
            if (c == '\n')
                lines.push_back(std::exchange(line, std::string()));
            else
                line += c;
        lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> names = split(table.namesText().text());
    const std::vector<std::string> values = split(table.scoresText().text());
    // Equal counts keep values[i] in range below. A failed assertion leaves this helper alone; the
    // calling test goes on.
    ASSERT_EQ(names.size(), values.size());
    // 70 is the x at which leagueDialog places the names, so the tables measured here must start
    // their names there too.
    const double room = table.rightEdge() - 70.0;
    for (std::size_t i = 1; i < names.size(); ++i)
    {
        float nameWidth = 0.0f, valueWidth = 0.0f, height = 0.0f;
        table.namesText().measure(names[i], &nameWidth, &height);
        table.scoresText().measure(values[i], &valueWidth, &height);
        // The gap is 10 units and the 0.01 allows for float rounding. In a room of 130, a name of
        // 90 fits with a value of 30, while a name of 91 does not.
        EXPECT_LE(nameWidth + 10.0 + valueWidth, room + 0.01) << names[i] << " | " << values[i];
    }
}

// A dialog of a league table at the demo's places, with the table item's size lines given.
std::string leagueDialog(const std::string& name, const std::string& sizes)
{
    // The size lines go in just before the table item's closing brace, so each needs its own
    // newline at the end. An entry left out of them is simply missing from the item.
    return "dialog " + name + "\n{\n    viewport_rect 0 0 640 480\n    texture_group permanent\n"
           "    item League_Table\n    {\n        BackgroundItemTag Back\n"
           "        NamesTextItemTag Names\n        ScoresTextItemTag Scores\n" + sizes + "    }\n"
           "    item Back\n    {\n        model league_table_back\n        position 70 470\n"
           "        depth 3\n    }\n"
           "    item Names\n    {\n        position 70 470\n        depth 2\n"
           "        font gui/fonts/caption_idle.fnt\n        halign left\n    }\n"
           "    item Scores\n    {\n        position 250 470\n        depth 2\n"
           "        font gui/fonts/caption_idle.fnt\n        halign right\n    }\n}\n";
}
} // namespace

TEST(VLGuiLeagueTable, LivesRankOrdersWithoutOverflowAndALimitOfZeroRanksAsOne)
{
    struct Case
    {
        std::int64_t lives;
        double deathTime;
        std::int32_t limit;
        std::int64_t key;
    };
    // The expected keys follow one pattern. A step is 2147483647 / limit, cut to a whole number,
    // so 429496729 for a limit of 5. Lives count one step each, plus the death time, or step - 1
    // when no life was lost: 5 x 429496729 + 30 = 2147483675. Without lives the key is -2147483647
    // plus the death time, so a later exit ranks higher.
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
    // At the top of the 32-bit range one life must still make a difference, which needs the
    // product in 64 bits.
    EXPECT_GT(VLGuiLeagueTable::livesRank(4294967295, 0.0, 5), VLGuiLeagueTable::livesRank(4294967294, 0.0, 5));
    // Even a very late exit stays below a player who still has one life, because the keys without
    // lives start from so far below zero.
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
        // Chaos's actors are added to law's fixed numbers by what law sees at this moment. The
        // conditional picks which of the two counters the increment goes to.
        for (VLLogActor* pActor : VLLogScenario::instance().raceMobileActors(2))
            if (pActor->isSeenByRace(VLPhysRace::RACE_1) && !pActor->isDead())
                ++(pActor->isWizard() ? wizards : creatures);
        app.frames(1);
        // A mobile actor may be in the plain or the flashing group, depending on recent damage, so
        // the two are added before comparing.
        EXPECT_EQ(map.blipCount(VLGuiScannerMap::WIZARDS) + map.blipCount(VLGuiScannerMap::FLASHING_WIZARDS), wizards);
        EXPECT_EQ(map.blipCount(VLGuiScannerMap::CREATURES) + map.blipCount(VLGuiScannerMap::FLASHING_CREATURES),
                  creatures);
        EXPECT_EQ(map.blipCount(VLGuiScannerMap::PLACES_OF_POWER), 0u) << "the level has no place of power";
        EXPECT_EQ(map.fogOnMapStages(), VLLogScenario::instance().fogOfWarEnabled())
            << "the fog lies on the map picture's second stage";
        screentest::picture("scanner_and_count");

        // The map's centre in window pixels: dialog y runs up.
        const MexPoint2d centre = map.mapTransform().position();
        // Mouse positions are window pixels, so the dialog's upward y is turned over here as in
        // pixelOf.
        const int cx = int(centre.x()), cy = 480 - int(centre.y());
        app.moveMouse(cx + 25, cy);
        app.frames(3);
        ASSERT_TRUE(map.isCursorOverMap());
        // The world point is read before the press, since the jump moves the camera and may turn
        // the map with it.
        const MexPoint3d aim = map.cursorWorldPoint();
        // 25 units right of the centre on a map that may turn with the camera.
        const MexTransform2d turn = map.mapTransform();
        MexPoint2d v(centre.x() + 25, centre.y());
        // The inverse takes the pixel offset back to the unturned map. On a map that is not
        // turned, v is (25, 0) and the expected point (10 + 25 / 5, 10) = (15, 10). The minus for
        // y below is there because map y runs against world y.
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
        // The counter of text writes is taken before three idle frames; comparing the text alone
        // would not reveal a rewrite with the same content.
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
        // The table is asked for explicitly here, and the null check guards the reference bound to
        // it below.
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

        // Press, one frame, release, two frames make a single stroke, which must toggle the table
        // once.
        app.key(SDL_SCANCODE_L, true);
        app.frames(1);
        app.key(SDL_SCANCODE_L, false);
        app.frames(2);
        EXPECT_FALSE(VLGuiLeagueTable::isShown());
        EXPECT_FALSE(table.namesText().visible());
        screentest::picture("league_hidden");
        // The second stroke must bring the table back. The shown state is read through a static
        // function, not from this table, so the items' own visibility is checked beside it.
        app.key(SDL_SCANCODE_L, true);
        app.frames(1);
        app.key(SDL_SCANCODE_L, false);
        app.frames(2);
        EXPECT_TRUE(VLGuiLeagueTable::isShown());
        EXPECT_TRUE(table.background().visible());
    });
}

TEST(VLGuiScannerMap, BlipsStandWhereTheirActorsAreInTheirColoursUnclippedAndFlashByTheWorldClock)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        VLGuiScannerMap& map = *battle.battle().overlay()->scannerMap();
        const VLPhysGeneralData& colours = VLPhysDataParser::instance().generalData();
        // The places and offsets below are read as if the map were not turned, so a turned map
        // stops the test here.
        ASSERT_NEAR(xBasisOf(map).x(), 1.0f, 1e-3f) << "the camera looks along world -y";
        const MexPoint2d centre(map.mapTransform().position().x(), 480.0f - map.mapTransform().position().y());

        // A law goblin at the level's centre, another in its corner: 50 x sqrt 2 from the centre,
        // past the ring.
        const std::vector<VLLogActor*> law = GoblinBattle::goblins(1);
        // A selected actor's blip is white, so a selection left over would hide the race colour
        // looked for.
        battle.selection().clearSelection();
        place(*law[0], 10, 10);
        place(*law[1], 0, 0);
        app.frames(2);
        const MexPoint2d corner = pixelOf(map, 0, 0);
        EXPECT_NEAR(std::hypot(corner.x() - centre.x(), corner.y() - centre.y()), 70.7, 0.5);
        EXPECT_NEAR(pixelOf(map, 10, 10).x(), centre.x(), 0.5);
        // The colour checks that follow, down to chaos's goblins, read this one picture, so they
        // describe the same moment.
        rentest::Frame frame = screentest::picture("scanner_blips");
        EXPECT_TRUE(colourNear(frame, centre, colours.raceScannerColour(1))) << "a race-1 dot at the centre";
        EXPECT_TRUE(colourNear(frame, corner, colours.raceScannerColour(1))) << "not clipped to the disc";

        // Chaos's goblins: a blip in the enemy colour only while law sees them.
        std::size_t seen = 0;
        for (VLLogActor* pGoblin : GoblinBattle::goblins(2))
        {
            MexPoint3d at;
            pGoblin->position(&at);
            const bool shown = colourNear(frame, pixelOf(map, at.x(), at.y()), colours.enemyScannerColour(2));
            EXPECT_EQ(shown, pGoblin->isSeenByRace(VLPhysRace::RACE_1)) << at;
            // Adds 1 for a blip that is shown and 0 otherwise. The check after the loop demands at
            // least one, or the loop could pass on hidden goblins alone.
            seen += shown;
        }
        EXPECT_GT(seen, 0u);

        // Selected: white.
        battle.selection().select(*law[0]);
        app.frames(2);
        frame = screentest::picture("scanner_selected");
        EXPECT_TRUE(colourNear(frame, centre, white));
        // Finding white is not enough: the race colour must be gone too, which proves the blip was
        // recoloured and not drawn over in part.
        EXPECT_FALSE(colourNear(frame, centre, colours.raceScannerColour(1)));

        // Law's wizard, damaged a moment ago, flashes: drawn only in the first quarter second of
        // each half second of world time.
        battle.selection().clearSelection();
        VLLogActor& wizard = *VLLogScenario::instance().localController().wizard();
        // The damage comes from race 2 and is a single point, enough to make the blip flash
        // without aiming to kill the wizard.
        wizard.takeDamage(1, VLPhysRace::RACE_2, true);
        struct Case
        {
            double worldTime;
            bool drawn;
        };
        // What counts is the time within its half second: 40.1 leaves 0.1 and 40.74 leaves 0.24,
        // both under 0.25 and drawn; 40.3 leaves 0.3 and 40.76 leaves 0.26, both hidden.
        const Case cases[] = {{40.1, true}, {40.3, false}, {40.74, true}, {40.76, false}};
        MexPoint3d at;
        wizard.position(&at);
        for (const Case& c : cases)
        {
            // Freezing the world clock puts the frame exactly at the case's time, however long the
            // frame really takes.
            W4dManager::instance().freeze(c.worldTime);
            app.frames(1);
            // The wizard stays counted as flashing in the hidden part of the cycle as well; the
            // picture alone tells the two parts apart.
            EXPECT_EQ(map.blipCount(VLGuiScannerMap::FLASHING_WIZARDS), 1u);
            frame = screentest::picture("scanner_flash");
            EXPECT_EQ(colourNear(frame, pixelOf(map, at.x(), at.y()), colours.raceScannerColour(1)), c.drawn)
                << "world time " << c.worldTime;
        }
        // The clock runs again before the battle is taken down.
        W4dManager::instance().unfreeze();
    });
}

TEST(VLGuiScannerMap, ALeftPressJumpsTheCameraOnceARightReleaseMovesTheSelectionAndTheRingDoesNothing)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        VLGuiScannerMap& map = *battle.battle().overlay()->scannerMap();
        ASSERT_NEAR(xBasisOf(map).x(), 1.0f, 1e-3f) << "the camera looks along world -y";
        const int cx = int(map.mapTransform().position().x()), cy = 480 - int(map.mapTransform().position().y());
        VLLogCameras& cameras = VLLogCameras::instance();
        // Asks for the current camera on each call, so later calls see where a jump has taken it.
        const auto cameraAt = [&cameras] { return cameras.currentCamera().globalTransform().position(); };

        // 25 pixels right of the centre: 5 metres east of the level's centre.
        app.moveMouse(cx + 25, cy);
        app.frames(2);
        ASSERT_TRUE(map.isCursorOverMap());
        EXPECT_EQ(battle.group().hoveredTarget(), &map);
        EXPECT_NEAR(map.cursorWorldPoint().x(), 15.0f, 0.25f);
        EXPECT_NEAR(map.cursorWorldPoint().y(), 10.0f, 0.25f);
        const MexPoint3d before = cameraAt();
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(2);
        // Read while the button is still down, so the jump has to come from the press and not from
        // the release.
        const MexPoint3d jumped = cameraAt();
        EXPECT_GT(jumped.x() - before.x(), 1.0f) << "the camera went east";
        // The view axis is followed down to the height of the point under the cursor, which makes
        // the comparison hold on ground that is not at 0.
        const MexPoint2d aim = lookedAt(map.cursorWorldPoint().z());
        EXPECT_NEAR(aim.x(), 15.0f, 0.5f) << "and looks at the point on the ground";
        EXPECT_NEAR(aim.y(), 10.0f, 0.5f);
        screentest::picture("scanner_jumped");
        // Moved over the map with the button held: no second jump.
        app.moveMouse(cx - 20, cy + 10);
        app.frames(3);
        EXPECT_LT(cameraAt().sqrEuclideanDistance(jumped), 0.01f);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        // A double click there is not taken either.
        SDL_Event twice{};
        twice.type = SDL_MOUSEBUTTONDOWN;
        twice.button.windowID = app.window().id();
        twice.button.button = SDL_BUTTON_LEFT;
        twice.button.state = SDL_PRESSED;
        twice.button.clicks = 2;
        twice.button.x = cx - 20;
        twice.button.y = cy + 10;
        SDL_PushEvent(&twice);
        app.frames(2);
        EXPECT_LT(cameraAt().sqrEuclideanDistance(jumped), 0.01f) << "a double click moves nothing";
        // Releases the button that the pushed event pressed, so that the next steps start with
        // none held.
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);

        // A right release over the map orders the selected goblin there.
        VLLogActor& goblin = *GoblinBattle::goblins(1)[0];
        // Leaves this goblin as the sole one selected, so the order given on the map must land in
        // its queue.
        battle.selection().clearSelection();
        battle.selection().select(goblin);
        app.moveMouse(cx + 25, cy);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.frames(2);
        EXPECT_EQ(userMove(goblin), nullptr) << "the press gives nothing";
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(2);
        const VLLogMoveToOperation* pMove = userMove(goblin);
        ASSERT_NE(pMove, nullptr);
        // The limit is on the squared distance, so the destination may be up to 1 metre from (15,
        // 10).
        EXPECT_LT(MexPoint2d(pMove->destination().x(), pMove->destination().y()).sqrDistance(MexPoint2d(15, 10)), 1.0f)
            << pMove->destination();

        // On the ring: the scanner keeps the pointer, shows the default cursor, clicks do nothing.
        VLLogActor& other = *GoblinBattle::goblins(1)[1];
        battle.selection().clearSelection();
        battle.selection().select(other);
        app.moveMouse(cx, cy - 53);
        app.frames(2);
        EXPECT_FALSE(map.isCursorOverMap());
        EXPECT_EQ(battle.group().hoveredTarget(), &map) << "no pointer for the world";
        EXPECT_EQ(map.cursorMode(), 0);
        // The camera's place is taken afresh after the pointer has reached the ring; both buttons
        // are then clicked and neither may move it.
        const MexPoint3d still = cameraAt();
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.frames(1);
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(2);
        EXPECT_LT(cameraAt().sqrEuclideanDistance(still), 0.01f);
        EXPECT_EQ(userMove(other), nullptr) << "not to the point last over the map";
        screentest::picture("scanner_ring");
    });
}

TEST(VLGuiCreatureCountIcon, ASummonedGoblinCountsOnTheNextFrameAndTheWizardGoneReadsNaught)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(2);
        VLGuiCreatureCountIcon& count = *battle.battle().overlay()->creatureCountIcon();
        auto& wizard = static_cast<VLLogWizard&>(*VLLogScenario::instance().localController().wizard());
        const std::int32_t limit = wizard.controlLimit();
        // A limit above 4 leaves room for the fourth goblin, so the new count is not mixed up with
        // a full army.
        ASSERT_GT(limit, 4);
        const std::string limitText = std::to_string(limit);
        EXPECT_EQ(std::string(count.board().text().view()), " 3/" + limitText + " ");

        VLLogMobileActor* pGoblin = nullptr;
        // The goblin is made directly in law's process, without a spell, and the icon has to find
        // the new count by itself.
        ASSERT_TRUE(VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(VLPhysRace::RACE_1),
                                                       "goblin", MexTransform3d(MexPoint3d(6, 6, 0)), 30,
                                                       VLLogActor::CREATURE, &pGoblin));
        // Taken after the goblin is made but before a frame runs, so the increase of exactly 1
        // belongs to the update in the next frame.
        const std::uint32_t changes = count.textChanges();
        app.frames(1);
        EXPECT_EQ(std::string(count.board().text().view()), " 4/" + limitText + " ");
        EXPECT_EQ(count.textChanges(), changes + 1);
        EXPECT_EQ(std::string(count.toolTipText().view()), "4 of " + limitText + " creatures");
        screentest::picture("creature_count_summoned");

        // The reference is dead from here on, which is why the limit was copied into a text
        // beforehand. The icon must notice the loss and show zeros for both numbers.
        delete &wizard;
        app.frames(2);
        EXPECT_EQ(std::string(count.board().text().view()), " 0/0 ");
        EXPECT_EQ(std::string(count.toolTipText().view()), "0 of 0 creatures");
        screentest::picture("creature_count_no_wizard");
    });
}

TEST(VLGuiLeagueTable, RowsRankByLivesRefreshOnceARealSecondPausedOrNot)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(2);
        VLGuiIngameOverlay& overlay = *battle.battle().overlay();
        overlay.createLeagueTable();
        VLGuiLeagueTable& table = *overlay.leagueTable();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(table.refreshCount(), 1u) << "laid out once at construction";
        // Skips the first character of the names and takes the next two, the row's race label such
        // as "r1".
        const auto firstRow = [&table] {
            const std::string names(table.namesText().text().view());
            return names.substr(1, 2);
        };
        // Equal lives, neither lost: cast order.
        const VLLogCastOfCharacters& cast = *VLLogScenario::instance().castOfCharacters();
        // The expected first row comes from the cast itself, so the test does not depend on which
        // race the cast lists first.
        const std::int32_t firstOfCast = VLLogScenario::instance().raceByName(cast.characters()[0]->label().name.view());
        EXPECT_EQ(firstRow(), "r" + std::to_string(firstOfCast));
        // The demo table holds the longest class name with the computer suffix, clear of the map.
        const std::string shown(table.namesText().text().view());
        // The suffix comes from the same string resources as the game's texts, so the check does
        // not hold a copy of its wording.
        const std::string suffix(GuiResourceString(10570).text().view());
        EXPECT_NE(shown.find("Wizard of Chaos" + suffix), std::string::npos) << shown;
        EXPECT_EQ(shown.find("..."), std::string::npos) << shown;
        EXPECT_LT(table.rightEdge(), 404.0) << "the scanner map's ring starts there";
        expectValuesClearOfNames(table);

        // The first of the cast out: it drops below the other, seen at the next refresh, which
        // comes a real second later even with the game paused.
        VLLogGameData& data = VLLogScenario::instance().gameData();
        // Zero lives give a negative rank key, which puts this race below the one that still has
        // lives.
        data.setLives(firstOfCast, 0);
        SimManager::instance().simTime().pause();
        // Runs frames with a pause of 10 ms each, at most 1000 times, so a table that never
        // refreshes makes this return false after some ten seconds instead of hanging.
        const auto waitFor = [&](std::uint32_t refreshes) {
            for (int i = 0; i < 1000 && table.refreshCount() < refreshes; ++i)
            {
                app.frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return table.refreshCount() >= refreshes;
        };
        // The construction counted as refresh 1, so waiting for 3 covers two further ones and lets
        // the interval be timed.
        ASSERT_TRUE(waitFor(3));
        EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0)
            << "two refreshes after the first take two seconds";
        // The races are 1 and 2, so 3 minus one gives the other: 3 - 1 = 2 and 3 - 2 = 1.
        EXPECT_EQ(firstRow(), "r" + std::to_string(3 - firstOfCast));
        SimManager::instance().simTime().resume();
        screentest::picture("league_ranked");
    });
}

// A narrower table: the computer's name is cut to what its suffix leaves and keeps the suffix;
// the local wizard's row, with no suffix, holds the same length of name whole and is the widest,
// its value as shown ("<1>") clear of its name.
TEST(VLGuiLeagueTable, ANameWiderThanItsRowIsCutBeforeTheComputerSuffix)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(2);
        // The dialog has to be read in before its data can be looked up by name below.
        screentest::readDialogs(leagueDialog("League_Narrow", "        WidthBorder 6\n        TableMaxWidth 130\n"
                                                              "        NameToScoreGap 10\n"
                                                              "        TruncatedNameEnd IDS_TRUNCATED_NAME_END\n"));
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("League_Narrow");
        // This table is built straight from the dialog data under the battle's scaffold root. As
        // the later local it is destroyed before the battle that owns the root.
        VLGuiLeagueTable table(dialog, dialog.itemData("League_Table"), battle.scaffold().root());
        const std::string names(table.namesText().text().view());
        const std::string suffix(GuiResourceString(10570).text().view());
        EXPECT_NE(names.find("Wizard of Law"), std::string::npos) << names;
        // The three checks together fix where the cut falls: law's name is whole, chaos's is not,
        // and the dots stand directly before the suffix.
        EXPECT_EQ(names.find("Wizard of Law..."), std::string::npos) << names;
        EXPECT_EQ(names.find("Wizard of Chaos"), std::string::npos) << names;
        EXPECT_NE(names.find("..." + suffix), std::string::npos) << names;
        expectValuesClearOfNames(table);
        app.frames(2);
        screentest::picture("league_narrow");
    });
}

TEST(VLGuiLeagueTable, SizesMissingFromTheItemReadNaughtWithOneWarning)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(2);
        // The width is a word instead of a number and the other sizes are absent, so both kinds of
        // unusable entry are covered.
        screentest::readDialogs(leagueDialog("League_Bare", "        TableMaxWidth wide\n"));
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("League_Bare");
        BaseUserError& errors = BaseUserError::instance();
        // Counted after the dialog is read and looked up, so the one extra warning must come from
        // building the table, however many sizes are missing.
        const std::uint32_t warnings = errors.warningCount();
        VLGuiLeagueTable table(dialog, dialog.itemData("League_Table"), battle.scaffold().root());
        EXPECT_EQ(errors.warningCount(), warnings + 1);
        // Every name is cut to its end alone: nothing fits in a row of width 0.
        const std::string names(table.namesText().text().view());
        // The race label remains even when no part of the name fits, so a row can still be told
        // from the others.
        EXPECT_NE(names.find("r1 "), std::string::npos) << names;
        EXPECT_EQ(names.find("Wizard"), std::string::npos) << names;
    });
}
