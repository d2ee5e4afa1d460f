// 500 goblins of races 1 to 8 on the demo level, each with bloodlust, iron skin and invisibility
// laid (30 s of world time left): one cycle of every goblin's enchantment update, and one of the
// expiry pass that the UPDATE_ENCHANTMENTS event runs (nothing has expired; each pass arms the
// goblin's next event, which the diary drops between iterations). The anchor is the actor cycle's
// cost for 500 idle actors (actorcycle_bench: its per-cycle time times 500 / 2,000).
#include "bench/logic/goblinfield.hpp"

#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

namespace
{
struct World : benchfield::GoblinField
{
    World()
    {
        W4dEntityRepository::instance().load(
            SysPathName((fuzzsupport::demoDir() / "models/effects.enf").string()), true);
        W4dManager::instance().setTime(0.0);
        const VLPhysSpellDataStore& spells = VLPhysSpellDataStore::instance();
        const std::int32_t bloodlust = spells.spellData("bloodlust")->index();
        const std::int32_t ironSkin = spells.spellData("iron_skin")->index();
        const std::int32_t invisibility = spells.spellData("invisibility")->index();
        for (VLLogActor* pActor : actors)
        {
            pActor->addEnchantment(new VLLogActorEnchantmentBloodlustI(bloodlust, pActor), true);
            pActor->addEnchantment(new VLLogActorEnchantmentIronSkinI(ironSkin, pActor), true);
            pActor->addEnchantment(new VLLogActorEnchantmentInvisibilityI(invisibility, pActor), true);
        }
        SimManager::instance().clearEvents();
    }
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_EnchantmentsUpdateAll(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        for (VLLogActor* pActor : w.actors)
            pActor->enchantments()->updateAll();
    state.counters["enchantments"] = 3.0 * static_cast<double>(w.actors.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.actors.size()));
}
BENCHMARK(BM_EnchantmentsUpdateAll)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_EnchantmentsRemoveExpired(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
    {
        for (VLLogActor* pActor : w.actors)
            pActor->enchantments()->removeExpired();
        state.PauseTiming();
        SimManager::instance().clearEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.actors.size()));
}
BENCHMARK(BM_EnchantmentsRemoveExpired)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
