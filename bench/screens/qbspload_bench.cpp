// The single-player quick battle's load as its loading screen runs it: the battle of greenvale's
// duel for eight with three open slots built under the weighted steps of "Load_QBSP_Game", the
// loading progress indicator drawing the progress hoop at most once per 40 ms (the default), on a
// hidden 640 x 480 window (headless GL on llvmpipe). The anchor is the same load under the same
// steps with no indicator: a progress reporter that draws nothing. Each load's seven step times
// are taken from the reports that end the steps; the benchmarks give their means, and the summary
// the medians of each step and of the whole loads over loads taken in turn, and the ratio of the
// two (the hoop's cost).

#include "bench/screens/battleapp.hpp"
#include "bench/screens/gameroot.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/frontend/progresshoop.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspgameloadingscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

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
constexpr std::size_t STEPS = 7;
constexpr const char* STEP_NAMES[STEPS] = {"Create_IngameScaffold",        "Create_Terrain",
                                           "Create_Environment",           "Play_CD",
                                           "CreateScenarioFromData",       "Parse_Actions_And_Conditions",
                                           "Create_Scroller_And_Overlay"};

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using Sample = std::array<double, STEPS + 1>;

// Told every report of the load (the indicator passes its reports on): a step ends with the last
// report made while the tracker is at it, and the first report starts the load.
class StepTimer : public BaseProgressReporter
{
public:
    void start() { last_ = now(); }
    // The loaders' information texts are not written out: both loads pay the same for them.
    void information(const char*, int) override {}
    // The load's step times (seconds), then its whole time.
    Sample finish(double seconds)
    {
        Sample sample{};
        for (std::size_t i = 0; i < STEPS; ++i)
            sample[i] = ends_[i] > 0 ? ends_[i] - (i == 0 ? start_ : ends_[i - 1]) : 0.0;
        sample[STEPS] = seconds;
        ends_.fill(0.0);
        start_ = 0.0;
        return sample;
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
Sample timedLoad()
{
    const double seconds = Load();
    return pTimer->finish(seconds);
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
        state.counters[std::string("step") + char('1' + i) + "_ms"] = sums[i] * 1000.0 / double(state.iterations());
}

void BM_QuickBattleLoadWithTheHoop(benchmark::State& state)
{
    runLoads<loadWithHoop>(state);
}
BENCHMARK(BM_QuickBattleLoadWithTheHoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_QuickBattleLoadWithoutIndicator(benchmark::State& state)
{
    runLoads<loadWithoutIndicator>(state);
}
BENCHMARK(BM_QuickBattleLoadWithoutIndicator)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// What a longer load pays per drawing: the hoop set and one frame of the loading screen rendered,
// as the indicator does at most once per 40 ms; its share of those 40 ms bounds the hoop's cost.
// Without the frame: the hoop's own part, its material list rebuilt and its tip moved.
void drawTheHoop(benchmark::State& state, bool render)
{
    VLGuiQBSPGameLoadingContext context(newCharacter(), threeSlots());
    VLGuiProgressHoop& hoop = *context.screen()->hoop();
    float fraction = 0.0f;
    const double start = now();
    for (auto _ : state)
    {
        fraction = fraction < 1.0f ? fraction + 0.01f : 0.0f;
        hoop.setProgress(fraction);
        if (render)
            VLGuiManager::instance().renderFrame();
    }
    const double each = (now() - start) / double(state.iterations());
    state.counters["share_of_40ms_pct"] = each / 0.04 * 100.0;
}

void BM_OneDrawingOfTheLoadingScreen(benchmark::State& state)
{
    drawTheHoop(state, true);
}
BENCHMARK(BM_OneDrawingOfTheLoadingScreen)->Unit(benchmark::kMillisecond);

void BM_TheHoopsOwnPartOfADrawing(benchmark::State& state)
{
    drawTheHoop(state, false);
}
BENCHMARK(BM_TheHoopsOwnPartOfADrawing)->Unit(benchmark::kMicrosecond);

double median(std::vector<Sample>& samples, std::size_t column)
{
    std::sort(samples.begin(), samples.end(), [column](const Sample& a, const Sample& b) { return a[column] < b[column]; });
    return samples[samples.size() / 2][column] * 1000.0;
}

// The two loads taken in turn, so that the machine's load weighs on both alike; medians.
void printSummary()
{
    constexpr int PAIRS = 200;
    std::vector<Sample> hoop, none;
    for (int i = 0; i < PAIRS; ++i)
    {
        hoop.push_back(timedLoad<loadWithHoop>());
        none.push_back(timedLoad<loadWithoutIndicator>());
    }
    std::printf("\nQuick battle load, %d loads of each taken in turn, medians in ms:\n", PAIRS);
    std::printf("  %-32s %12s %12s\n", "step", "with hoop", "no indicator");
    for (std::size_t i = 0; i <= STEPS; ++i)
        std::printf("  %-32s %12.3f %12.3f\n", i < STEPS ? STEP_NAMES[i] : "whole load", median(hoop, i),
                    median(none, i));
    const double ratio = median(hoop, STEPS) / median(none, STEPS);
    std::printf("  ratio with hoop / no indicator: %.3f (the hoop's cost %.1f %%, goal under 5 %%)\n", ratio,
                (ratio - 1.0) * 100.0);
}

// The loads, after the process's first ones, which read what later ones find cached.
void runTheLoads()
{
    StepTimer timer;
    pTimer = &timer;
    setCurrentProgressReporter(&timer);
    loadWithHoop();
    loadWithoutIndicator();
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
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
    benchscreens::BattleApp app("qbspload_bench", runTheLoads);
    app.run();
    benchmark::Shutdown();
    benchscreens::removeGameRootCopy(folder);
    return 0;
}
