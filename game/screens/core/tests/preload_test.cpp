// The game's start through its main loop: the start-up context, the preload screen with its bar,
// the 19 steps of the global preload, then the films (a key held skips them), the main menu, whose
// quit question the player answers with Yes, the shutdown context and the end of the application;
// and the next run, which takes the step timings the first one measured. Each run is a process of
// its own.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/globalpreload.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/progressreporter.hpp"
#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "persistence/persistence.hpp"
#include "system/registry.hpp"
#include "world/soundmanager.hpp"

#include "platform/system/userfolders.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using screentest::ScreenApp;

namespace
{
const std::vector<std::string> stepTexts{"Initialising sound...",
                                         "Loading dialog data...",
                                         "Creating texture groups...",
                                         "Loading textures...",
                                         "Activating permanent textures...",
                                         "Loading global models...(not deferred)",
                                         "Loading global models...(deferred)",
                                         "Loading fonts...",
                                         "Checking RenDevice capabilities...",
                                         "Loading VLGuiDataBase...",
                                         "Loading VLPhysIngredientDataStore...",
                                         "Loading VLPhysSpellDataStore...",
                                         "Loading VLPhysPortmanteauDataRepository...",
                                         "Loading VLPhysAIProfileStore...",
                                         "Loading VLPhysExperienceData...",
                                         "Loading VLPhysDifficultyModifiersData...",
                                         "Loading VLPhysHandHeldObjectDataStore...",
                                         "Loading SimStats...",
                                         "Loading VLLogImmobileBehaviourDataStore..."};

// The reporter in place before the game starts: it is told every report of the preload, with the
// indicator's status at that moment. At the first report it takes a picture of the screen and
// presses the screenshot key, which the next context must never see.
class PreloadWatcher : public BaseProgressReporter
{
public:
    explicit PreloadWatcher(ScreenApp& app) : app_(app) {}

    struct Report
    {
        // What the indicator was told, and the progress its bar showed until then.
        float fraction;
        float shown;
        std::string status;
    };
    std::vector<Report> reports;
    std::vector<std::string> texts;
    rentest::Frame firstScreen;

    void information(const char* pText, int level) override { texts.push_back(std::to_string(level) + " " + pText); }

    // The statuses in the order they were first seen, from the first step's on.
    std::vector<std::string> statuses() const
    {
        std::vector<std::string> seen;
        for (const Report& report : reports)
            if (report.status != "-" && (seen.empty() || seen.back() != report.status))
                seen.push_back(report.status);
        return seen;
    }

protected:
    float doReport(float fraction) override
    {
        // The preload's reports come through its indicator; the start-up's come straight here.
        const auto* pIndicator = dynamic_cast<const VLGuiLoadingProgressIndicator*>(&currentProgressReporter());
        if (!pIndicator)
            return 0.0f;
        reports.push_back({fraction, pIndicator->progress(), std::string(pIndicator->status())});
        if (reports.size() == 1)
        {
            firstScreen = screentest::picture("preload_screen");
            app_.tap(SDL_SCANCODE_F12);
        }
        // The last redraw, late in the preload.
        if (reports.back().status == "Loading SimStats..." && !midwayTaken_)
        {
            screentest::picture("preload_late");
            midwayTaken_ = true;
        }
        return 0.0f;
    }
    void doRefresh() override {}

private:
    ScreenApp& app_;
    bool midwayTaken_ = false;
};

fs::path timingsFile()
{
    return platform::system::cacheFolder() / "PData" / "ProgressData.ppd";
}

std::unique_ptr<BaseProgressTaskRepository> readTimings()
{
    std::ifstream file(timingsFile(), std::ios::binary);
    PerIstream in(file);
    BaseProgressTaskRepository* pRead = nullptr;
    in >> pRead;
    EXPECT_FALSE(in.failed()) << in.errorText();
    return std::unique_ptr<BaseProgressTaskRepository>(pRead);
}

std::vector<double> multipliers(const BaseProgressTaskSequence& sequence)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < sequence.taskCount(); ++i)
        values.push_back(sequence.task(i)->multiplier());
    return values;
}

