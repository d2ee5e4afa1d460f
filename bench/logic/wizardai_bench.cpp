// The AI of 8 computer wizards among 200 actors on the flat 80 x 80 planet: one wizard and 24
// demo goblins for each of 8 computer races, every race the enemy of every other, the goblins in
// a block around their wizard's corner or edge. The races are typed once, by the scenario file,
// as the game types them, and the battle runs as the game runs it: one iteration is one simulated
// second of 30 frames, each the kernel's advance, the scenario's step with the navigation, the
// kernel's cycle with every due actor update (the wizards' AI among them) and the render. Each
// wizard stands in a process of its own, so that the kernel's measure of that process is the
// wizard's update: its AI step (the state machine's step and the army building) with its mana
// and its own moves. Counters: the wizards' ms per simulated second, the rest of the battle
// step's, and their ratio (the anchor: the battle's logic and navigation step of the same world),
// and the µs per wizard update.
#include "bench/logic/fieldworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int RACES = 8;
constexpr int GOBLINS = 24;
constexpr int FRAMES_PER_SECOND = 30;
constexpr int SECONDS = 60;

// Where each race stands: the corners and the middles of the edges, 12 in from them.
constexpr float spots[RACES][2] = {{12, 12}, {40, 12}, {68, 12}, {68, 40}, {68, 68}, {40, 68}, {12, 68}, {12, 40}};

struct Wizards
{
    Wizards()
        : world("vl2-wizardai-bench",
                [](std::ostream& scn)
                {
                    scn << "races\n{\n";
                    for (int r = 1; r <= RACES; ++r)
                        scn << "race r" << r << " ai\n";
                    scn << "}\ndispositions\n{\n";
                    for (int a = 1; a <= RACES; ++a)
                        for (int b = a + 1; b <= RACES; ++b)
                            scn << "enemies r" << a << " r" << b << "\n";
                    scn << "}\n";
                    for (int r = 0; r < RACES; ++r)
                    {
                        scn << "race\n{\nname r" << r + 1 << "\nai_profile qb1\n";
                        for (int i = 0; i < GOBLINS; ++i)
                            scn << "actor goblin position " << spots[r][0] - 4.5f + 1.5f * static_cast<float>(i % 6)
                                << ' ' << spots[r][1] + 2.0f + 1.5f * static_cast<float>(i / 6) << "\n";
                        scn << "}\n";
                    }
                })
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        for (int r = 1; r <= RACES; ++r)
        {
            characters.push_back(std::make_unique<VLLogCharacterData>(
                VLLogCharacterLabel(string(("w" + std::to_string(r)).c_str()), string("wizard_law")), "start"));
            VLLogWizard* pWizard = nullptr;
            const MexTransform3d at(MexPoint3d(spots[r - 1][0], spots[r - 1][1], 0.0f));
            // The simulation manager owns the process, as it owns the races'.
            wizardProcesses.push_back(new VLLogProcess(r));
            if (!VLLogActorMaker::createWizard(wizardProcesses.back(), "wizard_law", at, characters.back().get(),
                                               &pWizard))
                std::abort();
            pWizard->setInitialAIState(string("quickbattle_default"));
            wizardIds.push_back(pWizard->clientData());
        }
        if (scenario.allActors().size() != 200)
            std::abort();
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(1000.0);
        clock.maxFrameTime(1.0 / FRAMES_PER_SECOND);
        clock.resume();
    }

    benchplanet::FieldWorld world;
    std::vector<std::unique_ptr<VLLogCharacterData>> characters;
    // World ids: a wizard killed in the battle is deleted with the dead actors.
    std::vector<std::uint32_t> wizardIds;
    std::vector<VLLogProcess*> wizardProcesses;
};

void wizardAI(benchmark::State& state)
{
    static Wizards* const pWizards = new Wizards;
    SimManager& kernel = SimManager::instance();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    using Clock = std::chrono::steady_clock;
    double aiMs = 0.0;
    double stepMs = 0.0;
    std::size_t wizardSteps = 0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < FRAMES_PER_SECOND; ++frame)
        {
            const auto begin = Clock::now();
            kernel.advanceTime();
            scenario.update();
            kernel.cycle();
            W4dManager::instance().render();
            const auto end = Clock::now();
            double wizardsMs = 0.0;
            for (std::size_t i = 0; i < pWizards->wizardIds.size(); ++i)
                if (scenario.hasActor(pWizards->wizardIds[i]))
                {
                    wizardsMs += 1000.0 * pWizards->wizardProcesses[i]->computationTime();
                    ++wizardSteps;
                }
            aiMs += wizardsMs;
            stepMs += std::chrono::duration<double, std::milli>(end - begin).count() - wizardsMs;
        }
    }
    const double seconds = static_cast<double>(state.iterations());
    state.counters["ai_ms_per_sim_s"] = aiMs / seconds;
    state.counters["step_ms_per_sim_s"] = stepMs / seconds;
    state.counters["ai_per_step"] = aiMs / stepMs;
    // One wizard's update, near the unit of the states' benchmark (wizardaistates_bench).
    state.counters["us_per_wizard_update"] = wizardSteps ? 1000.0 * aiMs / static_cast<double>(wizardSteps) : 0.0;
    state.counters["wizards_at_end"] = static_cast<double>(std::count_if(
        pWizards->wizardIds.begin(), pWizards->wizardIds.end(), [&](std::uint32_t id) { return scenario.hasActor(id); }));
    state.counters["actors_at_end"] = static_cast<double>(scenario.allActors().size());
    state.counters["world_seconds"] = kernel.simTime().time();
}
} // namespace

BENCHMARK(wizardAI)->Iterations(SECONDS)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
