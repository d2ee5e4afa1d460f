// The battle's cursor targets driven through the window: a skirmish with goblins of both races and
// an apple near law's wizard, law the player. Hovering, clicking, double-clicking, Alt on the
// ground, the ground's warning and a picked-up apple.

#include "game/screens/ingame/actorcursortarget.hpp"
#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/terraincursortarget.hpp"
#include "game/screens/ingame/terraintrackermapper.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/data/handheldobjectdata.hpp"
#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/camera.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/scene.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using screentest::ScreenApp;

namespace
{
const char* const scenario = "data/scenarios/greenvale/skirmish_goblins.scn";

// Law's goblins about its wizard, chaos's close by, an apple on open grass.
const char* const goblinsScenario = R"(races
{
    race law pc
    race chaos ai
}

dispositions
{
    enemies law chaos
}

race
{
    name law
    camera vl_zenith position 5 5
    actor wizard_law position 4 4
    actor goblin position 6 4
    actor goblin position 7 5.5
    actor goblin position 5 6.5
}

race
{
    name chaos
    ai_profile qb1
    actor wizard_chaos position 15 6 spell_tactics wander
    actor goblin position 8 7
    actor goblin position 3 7
}

objects
{
    food apple position 9 3
}
)";

struct Battle
{
    Battle()
    {
        SysMetaFile::setUseMetaFile(false);
        testsupport::writeFile(scenario, goblinsScenario);
        ingametest::readModels();
        VLLogGameData data = ingametest::skirmishData(scenario);
        data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
        data.setLives(1, 1);
        data.setLives(2, 1);
        ctl_pvector<VLLogRaceData> races;
        races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
        races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
        VLLogScenario::instance().setRaceNames(races);
        pBattle = std::make_unique<VLGuiIngame>(data, cast, sheet, false);
        // Slow, so that nobody walks far while the pointer looks for them.
        SimManager::instance().simTime().rate(0.05);
        EXPECT_FALSE(pBattle->mainMenuRequested()) << "the scenario loads";
        pBattle->activateScaffold();
    }
    ~Battle()
    {
        pBattle.reset();
        VLLogScenario::instance().setRaceNames({});
        VLLogScenario::instance().setCastOfCharacters(nullptr);
    }
    VLGuiIngameScaffold& scaffold() const { return pBattle->ingameScaffold(); }
    VLGuiIngameCommandGroup& group() const { return scaffold().commandGroup(); }
    VLGuiActorResource& selection() const { return group().actorResource(); }

    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    std::unique_ptr<VLGuiIngame> pBattle;
    screentest::FrameResponder running{[this] { pBattle->update(); }};
};

std::vector<VLLogActor*> goblins(std::int32_t race)
{
    std::vector<VLLogActor*> found;
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == "goblin")
            found.push_back(pActor);
    return found;
}

// The window pixel of a world point through the battle's camera.
MexPoint2d screenOf(const Battle& battle, const MexPoint3d& point)
{
    const W4dCamera& camera = *battle.scaffold().viewport().pCamera();
    MexPoint3d inCamera = point;
    camera.globalTransform().transformInverse(inCamera);
    return camera.pRenCamera().project(inCamera, RenRect{0, 0, 640, 480});
}

// The second press and release of a double click, as SDL reports them.
void secondClick(ScreenApp& app, const MexPoint2d& at)
{
    for (const bool down : {true, false})
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = app.window().id();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 2;
        event.button.x = int(at.x());
        event.button.y = int(at.y());
        SDL_PushEvent(&event);
    }
}

// A pixel over the actor: the pointer there hovers its target.
std::optional<MexPoint2d> pointerOver(ScreenApp& app, const Battle& battle, VLLogActor& actor)
{
    MexPoint3d at;
    actor.position(&at);
    const MexPoint2d centre = screenOf(battle, MexPoint3d(at.x(), at.y(), at.z() + 0.3));
    for (int dy : {0, -4, 4, -8, 8})
        for (int dx : {0, -4, 4})
        {
            const MexPoint2d p(centre.x() + dx, centre.y() + dy);
            app.moveMouse(int(p.x()), int(p.y()));
            app.frames(2);
            const auto* pTarget = dynamic_cast<const VLGuiActorCursorTarget*>(battle.group().hoveredTarget());
            if (pTarget && pTarget->actor() == &actor)
                return p;
        }
    return std::nullopt;
}
} // namespace