// After the preload: Space held through the films, then Quit and Yes on the main menu (its
// buttons in tools/gui/frontend.py, the popup's in tools/gui/core.py).
void leaveAfterThePreload(ScreenApp& app, int frame)
{
    static bool held = false;
    static int menuFrames = 0;
    const std::string name = app.pSequencer->context()->name().c_str();
    if (name.starts_with("VLGuiZare") && !held)
        app.key(SDL_SCANCODE_SPACE, held = true);
    if (name != "VLGuiMainMenuContext")
        return;
    if (held)
        app.key(SDL_SCANCODE_SPACE, held = false);
    ++menuFrames;
    if (menuFrames == 3)
        app.click(220, 396);
    if (menuFrames == 6)
        app.click(190, 292);
    // A bound, should the menu not answer.
    if (frame > 20000)
        app.quit();
}

// The game from its start-up context to its end, under the watcher.
void runTheGame(PreloadWatcher& watcher, ScreenApp& app, const std::function<void()>& afterStartUp)
{
    setCurrentProgressReporter(&watcher);
    app.body = [&](ScreenApp& a) {
        VLGuiManager::instance().setRenderEnabled(true);
        a.pSequencer = new VLGuiContextSequencer(new VLGuiStartupContext(), &a);
        afterStartUp();
        return true;
    };
    app.beforeFrame = [&app](int frame) { leaveAfterThePreload(app, frame); };
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.finished());
    ASSERT_NE(app.pSequencer, nullptr);
    EXPECT_FALSE(app.pSequencer->hasContext()) << "the shutdown context was the last";
    delete app.pSequencer;
    clearCurrentProgressReporter();
}
} // namespace

