// A spell's area effect growing from 0 to radius 20 over 2 s at the demo level's centre, stepped at
// 30 frames a second, among 500 goblins of races 1 to 8 standing on the level: each goblin it meets
// goes through the spell's actor chain (target test, saving throw, a damage of 0). Against the
// bare sweep wave of the same circle, whose owner does nothing with what it meets. Reported per
// frame.
#include "bench/logic/goblinfield.hpp"

#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellareaeffect.hpp"

#include "maths/point2d.hpp"
#include "navigation/sweepwave.hpp"
#include "navigation/sweepwaveowner.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
constexpr float RADIUS = 20.0f;
constexpr double SECONDS = 2.0;
constexpr int FRAMES = 61;
const MexPoint3d centre(10.0f, 10.0f, 0.0f);

const char* const areaSpell = R"(
spell
{
Name wide_blast
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 10
TargetedAt location
DamageValue 0
AreaEffectInitialRadius 0
AreaEffectFinalRadius 20
AreaEffectExpansionInterval 2.0
}
)";

struct World : benchfield::GoblinField
{
    World() : GoblinField(areaSpell)
    {
        pSpell.reset(VLLogSpell::createCasterless("wide_blast", RACE_1));
        if (!pSpell->spellData())
            std::abort();
    }

    std::unique_ptr<VLLogSpell> pSpell;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

class BareOwner : public NavSweepWaveOwner
{
public:
    using NavSweepWaveOwner::NavSweepWaveOwner;
    void entityReached(W4dEntity*) override { ++reached; }
    std::size_t reached = 0;
};

// The frames of one sweep; the count of actors met.
std::size_t sweep(NavSweepWave& wave)
{
    for (int frame = 0; frame != FRAMES; ++frame)
        wave.update(frame * (SECONDS / (FRAMES - 1)));
    return wave.reached().size();
}

void BM_SpellAreaEffect(benchmark::State& state)
{
    World& w = world();
    std::size_t reached = 0;
    for (auto _ : state)
    {
        VLLogISpellAreaEffectDetonation detonation(w.pSpell->countedPointer(), centre, 0.0, 0.0f, RADIUS,
                                                   RADIUS / static_cast<float>(SECONDS));
        reached = sweep(detonation.wave());
    }
    state.counters["reached"] = static_cast<double>(reached);
    // Seconds per frame (shown with its SI prefix).
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_SpellAreaEffect)->Unit(benchmark::kMillisecond);

void BM_BareSweepWave(benchmark::State& state)
{
    world();
    std::size_t reached = 0;
    for (auto _ : state)
    {
        BareOwner owner(VLLogScenario::instance().navigation(), 0.0, MexPoint2d(centre.x(), centre.y()), 0.0f, RADIUS, RADIUS / static_cast<float>(SECONDS));
        reached = sweep(owner.wave());
    }
    state.counters["reached"] = static_cast<double>(reached);
    // Seconds per frame (shown with its SI prefix).
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_BareSweepWave)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
