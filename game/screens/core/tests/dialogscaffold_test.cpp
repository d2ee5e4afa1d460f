// Dialog scaffolds driven through the window: the pointer model and what hangs on it, the virtual
// cursor art, the stack of scaffolds with their input, pointers and clocks, the world clock, a
// scaffold closed from inside a click on its own button, and dialogs without a usable pointer.

#include "game/screens/core/deferreddeletion.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogscaffoldstack.hpp"
#include "game/screens/core/guicursor.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/virtualcursorart.hpp"

#include "base/usererror.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/pushbutton.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using screentest::ScreenApp;

namespace
{
// Runs dialog scaffolds in a real window and checks their positions, clocks, input group and
// pixels. The tests pass their body to runScreen, move or press the mouse through the app and run
// a frame, which brings pointer, hover and clocks up to date, before they read the result. The
// scaffold stack, input manager, world clock and error stream are shared instances, so the tests
// remove their scaffolds and put back the stream and simulation where they changed them. Deleting
// a scaffold leaves its command group and root to the GUI's next update, so a frame is needed to
// finish it.
const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

std::string text(const MexPoint2d& p)
{
    std::ostringstream out;
    out << "(" << std::round(p.x() * 100) / 100 << ", " << std::round(p.y() * 100) / 100 << ")";
    return out.str();
}

// The entity's position in the frame of the scaffold's root entity: dialog point and depth.
MexPoint2d dialogPointOf(const W4dEntity& entity, const VLGuiScaffoldRoot& root)
{
    // Goes through the global transform because an entity hung on the pointer has a local
    // transform relative to the pointer, not to the root. transformInverse changes the point in
    // place.
    MexPoint3d point = entity.globalTransform().position();
    root.rootEntity()->globalTransform().transformInverse(point);
    return root.scaffoldPoint(point);
}

GuiInputEventManager& inputEventManager()
{
    // Dereferenced without a check, so call it inside runScreen, as the stack test does.
    return *GuiManager::instance().inputEventManager();
}

// Real time, since the scaffolds' clocks run on it. The sleep may last longer than asked, so
// clocks are checked against a lower bound afterwards.
void sleepFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A command group that notes when it goes.
class LoggedGroup : public GuiW4dCommandGroup
{
public:
    explicit LoggedGroup(std::vector<std::string>& log) : log_(log) {}
    // Logs the moment of the real deletion, which comes later than that of the scaffold the group
    // was given to.
    ~LoggedGroup() override { log_.push_back("command group"); }

private:
    // A reference, so the log must live until the update that deletes the group, not just until
    // the scaffold is gone.
    std::vector<std::string>& log_;
};

// An entity of the root's tree that notes when it goes.
class LoggedEntity : public W4dEntity
{
public:
    // Hangs itself under the parent on construction. The test keeps no pointer to it; it goes with
    // the parent's tree.
    LoggedEntity(W4dEntity* pParent, std::vector<std::string>& log) : W4dEntity(pParent, MexTransform3d()), log_(log)
    {
    }
    ~LoggedEntity() override { log_.push_back("root entity"); }

private:
    std::vector<std::string>& log_;
};

// A button whose click runs a function handed in, so that a test can delete the scaffold while the
// click is still being handled.
class ClickedButton : public GuiPushButton
{
public:
    ClickedButton(GuiKeyHandlerNavigator* pNavigator, std::function<void()> onClick)
        : GuiPushButton(pNavigator), onClick_(std::move(onClick))
    {
    }

protected:
    // The function must not be empty: calling an empty std::function throws.
    void clicked() override { onClick_(); }

private:
    std::function<void()> onClick_;
};
} // namespace

