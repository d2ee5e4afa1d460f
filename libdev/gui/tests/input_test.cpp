// Input routing: the input event manager, command groups, key handlers, compound handlers, cursor
// targets and the cursor, on the device queue with a test clock.

#include "inputfixture.hpp"

#include "gui/compoundkeyhandler.hpp"

#include "devices/eventqueue.hpp"
#include "devices/mouse.hpp"

using guitest::Drag;
using guitest::FixtureGroup;
using guitest::gLog;
using guitest::Handler;
using guitest::InputTest;
using guitest::Target;
using guitest::movePointer;
using guitest::queueChar;
using guitest::queueKey;
using Strings = std::vector<std::string>;

namespace
{

// Logs its own disabled hook and the compound hooks under separate names, so their order relative
// to the children's hooks can be checked.
class Compound : public GuiCompoundKeyHandler
{
public:
    explicit Compound(GuiCommandGroup* pGroup) : GuiCompoundKeyHandler(pGroup) {}

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void disabledStateChanged(bool disabled) override
    {
        // Logged before the base call, so the compound's own entry precedes whatever the base
        // class sets off.
        gLog.push_back(std::string("disabled C") + (disabled ? " on" : " off"));
        GuiCompoundKeyHandler::disabledStateChanged(disabled);
    }
    void compoundDisabledStateChanged(bool disabled) override
    {
        gLog.push_back(std::string("compound disabled") + (disabled ? " on" : " off"));
    }
    void compoundGainedFocus() override { gLog.push_back("compound gained"); }
};

// Shows in the log when the manager destroys an object handed over for deletion.
struct Deleted
{
    virtual ~Deleted() { gLog.push_back("deleted object"); }
};

bool contains(const Strings& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}
} // namespace

TEST_F(InputTest, KeyRouteDragFocusHoverShortcutAndUnhandledSound)
{
    // The group is declared before its handlers and targets, so they are destroyed first. The
    // order matters: a group deletes the handlers still registered with it, which would be wrong
    // for objects on the stack.
    FixtureGroup group("g");
    Handler focused(&group, "F", true);
    Target hovered(&group, "A", true);
    group.pFirst = &hovered;
    pManager->setActiveCommandGroup(&group);
    focused.gainFocus();
    movePointer(10, 10);
    frame();
    ASSERT_TRUE(hovered.isHovered());
    // Throws away the entries of the setup, so the next comparison starts from an empty log.
    takeLog();

    Drag drag;
    group.setDragHandler(&drag);
    queueKey(30);
    queueChar('x');
    frame();
    // The position comes before the queued events. The event carrying a character arrives only as
    // "drag char", although it has a scan code too.
    EXPECT_EQ(takeLog(), (Strings{"drag at 10", "drag key 30", "drag char"})) << "the drag handler takes everything";
    group.clearDragHandler();

    // A disabled focused handler is skipped in steps 2 and 4; the hovered target still gets the key.
    focused.setShortcutKey(DevKeyEvent(30, DevButtonEvent::PRESS, true));
    focused.setDisabled(true);
    hovered.consumes = false;
    takeLog();
    queueKey(30);
    frame();
    // F is passed over both as focused handler and for its shortcut, A declines, and so the key
    // falls through to the group's hook and then the manager's.
    EXPECT_EQ(takeLog(), (Strings{"cursor key A 30", "group unhandled 30", "manager unhandled 30"}));

    // A hovered target that consumes the key beats the focused handler's matching shortcut.
    focused.setDisabled(false);
    focused.consumes = false;
    hovered.consumes = true;
    takeLog();
    queueKey(30);
    frame();
    // A consumes the key, so F's shortcut is not reached and there is no "execute F".
    EXPECT_EQ(takeLog(), (Strings{"key F 30", "cursor key A 30"}));
    hovered.consumes = false;
    queueKey(30);
    frame();
    // With A declining, the shortcut runs and ends the route: neither unhandled hook is called.
    EXPECT_EQ(takeLog(), (Strings{"key F 30", "cursor key A 30", "execute F"}));

    // The unhandled-key sound plays only when the hook consumes the key and leaves playSound true.
    group.setUnhandledKeySound("oops");
    struct Case
    {
        bool consumes;
        bool keepSound;
        Strings sounds;
    };
    // In the third case the hook declines, so the group's sound stays silent even though playSound
    // is true, and the manager's hook is asked.
    const Case cases[] = {{true, true, {"oops"}}, {true, false, {}}, {false, true, {}}};
    for (const Case& c : cases)
    {
        group.onUnhandledKey = [&](const DevKeyEvent&, bool& playSound) {
            playSound = c.keepSound;
            return c.consumes;
        };
        soundLog.sounds.clear();
        // Key 31 is not F's shortcut, and F and A both decline by now, so it gets as far as the
        // group's hook.
        queueKey(31);
        frame();
        EXPECT_EQ(soundLog.sounds, c.sounds) << "consumes " << c.consumes << " keeps the sound " << c.keepSound;
        EXPECT_EQ(contains(takeLog(), "manager unhandled 31"), !c.consumes);
    }
}

