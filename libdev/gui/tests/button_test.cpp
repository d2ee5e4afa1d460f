// Buttons pressed and released by SDL events through the application and by the device queue, their
// repeat on hold on a test clock with the keyboard settings of the registry, and default buttons.

#include "controlsfixture.hpp"

#include "gui/defaultbuttonmanager.hpp"
#include "gui/translatormanager.hpp"

#include "devices/key.hpp"
#include "sound/device.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <filesystem>

using guitest::Button;
using guitest::contains;
using guitest::ControlsTest;
using guitest::Edit;
using guitest::FixtureGroup;
using guitest::gLog;
using guitest::joined;
using guitest::movePointer;
using guitest::Navigator;
using guitest::PushButton;
using guitest::queueKeyEvent;
using guitest::Strings;

namespace
{
constexpr int LEFT_MOUSE = DevKey::LEFT_MOUSE;
constexpr int SPACE = DevKey::SPACE;

// The demo's GUI sounds on OpenAL's null output; the sound manager lives once per process.
W4dSoundManager& demoGuiSounds()
{
    // The files go to the relative path the definitions are read from below. copy_file throws when
    // its target exists, so this can run only once in a folder.
    std::filesystem::create_directories("sounds/gui");
    for (const char* name : {"gui.dat", "click.wav"})
        std::filesystem::copy_file(testsupport::demoDir() / "sounds/gui" / name,
                                   std::filesystem::path("sounds/gui") / name);
    std::unique_ptr<SndDevice> pDevice(openSoundDevice(nullptr, 2));
    EXPECT_NE(pDevice, nullptr);
    w4dCreateSoundManager(std::move(pDevice));
    W4dSoundManager& sounds = W4dSoundManager::instance();
    sounds.readDefinitions(SysPathName("sounds/gui/gui.dat"));
    // playGuiSound plays nothing for an unknown name, so a missing definition is caught here and
    // not as a wrong count later.
    EXPECT_NE(sounds.findSound("click"), nullptr);
    return sounds;
}
} // namespace

// Each phase starts only after the events of the one before have been dispatched, so keepSounds at
// the head of a phase records the sounds waiting after the previous phase, and logs[i] holds what
// phase i caused.
TEST_F(ControlsTest, PointerAndKeyPressesClickOnceOnTheLastRelease)
{
    W4dSoundManager& sounds = demoGuiSounds();
    FixtureGroup group("g");
    PushButton button("B", &group);
    button.setClickSound("click");
    group.pFirst = &button;
    pManager->setActiveCommandGroup(&group);
    std::vector<std::size_t> played;
    auto keepSounds = [&] { played.push_back(sounds.nWaiting()); };

    const std::vector<Strings> logs = runPhases({
        [&] {
            pushMotion(10, 10);
            pushButton(true);
            pushButton(false);
        },
        [&] {
            keepSounds();
            pushButton(true);
            // The pointer leaves while the button is held, so the release that follows happens
            // outside it and must not click.
            pushMotion(500, 500);
            pushButton(false);
        },
        [&] {
            keepSounds();
            // From here the press itself clicks; the release comes in a phase of its own to show
            // that it does not click again.
            button.setExecuteOnPress(true);
            pushMotion(10, 10);
            pushButton(true);
        },
        [&] {
            keepSounds();
            pushButton(false);
        },
        [&] {
            keepSounds();
            button.setExecuteOnPress(false);
            // The space key and the pointer hold the button together: it is pressed once, and the
            // click waits for the next phase, when the last of the two lets go.
            pushKey(SDL_SCANCODE_SPACE, true);
            pushButton(true);
            pushKey(SDL_SCANCODE_SPACE, false);
        },
        [&] {
            keepSounds();
            pushButton(false);
        },
    });
    keepSounds();
    EXPECT_EQ(logs[0], (Strings{"focus B", "pressed B", "released B", "clicked B"}));
    EXPECT_EQ(logs[1], (Strings{"pressed B", "released B", "group unhandled 256", "manager unhandled 256"}))
        << "the pointer left: released without a click, and the button-up is nobody's";
    EXPECT_EQ(logs[2], (Strings{"pressed B", "clicked B"})) << "executes on press";
    EXPECT_EQ(logs[3], Strings{"released B"});
    EXPECT_EQ(logs[4], Strings{"pressed B"}) << "the key's release leaves it held by the pointer";
    EXPECT_EQ(logs[5], (Strings{"released B", "clicked B"}));
    // The values follow the phases: 1 after the first click, still 1 after the release outside, 2
    // after the click on press, 2 after its release and again while the pointer still holds the
    // button, 3 after the last release.
    EXPECT_EQ(played, (std::vector<std::size_t>{1, 1, 2, 2, 2, 3})) << "one click sound per click";
    EXPECT_EQ(button.pressAction(), DevButtonEvent::PRESS);
}

