// The world registry's part of an actor's life: 2,000 actors of the eight races take a world id and
// join the world in a random order, then leave it and give the id back in another, against the
// bare id generator handing out and taking back 2,000 ids in the same orders. The items count
// actors (or ids), so the time per item is one actor's way in and out.
#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/mobileactor.hpp"
#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "utility/boundedidgenerator.hpp"
#include "world/entity.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// The index modulo 8 deals the actors out to the races, so 2,000 gives 250 to each.
constexpr int ACTORS = 2000;

// Answers the queries with constants so that no simulation stands behind the actor. Only
// physicalData() reaches further: it dereferences the physical actor's object data, which must
// therefore exist.
class BenchActor : public VLLogActor
{
public:
    using VLLogActor::VLLogActor;
    double update(const double&, std::uint32_t) override { return 1.0; }
    const VLPhysObjectData& physicalData() const override { return *physicalActor().objectData(); }
    void holdMotion(double) override {}
    void releaseMotion() override {}
    bool isSeenByRace(VLPhysRace) const override { return true; }
    bool wasRecentlySeenByRace(VLPhysRace) const override { return true; }
    bool lastSeenPositionForRace(VLPhysRace, MexPoint3d*) const override { return false; }
    bool isStandingStill() const override { return true; }
    bool isTargetable(std::int32_t) const override { return true; }
    bool lineQuery(const MexLine3d&, float&, float&) const override { return false; }
    NavTarget* makeNavObstacle() const override { return nullptr; }
};

struct World
{
    // Both vectors hold the same actor pointers, each in its own shuffled order.
    std::vector<VLLogActor*> joining;
    std::vector<VLLogActor*> leaving;
    // Permutations of 0 to 1,999 that index the id array in bareIdGenerator.
    std::vector<std::size_t> takeOrder;
    std::vector<std::size_t> giveOrder;
};

const World& world()
{
    // Built on the first call, before either caller enters its timed loop, and then shared. The
    // world and its actors are never deleted, so no teardown runs at exit.
    static const World* const pWorld = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        for (std::int32_t race = 1; race <= 8; ++race)
            scenario.race(race).setType(VLLogRaceType::AI);
        auto* pDomain = new W4dEntity(nullptr, MexTransform3d());
        auto* pMade = new World;
        for (int i = 0; i < ACTORS; ++i)
        {
            auto* pEntity = new W4dEntity(pDomain, MexTransform3d());
            pEntity->name("goblin");
            // Race numbers start at 1: actors 0 to 7 get races 1 to 8, and actor 8 gets race 1
            // again.
            const auto race = static_cast<VLPhysRace>(i % 8 + 1);
            auto* pActor = new BenchActor(&scenario.raceProcess(race), new VLPhysMobileActor(pEntity, race),
                                          MexTransform3d(), VLLogActor::CREATURE);
            // The timed loop begins by allocating an id for each actor and overwrites clientData
            // with it. The id held from setup is given back first, or it would stay taken for the
            // whole run.
            scenario.freeActorId(pActor->clientData());
            pMade->joining.push_back(pActor);
            pMade->takeOrder.push_back(static_cast<std::size_t>(i));
        }
        // A fixed seed repeats the same orders on each run. The four shuffles draw on this one
        // generator in turn, so adding, dropping or moving one changes those after it.
        std::mt19937 random(2000);
        std::shuffle(pMade->joining.begin(), pMade->joining.end(), random);
        pMade->leaving = pMade->joining;
        std::shuffle(pMade->leaving.begin(), pMade->leaving.end(), random);
        std::shuffle(pMade->takeOrder.begin(), pMade->takeOrder.end(), random);
        pMade->giveOrder = pMade->takeOrder;
        std::shuffle(pMade->giveOrder.begin(), pMade->giveOrder.end(), random);
        return pMade;
    }();
    return *pWorld;
}

void registerAndRemove(benchmark::State& state)
{
    const World& actors = world();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (auto _ : state)
    {
        for (VLLogActor* pActor : actors.joining)
        {
            // The id is kept in clientData because the leaving loop, which runs in another order,
            // reads it back from there to free it.
            pActor->clientData(scenario.allocateActorId(pActor, true));
            scenario.addActor(pActor);
        }
        for (VLLogActor* pActor : actors.leaving)
        {
            // The actor leaves the world while it still holds its id; only then is the id released
            // for reuse. Each iteration thus ends as it began, with no actor joined.
            scenario.removeActor(pActor);
            scenario.freeActorId(pActor->clientData());
        }
    }
    state.SetItemsProcessed(state.iterations() * ACTORS);
}
BENCHMARK(registerAndRemove)->Unit(benchmark::kMicrosecond);

void bareIdGenerator(benchmark::State& state)
{
    const World& actors = world();
    UtlBoundedIdGenerator generator(VLLogScenarioImpl::actorIdBound);
    std::vector<std::uint32_t> ids(ACTORS);
    for (auto _ : state)
    {
        // Ids are stored by actor index, not by the order of taking, so the second loop can free
        // ids[7] whenever 7 comes up in giveOrder.
        for (std::size_t i : actors.takeOrder)
            ids[i] = generator.nextIdInRange(1, VLLogScenarioImpl::actorIdBound);
        for (std::size_t i : actors.giveOrder)
            generator.freeId(ids[i]);
        benchmark::DoNotOptimize(ids.data());
    }
    state.SetItemsProcessed(state.iterations() * ACTORS);
}
BENCHMARK(bareIdGenerator)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
