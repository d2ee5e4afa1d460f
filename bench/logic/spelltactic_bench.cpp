// The demo tactic blast_foes assessed for a law wizard's frost circle on the demo level over 100
// enemy goblins standing in a 10 x 10 block (1 apart) within the spell's range of 15, seen by four
// goblins of the wizard's race: per candidate the cast test, the area query of radius 4 about it
// and one evaluation per goblin found there. The anchor is the wizard AI's cast step interval of
// 0.1 s, in which one such assessment (and the best tactic's) must fit; the counter
// share_of_cast_step is one assessment's time over it.
#include "bench/logic/demolevelworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/mobileactor.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int SIDE = 10;
constexpr double CAST_STEP_SECONDS = 0.1;

struct World : benchworld::DemoLevelWorld
{
    World()
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        pCharacter = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("bench", "wizard_law"), "start");
        if (!VLLogActorMaker::createWizard(&scenario.raceProcess(1), "wizard_law",
                                           MexTransform3d(MexPoint3d(10.0f, 2.0f, 0.0f)), pCharacter.get(),
                                           &pWizard) ||
            !pWizard)
            std::abort();
        pWizard->setMana(pWizard->maxMana());
        pFrost.reset(VLLogSpell::create(pWizard, "frost_circle", VLLogCastMode::WIZARD_PAYS));
        for (int i = 0; i != SIDE * SIDE; ++i)
            enemies.push_back(mobile("goblin", RACE_2, 5.5f + static_cast<float>(i % SIDE),
                                     5.5f + static_cast<float>(i / SIDE)));
        std::vector<VLLogMobileActor*> lookouts;
        for (const float x : {4.0f, 16.0f})
            for (const float y : {4.0f, 16.0f})
                lookouts.push_back(mobile("goblin", RACE_1, x, y));
        for (VLLogMobileActor* pActor : lookouts)
            pActor->navActor().updateSight();
        pWizard->navActor().updateSight();
        pTactic = VLLogSpellTactics::instance().find("blast_foes");
        if (!pTactic || !pFrost)
            std::abort();
        candidates = VLLogAIHelper::enemyActorsNear(1, MexPoint3d(10.0f, 2.0f, 0.0f), pFrost->range(), 0, 0).size();
    }

    std::unique_ptr<VLLogCharacterData> pCharacter;
    VLLogWizard* pWizard = nullptr;
    std::unique_ptr<VLLogSpell> pFrost;
    VLLogSpellTacticI* pTactic = nullptr;
    std::vector<VLLogMobileActor*> enemies;
    std::size_t candidates = 0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_AssessBlastFoesOver100Candidates(benchmark::State& state)
{
    World& w = world();
    std::int32_t rating = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        VLLogSpellTacticTargetingResultI result;
        const auto begin = std::chrono::steady_clock::now();
        rating = w.pFrost->assessTactic(*w.pWizard, *w.pTactic, result);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(result);
    }
    const double perAssessment = seconds / static_cast<double>(state.iterations());
    state.counters["us_per_assessment"] = 1e6 * perAssessment;
    state.counters["share_of_cast_step"] = perAssessment / CAST_STEP_SECONDS;
    state.counters["candidates"] = static_cast<double>(w.candidates);
    state.counters["rating"] = rating;
}
} // namespace

BENCHMARK(BM_AssessBlastFoesOver100Candidates)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