TEST(VLGuiDialogScaffold, ItsPointerModelAndWhatHangsOnItFollowTheMouse)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = dialog("Widget_Test");
        // The mouse is moved and a frame run before the scaffold exists, so the position checked
        // below must come from the constructor and not from a later frame.
        app.moveMouse(320, 240);
        app.frame();
        VLGuiDialogScaffold scaffold(widgets, true);
        ASSERT_NE(scaffold.cursor(), nullptr);
        EXPECT_TRUE(scaffold.isActive());
        EXPECT_TRUE(scaffold.isCursorVisible());
        EXPECT_EQ(text(scaffold.cursorPosition()), "(320, 240)") << "placed at once";
        EXPECT_EQ(scaffold.root().depthOf(scaffold.cursor()->localTransform().position()), 1.0f) << "the item's depth";
        // Depth runs along x here, the dialog's point along y and z. The line passes through (320,
        // 240) from depth -1 to 12 and so meets the pointer at depth 1.
        MexLine3d line(MexPoint3d(-1, 320, 240), MexPoint3d(12, 320, 240));
        float distance = 0;
        EXPECT_FALSE(scaffold.cursor()->intersectsLine(line, &distance, W4dEntity::HIGH)) << "never picked";

        // A button plate held under the pointer, 40 to the right of its tip.
        auto* pHeld = new VLGuiDialogArt("button", MexTransform2d(MexPoint2d(360, 240)), 2, MexVec3(1, 1, 1),
                                         scaffold.root());
        // Changes the parent but must keep the place: the plate's transform was relative to the
        // root and has to be worked out anew relative to the pointer.
        scaffold.attachEntity(pHeld);
        EXPECT_EQ(pHeld->pParent(), scaffold.cursor());
        EXPECT_EQ(text(dialogPointOf(*pHeld, scaffold.root())), "(360, 240)") << "where it was";

        app.moveMouse(100, 50);
        app.frame();
        // Screen y runs down and dialog y up: 480 - 50 = 430. The plate keeps its distance of 40
        // and lands at x = 140.
        EXPECT_EQ(text(scaffold.cursorPosition()), "(100, 430)");
        EXPECT_EQ(text(dialogPointOf(*pHeld, scaffold.root())), "(140, 430)");
        app.frame();
        const rentest::Frame frame = screentest::picture("scaffold_pointer");
        // The arrow's tip at the pointer, (100, 50): the arrow below and right of it, the plate
        // from 76 to 204 across.
        const auto notWhite = [](std::uint32_t p) { return !rentest::near(p, 255, 255, 255); };
        // The plate is 128 wide around x = 140, so it begins at 140 - 64 = 76 and the columns
        // before that stay white.
        EXPECT_EQ(frame.count(0, 0, 75, 480, notWhite), 0);
        // The arrow has both white and black pixels, so both are counted.
        const auto arrow = [](std::uint32_t p) { return rentest::near(p, 255, 255, 255) || rentest::near(p, 0, 0, 0); };
        EXPECT_GT(frame.count(100, 50, 120, 78, arrow), 80);
        EXPECT_GT(frame.count(180, 40, 200, 60, notWhite), 300) << "the plate's right end";
        // The plate ends at 140 + 64 = 204. Nothing may be drawn to the right of it, with a few
        // pixels of margin.
        EXPECT_EQ(frame.count(210, 0, 640, 480, notWhite), 0);
    });
}

TEST(VLGuiVirtualCursorArt, TurnsItsXAxisToThePointerAndStandsStillWithIt)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = dialog("Widget_Test");
        VLGuiDialogScaffold scaffold(widgets, true);
        // Brings the pointer to a known place before the needle is made.
        app.moveMouse(320, 240);
        app.frame();
        auto* pNeedle = new VLGuiVirtualCursorArt(widgets.itemData("Pointer"), scaffold.root());
        // The depth of the point that the needle aims at, which need not be the needle's own
        // depth.
        EXPECT_EQ(pNeedle->cursorDepth(), 1.0f);
        app.frame();
        // From the needle at depth 5, dialog (560, 120), to the pointer at depth 1, (320, 240).
        const auto xAxisPoints = [&](float dx, float dy, float dz) {
            MexVec3 x;
            pNeedle->localTransform().xBasis(x);
            MexVec3 expected(dx, dy, dz);
            // Only the direction matters, so the expected vector is brought to length 1 like the
            // basis vector it is compared with.
            expected.normalise();
            return std::fabs(x.x() - expected.x()) < 1e-4f && std::fabs(x.y() - expected.y()) < 1e-4f &&
                   std::fabs(x.z() - expected.z()) < 1e-4f;
        };
        // Pointer minus needle, depth first: 1 - 5 = -4, 320 - 560 = -240, 240 - 120 = 120.
        EXPECT_TRUE(xAxisPoints(-4, -240, 120));
        screentest::picture("virtual_cursor_art");
        // Comparing the stamp tells more than comparing values: the transform must not even be set
        // again with the same ones.
        const std::uint64_t stamp = pNeedle->localTransform().stamp();
        app.frames(3);
        EXPECT_EQ(pNeedle->localTransform().stamp(), stamp) << "still while the pointer stands";
        app.moveMouse(600, 400);
        app.frame();
        // Screen (600, 400) is dialog (600, 80), which gives 600 - 560 = 40 and 80 - 120 = -40.
        EXPECT_TRUE(xAxisPoints(-4, 40, -40));
        screentest::picture("virtual_cursor_art_turned");

        // Straight at the art: its direction is none, so it keeps the last orientation.
        screentest::readDialogs("dialog Level\n{\n    item Cursor : cursor\n    item Needle\n    {\n"
                                "        model needle\n        position 320 240\n        depth 1\n"
                                "        VirtualCursorDepth 1\n    }\n    item Plain\n    {\n        model needle\n"
                                "    }\n}\n");
        VLGuiDialogScaffold level(dialog("Level"), true);
        auto* pLevel = new VLGuiVirtualCursorArt(dialog("Level").itemData("Needle"), level.root());
        // A copy, taken while the pointer is still away at (600, 80), to compare with after the
        // move.
        const MexTransform3d turned = pLevel->localTransform();
        app.moveMouse(320, 240);
        app.frame();
        MexVec3 x;
        pLevel->localTransform().xBasis(x);
        // Needle and pointer are both at (320, 240) and depth 1, so the difference is zero.
        // Normalising it would divide by zero and fill the axis with values that are not finite.
        EXPECT_TRUE(std::isfinite(x.x()) && std::isfinite(x.y()) && std::isfinite(x.z()));
        MexVec3 before;
        turned.xBasis(before);
        EXPECT_TRUE(x.isNearlyEqual(before));
        EXPECT_EQ(VLGuiVirtualCursorArt(dialog("Level").itemData("Plain"), level.root()).cursorDepth(), 0.0f)
            << "without VirtualCursorDepth";
    });
}