TEST_F(InputTest, ToolTipShowsAfterTheDelayAndHidesAfterTheDuration)
{
    FixtureGroup group("g");
    Target a(&group, "A");
    Target b(&group, "B");
    group.pFirst = &a;
    group.pSecond = &b;
    pManager->setActiveCommandGroup(&group);
    movePointer(10, 10);
    frame();
    takeLog();
    struct Step
    {
        double time;
        Strings log;
    };
    // The delay is 0.5 s and the duration 5 s, both counted inclusively on the showing side: shown
    // at 0.5, still up at 5.5, gone at 5.51. At 7.0 it does not come back, because the pointer has
    // not moved since.
    const Step still[] = {{0.49, {}}, {0.5, {"tooltip? A", "show A"}}, {5.5, {}}, {5.51, {"hide A"}}, {7.0, {}}};
    for (const Step& step : still)
    {
        clock.now = step.time;
        frame();
        EXPECT_EQ(takeLog(), step.log) << "at " << step.time << " s";
    }

    // Moving within the target keeps the tooltip and restarts the rest.
    movePointer(20, 10);
    // The frame at 8.0 sees the move and starts a new rest, which reaches 0.5 s at 8.5.
    clock.now = 8.0;
    frame();
    clock.now = 8.5;
    frame();
    EXPECT_EQ(takeLog(), (Strings{"tooltip? A", "show A"}));
    movePointer(30, 10);
    clock.now = 9.0;
    frame();
    // The move seen at 9.0 puts the end at 9.0 + 0.5 + 5.0 = 14.5. Counted from the showing at 8.5
    // it would have been 13.5, and the tooltip would be gone by now.
    clock.now = 14.5;
    frame();
    EXPECT_TRUE(takeLog().empty()) << "still shown 5.5 s after the move";
    clock.now = 14.51;
    frame();
    EXPECT_EQ(takeLog(), Strings{"hide A"});

    // Moving to the other target hides the tooltip in that frame.
    movePointer(40, 10);
    clock.now = 20.0;
    frame();
    clock.now = 20.5;
    frame();
    // Drops the entries for the tooltip shown at 20.5.
    takeLog();
    movePointer(210, 10);
    clock.now = 20.6;
    frame();
    // The hover change is handled before the tooltip, hence "hide A" after "enter B".
    EXPECT_EQ(takeLog(), (Strings{"leave A", "enter B", "hide A"}));

    // A disabled target under the pointer is picked, never hovered, and its tooltip shows.
    movePointer(10, 10);
    frame();
    a.setDisabled(true);
    takeLog();
    movePointer(11, 10);
    clock.now = 30.0;
    frame();
    // The picked target is the one found under the pointer; the hovered one must also be enabled.
    // Tooltips follow the picked one.
    EXPECT_EQ(group.pickedTarget(), &a);
    EXPECT_FALSE(group.hasHoveredTarget());
    clock.now = 30.5;
    frame();
    EXPECT_EQ(takeLog(), (Strings{"tooltip? A", "show A"}));
    pManager->hideToolTip();
    EXPECT_EQ(takeLog(), Strings{"hide A"});
    // With no tooltip showing, hiding is a no-op and logs nothing.
    pManager->hideToolTip();
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(InputTest, HoverEnterLeaveAndDeferredDeletion)
{
    FixtureGroup group("g");
    Target a(&group, "A");
    auto* pB = new Target(&group, "B");
    group.pFirst = &a;
    group.pSecond = pB;
    a.setLeaveSound("a-leave");
    pManager->setActiveCommandGroup(&group);
    takeLog();
    movePointer(10, 10);
    frame();
    frame();
    EXPECT_EQ(takeLog(), Strings{"enter A"}) << "two frames on one target";

    a.setDisabled(true);
    frame();
    // The target is told it lost the hover before it is told it is disabled, so the leave hook
    // runs first.
    EXPECT_EQ(takeLog(), (Strings{"leave A", "target disabled A on"}));
    EXPECT_EQ(soundLog.sounds, Strings{"a-leave"});
    a.setDisabled(false);
    frame();
    EXPECT_EQ(takeLog(), (Strings{"target disabled A off", "enter A"})) << "hovered again at the next update";

    group.disableCursorTracking();
    // Disabled twice but enabled once below, and the hover returns: the setting is a flag, not a
    // count.
    group.disableCursorTracking();
    frame();
    EXPECT_EQ(takeLog(), Strings{"leave A"});
    group.enableCursorTracking();
    frame();
    EXPECT_EQ(takeLog(), Strings{"enter A"});

    // Destroying the hovered target calls no leave.
    movePointer(210, 10);
    frame();
    takeLog();
    // The pointer is still at 210, so the frame further down would pick the deleted target if the
    // group kept its address.
    group.pSecond = nullptr;
    delete pB;
    EXPECT_EQ(takeLog(), Strings{"delete B"});
    EXPECT_FALSE(group.hasHoveredTarget());
    EXPECT_FALSE(group.hasPickedTarget());

    // Handed over during the second of three events, deleted after the third.
    Handler handler(&group, "H", true);
    handler.gainFocus();
    int events = 0;
    handler.onKey = [&] {
        // The manager takes ownership and holds the object until the whole queue is dispatched, so
        // the third key still comes before its deletion.
        if (++events == 2)
            pManager->deleteAfterDispatch(new Deleted);
    };
    queueKey(30);
    queueKey(31);
    queueKey(32);
    takeLog();
    frame();
    EXPECT_EQ(takeLog(), (Strings{"key H 30", "key H 31", "key H 32", "deleted object"}));
}

TEST_F(InputTest, FocusCompoundsAndActivation)
{
    FixtureGroup group("g");
    Handler one(&group, "1");
    Handler two(&group, "2");
    one.setGainFocusSound("g1");
    one.setLoseFocusSound("l1");
    two.setGainFocusSound("g2");
    pManager->setActiveCommandGroup(&group);
    takeLog();
    one.gainFocus();
    two.gainFocus();
    EXPECT_EQ(takeLog(), (Strings{"gained 1", "gained 2"})) << "the handler focused before is not told";
    // The lose-focus sound "l1" is missing too: taking the focus away from a handler is silent in
    // every way.
    EXPECT_EQ(soundLog.sounds, (Strings{"g1", "g2"}));
    EXPECT_TRUE(two.hasFocus());
    EXPECT_FALSE(one.hasFocus());
    pManager->clearActiveCommandGroup();
    EXPECT_FALSE(two.hasFocus()) << "no focus while the group is inactive";

    // Deactivate then activate: each handler's hooks once, in registration order.
    pManager->setActiveCommandGroup(&group);
    // The group remembered its focused handler while it was inactive.
    EXPECT_TRUE(two.hasFocus());
    takeLog();
    // Setting the group that is already active is not a no-op; it goes through a full deactivation
    // and activation.
    pManager->setActiveCommandGroup(&group);
    EXPECT_EQ(takeLog(), (Strings{"group deactivated 1", "group deactivated 2", "deactivated g", "activated g",
                                  "group activated 1", "group activated 2"}));

    // Focusing a compound's child focuses the compound.
    Compound compound(&group);
    Handler x(&compound, "x");
    Handler y(&compound, "y");
    compound.setGainFocusSound("compound");
    x.setGainFocusSound("child");
    soundLog.sounds.clear();
    takeLog();
    x.gainFocus();
    // The group's focus is the compound, not x. Both children are told, including y, which did not
    // ask, and only the compound's own sound plays, not x's.
    EXPECT_EQ(group.focusedKeyHandler(), &compound);
    EXPECT_EQ(soundLog.sounds, Strings{"compound"});
    EXPECT_EQ(takeLog(), (Strings{"gained x", "gained y", "compound gained"}));
    EXPECT_TRUE(x.hasFocus() && y.hasFocus() && compound.hasFocus());

    // Disabling the compound tells itself, each child not disabled itself, then the compound hook.
    y.setDisabled(true);
    takeLog();
    compound.setDisabled(true);
    EXPECT_EQ(takeLog(), (Strings{"disabled C on", "disabled x on", "compound disabled on"}));
    EXPECT_TRUE(x.isDisabled());
    // isDisabled() includes the parent's state, isDisabledItself() only the handler's own flag.
    EXPECT_FALSE(x.isDisabledItself());
    compound.setDisabled(true);
    // Sets x's own flag, but x was already disabled through the compound, so its hook stays quiet.
    x.setDisabled(true);
    EXPECT_TRUE(takeLog().empty()) << "no change of the effective state, no hook";

    // A group switch deactivates the old group before activating the new one.
    FixtureGroup other("h");
    takeLog();
    pManager->setActiveCommandGroup(&other);
    const Strings log = takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "activated h");
    // Only the last two entries are compared; the hooks of g's handlers come before them.
    EXPECT_EQ(log[log.size() - 2], "deactivated g");
    pManager->clearActiveCommandGroup();
}

