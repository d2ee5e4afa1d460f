// The duel for 8 on the flat 80 x 80 planet: a quick battle of 8 computer wizards, races r1 to r8,
// set up as the duel of greenvale is (skirmish, the quick-battle values, qb1 for every race, starts
// drawn by the placement), on the demo's 8-race copy of the duel and its rules: a tower and 23
// goblins near each wizard from the start, 200 actors in all; race 2 on the warden's profile at
// 30 s; three wolves for race 2 at 60 s when the draw gave 3 reinforcements; victory when every
// other race's wizard has died, defeat when race 1's has. One iteration is one simulated second: 30
// frames as the duel steps them (the kernel's advance, the scenario's step with the navigation,
// the kernel's cycle with the actors, their AI and the rules, the world's render pass), 90 s in
// all; every repetition loads a duel of its own, torn down after its 90 s. Counters, over the battle (the seconds before the rules' outcome): the navigation step's and
// the logic's ms per simulated second, their sum, and its ratio to the anchor, 1,000 ms: the real
// time a simulated second has at the game's rate of 1; the same sum and ratio over the whole run,
// the field emptier after the outcome.
#include "bench/logic/fieldplanet.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"

#include "game/data/physpersistence.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
constexpr int RACES = 8;
constexpr int GOBLINS = 23;
constexpr int FRAMES_PER_SECOND = 30;
constexpr int SECONDS = 90;
constexpr double ANCHOR_MS = 1000.0;

std::string raceName(int race)
{
    return "r" + std::to_string(race);
}

// Odd races have law's wizard, even ones chaos's.
const char* wizardClass(int race)
{
    return race % 2 == 1 ? "wizard_law" : "wizard_chaos";
}

// The duel for 8 of the demo's greenvale folder: its scenario and its rules.
const char* const rulesPath = "data/scenarios/greenvale/greenvale_duel8.act";

