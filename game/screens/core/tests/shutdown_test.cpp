// A whole run through the application's main loop: the start-up, a screen of the test's own, the
// shutdown context and the end of the application; and the next run, in a process of its own,
// reading what the first one saved.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "base/tests/recordingreporter.hpp"

#include "base/progressreporter.hpp"
#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "devices/mouse.hpp"
#include "gui/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "system/registry.hpp"

#include "platform/system/userfolders.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using screentest::ScreenApp;

namespace
{
// The run creates this folder empty and checks at the end that it is still empty, so a screenshot
// written anywhere in the run would show up here.
fs::path screenshots()
{
    return platform::system::dataFolder() / "screenshots";
}

// A screen that records a wizard's availability and a load's timings, and finishes in its third
// frame; a screenshot key pressed while its successor is built never reaches that one.
class TestScreen : public GuiContext, public GuiUpdateResponder
{
public:
    explicit TestScreen(ScreenApp& app) : app_(app)
    {
        // The value 1 under this name is what the next process looks up, so name and value must
        // match the checks in the "next" branch.
        VLGuiManager::instance().globalVariables().add(new SimMetaVariable("wizard_law_available", 1));
        // The next run finds the sequence again by this name and number together, as
        // hasSequence("Test_Load", 2).
        auto* pSequence = new BaseProgressTaskSequence("Test_Load", 2);
        auto* pTask = new BaseProgressTask("Step", 0.5);
        pTask->addMeasurement(4.0, 1.0);
        pSequence->addTask(pTask);
        VLGuiManager::instance().progressData().addSequence(pSequence);
    }
    // True from the third update on: update() raises the count by one each time, so the sequencer
    // keeps this screen for three updates and then asks for its successor.
    bool isFinished() const override { return frames_ >= 3; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override
    {
        // The key goes in before the shutdown context exists, so it is still pending during the
        // change of screens. The empty screenshots folder at the end of the test shows that
        // nothing acted on it.
        app_.tap(SDL_SCANCODE_F12);
        return new VLGuiShutdownContext();
    }
    string name() const override { return "TestScreen"; }
    void update() override { ++frames_; }

private:
    ScreenApp& app_;
    int frames_ = 0;
};

// The real start-up, finished at once, leading to the test's screen.
class TestStartup : public VLGuiStartupContext
{
public:
    explicit TestStartup(ScreenApp& app) : app_(app) {}
    // Skips the wait for the real start-up's own end; only the end condition and the successor are
    // replaced, the rest is inherited.
    bool isFinished() const override { return true; }
    GuiContext* createNextContext() override { return new TestScreen(app_); }

private:
    ScreenApp& app_;
};

// Compares whole strings, so the expected text must carry the leading "0 " and, where the message
// has one, the final line break.
int count(const std::vector<std::string>& texts, const std::string& text)
{
    return int(std::count(texts.begin(), texts.end(), text));
}
} // namespace

TEST(VLGuiRun, EndsThroughTheShutdownContextAndTheNextRunReadsWhatItSaved)
{
    // The parent process only starts children. The filter names this same test, so each child
    // enters it again and takes the branch VL2_RUN selects. "first" must come before "next", which
    // reads the files the first one leaves; the variable is removed afterwards so that later tests
    // do not inherit it.
    if (!testsupport::inTestChild())
    {
        setenv("VL2_RUN", "first", 1);
        EXPECT_TRUE(testsupport::passesInChild("VLGuiRun.*"));
        setenv("VL2_RUN", "next", 1);
        EXPECT_TRUE(testsupport::passesInChild("VLGuiRun.*"));
        unsetenv("VL2_RUN");
        return;
    }
    screentest::useDemoGameRoot();
    const fs::path timings = platform::system::cacheFolder() / "PData" / "ProgressData.ppd";
    // Relies on the parent having set VL2_RUN: a std::string must not be built from the null
    // pointer getenv gives for an unset variable.
    if (std::string(std::getenv("VL2_RUN")) == "next")
    {
        // Startup() alone has to bring back the saved state; this run enters no main loop and
        // builds no screen.
        VLGuiManager::instance().Startup();
        const SimMetaVariable* pVariable = VLGuiManager::instance().globalVariables().variable("wizard_law_available");
        ASSERT_NE(pVariable, nullptr);
        EXPECT_EQ(pVariable->value(), 1);
        EXPECT_TRUE(VLGuiManager::instance().progressData().hasSequence("Test_Load", 2)) << "the cache's timings";
        EXPECT_TRUE(VLGuiManager::instance().progressData().hasSequence("Sample_Load", 1)) << "and the shipped ones";
        return;
    }

    // The file must be absent here, or finding it after the run would not prove that this run
    // wrote it.
    ASSERT_FALSE(fs::exists(timings));
    // The folder has to exist beforehand, because fs::is_empty throws for a path that does not.
    fs::create_directories(screenshots());
    RecordingReporter reporter;
    setCurrentProgressReporter(&reporter);
    ScreenApp app;
    // The sequencer is built inside the running application and handed to it through pSequencer;
    // the test itself deletes it at the very end, after its last look at it.
    app.body = [&](ScreenApp& a) {
        VLGuiManager::instance().setRenderEnabled(true);
        a.pSequencer = new VLGuiContextSequencer(new TestStartup(a), &a);
        EXPECT_TRUE(DevMouse::instance().cursorHidden());
        return true;
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.finished());
    ASSERT_NE(app.pSequencer, nullptr);
    EXPECT_FALSE(app.pSequencer->hasContext()) << "the shutdown context was the last";

    EXPECT_EQ(count(reporter.texts, "0 VLGuiManager::shutdown"), 1);
    EXPECT_EQ(count(reporter.texts, "0 Saving global variable status.\n"), 1);
    EXPECT_FALSE(DevMouse::instance().cursorHidden()) << "the system cursor shows again";
    EXPECT_EQ(VLGuiManager::instance().renderDevice(), nullptr);
    EXPECT_FALSE(SysRegistry::instance()
                     .queryStringValue("global variables", "variables", SysRegistry::CURRENT_USER)
                     .empty());
    EXPECT_TRUE(fs::is_regular_file(timings));
    EXPECT_TRUE(fs::is_empty(screenshots())) << "the key pressed while the shutdown context was built";

    // A shutdown context's later updates shut nothing down again.
    {
        // Built by hand, without a sequencer: the manager's updates alone drive it. The first one
        // shuts down and finishes the context, the two after it must do nothing.
        VLGuiShutdownContext context;
        EXPECT_FALSE(context.isFinished());
        EXPECT_TRUE(context.isTerminal());
        EXPECT_EQ(context.createNextContext(), nullptr);
        GuiManager::instance().update();
        EXPECT_TRUE(context.isFinished());
        GuiManager::instance().update();
        GuiManager::instance().update();
    }
    // One message from the run above and one from the first update of the context built by hand; a
    // repeated shutdown would make it 3 or 4.
    EXPECT_EQ(count(reporter.texts, "0 VLGuiManager::shutdown"), 2);
    // The reporter is a local object, so it must stop being the current one before the test
    // returns.
    clearCurrentProgressReporter();
    delete app.pSequencer;
}