TEST_F(InputTest, ShortcutsAndKeySoundsOfAHandlerThatDeletesItself)
{
    FixtureGroup group("g");
    pManager->setActiveCommandGroup(&group);
    auto* pHandler = new Handler(&group, "S", true);
    pHandler->setShortcutKey(DevKeyEvent(30, DevButtonEvent::PRESS, true));
    EXPECT_TRUE(pHandler->isShortcut(DevKeyEvent(30, DevButtonEvent::PRESS, true)));
    EXPECT_FALSE(pHandler->isShortcut(DevKeyEvent(30, DevButtonEvent::PRESS, true, 42))) << "Shift held";
    EXPECT_FALSE(pHandler->isShortcut(DevKeyEvent(30, DevButtonEvent::RELEASE, true)));
    EXPECT_FALSE(pHandler->isShortcut(DevKeyEvent(30, DevButtonEvent::PRESS, false))) << "a repeat";

    pHandler->setKeySound("typed");
    pHandler->gainFocus();
    // The handler is gone when its hook returns, so the manager cannot take the key sound from it
    // afterwards.
    pHandler->onKey = [&] { delete pHandler; };
    queueKey(40);
    frame();
    EXPECT_EQ(soundLog.sounds, Strings{"typed"}) << "played after the handler deleted itself";
    // A destroyed handler gives up the group's focus, so no dangling pointer is left behind.
    EXPECT_FALSE(group.hasFocusedKeyHandler());
}

