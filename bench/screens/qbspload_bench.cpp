// The single-player quick battle's load as its loading screen runs it: the battle of greenvale's
// duel for eight with three open slots built under the weighted steps of "Load_QBSP_Game", the
// loading progress indicator drawing the progress hoop at most once per 40 ms (the default), on a
// hidden 640 x 480 window (headless GL on llvmpipe). The anchor is the same load under the same
// steps with no indicator: a progress reporter that draws nothing. Each load's seven step times
// are taken from the reports that end the steps; the summary gives the mean of each step, the
// totals and the ratio of the two loads (the hoop's cost).

#include "bench/screens/gameroot.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspgameloadingscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

#include "app/win95app.hpp"
#include "base/progressreporter.hpp"
#include "base/tasks/progresstracker.hpp"
#include "game/data/dataparser.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "world/entityrepository.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
constexpr std::size_t STEPS = 7;
constexpr const char* STEP_NAMES[STEPS] = {"Create_IngameScaffold",        "Create_Terrain",
                                           "Create_Environment",           "Play_CD",
                                           "CreateScenarioFromData",       "Parse_Actions_And_Conditions",
                                           "Create_Scroller_And_Overlay"};

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Told every report of the load (the indicator passes its reports on): a step ends with the last
// report made while the tracker is at it, and the first report starts the load.
class StepTimer : public BaseProgressReporter
{
public:
    void start() { last_ = now(); }
    // The loaders' information texts are not written out: both loads pay the same for them.
    void information(const char*, int) override {}
    // Adds the load's step times (seconds) to the sums.
    void finish(std::array<double, STEPS>& sums)
    {
        for (std::size_t i = 0; i < STEPS; ++i)
            sums[i] += ends_[i] > 0 ? ends_[i] - (i == 0 ? start_ : ends_[i - 1]) : 0.0;
        ends_.fill(0.0);
        start_ = 0.0;
    }

protected:
    float doReport(float) override
    {
        const double t = now();
        if (start_ == 0.0)
            start_ = last_;
        if (BaseProgressTracker::hasCurrent())
        {
            const std::size_t index = BaseProgressTracker::current().taskIndex();
            if (index < STEPS)
                ends_[index] = t;
        }
        return 0.0005f;
    }
    void doRefresh() override {}

private:
    double start_ = 0.0;
    double last_ = 0.0;
    std::array<double, STEPS> ends_{};
};

StepTimer* pTimer = nullptr;
struct Totals
{
    std::array<double, STEPS> steps{};
    double seconds = 0.0;
    long loads = 0;
};
Totals withHoop, withoutIndicator;

VLGuiQBSPOptions threeSlots()
{
    VLGuiQBSPOptions options;
    for (VLGuiQBSPSlotSelection& slot : options.slots_)
        slot = VLGuiQBSPSlotSelection();
    options.slots_[0] = {false, 0, 1};
    options.slots_[2] = {false, 1, 3};
    options.slots_[5] = {false, 0, 5};
    options.whichScenario_ = 1;
    options.winConditions_ = 0;
    options.lives_ = 3;
    return options;
}

std::unique_ptr<VLLogCharacterData> newCharacter()
{
    return std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("r1", "wizard_law"));
}

void forgetBattle(VLGuiCampaign* pCampaign)
{
    delete pCampaign;
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
    SimManager::instance().pConditionsManager()->clear();
}

// The loading screen's load: its first update.
double loadWithHoop()
{
    VLGuiQBSPGameLoadingContext context(newCharacter(), threeSlots());
    pTimer->start();
    const double start = now();
    context.screen()->update();
    const double seconds = now() - start;
    forgetBattle(context.screen()->takeCampaign());
    return seconds;
}

// The same steps with no indicator and no hoop.
double loadWithoutIndicator()
{
    const VLGuiQBSPOptions options = threeSlots();
    pTimer->start();
    const double start = now();
    auto* pCast = new VLLogCastOfCharacters();
    std::unique_ptr<VLLogCharacterData> pCharacter = newCharacter();
    const VLLogCharacterLabel label = pCharacter->label();
    pCast->add(pCharacter.release());
    pCast->setPcCharacter(label);
    pTimer->report(0.0f, 1.0f);
    VLGuiCampaign* pCampaign = nullptr;
    {
        BaseProgressTracker tracker(VLGuiQBSPGameLoadingScreen::loadSequence(), *pTimer);
        BaseProgressTracker::setCurrent(&tracker);
        VLLogGameData data;
        VLGuiQBSPGameLoadingScreen::setUpGameData(options, data);
        pCampaign = new VLGuiCampaign();
        pCampaign->setGameData(data);
        pCampaign->setCastOfCharacters(pCast);
        pCampaign->startBattle();
        addDefaultVictoryRule();
        BaseProgressTracker::clearCurrent();
    }
    const double seconds = now() - start;
    forgetBattle(pCampaign);
    return seconds;
}

