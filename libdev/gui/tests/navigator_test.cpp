// Keyboard navigators: the auto-tab ring through SDL Tab and Shift+Tab, links past disabled
// handlers, key links, activation and focus, shortcuts, removed handlers and nested navigators.

#include "controlsfixture.hpp"

#include "gui/keyhandlernavigator.hpp"

#include "devices/key.hpp"

using guitest::contains;
using guitest::ControlsTest;
using guitest::Edit;
using guitest::FixtureGroup;
using guitest::Handler;
using guitest::Navigator;
using guitest::queueKeyEvent;
using guitest::Strings;

namespace
{
// The focus changes of a log.
Strings focusMoves(const Strings& log)
{
    Strings moves;
    for (const std::string& entry : log)
        if (entry.rfind("gained ", 0) == 0 || entry.rfind("lost ", 0) == 0)
            moves.push_back(entry);
    return moves;
}

const std::string tabUnhandled = "navigator unhandled " + std::to_string(DevKey::TAB);
} // namespace

TEST_F(ControlsTest, TheAutoTabRingGoesRoundInCreationOrder)
{
    FixtureGroup group("g");
    Navigator navigator(&group);
    Handler a(&navigator, "A");
    Handler b(&navigator, "B");
    Handler c(&navigator, "C");
    EXPECT_EQ(navigator.keyHandlers(), (std::vector<GuiKeyHandler*>{&a, &b, &c}));
    pManager->setActiveCommandGroup(&group);
    c.gainFocus();
    ASSERT_TRUE(c.hasFocus());
    EXPECT_EQ(group.focusedKeyHandler(), &navigator);

    const std::vector<Strings> logs = runPhases({
        [&] {
            pushKey(SDL_SCANCODE_TAB, true);
            pushKey(SDL_SCANCODE_TAB, false);
        },
        [&] {
            // Shift is read as held when the frame dispatches the Tab.
            pushKey(SDL_SCANCODE_LSHIFT, true);
            pushKey(SDL_SCANCODE_TAB, true);
            pushKey(SDL_SCANCODE_TAB, false);
        },
        [&] { pushKey(SDL_SCANCODE_LSHIFT, false); },
        [&] {
            b.setDisabled(true);
            a.gainFocus();
            takeLog();
            pushKey(SDL_SCANCODE_TAB, true);
            pushKey(SDL_SCANCODE_TAB, false);
        },
    });
    EXPECT_EQ(focusMoves(logs[0]), (Strings{"lost C", "gained A"})) << "next from C";
    EXPECT_EQ(focusMoves(logs[1]), (Strings{"lost A", "gained C"})) << "previous from A";
    EXPECT_EQ(focusMoves(logs[3]), (Strings{"lost A", "gained C"})) << "next from A past the disabled B";
    EXPECT_TRUE(c.hasFocus());
}

TEST_F(ControlsTest, NavigationWithoutATargetGoesToTheUnhandledHook)
{
    FixtureGroup group("g");
    Navigator navigator(&group);
    Handler a(&navigator, "A");
    pManager->setActiveCommandGroup(&group);
    navigator.gainFocus();
    takeLog();
    queueKeyEvent(DevKey::TAB, true);
    frame();
    EXPECT_TRUE(contains(takeLog(), tabUnhandled)) << "one handler has no links";

    Handler b(&navigator, "B");
    Handler c(&navigator, "C");
    b.setDisabled(true);
    c.setDisabled(true);
    takeLog();
    queueKeyEvent(DevKey::TAB, true);
    frame();
    const Strings log = takeLog();
    EXPECT_TRUE(contains(log, tabUnhandled)) << "every other handler disabled";
    EXPECT_TRUE(focusMoves(log).empty());
    EXPECT_TRUE(a.hasFocus());

    // A loop of key links through two disabled handlers ends with no target.
    const DevKeyEvent k(DevKey::KEY_K, DevButtonEvent::PRESS, true);
    navigator.addKeyLink(k, &a, &b);
    navigator.addKeyLink(k, &b, &c);
    navigator.addKeyLink(k, &c, &b);
    queueKeyEvent(DevKey::KEY_K, true);
    frame();
    EXPECT_TRUE(contains(takeLog(), "navigator unhandled " + std::to_string(DevKey::KEY_K)));
    EXPECT_TRUE(a.hasFocus());

    // Redirected, the chain reaches an enabled handler past the disabled ones.
    Handler d(&navigator, "D");
    navigator.addKeyLink(k, &c, &d);
    queueKeyEvent(DevKey::KEY_K, true);
    frame();
    EXPECT_EQ(focusMoves(takeLog()), (Strings{"lost A", "gained D"}));
}

TEST_F(ControlsTest, AKeyLinkMovesTheFocusOnlyWhenTheFocusedEditLeavesTheKey)
{
    FixtureGroup group("g");
    Navigator navigator(&group);
    Edit edit(&navigator, "E");
    Handler next(&navigator, "N");
    navigator.addKeyLink(DevKeyEvent(DevKey::LEFT_ARROW, DevButtonEvent::PRESS, true), &edit, &next);
    edit.setText("ab");
    pManager->setActiveCommandGroup(&group);
    navigator.gainFocus();
    takeLog();
    Strings log;
    for (int i = 0; i < 3; ++i)
    {
        queueKeyEvent(DevKey::LEFT_ARROW, true);
        frame();
        const Strings frameLog = takeLog();
        log.insert(log.end(), frameLog.begin(), frameLog.end());
    }
    EXPECT_EQ(log, (Strings{"caret 1", "caret 0", "lost E", "gained N"}));
    EXPECT_TRUE(next.hasFocus());
}

