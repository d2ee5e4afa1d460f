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
#include "game/screens/ingame/tests/goblins.hpp"
#include "game/screens/ingame/tests/informationcollector.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/data/handheldobjectdata.hpp"
#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using screentest::ScreenApp;

namespace
{
using Battle = ingametest::GoblinBattle;

// Race 1 gives law's goblins and race 2 chaos's, as the tests below use them.
std::vector<VLLogActor*> goblins(std::int32_t race)
{
    return Battle::goblins(race);
}

// The second press and release of a double click, as SDL reports them.
void secondClick(ScreenApp& app, const MexPoint2d& at)
{
    // The press has to be queued before the release, so the loop runs true first. SDL_PushEvent
    // copies the event into the queue, so one local per pass is enough.
    for (const bool down : {true, false})
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = app.window().id();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // SDL marks a double click by this count on the button event, not by a separate event
        // type. With 1 here the pair would read as another single click.
        event.button.clicks = 2;
        event.button.x = int(at.x());
        event.button.y = int(at.y());
        SDL_PushEvent(&event);
    }
}

} // namespace

TEST(VLGuiActorCursorTarget, HoverHighlightsAndClicksSelectThroughTheTranslator)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        app.frames(3);
        const std::vector<VLLogActor*> law = goblins(1);
        const std::vector<VLLogActor*> chaos = goblins(2);
        // The exact counts are asserted before law[0] is taken. A failed ASSERT returns from the
        // lambda, so nothing below runs on an empty list.
        ASSERT_EQ(law.size(), 3u);
        ASSERT_EQ(chaos.size(), 2u);
        VLLogActor& goblin = *law[0];

        const std::optional<MexPoint2d> over = battle.pointerOver(app, goblin);
        ASSERT_TRUE(over) << "the pointer finds law's first goblin";
        EXPECT_EQ(goblin.selectionState(), VLLogSelection::TEMPORARY_SELECTED);
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), VLGuiCursorMode::SELECT_ACTOR);
        // Shift changes the mode with the pointer at rest on the same goblin, so the two frames
        // are all that passes between the two checks. It is let go again before the clicks below,
        // which are meant to be plain ones.
        app.key(SDL_SCANCODE_LSHIFT, true);
        app.frames(2);
        EXPECT_EQ(battle.scaffold().cursorManager().currentMode(), VLGuiCursorMode::SELECT_GROUP);
        app.key(SDL_SCANCODE_LSHIFT, false);
        screentest::picture("goblin_hovered");

        // Leaving for the ground unmarks it.
        ASSERT_TRUE(battle.pointerOverGround(app));
        EXPECT_EQ(goblin.selectionState(), VLLogSelection::NOT_SELECTED);
        EXPECT_TRUE(battle.group().terrainTrackerMapper().hadPick());

        // Nothing selected: a right release on the ground is refused with the warning.
        {
            const ingametest::InformationCollector sounds;
            app.mouseButton(SDL_BUTTON_RIGHT, true);
            app.mouseButton(SDL_BUTTON_RIGHT, false);
            app.frames(2);
            EXPECT_TRUE(sounds.saw("'warning'"));
        }
        // Still empty after the refused order, so the single selected goblin counted below can
        // only come from the left click.
        EXPECT_TRUE(battle.selection().isEmpty());

        // Goes back to the pixel where pointerOver found the goblin, which works only while goblin
        // and camera have kept their places. The frames before the press let the hover settle on
        // it first.
        app.moveMouse(int(over->x()), int(over->y()));
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        ASSERT_EQ(battle.selection().selectionSize(), 1u);
        EXPECT_TRUE(battle.selection().isSelected(goblin));
        EXPECT_EQ(goblin.selectionState(), VLLogSelection::PERMANENT_SELECTED);
        const rentest::Frame selected = screentest::picture("goblin_selected");
        {
            // Its health bar stands over it in the bar texture's green: the texture is found.
            MexPoint3d feet;
            goblin.position(&feet);
            // Two heights over the feet, 1.5 and 3.0 world units, are projected to the window.
            // Screen y grows downwards, so the higher point gives the upper row of the search box.
            const MexPoint2d head = battle.screenOf(MexPoint3d(feet.x(), feet.y(), feet.z() + 1.5));
            const MexPoint2d above = battle.screenOf(MexPoint3d(feet.x(), feet.y(), feet.z() + 3.0));
            // The box reaches 30 pixels to each side of the head and is clamped to the 640 by 480
            // picture. A head at x 620 gives columns 590 to 639. The ends are inclusive here,
            // hence the + 1 when they are passed to count.
            const int x0 = std::max(0, int(head.x()) - 30), x1 = std::min(639, int(head.x()) + 30);
            const int y0 = std::max(0, int(above.y()) - 10), y1 = std::min(479, int(head.y()));
            const int green = selected.count(std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1 + 1),
                                             std::uint32_t(y1 + 1), [](std::uint32_t p) {
                                                 // Pixels hold red in bits 16 to 23, green in 8 to 15
                                                 // and blue in 0 to 7. 0x20C020 passes with green 192
                                                 // and the others 32, while the yellow 0xC0C020 fails
                                                 // on its red.
                                                 return ((p >> 8) & 0xff) > 100 && ((p >> 16) & 0xff) < 60 &&
                                                        (p & 0xff) < 60;
                                             });
            EXPECT_GT(green, 5) << "no green health bar over the selected goblin between rows " << y0 << " and " << y1;
        }

        // A double click selects every law goblin on screen; its closing release is swallowed.
        VLGuiPCActorCursorTarget::setDoubleClickLatch(false);
        // The goblin is still selected from the single click, which would let part of the result
        // below pass without the double click.
        battle.selection().clearSelection();
        const std::optional<MexPoint2d> again = battle.pointerOver(app, goblin);
        ASSERT_TRUE(again);
        // The first click gets a frame of its own before the second pair is queued at the same
        // position.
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
        // Selected directly rather than by a click, so this test needs no hovering over actors.
        // The right release below needs a selection to give its order to.
        battle.selection().select(goblin);
        // The pointer on open ground, away from anyone.
        const auto toGround = [&] {
            // Tries up to five places and stops at the first where the ground is the hovered
            // target. If none fits, the pointer stays at the last one, and the caller's own check
            // of the target reports it.
            for (const auto& [x, y] : {std::pair{500, 400}, {560, 300}, {120, 420}, {300, 450}, {600, 440}})
            {
                app.moveMouse(x, y);
                app.frames(2);
                // A dynamic_cast of a null pointer gives null, so hovering nothing just moves on
                // to the next place.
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
        // Following is switched on so that the later check that it has ended means something.
        cameras.follow(&goblin);
        app.frames(1);
        toGround();
        // The target is fetched anew after the frames and pointer moves above instead of reusing
        // the earlier pointer.
        pGround = dynamic_cast<VLGuiTerrainCursorTarget*>(battle.group().hoveredTarget());
        ASSERT_NE(pGround, nullptr);
        // Point and camera position are copied before the click, since the click is what moves the
        // camera.
        const MexPoint3d clicked = pGround->point();
        const MexPoint3d before = cameras.currentCamera().globalTransform().position();
        // Alt stays down until the frames have handled both button events. Released earlier, the
        // left click could be taken as one without Alt.
        app.key(SDL_SCANCODE_LALT, true);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        app.key(SDL_SCANCODE_LALT, false);
        EXPECT_FALSE(cameras.isFollowingActor());
        // Facing along the line from where it was to the point.
        const MexTransform3d& global = cameras.currentCamera().globalTransform();
        EXPECT_NE(global.position(), before);
        // The camera looks along its local x axis, which the transform turns into world space.
        MexVec3 facing(1, 0, 0);
        global.transform(facing);
        const MexVec3 along(clicked.x() - before.x(), clicked.y() - before.y(), clicked.z() - before.z());
        // A positive dot product means less than 90 degrees between the two directions, seen from
        // above as z is left out. With along (30, 40), facing (0.6, 0.8) gives 18 + 32 = 50, and
        // facing the other way gives -50.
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
        // Without a break the last apple in the store is the one kept. Any apple serves the test.
        for (VLLogHandHeldObject* pObject : VLLogScenario::instance().worldObjectsStore().handHeldObjects())
        {
            if (pObject->typeData().name().view() == "apple")
                pApple = pObject;
        }
        ASSERT_NE(pApple, nullptr);
        // A stand-in entity carrying the apple's world id, as the picked entity would.
        W4dEntity probe;
        probe.clientData(pApple->clientData());
        // Copied while the apple is in the world, so the second lookup need not ask the removed
        // apple for its position.
        const MexPoint3d at = pApple->position();
        // Both lookups use the same entity and point, so only the removal can change the answer. A
        // failed lookup gives an empty string, which fails the comparison instead of dereferencing
        // null.
        const auto picked = [&]() -> std::string {
            GuiCursorTarget* pTarget = nullptr;
            if (!battle.group().terrainTrackerMapper().cursorTargetForEntity(probe, at, pTarget) || !pTarget)
                return "";
            return pTarget->name().c_str();
        };
        EXPECT_EQ(picked(), "VLGuiHandHeldCursorTarget");
        // No frame runs between the removal and the next lookup, so the mapper has to notice it
        // without an update.
        pApple->removeFromWorld();
        EXPECT_EQ(picked(), "VLGuiTerrainCursorTarget") << "its target went at once: the ground answers";
    });
}
