// The rubber band driven through the window over a skirmish with goblins of both races, law the
// player: dragging marks and selects, a lone foreign goblin is examined, a short press stays a
// click, Escape cancels, Shift let go clears once, and a band left behind or deleted mid-drag
// leaves nothing behind.

#include "game/screens/ingame/rubberband.hpp"

#include "game/screens/ingame/actorcursortarget.hpp"
#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/tests/goblins.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using ingametest::GoblinBattle;
using screentest::ScreenApp;

namespace
{
// The tests share one pattern: start a battle inside runScreen, find the goblins on screen, drive
// mouse and keys through ScreenApp, then compare the band's state, the actors' marks and the drawn
// frame. around turns the actors' current positions into a rectangle, dragTo presses at its low
// corner and stops at its high corner with the button still down, and release ends the gesture.
// Whatever a test does between those two calls happens in the middle of a drag. The rectangle is
// measured once, before the drag, and greenEdges later probes that same rectangle in the pictures.
struct Rect
{
    // The corner with the smaller x and y, so the top left on screen: greenEdges takes low.y for
    // the top edge and low.x for the left one.
    MexPoint2d low;
    MexPoint2d high;
};

// The screen rectangle around the actors, widened by the margin, kept away from the edges that
// scroll the camera.
Rect around(const GoblinBattle& battle, const std::vector<VLLogActor*>& actors, float margin)
{
    // The bounds start inverted over a 640 by 480 screen, so the first actor on it sets all four.
    // With no actors they stay inverted: at margin 30 the result has low x 600 and high x 40, a
    // rectangle that holds no point.
    float x0 = 640, y0 = 480, x1 = 0, y1 = 0;
    for (const VLLogActor* pActor : actors)
    {
        const MexPoint2d at = battle.screenOf(*pActor);
        x0 = std::min(x0, at.x());
        y0 = std::min(y0, at.y());
        x1 = std::max(x1, at.x());
        y1 = std::max(y1, at.y());
    }
    const auto clamp = [](float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); };
    // Clamping can leave an actor outside its own rectangle: one at x 20 with margin 30 gives low
    // x 40 and high x 50. A test that depends on somebody being inside therefore has to check it.
    return Rect{MexPoint2d(clamp(x0 - margin, 40, 600), clamp(y0 - margin, 40, 440)),
                MexPoint2d(clamp(x1 + margin, 40, 600), clamp(y1 + margin, 40, 440))};
}

// The comparisons are strict, so a point exactly on an edge counts as outside.
bool inside(const Rect& rect, const MexPoint2d& p)
{
    return p.x() > rect.low.x() && p.x() < rect.high.x() && p.y() > rect.low.y() && p.y() < rect.high.y();
}

// The left button pressed at the start and the pointer taken to the end in a few steps.
void dragTo(ScreenApp& app, const MexPoint2d& from, const MexPoint2d& to)
{
    // Frames run between the move, the press and the first step, so the press is handled at the
    // start point and does not arrive together with the motion.
    app.moveMouse(int(from.x()), int(from.y()));
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, true);
    app.frames(2);
    for (int step = 1; step <= 4; ++step)
    {
        // Runs through 0.25, 0.5, 0.75 and 1, so the last step lands on the end itself. From x 100
        // to 201 the pointer goes to 125, 150, 175 and 201, fractions being cut off.
        const float t = float(step) / 4.0f;
        app.moveMouse(int(from.x() + (to.x() - from.x()) * t), int(from.y() + (to.y() - from.y()) * t));
        app.frames(1);
    }
    app.frames(2);
}

// Lets go wherever the pointer stands. The two frames give the window time to handle the release
// before the caller checks its effect.
void release(ScreenApp& app)
{
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frames(2);
}

bool green(std::uint32_t pixel)
{
    return rentest::near(pixel, 0, 255, 0);
}

// A green pixel within 3 of the point.
bool greenNear(const rentest::Frame& frame, float x, float y)
{
    // The window is 7 by 7 pixels and its coordinates are turned into unsigned numbers, so the
    // point must lie at least 3 pixels inside the frame. Rectangles from around keep to 40..600
    // and 40..440, which leaves room.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (green(frame.at(std::uint32_t(int(x) + dx), std::uint32_t(int(y) + dy))))
                return true;
    return false;
}

