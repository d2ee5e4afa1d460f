// A saved quick battle's load as the loading screen runs it: greenvale's duel for eight with three
// open slots, quick-saved once, read back under the ten weighted steps of
// "Load_Saved_Campaign_With_Ingame" behind the hoop of "Level_Load", which the loading progress
// indicator draws at most once per 40 ms (the default), on a hidden 640 x 480 window (headless GL
// on llvmpipe). The anchor is the same read of the same save with no indicator: a progress
// reporter that draws nothing. Each load's ten step times are taken from the reports that end the
// steps, the time before the first step (with the screen: its build and first drawing) apart; the
// benchmarks give their means, and the summary the medians of each step and of the whole loads
// over loads taken in turn, and the ratio of the two (the loading screen's cost).

#include "bench/screens/battleapp.hpp"
#include "bench/screens/gameroot.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspgameloadingscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "base/progressreporter.hpp"
#include "base/tasks/progresstracker.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t STEPS = 10;
constexpr const char* STEP_NAMES[STEPS] = {
    "Read_Headers",      "Read_Campaign_NonIngame_Variable", "Read_VLGuiPersistence", "Create_IngameScaffold",
    "Create_Terrain",    "Create_Environment",               "Play_CD",               "Assign_GameData",
    "Read_VLLogPersistence", "Post_persistence"};

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The step times, the whole load and the time before the first step.
using Sample = std::array<double, STEPS + 2>;

// Told every report of the load (the indicator passes its reports on): the steps start with the
// first report made under the tracker (the first step's start), and a step ends with the last
// report made while the tracker is at it.
class StepTimer : public BaseProgressReporter
{
public:
    void start() { start_ = stepsStart_ = now(); }
    void information(const char*, int) override {}
    // What passed before the first step: the loading screen built and drawn once.
    double beforeSteps() const { return stepsStart_ - start_; }
    // The load's step times (seconds), then its whole time.
    Sample finish(double seconds)
    {
        Sample sample{};
        double previous = stepsStart_;
        for (std::size_t i = 0; i < STEPS; ++i)
            if (ends_[i] > 0)
            {
                sample[i] = ends_[i] - previous;
                previous = ends_[i];
            }
        sample[STEPS] = seconds;
        ends_.fill(0.0);
        inSteps_ = false;
        return sample;
    }

protected:
    float doReport(float) override
    {
        if (BaseProgressTracker::hasCurrent())
        {
            if (!inSteps_)
            {
                inSteps_ = true;
                stepsStart_ = now();
            }
            const std::size_t index = BaseProgressTracker::current().taskIndex();
            if (index < STEPS)
                ends_[index] = now();
        }
        return 0.0005f;
    }
    void doRefresh() override {}

private:
    double start_ = 0.0;
    double stepsStart_ = 0.0;
    bool inSteps_ = false;
    std::array<double, STEPS> ends_{};
};

StepTimer* pTimer = nullptr;

void forgetBattle(std::unique_ptr<VLGuiCampaign> pCampaign)
{
    pCampaign.reset();
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
    SimManager::instance().pConditionsManager()->clear();
}

// The battle of the duel for eight, built by its loading screen and quick-saved.
bool saveTheBattle()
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
    VLGuiQBSPGameLoadingContext context(std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("r1", "wizard_law")),
                                        options);
    context.screen()->update();
    std::unique_ptr<VLGuiCampaign> pCampaign(context.screen()->takeCampaign());
    const bool saved = VLGuiSavedGameStore::instance().quickSave(*pCampaign);
    forgetBattle(std::move(pCampaign));
    return saved;
}

// The loading screen's load: built, drawn once, the quick save read behind the hoop.
double loadWithTheScreen()
{
    pTimer->start();
    const double start = now();
    double seconds = 0.0;
    {
        VLGuiGameLoadingContext context(VLGuiTimePoint(), nullptr);
        seconds = now() - start;
        if (!context.loaded())
            std::fprintf(stderr, "savedload_bench: the quick save did not load\n");
    }
    forgetBattle(nullptr);
    return seconds;
}