TEST_F(ControlsTest, ActivationFocusesTheFirstHandlerSilently)
{
    FixtureGroup group("g");
    Navigator navigator(&group);
    Handler a(&navigator, "A");
    Handler b(&navigator, "B");
    a.setGainFocusSound("a-gain");
    a.setLoseFocusSound("a-lose");
    navigator.setGainFocusSound("navigator-gain");
    pManager->setActiveCommandGroup(&group);
    EXPECT_EQ(navigator.focusedKeyHandler(), &a);
    EXPECT_FALSE(a.hasFocus()) << "the navigator itself has no focus yet";
    EXPECT_TRUE(soundLog.sounds.empty());
    EXPECT_TRUE(focusMoves(takeLog()).empty());

    navigator.gainFocus();
    EXPECT_EQ(soundLog.sounds, (Strings{"navigator-gain", "a-gain"}));
    EXPECT_EQ(focusMoves(takeLog()), Strings{"gained A"});
    EXPECT_TRUE(a.hasFocus());
    EXPECT_FALSE(b.hasFocus());

    // Focusing the focused handler again: it loses the focus and gains it, with both sounds.
    soundLog.sounds.clear();
    a.gainFocus();
    EXPECT_EQ(focusMoves(takeLog()), (Strings{"lost A", "gained A"}));
    EXPECT_EQ(soundLog.sounds, (Strings{"a-lose", "a-gain"}));

    // Not focused itself, the navigator takes the focus when one of its handlers asks for it.
    Handler other(&group, "O");
    other.gainFocus();
    takeLog();
    b.gainFocus();
    EXPECT_EQ(group.focusedKeyHandler(), &navigator);
    EXPECT_EQ(focusMoves(takeLog()), Strings{"gained B"}) << "the handler focused before in it is not told";
    EXPECT_TRUE(b.hasFocus());
}

TEST_F(ControlsTest, TheFirstEnabledHandlerWithTheShortcutRuns)
{
    FixtureGroup group("g");
    Navigator navigator(&group);
    Handler a(&navigator, "A");
    Handler b(&navigator, "B");
    Handler c(&navigator, "C");
    const DevKeyEvent s(DevKey::KEY_S, DevButtonEvent::PRESS, true);
    b.setShortcutKey(s);
    c.setShortcutKey(s);
    c.setExecuteSound("c-execute");
    pManager->setActiveCommandGroup(&group);
    navigator.gainFocus();
    struct Case
    {
        bool bDisabled;
        std::string executed;
    };
    for (const Case& step : {Case{false, "execute B"}, Case{true, "execute C"}})
    {
        b.setDisabled(step.bDisabled);
        takeLog();
        queueKeyEvent(DevKey::KEY_S, true);
        frame();
        const Strings log = takeLog();
        EXPECT_TRUE(contains(log, step.executed)) << step.executed;
        const auto executed = [](const std::string& entry) { return entry.rfind("execute", 0) == 0; };
        EXPECT_EQ(std::count_if(log.begin(), log.end(), executed), 1);
    }
    EXPECT_EQ(soundLog.sounds, Strings{"c-execute"});
}

TEST_F(ControlsTest, HandlersOutliveTheirNavigatorAndNavigatorsNest)
{
    FixtureGroup group("g");
    auto* pOuter = new Navigator(&group);
    Handler a(pOuter, "A");
    Navigator inner(pOuter);
    Handler x(&inner, "X");
    Handler y(&inner, "Y");
    pManager->setActiveCommandGroup(&group);
    takeLog();

    // Focusing a handler of the inner navigator focuses the inner one in the outer one.
    y.gainFocus();
    EXPECT_EQ(group.focusedKeyHandler(), pOuter);
    EXPECT_EQ(pOuter->focusedKeyHandler(), &inner);
    EXPECT_TRUE(y.hasFocus() && inner.hasFocus() && pOuter->hasFocus());
    EXPECT_FALSE(x.hasFocus());
    queueKeyEvent(DevKey::KEY_Q, true);
    frame();
    EXPECT_TRUE(contains(takeLog(), "key Y " + std::to_string(DevKey::KEY_Q))) << "keys reach the inner focus";

    // A removed handler takes its links with it: the inner ring has a gap, so the inner navigator
    // leaves the Tab and the outer one moves on.
    auto* pZ = new Handler(&inner, "Z");
    y.gainFocus();
    delete pZ;
    takeLog();
    queueKeyEvent(DevKey::TAB, true);
    frame();
    const Strings log = takeLog();
    EXPECT_TRUE(contains(log, tabUnhandled)) << "Y's next was Z";
    EXPECT_EQ(focusMoves(log), (Strings{"lost Y", "gained A"}));

    // The destroyed outer navigator lets its handlers go on in the group alone.
    delete pOuter;
    EXPECT_FALSE(a.hasNavigator());
    EXPECT_FALSE(inner.hasNavigator());
    EXPECT_EQ(x.navigator(), &inner);
    takeLog();
    a.gainFocus();
    EXPECT_EQ(group.focusedKeyHandler(), &a);
    EXPECT_TRUE(a.hasFocus());
}