// Which of the rectangle's edges (top, right, bottom, left) show green at their middles.
std::string greenEdges(const rentest::Frame& frame, const Rect& r)
{
    // For corners (100,120) and (300,200) the probes are at (200,120), (300,160), (200,200) and
    // (100,160). A full outline gives "TRBL" and no outline "....", with a dot standing in for a
    // missing edge.
    const float mx = (r.low.x() + r.high.x()) / 2, my = (r.low.y() + r.high.y()) / 2;
    std::string edges;
    edges += greenNear(frame, mx, r.low.y()) ? 'T' : '.';
    edges += greenNear(frame, r.high.x(), my) ? 'R' : '.';
    edges += greenNear(frame, mx, r.high.y()) ? 'B' : '.';
    edges += greenNear(frame, r.low.x(), my) ? 'L' : '.';
    return edges;
}

// Asks the group for the band on each call instead of keeping a reference, so a test that has the
// overlay rebuilt sees the new band afterwards.
VLGuiRubberBand& band(const GoblinBattle& battle)
{
    VLGuiRubberBand* pBand = battle.group().rubberBand();
    EXPECT_NE(pBand, nullptr) << "the overlay made the band";
    return *pBand;
}
} // namespace

TEST(VLGuiRubberBand, ADragMarksTheGoblinsInsideInGreenAndTheReleaseSelectsLawsOnly)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        // Race 1 is law, the player's side, and race 2 is chaos.
        const std::vector<VLLogActor*> law = GoblinBattle::goblins(1);
        const std::vector<VLLogActor*> chaos = GoblinBattle::goblins(2);
        ASSERT_EQ(law.size(), 3u);
        ASSERT_EQ(chaos.size(), 2u);
        std::vector<VLLogActor*> wanted = law;
        wanted.push_back(chaos[0]);
        const Rect rect = around(battle, wanted, 30);
        // With sides over 40, the middle of an edge is more than 20 pixels from the neighbouring
        // edges. The 3 pixel reach of a probe then cannot mistake one edge for another, and the
        // centre pixel checked below is clear of them too.
        ASSERT_GT(rect.high.x() - rect.low.x(), 40);
        ASSERT_GT(rect.high.y() - rect.low.y(), 40);

        dragTo(app, rect.low, rect.high);
        ASSERT_EQ(band(battle).state(), VLGuiRubberBand::DRAGGING);
        // Cursor tracking is off while the band drags and has to be back after the release, which
        // is checked below.
        EXPECT_FALSE(battle.group().isCursorTracking());
        for (VLLogActor* pGoblin : law)
            EXPECT_EQ(pGoblin->selectionState(), VLLogSelection::TEMPORARY_SELECTED) << "marked while inside";
        EXPECT_TRUE(battle.selection().isEmpty()) << "nothing selected until the release";
        const rentest::Frame dragging = screentest::picture("band_dragging");
        EXPECT_EQ(greenEdges(dragging, rect), "TRBL");
        const float mx = (rect.low.x() + rect.high.x()) / 2, my = (rect.low.y() + rect.high.y()) / 2;
        EXPECT_FALSE(green(dragging.at(std::uint32_t(mx), std::uint32_t(my)))) << "edges only";

        release(app);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::IDLE);
        EXPECT_TRUE(battle.group().isCursorTracking());
        for (VLLogActor* pGoblin : law)
        {
            EXPECT_TRUE(battle.selection().isSelected(*pGoblin));
            EXPECT_EQ(pGoblin->selectionState(), VLLogSelection::PERMANENT_SELECTED);
        }
        // The rectangle was measured before the drag, so chaos's goblin is located again. Only if
        // it still stands inside does its absence from the selection say something about its race.
        ASSERT_TRUE(inside(rect, battle.screenOf(*chaos[0])));
        EXPECT_FALSE(battle.selection().isSelected(*chaos[0])) << "foreign goblins are left out";
        EXPECT_NE(chaos[0]->selectionState(), VLLogSelection::TEMPORARY_SELECTED);
        // Law's goblins in the band take precedence: the foreign one is not examined either,
        // unlike the lone one in the next test.
        EXPECT_EQ(battle.selection().examinedActor(), nullptr);
        const rentest::Frame selected = screentest::picture("band_selected");
        EXPECT_EQ(greenEdges(selected, rect), "....") << "the band is gone";
    });
}