// The same read with no indicator and no screen.
double loadWithoutIndicator()
{
    pTimer->start();
    const double start = now();
    pTimer->report(0.0f, 1.0f);
    std::unique_ptr<VLGuiCampaign> pCampaign = VLGuiSavedGameStore::instance().loadQuickSave();
    const double seconds = now() - start;
    if (!pCampaign)
        std::fprintf(stderr, "savedload_bench: the quick save did not load\n");
    forgetBattle(std::move(pCampaign));
    return seconds;
}

template <double (*Load)()>
Sample timedLoad()
{
    const double seconds = Load();
    const double before = pTimer->beforeSteps();
    Sample sample = pTimer->finish(seconds);
    sample[STEPS + 1] = before;
    return sample;
}

template <double (*Load)()>
void runLoads(benchmark::State& state)
{
    Sample sums{};
    for (auto _ : state)
    {
        const Sample sample = timedLoad<Load>();
        state.SetIterationTime(sample[STEPS]);
        for (std::size_t i = 0; i <= STEPS; ++i)
            sums[i] += sample[i];
    }
    for (std::size_t i = 0; i < STEPS; ++i)
        state.counters["step" + std::to_string(i + 1) + "_ms"] = sums[i] * 1000.0 / double(state.iterations());
}

void BM_SavedBattleLoadWithTheLoadingScreen(benchmark::State& state)
{
    runLoads<loadWithTheScreen>(state);
}
BENCHMARK(BM_SavedBattleLoadWithTheLoadingScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SavedBattleLoadWithoutIndicator(benchmark::State& state)
{
    runLoads<loadWithoutIndicator>(state);
}
BENCHMARK(BM_SavedBattleLoadWithoutIndicator)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

double median(std::vector<Sample>& samples, std::size_t column)
{
    std::sort(samples.begin(), samples.end(),
              [column](const Sample& a, const Sample& b) { return a[column] < b[column]; });
    return samples[samples.size() / 2][column] * 1000.0;
}

// The two loads taken in turn, so that the machine's load weighs on both alike; medians.
void printSummary()
{
    constexpr int PAIRS = 100;
    std::vector<Sample> screen, none;
    for (int i = 0; i < PAIRS; ++i)
    {
        screen.push_back(timedLoad<loadWithTheScreen>());
        none.push_back(timedLoad<loadWithoutIndicator>());
    }
    std::printf("\nSaved battle load, %d loads of each taken in turn, medians in ms:\n", PAIRS);
    std::printf("  %-34s %12s %12s\n", "step", "with screen", "no indicator");
    std::printf("  %-34s %12.3f %12.3f\n", "before the steps", median(screen, STEPS + 1), median(none, STEPS + 1));
    for (std::size_t i = 0; i <= STEPS; ++i)
        std::printf("  %-34s %12.3f %12.3f\n", i < STEPS ? STEP_NAMES[i] : "whole load", median(screen, i),
                    median(none, i));
    std::printf("  ratio with screen / no indicator: %.3f\n", median(screen, STEPS) / median(none, STEPS));
}

void runTheLoads()
{
    StepTimer timer;
    pTimer = &timer;
    setCurrentProgressReporter(&timer);
    if (saveTheBattle())
    {
        // The process's first loads read what later ones find cached.
        timedLoad<loadWithTheScreen>();
        timedLoad<loadWithoutIndicator>();
        benchmark::RunSpecifiedBenchmarks();
        printSummary();
    }
    else
        std::fprintf(stderr, "savedload_bench: the battle could not be saved\n");
    clearCurrentProgressReporter();
    pTimer = nullptr;
}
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
    benchscreens::BattleApp app("savedload_bench", runTheLoads);
    app.run();
    benchmark::Shutdown();
    benchscreens::removeGameRootCopy(folder);
    return 0;
}