TEST(VLGuiActorCursorTarget, HoverHighlightsAndClicksSelectThroughTheTranslator)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        const std::vector<VLLogActor*> law = goblins(1);
        const std::vector<VLLogActor*> chaos = goblins(2);
        ASSERT_EQ(law.size(), 3u);
        ASSERT_EQ(chaos.size(), 2u);
        VLLogActor& goblin = *law[0];

        const std::optional<MexPoint2d> over = pointerOver(app, battle, goblin);
        ASSERT_TRUE(over) << "the pointer finds law's first goblin";
        EXPECT_EQ(goblin.selectionState(), VLLogSelection::TEMPORARY_SELECTED);
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), VLGuiCursorMode::SELECT_ACTOR);
        app.key(SDL_SCANCODE_LSHIFT, true);
        app.frames(2);
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), VLGuiCursorMode::SELECT_GROUP);
        app.key(SDL_SCANCODE_LSHIFT, false);
        screentest::picture("goblin_hovered");

        // Leaving for the ground unmarks it.
        app.moveMouse(600, 420);
        app.frames(2);
        EXPECT_EQ(goblin.selectionState(), VLLogSelection::NOT_SELECTED);
        EXPECT_NE(dynamic_cast<VLGuiTerrainCursorTarget*>(battle.group().hoveredTarget()), nullptr);
        EXPECT_TRUE(battle.group().terrainTrackerMapper().hadPick());

        // Nothing selected: a right release on the ground is refused.
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(2);
        EXPECT_TRUE(battle.selection().isEmpty());

        app.moveMouse(int(over->x()), int(over->y()));
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        ASSERT_EQ(battle.selection().selectionSize(), 1u);
        EXPECT_TRUE(battle.selection().isSelected(goblin));
        EXPECT_EQ(goblin.selectionState(), VLLogSelection::PERMANENT_SELECTED);
        screentest::picture("goblin_selected");

        // A double click selects every law goblin on screen; its closing release is swallowed.
        VLGuiPCActorCursorTarget::setDoubleClickLatch(false);
        battle.selection().clearSelection();
        const std::optional<MexPoint2d> again = pointerOver(app, battle, goblin);
        ASSERT_TRUE(again);
        app.click(int(again->x()), int(again->y()));
        app.frames(1);
        secondClick(app, *again);
        app.frames(2);

        for (VLLogActor* pGoblin : law)
            EXPECT_TRUE(battle.selection().isSelected(*pGoblin)) << "every law goblin on screen";
        for (VLLogActor* pGoblin : chaos)
            EXPECT_FALSE(battle.selection().isSelected(*pGoblin));
        EXPECT_FALSE(VLGuiPCActorCursorTarget::doubleClickLatch()) << "the closing release cleared it";
        screentest::picture("goblins_double_clicked");
    });
}

TEST(VLGuiTerrainCursorTarget, RightReleaseMovesTheSelectionAndAltLeftMovesTheCamera)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        VLLogActor& goblin = *goblins(1)[0];
        battle.selection().select(goblin);
        // The pointer on open ground, away from anyone.
        const auto toGround = [&] {
            for (const auto& [x, y] : {std::pair{500, 400}, {560, 300}, {120, 420}, {300, 450}, {600, 440}})
            {
                app.moveMouse(x, y);
                app.frames(2);
                if (dynamic_cast<VLGuiTerrainCursorTarget*>(battle.group().hoveredTarget()))
                    return;
            }
        };
        toGround();
        screentest::picture("ground");

        auto* pGround = dynamic_cast<VLGuiTerrainCursorTarget*>(battle.group().hoveredTarget());
        ASSERT_NE(pGround, nullptr) << (battle.group().hoveredTarget() ? battle.group().hoveredTarget()->name().c_str() : "none")
                                    << " had pick " << battle.group().terrainTrackerMapper().hadPick();
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), VLGuiCursorMode::MOVE_TO);
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frames(2);
        EXPECT_FALSE(goblin.strategyQueue().isEmpty()) << "sent to the ground point";

        VLLogCameras& cameras = VLLogCameras::instance();
        cameras.follow(&goblin);
        app.frames(1);
        toGround();
        pGround = dynamic_cast<VLGuiTerrainCursorTarget*>(battle.group().hoveredTarget());
        ASSERT_NE(pGround, nullptr);
        const MexPoint3d clicked = pGround->point();
        const MexPoint3d before = cameras.currentCamera().globalTransform().position();
        app.key(SDL_SCANCODE_LALT, true);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        app.key(SDL_SCANCODE_LALT, false);
        EXPECT_FALSE(cameras.isFollowingActor());
        // Facing along the line from where it was to the point.
        const MexTransform3d& global = cameras.currentCamera().globalTransform();
        EXPECT_NE(global.position(), before);
        MexVec3 facing(1, 0, 0);
        global.transform(facing);
        const MexVec3 along(clicked.x() - before.x(), clicked.y() - before.y(), clicked.z() - before.z());
        EXPECT_GT(facing.x() * along.x() + facing.y() * along.y(), 0.0) << "it faces the clicked point";
        screentest::picture("camera_moved");
    });
}

TEST(VLGuiHandHeldCursorTarget, APickedUpAppleLetsThePointerFallThroughToTheGround)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        VLLogHandHeldObject* pApple = nullptr;
        for (VLLogHandHeldObject* pObject : VLLogScenario::instance().worldObjectsStore().handHeldObjects())
        {
            if (pObject->typeData().name().view() == "apple")
                pApple = pObject;
        }
        ASSERT_NE(pApple, nullptr);
        // A stand-in entity carrying the apple's world id, as the picked entity would.
        W4dEntity probe;
        probe.clientData(pApple->clientData());
        const MexPoint3d at = pApple->position();
        const auto picked = [&]() -> std::string {
            GuiCursorTarget* pTarget = nullptr;
            if (!battle.group().terrainTrackerMapper().cursorTargetForEntity(probe, at, pTarget) || !pTarget)
                return "";
            return pTarget->name().c_str();
        };
        EXPECT_EQ(picked(), "VLGuiHandHeldCursorTarget");
        pApple->removeFromWorld();
        EXPECT_EQ(picked(), "VLGuiTerrainCursorTarget") << "its target went at once: the ground answers";
    });
}