TEST_F(ControlsTest, HeldButtonsRepeatAfterTheKeyboardDelayAtTheKeyboardSpeed)
{
    FixtureGroup group("g");
    pManager->setActiveCommandGroup(&group);
    struct Case
    {
        const char* what;
        bool settings;
        int lastMs;
        std::vector<int> clicks;
    };
    // 0.4 - 0.011828 x 31 = 0.033332 s: each repeat at the first 10 ms frame after it.
    const Case cases[] = {{"without settings", false, 900, {500, 700, 900}},
                          {"delay 1, speed 31", true, 620, {500, 540, 580, 620}}};
    // A repeat is timed from the frame that made the previous click, not from the moment it was
    // due: 540 + 33.332 = 573.332 gives 580, and 580 + 33.332 = 613.332 gives 620. Timed from the
    // due moments, the third click would come at 566.664 and so at 570.
    for (const Case& c : cases)
    {
        // The registry values are not taken back afterwards, so the case without settings has to
        // come first. Both cases make their first repeat at 500 ms and differ only in the steps
        // after it.
        if (c.settings)
        {
            SysRegistry::instance().setIntegerValue("keyboard", "repeat delay", 1, SysRegistry::CURRENT_USER);
            SysRegistry::instance().setIntegerValue("keyboard", "repeat speed", 31, SysRegistry::CURRENT_USER);
        }
        // The previous case left the clock at 3 seconds; the button has to start from 0 for the
        // expected times to hold.
        clock.now = 0.0;
        Button button("R", &group, clock);
        button.setRepeatOnHold(true);
        button.setClickSound("click");
        button.gainFocus();
        std::vector<int> clicks;
        // Rounded, because a time such as ms / 1000.0 * 1000 can fall just below the whole number
        // and a plain cast would lose a millisecond.
        button.onClicked = [&] { clicks.push_back(static_cast<int>(std::lround(clock.now * 1000))); };
        // No release is queued, so the key stays held through all the frames below.
        queueKeyEvent(SPACE, true);
        for (int ms = 0; ms <= c.lastMs; ms += 10)
        {
            clock.now = ms / 1000.0;
            frame();
        }
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_TRUE(soundLog.sounds.empty()) << c.what << ": repeats are silent";

        // A long frame repeats once; a disabled button no more.
        clicks.clear();
        // Many repeat steps fit between the last click and 2000 ms, yet one click is expected:
        // missed repeats are not made up for.
        clock.now = 2.0;
        frame();
        EXPECT_EQ(clicks, std::vector<int>{2000}) << c.what;
        button.setDisabled(true);
        clock.now = 3.0;
        frame();
        EXPECT_EQ(clicks, std::vector<int>{2000}) << c.what << ": disabled while held";
        // Still pressed, so the missing click comes from the disabling and not from a release.
        EXPECT_TRUE(button.isPressed());
    }
}

TEST_F(ControlsTest, TheRepeatStepIsDoneBeforeAClickThatDeletesTheButton)
{
    FixtureGroup group("g");
    pManager->setActiveCommandGroup(&group);
    movePointer(10, 10);
    auto* pButton = new Button("D", &group, clock);
    pButton->setRepeatOnHold(true);
    pButton->setClickSound("click");
    group.pFirst = pButton;
    // Drops the entries logged so far, so that the log checked below starts with the first press.
    takeLog();
    queueKeyEvent(LEFT_MOUSE, true);
    frame();
    pButton->onClicked = [&] {
        // The group's pointer is reset first so that it does not keep a deleted button. The delete
        // also destroys the function stored in onClicked, so it must stay the last statement here.
        group.pFirst = nullptr;
        delete pButton;
    };
    // The jump makes the held button due for a repeat, so the click, and with it the deletion,
    // happens inside the repeat step, which must not use the button afterwards.
    clock.now = 1.0;
    frame();
    EXPECT_EQ(takeLog(), (Strings{"focus D", "pressed D", "clicked D", "delete D"}));

    // Released by the pointer with a click that deletes it: the sound read before still plays.
    pButton = new Button("E", &group, clock);
    pButton->setClickSound("click");
    group.pFirst = pButton;
    pButton->onClicked = [&] {
        group.pFirst = nullptr;
        delete pButton;
    };
    frame();
    queueKeyEvent(LEFT_MOUSE, true);
    queueKeyEvent(LEFT_MOUSE, false);
    frame();
    EXPECT_EQ(takeLog(), (Strings{"focus E", "pressed E", "released E", "clicked E", "delete E"}));
    // The log was not cleared since the start, so the single entry also shows that D's repeat
    // click was silent although it had the same click sound.
    EXPECT_EQ(soundLog.sounds, Strings{"click"});
}