TEST(VLGuiRubberBand, ALoneChaosGoblinIsExaminedAndAPressWithinTenUnitsStaysAClick)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        VLLogActor& stray = *GoblinBattle::goblins(2)[1];
        const Rect rect = around(battle, {&stray}, 20);
        // This covers all of law's actors, not just the goblins, because one of them in the band
        // would be selected and the foreign goblin would no longer be examined.
        for (VLLogActor* pActor : VLLogScenario::instance().raceActors(1))
            ASSERT_FALSE(inside(rect, battle.screenOf(*pActor))) << "only chaos's goblin in the band";

        dragTo(app, rect.low, rect.high);
        ASSERT_EQ(band(battle).state(), VLGuiRubberBand::DRAGGING);
        release(app);
        EXPECT_EQ(battle.selection().examinedActor(), &stray);
        // An examined actor is kept apart from the selection: it is set while the selection's size
        // is 0.
        EXPECT_EQ(battle.selection().selectionSize(), 0u);
        screentest::picture("band_examined");

        // Pressed over law's goblin and moved less than 10 units: no drag, the selection stays,
        // and the release reaches the goblin's target, which selects it.
        VLLogActor& goblin = *GoblinBattle::goblins(1)[0];
        const std::optional<MexPoint2d> over = battle.pointerOver(app, goblin);
        ASSERT_TRUE(over);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(2);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::PRESSED);
        // Three units each way is a distance of about 4.2, well under the 10 that turn a press
        // into a drag.
        app.moveMouse(int(over->x()) + 3, int(over->y()) + 3);
        app.frames(3);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::PRESSED) << "within 10 units";
        EXPECT_EQ(battle.selection().examinedActor(), &stray) << "the selection is untouched";
        // The cast gives null when the pointer is over another kind of target. If the goblin had
        // slipped away, the release would click on something else and the checks after it would
        // prove nothing.
        const auto* pTarget = dynamic_cast<const VLGuiActorCursorTarget*>(battle.group().hoveredTarget());
        ASSERT_TRUE(pTarget && pTarget->actor() == &goblin) << "still over the goblin";
        release(app);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::IDLE);
        EXPECT_EQ(battle.selection().examinedActor(), nullptr);
        EXPECT_EQ(battle.selection().selectionSize(), 1u);
        EXPECT_TRUE(battle.selection().isSelected(goblin)) << "the click went through";
        screentest::picture("band_click");
    });
}

TEST(VLGuiRubberBand, AFlatBandHoldsNobodyAndEscapeCancelsADragButStillAsksForTheEscapeMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        const std::vector<VLLogActor*> law = GoblinBattle::goblins(1);

        // Dragged straight across a goblin: a band less than a unit tall holds nobody.
        const MexPoint2d at = battle.screenOf(*law[0]);
        // Both ends share one y, so the band is 60 wide and 0 tall: far enough to count as a drag,
        // yet with no height to hold the goblin it crosses.
        dragTo(app, MexPoint2d(at.x() - 30, at.y()), MexPoint2d(at.x() + 30, at.y()));
        ASSERT_EQ(band(battle).state(), VLGuiRubberBand::DRAGGING);
        EXPECT_TRUE(band(battle).insideActors().empty());
        EXPECT_EQ(law[0]->selectionState(), VLLogSelection::NOT_SELECTED);
        release(app);
        EXPECT_TRUE(battle.selection().isEmpty());

        const Rect rect = around(battle, law, 30);
        dragTo(app, rect.low, rect.high);
        ASSERT_EQ(band(battle).state(), VLGuiRubberBand::DRAGGING);
        // The mark is asserted first, so that finding it gone after Escape means the cancelling
        // removed it.
        ASSERT_EQ(law[0]->selectionState(), VLLogSelection::TEMPORARY_SELECTED);

        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::IDLE);
        EXPECT_TRUE(battle.battle().escapeMenuRequested()) << "the key still reached the command group";
        EXPECT_TRUE(battle.group().isCursorTracking());
        for (VLLogActor* pGoblin : law)
            EXPECT_EQ(pGoblin->selectionState(), VLLogSelection::NOT_SELECTED);
        EXPECT_EQ(greenEdges(screentest::picture("band_cancelled"), rect), "....");
        // The button has been down since before Escape. Its release arrives when the band is
        // already idle and must not finish the cancelled drag.
        release(app);
        EXPECT_TRUE(battle.selection().isEmpty()) << "the release selects nothing";
    });
}