std::string scenarioText()
{
    std::ifstream in(std::string(VL2_SOURCE_DIR) + "/demo/data/scenarios/greenvale/greenvale_duel8.scn");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quick-battle screen's set-up of the duel, for 8 computer races.
void prepareQuickBattle(VLLogGameData& data, VLLogScoreSheet& sheet)
{
    ctl_pvector<VLLogRaceData> races;
    for (int race = 1; race <= RACES; ++race)
        races.push_back(
            new VLLogRaceData(VLLogRaceType::AI, static_cast<std::uint32_t>(race), string(raceName(race).c_str())));
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.setRaceNames(races);
    scenario.setScoreSheet(&sheet);
    data.setConditionsPath(SysPathName(rulesPath));
    data.setGameType(VLLogGameType::SKIRMISH_GAME);
    data.difficulty_ = DIFFICULTY_INITIATE;
    data.magicItemsType_ = 2;
    data.statisticsAndTalisman_ = 0;
    data.winConditions_ = 0;
    data.controlLimit_ = 10;
    data.manaLevel_ = 100;
    data.healthLevel_ = 100;
    data.experiencePoints_ = 0;
    data.setRandomSeed(7);
    for (int race = 1; race <= RACES; ++race)
        data.setRaceWizardClass(race, wizardClass(race));
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
        data.setLives(slot, 0);
}

// The world clock back at 0 before the duel loads.
struct ClockAtZero
{
    ClockAtZero()
    {
        SimManager::instance().simTime().time(0.0);
        W4dManager::instance().setTime(0.0);
    }
};

// One duel, loaded when made and torn down, with its rules, when it goes.
struct Duel8
{
    Duel8() : world("vl2-duel8-bench", scenarioText(), [this](VLLogGameData& data) { prepareQuickBattle(data, sheet); })
    {
        actionsAndConditionsRead(SysPathName(rulesPath), nullptr);
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(1000.0);
        clock.maxFrameTime(1.0 / FRAMES_PER_SECOND);
        clock.resume();
    }
    ~Duel8()
    {
        SimManager& kernel = SimManager::instance();
        kernel.pConditionsManager()->clear();
        kernel.deleteAll();
        kernel.clearEvents();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.teardown();
        scenario.setRaceNames({});
        VLPhysPersistence::instance().clear();
        VLPhysPersistence::instance().setLevel(nullptr);
    }
    Duel8(const Duel8&) = delete;
    Duel8& operator=(const Duel8&) = delete;

    ClockAtZero clockAtZero;
    // Before the world: the load hands the sheet to the scenario.
    VLLogScoreSheet sheet;
    benchfield::FieldBattle world;
};

std::size_t wizardsAlive()
{
    std::size_t alive = 0;
    for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        alive += pActor->isWizard() && !pActor->isDead();
    return alive;
}

// Each repetition plays a duel of its own from its start.
void duel8(benchmark::State& state)
{
    const auto pDuel = std::make_unique<Duel8>();
    SimManager& kernel = SimManager::instance();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    using Clock = std::chrono::steady_clock;
    // The first frame makes the rules' start: the actors are counted after it.
    kernel.advanceTime();
    scenario.update();
    kernel.cycle();
    W4dManager::instance().render();
    const std::size_t actorsAtStart = scenario.allActors().size();
    const std::size_t wizardsAtStart = wizardsAlive();
    if (actorsAtStart != RACES * (GOBLINS + 2) || wizardsAtStart != RACES)
        state.SkipWithError("the duel for 8 did not start with its 8 wizards and 200 actors");
    // Until the rules give their outcome (the battle), and over the whole run.
    struct Share
    {
        double navigationMs = 0.0;
        double logicMs = 0.0;
        double liveActors = 0.0;
        std::size_t frames = 0;
        double seconds() const { return static_cast<double>(frames) / FRAMES_PER_SECOND; }
        double msPerSecond() const { return frames ? (navigationMs + logicMs) / seconds() : 0.0; }
    } battle, whole;
    double outcomeAt = 0.0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < FRAMES_PER_SECOND; ++frame)
        {
            const bool concluded = pDuel->sheet.outcome() != VLLogScoreSheet::NOT_CONCLUDED;
            const auto begin = Clock::now();
            kernel.advanceTime();
            const auto advanced = Clock::now();
            scenario.update();
            const auto navigated = Clock::now();
            kernel.cycle();
            W4dManager::instance().render();
            const auto end = Clock::now();
            double live = 0.0;
            for (const VLLogActor* pActor : scenario.allActors())
                live += !pActor->isDead();
            for (Share* pShare : {&battle, &whole})
            {
                if (pShare == &battle && concluded)
                    continue;
                pShare->navigationMs += std::chrono::duration<double, std::milli>(navigated - advanced).count();
                pShare->logicMs +=
                    std::chrono::duration<double, std::milli>((advanced - begin) + (end - navigated)).count();
                pShare->liveActors += live;
                ++pShare->frames;
            }
            if (!concluded && pDuel->sheet.outcome() != VLLogScoreSheet::NOT_CONCLUDED)
                outcomeAt = kernel.simTime().time();
        }
    }
    state.counters["navigation_ms_per_sim_s"] = battle.frames ? battle.navigationMs / battle.seconds() : 0.0;
    state.counters["logic_ms_per_sim_s"] = battle.frames ? battle.logicMs / battle.seconds() : 0.0;
    state.counters["ms_per_sim_s"] = battle.msPerSecond();
    state.counters["per_anchor"] = battle.msPerSecond() / ANCHOR_MS;
    state.counters["mean_live_actors"] = battle.frames ? battle.liveActors / static_cast<double>(battle.frames) : 0.0;
    state.counters["outcome"] = static_cast<double>(pDuel->sheet.outcome());
    state.counters["outcome_at_s"] = outcomeAt;
    state.counters["whole_ms_per_sim_s"] = whole.msPerSecond();
    state.counters["whole_per_anchor"] = whole.msPerSecond() / ANCHOR_MS;
    state.counters["actors_at_start"] = static_cast<double>(actorsAtStart);
    state.counters["wizards_at_start"] = static_cast<double>(wizardsAtStart);
    state.counters["wizards_at_end"] = static_cast<double>(wizardsAlive());
    state.counters["actors_at_end"] = static_cast<double>(scenario.allActors().size());
    state.counters["world_seconds"] = kernel.simTime().time();
}
} // namespace

BENCHMARK(duel8)->Iterations(SECONDS)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
