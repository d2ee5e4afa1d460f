/*
 * Tests the application's message pump, command line, suspend count, CD notifications and start-up
 * priority by running a real main loop on a hidden window. Each script step runs inside one frame
 * and usually pushes events, which the loop handles before a later step looks at the result. When
 * the steps run out the application quits by itself, so run returns. Keyboard, event queue, CD
 * player and registry are shared by the whole process, so several tests put back what they
 * changed.
 */
#include "app/win95app.hpp"

#include "base/progressreporter.hpp"
#include "devices/cdplayer.hpp"
#include "devices/eventqueue.hpp"
#include "devices/keyboard.hpp"
#include "devices/tests/windowevents.hpp"
#include "system/helpers.hpp"
#include "system/registry.hpp"

#include "platform/audio/cd.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace au = platform::audio;
namespace win = platform::window;

namespace
{
// An application whose frames run a script: frame n calls the step of index n.
class ScriptedApp : public AfxWin95App
{
public:
    std::vector<std::function<void(ScriptedApp&)>> steps;
    int frames = 0;
    int paints = 0;
    std::vector<bool> activations;

    void pushKey(SDL_Scancode scancode, bool down) { devtest::pushKey(window(), scancode, down); }
    void pushMotion(int x, int y) { devtest::pushMotion(window(), x, y); }
    void pushButton(bool down) { devtest::pushButton(window(), down); }
    void pushWindowEvent(Uint8 which)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = window().id();
        event.window.event = which;
        SDL_PushEvent(&event);
    }

protected:
    // Any style other than POPUP keeps createWindow from asking for a full-screen window.
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    bool hiddenWindow() const override { return true; }
    bool initialise() override { return true; }
    void terminate() override {}
    void paint() override { ++paints; }
    bool onActivateApp(bool active) override
    {
        activations.push_back(active);
        return true;
    }
    void loopCycle() override
    {
        // Running out of steps ends the program, so a script needs no closing step of its own.
        if (frames < static_cast<int>(steps.size()))
            steps[static_cast<std::size_t>(frames)](*this);
        else
            quit();
        // Counted after the step, so a step of index n sees frames equal to n.
        ++frames;
    }
};
} // namespace

TEST(Application, CommandLineAndOptions)
{
    ScriptedApp app;
    // Splits into -x, /g, -g, "two, words" and -gx: the quotes stay in the text and do not join
    // the two words. The g option is therefore found at index 2, although /g stands at index 1.
    app.runApplication("  -x\t/g  -g \"two words\" -gx");
    ASSERT_EQ(app.arguments().size(), 6u);
    EXPECT_EQ(app.arguments()[3], "\"two");
    EXPECT_EQ(app.findOption('g'), 2) << "the dash form wins over an earlier slash form";
    EXPECT_EQ(app.findOption('x'), 0);
    EXPECT_EQ(app.findOption('G'), -1);
    EXPECT_EQ(app.findOption('v'), -1);
    app.runApplication("/g -G");
    // With no "-g" present the second search, for the slash form, finds index 0; "-G" does not
    // count as g.
    EXPECT_EQ(app.findOption('g'), 0);
}

TEST(Application, InputMessagesRunWithoutFramesBetweenThemAndCloseQuits)
{
    ScriptedApp app;
    std::uint32_t queuedAfterBurst = 0;
    int framesAfterBurst = 0;
    app.steps = {
        [](ScriptedApp& a) {
            // A burst of key and mouse-move messages, then a button press.
            a.pushKey(SDL_SCANCODE_A, true);
            a.pushMotion(10, 20);
            a.pushKey(SDL_SCANCODE_A, false);
            a.pushKey(SDL_SCANCODE_B, true);
            // The button is not one of the input kinds that hold frames back, so it makes the next
            // frame due. The four messages before it do not.
            a.pushButton(true);
        },
        [&](ScriptedApp& a) {
            // The burst and the button were handled before this frame ran.
            framesAfterBurst = a.frames;
            queuedAfterBurst = DevEventQueue::instance().length();
            // The expose has to come before the close: once quit has been called, windowProcedure
            // no longer paints.
            a.pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
            a.pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        },
    };
    // Frames after the last step keep running until the close is taken; each one checks the loop's rule.
    for (int i = 0; i < 50; ++i)
        app.steps.push_back([](ScriptedApp& a) { EXPECT_FALSE(a.finished()); });
    ASSERT_EQ(app.run(), 0);
    // Frame 0 pushed the burst and frames then became 1. A frame run between the burst's messages
    // would have made this number larger or left the queue shorter.
    EXPECT_EQ(framesAfterBurst, 1);
    EXPECT_EQ(queuedAfterBurst, 4u) << "A down, A up, B down, left button";
    EXPECT_EQ(app.paints, 1);
    EXPECT_LT(app.frames, 50) << "closing the window ended the loop";
    EXPECT_TRUE(app.finished());
    // The four device events are still in the shared queue and would otherwise be seen by later
    // tests.
    DevEventQueue::instance().clear();
}