TEST(VLGuiDialogScaffoldStack, OnlyTheNewestScaffoldIsActiveAndTheInputGoesBackWhenTheLastGoes)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffoldStack& stack = VLGuiDialogScaffoldStack::instance();
        GuiInputEventManager& input = inputEventManager();
        // The battle's group has the input before the first scaffold comes.
        GuiW4dCommandGroup battle;
        // Gives the stack a group to remember, which must get the input back once the last
        // scaffold goes.
        input.setActiveCommandGroup(&battle);

        // Held by plain pointers because the test deletes the scaffolds in an order of its own,
        // also from the middle of the stack.
        auto* pFirst = new VLGuiDialogScaffold(dialog("Widget_Test"), true);
        EXPECT_TRUE(stack.remembers(&battle));
        EXPECT_EQ(input.activeCommandGroup(), &pFirst->commandGroup());
        app.frame();
        sleepFor(0.05);
        auto* pSecond = new VLGuiDialogScaffold(dialog("Big_Message_Popup"), true);
        // Read after the second scaffold has paused the first, so the later check can ask for
        // exact equality.
        const double paused = pFirst->clockTime();
        EXPECT_FALSE(pFirst->isActive());
        EXPECT_FALSE(pFirst->isCursorVisible());
        EXPECT_TRUE(pSecond->isActive());
        EXPECT_TRUE(pSecond->isCursorVisible());
        EXPECT_EQ(input.activeCommandGroup(), &pSecond->commandGroup());
        EXPECT_EQ(stack.top(), pSecond);
        sleepFor(0.2);
        app.frame();
        EXPECT_EQ(pFirst->clockTime(), paused) << "paused underneath";
        // Slightly less than the 0.2 slept, which leaves room for rounding.
        EXPECT_GT(pSecond->clockTime(), 0.19);
        screentest::picture("stack_popup_over_dialog");

        delete pSecond;
        EXPECT_TRUE(pFirst->isActive());
        EXPECT_TRUE(pFirst->isCursorVisible());
        EXPECT_EQ(input.activeCommandGroup(), &pFirst->commandGroup());
        // The 0.2 seconds spent underneath must not be counted; if they were, the difference would
        // exceed 0.1.
        EXPECT_LT(pFirst->clockTime() - paused, 0.1) << "its clock goes on from the pause";
        EXPECT_GE(pFirst->clockTime(), paused);

        // One below the top goes: nothing else changes.
        auto* pMiddle = new VLGuiDialogScaffold(dialog("Big_Message_Popup"), true);
        auto* pTop = new VLGuiDialogScaffold(dialog("Big_Message_Popup_Yes_Or_No"), true);
        // The one in the middle is not active, so its going must neither wake pFirst nor move the
        // input away from pTop.
        delete pMiddle;
        EXPECT_EQ(stack.size(), 2u);
        EXPECT_TRUE(pTop->isActive());
        EXPECT_EQ(input.activeCommandGroup(), &pTop->commandGroup());
        EXPECT_FALSE(pFirst->isActive());
        delete pTop;
        // With the middle one gone, the first is next below the top and takes over.
        EXPECT_TRUE(pFirst->isActive());

        // Two hides need two unhides.
        pFirst->hide();
        pFirst->hide();
        pFirst->unhide();
        EXPECT_FALSE(pFirst->isCursorVisible());
        pFirst->unhide();
        EXPECT_TRUE(pFirst->isCursorVisible());

        delete pFirst;
        EXPECT_EQ(stack.size(), 0u);
        EXPECT_EQ(input.activeCommandGroup(), &battle) << "the battle's group again";
        EXPECT_FALSE(stack.remembers(&battle));
        // The frame's GUI update deletes the groups and roots that the deleted scaffolds handed
        // over.
        app.frame();

        // A remembered group destroyed meanwhile is not made active.
        auto* pGone = new GuiW4dCommandGroup();
        input.setActiveCommandGroup(pGone);
        auto* pOnly = new VLGuiDialogScaffold(dialog("Widget_Test"), true);
        EXPECT_TRUE(stack.remembers(pGone));
        // A destroyed group has to drop out of the stack's memory, or the last scaffold would
        // activate a pointer to freed memory.
        delete pGone;
        EXPECT_FALSE(stack.remembers(pGone));
        delete pOnly;
        // No group at all, and not battle: pGone had replaced it as the active one before the
        // scaffold came.
        EXPECT_FALSE(input.hasActiveCommandGroup());
        app.frame();
    });
}