TEST(VLGuiRubberBand, ShiftLetGoDuringTheDragClearsTheSelectionOnce)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        VLLogWizard& wizard = static_cast<VLLogWizard&>(*VLLogScenario::instance().localController().wizard());
        const std::vector<VLLogActor*> law = GoblinBattle::goblins(1);
        app.moveMouse(320, 240);
        app.tap(SDL_SCANCODE_W);
        app.frames(2);
        ASSERT_TRUE(battle.selection().isSelected(wizard)) << "W selects the wizard";

        app.key(SDL_SCANCODE_LSHIFT, true);
        // Measured after W has been handled, so the rectangle fits the screen as it is when the
        // drag begins.
        const Rect rect = around(battle, law, 30);
        dragTo(app, rect.low, rect.high);
        ASSERT_EQ(band(battle).state(), VLGuiRubberBand::DRAGGING);
        EXPECT_TRUE(battle.selection().isSelected(wizard)) << "Shift held at the start adds";

        app.key(SDL_SCANCODE_LSHIFT, false);
        app.frames(2);
        EXPECT_TRUE(battle.selection().isEmpty()) << "cleared when Shift was let go";
        // Chosen again during the drag, the wizard stays: the clearing happened once.
        app.tap(SDL_SCANCODE_W);
        // These frames run with Shift up and the drag still going. If the clearing were repeated
        // in each frame, it would drop the wizard here.
        app.frames(3);
        EXPECT_TRUE(battle.selection().isSelected(wizard));
        release(app);
        // The release adds the goblins to what was chosen during the drag and does not replace it,
        // although Shift is no longer held.
        EXPECT_TRUE(battle.selection().isSelected(wizard));
        for (VLLogActor* pGoblin : law)
            EXPECT_TRUE(battle.selection().isSelected(*pGoblin));
        screentest::picture("band_shift");
    });
}

TEST(VLGuiRubberBand, ABandLeftDraggingStartsAfreshAndADeletedOneLeavesNoObserver)
{
    screentest::runScreen([](ScreenApp& app) {
        GoblinBattle battle;
        app.frames(3);
        const std::vector<VLLogActor*> law = GoblinBattle::goblins(1);
        // The counts before any band exists, against which the end of the test shows that the
        // deleted band has detached itself.
        std::vector<std::size_t> observers;
        for (VLLogActor* pGoblin : law)
            observers.push_back(pGoblin->nObservers());
        const Rect rect = around(battle, law, 30);

        // Ctrl held on the release: no binding ends the band, which keeps dragging.
        dragTo(app, rect.low, rect.high);
        app.key(SDL_SCANCODE_LCTRL, true);
        release(app);
        app.key(SDL_SCANCODE_LCTRL, false);
        app.frames(1);
        ASSERT_EQ(band(battle).state(), VLGuiRubberBand::DRAGGING);

        // The next press begins a new band: the old one's marks, lines and tracking are undone.
        app.mouseButton(SDL_BUTTON_LEFT, true);
        // The pointer has not moved since the old drag ended, so the new band is merely pressed
        // and has no outline of its own that the picture could show.
        app.frames(2);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::PRESSED);
        EXPECT_TRUE(battle.group().isCursorTracking());
        EXPECT_EQ(greenEdges(screentest::picture("band_begun_again"), rect), "....");
        release(app);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::IDLE);

        // The overlay rebuilt in the middle of a drag: its band goes without a trace on the actors.
        dragTo(app, rect.low, rect.high);
        ASSERT_EQ(band(battle).state(), VLGuiRubberBand::DRAGGING);
        // The drag must have added an observer; otherwise the equal counts after the rebuild would
        // hold even if nothing had been cleaned up.
        ASSERT_GT(law[0]->nObservers(), observers[0]);
        // No frame runs between this call and the checks, so the old band has to undo its marks,
        // observers, drag handler and tracking change at once, while it is being deleted.
        battle.battle().restoreOverlay();
        for (std::size_t i = 0; i < law.size(); ++i)
        {
            EXPECT_EQ(law[i]->nObservers(), observers[i]) << "goblin " << i;
            EXPECT_EQ(law[i]->selectionState(), VLLogSelection::NOT_SELECTED) << "goblin " << i;
        }
        EXPECT_FALSE(battle.group().hasDragHandler());
        EXPECT_TRUE(battle.group().isCursorTracking());
        ASSERT_NE(battle.group().rubberBand(), nullptr);
        EXPECT_EQ(band(battle).state(), VLGuiRubberBand::IDLE);
        // The button went down under the old band, so the new one receives a release without a
        // press and has to stay without an outline.
        release(app);
        app.frames(2);
        EXPECT_EQ(greenEdges(screentest::picture("band_rebuilt"), rect), "....");
    });
}