TEST(VLGuiPreload, ARunShowsThePreloadScreenRunsTheNineteenStepsAndEndsAndTheNextRunKnowsTheirTimes)
{
    if (!testsupport::inTestChild())
    {
        setenv("VL2_RUN", "first", 1);
        EXPECT_TRUE(testsupport::passesInChild("VLGuiPreload.ARun*"));
        setenv("VL2_RUN", "next", 1);
        EXPECT_TRUE(testsupport::passesInChild("VLGuiPreload.ARun*"));
        unsetenv("VL2_RUN");
        return;
    }
    screentest::useDemoGameRoot();
    const fs::path screenshots = platform::system::dataFolder() / "screenshots";
    ScreenApp app;
    PreloadWatcher watcher(app);

    if (std::string(std::getenv("VL2_RUN")) == "first")
    {
        ASSERT_FALSE(fs::exists(timingsFile()));
        ASSERT_FALSE(fs::exists(screenshots));
        runTheGame(watcher, app, [] {});

        // The preload screen at once, its bar at 0: the backdrop, and the trough where the bar will be.
        const rentest::Frame& screen = watcher.firstScreen;
        ASSERT_EQ(screen.width, 640u);
        const std::uint32_t backdrop = screen.at(320, 240);
        EXPECT_LT((backdrop >> 16 & 0xFF) + (backdrop & 0xFF), 300u) << "the dark backdrop";
        const std::uint32_t trough = screen.at(200, 400);
        EXPECT_LT(trough >> 16 & 0xFF, 100u) << "no bar yet";

        EXPECT_EQ(watcher.statuses(), stepTexts);
        ASSERT_FALSE(watcher.reports.empty());
        // A reader inside a step may report its own range again (a texture atlas's tokeniser
        // does): the bar stays where it was.
        for (std::size_t i = 1; i < watcher.reports.size(); ++i)
        {
            ASSERT_GE(watcher.reports[i].shown, watcher.reports[i - 1].shown)
                << "report " << i << " in " << watcher.reports[i].status;
            if (watcher.reports[i].status != stepTexts.back())
            {
                ASSERT_LT(watcher.reports[i].shown, 1.0f) << "a full bar in " << watcher.reports[i].status;
            }
        }
        EXPECT_FLOAT_EQ(watcher.reports.back().fraction, 1.0f);
        EXPECT_NE(std::find(watcher.texts.begin(), watcher.texts.end(), "0 VLGuiManager::shutdown"), watcher.texts.end());

        EXPECT_TRUE(W4dSoundManager::exists()) << "the demo's options have sound";
        const GuiInputEventManager* pInput = GuiManager::instance().inputEventManager();
        ASSERT_NE(pInput, nullptr);
        EXPECT_DOUBLE_EQ(pInput->toolTipDelay(), 0.5);
        EXPECT_DOUBLE_EQ(pInput->toolTipDuration(), 4.0);
        EXPECT_TRUE(fs::is_directory(screenshots));
        EXPECT_TRUE(fs::is_empty(screenshots)) << "the key pressed during the preload was drained";

        const std::unique_ptr<BaseProgressTaskRepository> pTimings = readTimings();
        ASSERT_NE(pTimings, nullptr);
        const BaseProgressTaskSequence* pSteps = pTimings->sequence("Global_Preload", 8);
        ASSERT_NE(pSteps, nullptr);
        ASSERT_EQ(pSteps->taskCount(), 19u);
        EXPECT_EQ(pSteps->task(0)->name(), "Init_Sound");
        EXPECT_EQ(pSteps->task(18)->name(), "Load_VLLogImmobileBehaviourDataStore");
        EXPECT_NE(pSteps->task(1)->multiplier(), 0.75) << "measured";
        return;
    }

    // The next run, without sound: it starts from what the first one measured; its sound step
    // takes no share of the bar and learns nothing.
    SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 0, SysRegistry::CURRENT_USER);
    std::vector<double> learned;
    runTheGame(watcher, app, [&] {
        const BaseProgressTaskSequence* pStored = VLGuiManager::instance().progressData().sequence("Global_Preload", 8);
        ASSERT_NE(pStored, nullptr);
        learned = multipliers(*pStored);
        EXPECT_EQ(&preloadStepTable(), pStored);
        EXPECT_NE(learned[3], 63.0);
    });
    ASSERT_EQ(learned.size(), 19u);
    EXPECT_FALSE(W4dSoundManager::exists());
    EXPECT_EQ(VLGuiManager::instance().musicPlayer(), nullptr);
    for (const PreloadWatcher::Report& report : watcher.reports)
        if (report.status == stepTexts[0])
        {
            EXPECT_EQ(report.fraction, 0.0f);
        }
    const std::unique_ptr<BaseProgressTaskRepository> pTimings = readTimings();
    ASSERT_NE(pTimings, nullptr);
    const BaseProgressTaskSequence* pSteps = pTimings->sequence("Global_Preload", 8);
    ASSERT_NE(pSteps, nullptr);
    const std::vector<double> now = multipliers(*pSteps);
    EXPECT_EQ(now[0], learned[0]) << "a step of metric 0 learns nothing";
    EXPECT_NE(now[1], learned[1]);
}

TEST(VLGuiPreload, AStoredStepTableOfAnotherVersionGivesWayToANewOne)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiPreload.AStored*"));
        return;
    }
    screentest::useDemoGameRoot();
    VLGuiManager& manager = VLGuiManager::instance();
    manager.readProgressData();
    BaseProgressTaskRepository& repository = manager.progressData();
    auto* pOld = new BaseProgressTaskSequence("Global_Preload", 7);
    pOld->addTask(new BaseProgressTask("Init_Sound", 1.0));
    repository.addSequence(pOld);
    BaseProgressTaskSequence& steps = preloadStepTable();
    EXPECT_EQ(steps.version(), 8u);
    EXPECT_FALSE(repository.hasSequence("Global_Preload", 7));
    EXPECT_TRUE(repository.hasSequence("Global_Preload", 8));
    EXPECT_EQ(repository.sequence("Global_Preload", 8), &steps);
    const std::vector<double> table{9.6,  0.75, 0.092, 63.0, 0.1,  0.0000021, 0.0000021, 0.11, 0.082, 9.2,
                                    0.24, 0.67, 0.46,  0.45, 0.1, 0.13,      0.3,       0.16, 0.1};
    EXPECT_EQ(multipliers(steps), table);
    EXPECT_EQ(&preloadStepTable(), &steps) << "asked again, the stored one";
}