TEST(VLGuiDialogScaffold, DrivesTheWorldClockWhileActiveAndHandsItBackToTheSimulation)
{
    screentest::runScreen([](ScreenApp& app) {
        SimTime& simulation = SimManager::instance().simTime();
        // Paused so that the simulation's time stands still; otherwise the exact comparison after
        // the menu goes could fail.
        simulation.pause();
        W4dManager& world = W4dManager::instance();
        // Far above anything the new scaffold's clock can read, so a world time left as it was
        // would fail the next check.
        world.setTime(1000.0);

        auto* pMenu = new VLGuiDialogScaffold(dialog("Widget_Test"), true);
        EXPECT_LE(world.time(), pMenu->clockTime()) << "its own clock from 0";
        sleepFor(0.1);
        // Set from the scaffold's clock during the frame: between its readings around it.
        const auto frameBetweenReadings = [&] {
            const double before = pMenu->clockTime();
            app.frame();
            const double after = pMenu->clockTime();
            EXPECT_GE(world.time(), before);
            EXPECT_LE(world.time(), after);
        };
        frameBetweenReadings();
        EXPECT_GT(world.time(), 0.09);

        // The chat over a running battle leaves the world clock alone.
        world.setTime(500.0);
        // With false the scaffold does not drive the world clock. The menu below is paused and
        // does not either, so 500 must stay through the frame.
        auto* pChat = new VLGuiDialogScaffold(dialog("Big_Message_Popup"), false);
        app.frame();
        EXPECT_EQ(world.time(), 500.0);
        delete pChat;
        EXPECT_EQ(world.time(), 500.0);
        // With the chat gone the menu is active again and drives the clock from its own time, away
        // from 500.
        frameBetweenReadings();

        delete pMenu;
        EXPECT_EQ(world.time(), simulation.time()) << "the simulation's time again";
        // The simulation is a shared instance, so the pause must not outlast the test.
        simulation.resume();
    });
}