TEST_F(InputTest, TheCursorHoldsItsPositionForTheWholeFrame)
{
    GuiWin95Cursor fresh;
    // A new cursor starts at the origin, not at the mouse's position, which the fixture has set to
    // (500, 500).
    EXPECT_EQ(fresh.position().x, 0.0f);
    EXPECT_EQ(fresh.position().y, 0.0f);

    FixtureGroup group("g");
    Handler handler(&group, "H", true);
    pManager->setActiveCommandGroup(&group);
    handler.gainFocus();
    std::vector<std::pair<float, float>> seen;
    handler.onKey = [&] {
        seen.emplace_back(cursor.position().x, cursor.position().y);
        // Moves the mouse in the middle of the dispatch. The second key of the same frame must
        // still see (10, 20); the new position shows only in the next frame.
        DevMouse::instance().setPosition(250, 50);
    };
    movePointer(10, 20);
    queueKey(30);
    queueKey(31);
    frame();
    queueKey(32);
    frame();
    EXPECT_EQ(seen, (std::vector<std::pair<float, float>>{{10, 20}, {10, 20}, {250, 50}}));
}

TEST_F(InputTest, AGroupDestroyedWhileActiveIsForgotten)
{
    auto* pGroup = new FixtureGroup("g");
    // Not deleted by the test: the group owns it at the end, as "delete H" below shows.
    Handler* pHandler = new Handler(pGroup, "H", true);
    pManager->setActiveCommandGroup(pGroup);
    pHandler->gainFocus();
    pManager->setUnhandledKeySound("beep");
    // Consumes the key and leaves playSound as it came, so the manager's sound plays.
    pManager->onUnhandledKey = [](const DevKeyEvent&, bool&) { return true; };
    takeLog();
    delete pGroup;
    EXPECT_EQ(takeLog(), Strings{"delete H"}) << "destroyed without hooks";
    EXPECT_FALSE(pManager->hasActiveCommandGroup());
    queueKey(30);
    frame();
    // With the group forgotten, the key goes straight to the manager's hook.
    EXPECT_EQ(takeLog(), Strings{"manager unhandled 30"});
    EXPECT_EQ(soundLog.sounds, Strings{"beep"});

    // Without a cursor keys still reach the hooks.
    pManager->clearCursor();
    queueKey(31);
    frame();
    EXPECT_EQ(takeLog(), Strings{"manager unhandled 31"});
}
