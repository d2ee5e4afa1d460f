// Ten gooey blob masses of six blobs each among 200 goblins of races 1 to 8 on the demo level, grown
// to full and updated once each, as every simulated second does: budding (full: nothing to make),
// expiry, the catching pass (the actors within each mass's radius, a throw for each standing
// creature near a blob) and the damage. Against the AI helper's actors-near query alone over the
// same ten circles. Reported per simulated second.
#include "bench/logic/goblinfield.hpp"

#include "game/logic/orders/aihelper.hpp"
#include "game/logic/spells/gooeyblob.hpp"

#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "navigation/racemask.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int MASSES = 10;
constexpr int GOBLINS = 200;
constexpr double START = 100.0;
// Full (6 s of growth) and no blob expired yet (8 s at least).
constexpr double FULL = START + 7.0;

struct World : benchfield::GoblinField
{
    World() : GoblinField(nullptr, GOBLINS, 1.0f, 39.0f)
    {
        const VLPhysSpellData* pSpell = VLPhysSpellDataStore::instance().spellData("gooey_blob");
        if (!pSpell)
            std::abort();
        W4dManager::instance().setTime(START);
        for (int i = 0; i != MASSES; ++i)
        {
            const float x = 4.0f + 3.5f * static_cast<float>(i);
            masses.push_back(VLLogGooeyBlobMassI::create(MexPoint3d(x, 4.0f + 3.0f * static_cast<float>(i % 3), 0.0f),
                                                         *pSpell, 1 + i % 8));
        }
        // The buds come 1.5 to 2.5 s apart: a second at a time until every mass is full.
        for (double t = START + 1.0; t <= FULL; t += 1.0)
        {
            W4dManager::instance().setTime(t);
            for (VLLogGooeyBlobMassI* pMass : masses)
                pMass->update(0.0, 0);
        }
    }

    std::vector<VLLogGooeyBlobMassI*> masses;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_GooeyBlobMasses(benchmark::State& state)
{
    World& w = world();
    W4dManager::instance().setTime(FULL);
    int blobs = 0;
    for (auto _ : state)
        for (VLLogGooeyBlobMassI* pMass : w.masses)
            benchmark::DoNotOptimize(pMass->update(0.0, 0));
    for (const VLLogGooeyBlobMassI* pMass : w.masses)
        blobs += pMass->liveCount();
    state.counters["blobs"] = blobs;
    state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GooeyBlobMasses)->Unit(benchmark::kMillisecond);

void BM_ActorsNearTheMasses(benchmark::State& state)
{
    World& w = world();
    std::size_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const VLLogGooeyBlobMassI* pMass : w.masses)
            found += VLLogAIHelper::actorsNear(pMass->centre(), pMass->radius(), NavRaceMask(1u), 0,
                                               VLLogAIHelper::EXCLUDE_IMMOBILE)
                         .size();
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ActorsNearTheMasses)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