TEST_F(ControlsTest, DefaultButtonsClickOnTheActivationKeyWhereverTheFocusIs)
{
    FixtureGroup group("g");
    Navigator navigator(&group);
    Edit edit(&navigator, "E");
    auto* pOk = new PushButton("OK", &navigator);
    auto* pCancel = new PushButton("Cancel", &navigator);
    pOk->setExecuteSound("ok-execute");
    pManager->setActiveCommandGroup(&group);
    navigator.gainFocus();
    ASSERT_TRUE(edit.hasFocus());
    GuiDefaultButtonManager& defaults = GuiDefaultButtonManager::instance();
    takeLog();

    // Only the first two calls change anything. Cancel's second setDefault(true) and OK's
    // setDefault(false) repeat the present state, so the latter must not take the default from
    // Cancel. The old default is told before the new one.
    pOk->setDefault(true);
    pCancel->setDefault(true);
    pCancel->setDefault(true);
    pOk->setDefault(false);
    EXPECT_EQ(takeLog(), (Strings{"default OK", "not default OK", "default Cancel"}));
    EXPECT_EQ(defaults.defaultButton(&group), pCancel);
    pOk->setDefault(true);
    EXPECT_EQ(takeLog(), (Strings{"not default Cancel", "default OK"}));
    EXPECT_TRUE(pOk->isDefault());
    EXPECT_FALSE(pCancel->isDefault());

    soundLog.sounds.clear();
    const std::vector<Strings> logs = runPhases({
        [&] {
            pushKey(SDL_SCANCODE_RETURN, true);
            pushKey(SDL_SCANCODE_RETURN, false);
        },
        [&] {
            // OK is still the default, but the focused Cancel gets the key first and clicks, so
            // the navigator has no shortcut to look for. The log is dropped to leave out the
            // entries of the focus change.
            pCancel->gainFocus();
            takeLog();
            pushKey(SDL_SCANCODE_RETURN, true);
            pushKey(SDL_SCANCODE_RETURN, false);
        },
    });
    // The text edit and the navigator leave Enter, so the navigator finds the default button's
    // shortcut; the release is nobody's.
    const Strings releaseUnhandled{"navigator unhandled 28", "group unhandled 28", "manager unhandled 28"};
    EXPECT_EQ(logs[0], joined({"navigator unhandled 28", "clicked OK"}, releaseUnhandled));
    EXPECT_EQ(soundLog.sounds, Strings{"ok-execute"});
    EXPECT_EQ(logs[1], joined({"clicked Cancel"}, releaseUnhandled)) << "a focused push button clicks on Enter";

    // A shortcut command clicks the button wherever the focus is, with its execute sound.
    testsupport::writeFile("shortcuts.tra", "Shortcuts\n{\n    Ok\n    {\n        MainKey: KEY_O\n"
                                            "        UniqueCommandId: 5\n    }\n}\n");
    const GuiTranslatorManager shortcuts(SysPathName("shortcuts.tra"));
    // The 5 matches UniqueCommandId in the file written above. The button keeps only the
    // translator's pointer, so shortcuts must stay alive until clearShortcutCommand.
    pCancel->setShortcutCommand(shortcuts.translator("Shortcuts"), 5);
    EXPECT_TRUE(pCancel->hasShortcutCommand());
    // The focus goes back to the edit, so the click below can only come from the shortcut and not
    // from a focused Cancel.
    edit.gainFocus();
    takeLog();
    soundLog.sounds.clear();
    queueKeyEvent(DevKey::KEY_O, true);
    frame();
    EXPECT_TRUE(contains(takeLog(), "clicked Cancel"));
    pCancel->clearShortcutCommand();
    queueKeyEvent(DevKey::KEY_O, true);
    frame();
    EXPECT_FALSE(contains(takeLog(), "clicked Cancel"));
    EXPECT_TRUE(soundLog.sounds.empty());

    // A destroyed default leaves its group without one.
    delete pCancel;
    // Drops Cancel's own entries, so that the last check sees only what deleting OK logs.
    takeLog();
    delete pOk;
    EXPECT_FALSE(defaults.hasDefaultButton(&group));
    EXPECT_EQ(takeLog(), Strings{"delete OK"}) << "the derived hooks are gone in the destructor";
}