TEST(VLGuiDialogScaffold, ClosedFromAClickOnItsOwnButtonItKeepsGroupAndRootUntilTheNextDeletion)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = dialog("Widget_Test");
        std::vector<std::string> log;
        auto* pScaffold = new VLGuiDialogScaffold(widgets, new LoggedGroup(log), true);
        // The result is not kept, since the entity is in the root's tree; its log entry marks the
        // root's deletion.
        new LoggedEntity(pScaffold->root().rootEntity(), log);
        auto* pPlate = new VLGuiDialogArt(widgets.itemData("Test_Button"), pScaffold->root());
        bool clicked = false;
        std::size_t pendingInClick = 0;
        // Declared ahead of the button because the click deletes the record, while the record
        // needs the button to be made. The function captures it by reference and so sees the value
        // set later.
        GuiW4dCursorTarget* pRecord = nullptr;
        auto* pButton = new ClickedButton(&pScaffold->navigator(), [&] {
            clicked = true;
            // The record goes before the scaffold whose command group it was made with.
            delete pRecord;
            delete pScaffold;
            EXPECT_TRUE(log.empty()) << "the group handling the click and the root stay";
            // Counted inside the click, because the same frame goes on to delete what is pending.
            pendingInClick = VLGuiDeferredDeletion::instance().pendingCount();
        });
        pRecord = new GuiW4dCursorTarget(pScaffold->commandGroup(), pButton, false);
        // Ties the plate to the button: the pointer over the plate is what makes the button
        // hovered.
        pRecord->addEntity(pPlate);

        // The plate at dialog (320, 160): screen (320, 320).
        app.moveMouse(320, 320);
        app.frames(2);
        EXPECT_TRUE(pButton->isHovered());
        screentest::picture("scaffold_button_hovered");
        // Press and release are both given before the frame, so that one frame handles the whole
        // click.
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
        EXPECT_TRUE(clicked);
        // The command group and the root; the scaffold itself is already gone.
        EXPECT_EQ(pendingInClick, 2u);
        // The last handed over goes first, so this order means that the scaffold hands over its
        // root before its group.
        EXPECT_EQ(log, (std::vector<std::string>{"command group", "root entity"})) << "deleted after the click, newest first";
        EXPECT_EQ(VLGuiDeferredDeletion::instance().pendingCount(), 0u);
        EXPECT_EQ(VLGuiDialogScaffoldStack::instance().size(), 0u);
    });
}

TEST(VLGuiDialogScaffold, ADialogWithoutAUsablePointerWarnsAndHasNone)
{
    screentest::runScreen([](ScreenApp& app) {
        // Two ways to have no pointer: no Cursor item at all, and one whose model is unknown.
        screentest::readDialogs("dialog No_Pointer\n{\n}\ndialog Unknown_Pointer\n{\n    item Cursor\n    {\n"
                                "        model no_such_model\n    }\n    item Art\n    {\n"
                                "        model no_such_art\n        position 100 100\n    }\n}\n");
        std::ostringstream errors;
        // The stream is local and must be detached before the body returns.
        BaseUserError::instance().setStream(&errors);
        for (const char* name : {"No_Pointer", "Unknown_Pointer"})
        {
            VLGuiDialogScaffold scaffold(dialog(name), true);
            EXPECT_EQ(scaffold.cursor(), nullptr) << name;
            EXPECT_FALSE(scaffold.isCursorVisible());
            // Hiding and unhiding must work without a pointer entity too.
            scaffold.hide();
            scaffold.unhide();
            app.moveMouse(100, 50);
            app.frame();
            // The position comes from the mouse, 480 - 50 = 430, and needs no pointer entity.
            EXPECT_EQ(text(scaffold.cursorPosition()), "(100, 430)") << "the dialog point under the pointer";
            if (std::string(name) == "Unknown_Pointer")
            {
                // Declared after the scaffold, so it is destroyed first, while the root it hangs
                // on still exists.
                const VLGuiDialogArt art(dialog(name).itemData("Art"), scaffold.root());
                // An unknown model does not stop the art from being made: it keeps its parent and
                // position and merely shows nothing.
                EXPECT_FALSE(art.hasPhysicalObject()) << "an empty entity";
                EXPECT_EQ(art.pParent(), scaffold.root().rootEntity());
                EXPECT_EQ(text(scaffold.root().scaffoldPoint(art.localTransform().position())), "(100, 100)");
            }
        }
        BaseUserError::instance().setStream(nullptr);
        const std::string written = errors.str();
        // The dialog's name appears in lower case although the file writes No_Pointer, so these
        // texts must use the lower-case form.
        EXPECT_NE(written.find("The dialog 'no_pointer' has no item 'Cursor'"), std::string::npos) << written;
        EXPECT_NE(written.find("The dialog 'unknown_pointer' item 'Cursor' names the model 'no_such_model'"),
                  std::string::npos)
            << written;
        EXPECT_NE(written.find("The item 'art' of the dialog 'unknown_pointer' names the model 'no_such_art'"),
                  std::string::npos)
            << written;
    });
}