template <double (*Load)()>
void runLoads(benchmark::State& state, Totals& totals)
{
    for (auto _ : state)
    {
        const double seconds = Load();
        state.SetIterationTime(seconds);
        totals.seconds += seconds;
        ++totals.loads;
        pTimer->finish(totals.steps);
    }
    for (std::size_t i = 0; i < STEPS; ++i)
        state.counters[std::string("step") + char('1' + i) + "_ms"] =
            totals.loads ? totals.steps[i] * 1000.0 / double(totals.loads) : 0.0;
}

void BM_QuickBattleLoadWithTheHoop(benchmark::State& state)
{
    runLoads<loadWithHoop>(state, withHoop);
}
BENCHMARK(BM_QuickBattleLoadWithTheHoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_QuickBattleLoadWithoutIndicator(benchmark::State& state)
{
    runLoads<loadWithoutIndicator>(state, withoutIndicator);
}
BENCHMARK(BM_QuickBattleLoadWithoutIndicator)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void printSummary()
{
    if (!withHoop.loads || !withoutIndicator.loads)
        return;
    std::printf("\nQuick battle load, mean of %ld loads each, ms:\n", withHoop.loads);
    std::printf("  %-32s %12s %12s\n", "step", "with hoop", "no indicator");
    for (std::size_t i = 0; i < STEPS; ++i)
        std::printf("  %-32s %12.3f %12.3f\n", STEP_NAMES[i], withHoop.steps[i] * 1000.0 / double(withHoop.loads),
                    withoutIndicator.steps[i] * 1000.0 / double(withoutIndicator.loads));
    const double hoop = withHoop.seconds * 1000.0 / double(withHoop.loads);
    const double none = withoutIndicator.seconds * 1000.0 / double(withoutIndicator.loads);
    std::printf("  %-32s %12.3f %12.3f\n", "whole load", hoop, none);
    std::printf("  ratio with hoop / no indicator: %.3f (the hoop's cost %.1f %%, goal under 5 %%)\n", hoop / none,
                (hoop / none - 1.0) * 100.0);
}

class LoadApp : public AfxWin95App
{
protected:
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    void windowRect(int* pX, int* pY, int* pWidth, int* pHeight) override
    {
        *pX = *pY = defaultPosition;
        *pWidth = 640;
        *pHeight = 480;
    }
    bool hiddenWindow() const override { return true; }
    bool initialise() override
    {
        VLGuiStartupContext startup;
        VLGuiManager::instance().setRenderEnabled(true);
        VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
        if (!VLGuiManager::instance().renderDevice() || !dialogs.load(SysPathName("Data/Preload_Dialog.dat")) ||
            !dialogs.load(SysPathName("Data/Dialog.dat")))
        {
            std::fprintf(stderr, "qbspload_bench: no display or dialogs\n");
            return false;
        }
        for (const char* models : {"models/creatures.enf", "models/props.enf", "models/projectiles.enf",
                                   "models/effects.enf", "models/waypoints.enf"})
            W4dEntityRepository::instance().load(SysPathName(models), true);
        VLPhysDataParser::instance().applyUseModels();
        StepTimer timer;
        pTimer = &timer;
        setCurrentProgressReporter(&timer);
        // The first loads of the process read what later ones find cached.
        loadWithHoop();
        loadWithoutIndicator();
        benchmark::RunSpecifiedBenchmarks();
        printSummary();
        clearCurrentProgressReporter();
        pTimer = nullptr;
        return false;
    }
    void terminate() override {}
    void paint() override {}
    void loopCycle() override { quit(); }
};
} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path folder = benchscreens::enterGameRootCopy();
    if (folder.empty())
        return 1;
    benchmark::Initialize(&argc, argv);
    LoadApp app;
    app.run();
    benchmark::Shutdown();
    benchscreens::removeGameRootCopy(folder);
    return 0;
}