TEST(Application, FocusLossReleasesKeysAndInputPumpDrainsTheQueue)
{
    ScriptedApp app;
    // Each flag starts with the opposite of the expected value, so a step that never ran fails the
    // test.
    bool heldBeforeFocusLoss = false;
    bool heldAfterFocusLoss = true;
    bool emptyAfterPump = false;
    app.steps = {
        [](ScriptedApp& a) { a.pushKey(SDL_SCANCODE_Q, true); },
        [&](ScriptedApp& a) {
            // The keyboard is asked with its own key code, 16 for Q, and not with SDL's scancode.
            heldBeforeFocusLoss = DevKeyboard::instance().keyPressed(16);
            a.pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        },
        [&](ScriptedApp& a) {
            heldAfterFocusLoss = DevKeyboard::instance().keyPressed(16);
            a.pushKey(SDL_SCANCODE_W, true);
            a.pumpInputMessages();
            emptyAfterPump = DevEventQueue::instance().isEmpty();
        },
    };
    app.run();
    EXPECT_TRUE(heldBeforeFocusLoss);
    EXPECT_FALSE(heldAfterFocusLoss);
    EXPECT_TRUE(emptyAfterPump);
    // Emptying the queue drops the events but not the key state, so W, code 17 here, still counts
    // as held after the run.
    EXPECT_TRUE(DevKeyboard::instance().keyPressed(17)) << "the pump kept the device state current";
    // One focus loss has to give both the key release and exactly one deactivation, which
    // windowProcedure handles as separate event kinds.
    EXPECT_EQ(app.activations, std::vector<bool>{false});
}

TEST(Application, AMessagePumpedInsideAFrameReachesTheWindowProcedure)
{
    // A loading screen pumps one message per refresh from inside a frame; an activation taken
    // there must still activate the application.
    ScriptedApp app;
    std::vector<bool> activationsInFrame;
    app.steps = {
        [&](ScriptedApp& a) {
            a.pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            // Several calls leave room for other messages that may be queued ahead of the
            // activation.
            for (int i = 0; i < 3; ++i)
                sysPumpMessage();
            // Copied while the frame is still running, to tell delivery by sysPumpMessage from a
            // later delivery by the main loop.
            activationsInFrame = a.activations;
        },
    };
    app.run();
    EXPECT_EQ(activationsInFrame, std::vector<bool>{true});
    // Still one entry after the run: the main loop must not deliver the same activation a second
    // time.
    EXPECT_EQ(app.activations, std::vector<bool>{true});
}

TEST(Application, MinimiseSuspendsAndRestoreResumes)
{
    ScriptedApp app;
    int suspendedCount = 0;
    app.steps = {
        [](ScriptedApp& a) { a.pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },
        [&](ScriptedApp& a) {
            suspendedCount = a.suspendCount();
            a.pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
            // The second restore has no minimise to undo. It must be ignored, or the count would
            // end at -1 instead of 0.
            a.pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
        },
    };
    app.run();
    EXPECT_EQ(suspendedCount, 1);
    EXPECT_EQ(app.suspendCount(), 0);
}

TEST(Application, CdNotificationsReachTheCdPlayerWithItsCodes)
{
    struct Case
    {
        std::uint32_t deviceCode;
        int playerCode;
    };
    // The last two device codes, 16 and 0, match no named notification and fall to the default
    // answer, 4.
    const Case cases[] = {{win::cdNotifySuccessful, 2}, {win::cdNotifySuperseded, 3}, {win::cdNotifyAborted, 0},
                          {win::cdNotifyFailure, 1}, {16, 4}, {0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(AfxWin95App::cdNotificationCode(c.deviceCode), c.playerCode) << c.deviceCode;

    au::insertScriptedCd({{60, 90}});
    DevCDPlayer& player = DevCDPlayer::instance();
    ASSERT_TRUE(player.exists());
    player.playTrack(0, true);
    // Taken after playTrack, so the play it started is already in the number that later counts are
    // compared with.
    const std::size_t firstPlays = au::scriptedCdPlays().size();
    std::size_t playsAfterAbort = 0;
    ScriptedApp app;
    app.steps = {
        [](ScriptedApp&) {
            au::finishScriptedCdPlay();
            win::postCdNotification(win::cdNotifyAborted, 1);
        },
        [&](ScriptedApp&) {
            // Read one frame later, when the loop has had its turn to pass the aborted
            // notification on to the player.
            playsAfterAbort = au::scriptedCdPlays().size();
            win::postCdNotification(win::cdNotifySuccessful, 1);
        },
    };
    // The loop ends only when its queue is empty, so the successful notification posted by the
    // last step is still handled before run returns.
    app.run();
    EXPECT_EQ(playsAfterAbort, firstPlays) << "an aborted stretch plays nothing";
    EXPECT_EQ(au::scriptedCdPlays().size(), firstPlays + 1) << "a repeating track starts again when it ends";
    player.stop();
    au::removeScriptedCd();
}

TEST(Application, HighPriorityIsAskedForAndReported)
{
    class Reporter : public BaseProgressReporter
    {
    public:
        std::vector<std::string> texts;
        // The level goes in front of the text, so one string checks both: level 0 gives "0Process
        // priority set to high".
        void information(const char* pText, int level) override { texts.push_back(std::to_string(level) + pText); }

    protected:
        float doReport(float) override { return 1.0f; }
        void doRefresh() override {}
    } reporter;
    SysRegistry::instance().setCompanyName("Orvane");
    SysRegistry::instance().setProductName("Velmora 2");
    SysRegistry::instance().setStringValue("Process", "priority", "high", SysRegistry::CURRENT_USER);
    // Has to be set before run, because start-up reports only when a reporter is present.
    setCurrentProgressReporter(&reporter);
    {
        // Without steps the first frame quits; the report has been made by then, during start-up.
        // The scope destroys the application while the reporter is still installed.
        ScriptedApp app;
        app.run();
    }
    clearCurrentProgressReporter();
    // The setting and the priority belong to the process, so they are changed back for the tests
    // that follow.
    SysRegistry::instance().setStringValue("Process", "priority", "", SysRegistry::CURRENT_USER);
    sysSetProcessPriority(1);
    ASSERT_EQ(reporter.texts.size(), 1u);
    // Whether the system grants the higher priority depends on the rights of the user running the
    // test, so either report is accepted.
    EXPECT_TRUE(reporter.texts[0] == "0Process priority set to high" || reporter.texts[0] == "1Unable to set process priority")
        << reporter.texts[0];
}
