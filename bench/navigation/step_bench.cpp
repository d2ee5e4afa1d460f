// The navigation step: one space update of 200 walking actors among 200 mixed obstacles on a
// 160 x 160 patch of a 640 x 640 space (each given a new goal across the patch when it arrives),
// beside a plain loop that moves 200 discs towards their goals and sweeps each step against every
// obstacle and actor. And the navigation-space packet: 165 changed actors written into a
// 2,000-byte packet and read into a space of their copies, beside the same records written and
// read through cereal's portable binary archive and given to the same copies.

#include "bench/navigation/obstacleworld.hpp"

#include "navigation/explicitdestination.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/motionsync.hpp"
#include "navigation/racerelations.hpp"

#include "maths/compressedpoint3d.hpp"
#include "simulation/manager.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include <benchmark/benchmark.h>
#include <cereal/archives/portable_binary.hpp>

#include <sstream>

namespace
{
constexpr int ACTORS = 200;
constexpr int OBSTACLES = 200;
constexpr int RECORDS = 165;
constexpr float SIDE = 640.0f;
constexpr float PATCH = 160.0f;
constexpr double FRAME = 1.0 / 30.0;

class SeeAll : public NavRaceRelations
{
public:
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};

// Knows the copies by world id.
class CopiesTerrain : public navbench::FlatTerrain
{
public:
    CopiesTerrain() : FlatTerrain(SIDE) {}
    bool mobileActorById(std::uint16_t id, NavMobileActor*& pActor) const override
    {
        if (id == 0 || id > copies.size())
            return false;
        pActor = copies[id - 1];
        return true;
    }
    std::vector<NavMobileActor*> copies;
};

// A space with its obstacles and walkers, used alone for the update benchmark and in twos for the
// packets. The seed is fixed, so two of them get the same obstacles and the same starting places,
// and walker i of one matches walker i of the other.
struct Walkers
{
    explicit Walkers(bool networkGame = false, bool remote = false, NavTerrain* pTerrain = new navbench::FlatTerrain(SIDE))
    {
        navbench::useBenchSettingsFolder();
        SimManager::instance();
        // The clock is shared by the whole process, so it is set back to zero for each new world.
        // The update benchmark counts its own time from zero too.
        W4dManager::instance().setTime(0.0);
        pSpace = std::make_unique<NavManager>(pTerrain, new SeeAll, 10.0f, networkGame);
        std::mt19937 random(77);
        std::uniform_real_distribution<float> coordinate(0.0f, PATCH);
        std::uniform_real_distribution<float> size(0.5f, 2.0f);
        navbench::addMixedObstacles(*pSpace, OBSTACLES, random, coordinate, size, obstacles);
        for (int i = 0; i < ACTORS; ++i)
        {
            auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(coordinate(random), coordinate(random), 0.0f)));
            pEntity->clientData(static_cast<std::uint32_t>(i + 1));
            actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, remote, 0));
            actors.back()->setSpeed(2.0f);
        }
    }
    ~Walkers()
    {
        // Actors and obstacles were made in the space, so they go before it. The root is a member
        // and is destroyed only after this body has run.
        actors.clear();
        obstacles.clear();
        pSpace.reset();
    }

    W4dRoot root{1};
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavObstacle>> obstacles;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
};

void BM_SpaceUpdateWalkers(benchmark::State& state)
{
    Walkers world;
    std::mt19937 random(78);
    std::uniform_real_distribution<float> coordinate(0.0f, PATCH);
    double t = 0.0;
    double arrivals = -ACTORS;
    for (auto _ : state)
    {
        for (auto& pActor : world.actors)
            if (pActor->hasArrived() && ++arrivals)
                pActor->setDestination(NavMobileActor::Destination(new NavExplicitDestination(
                    pActor.get(), MexPoint3d(coordinate(random), coordinate(random), 0.0f), 0)));
        // Simulated time moves on by exactly one frame of 1/30 before each update, however long
        // the update really takes, so the walkers' steps do not depend on the speed of the
        // machine.
        W4dManager::instance().setTime(t += FRAME);
        world.pSpace->update();
    }
    state.counters["actors"] = ACTORS;
    // Goals reached, per update.
    state.counters["arrivals"] = benchmark::Counter(arrivals, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpaceUpdateWalkers)->Unit(benchmark::kMillisecond);

// The plain loop: discs of radius 0.5 walking at 2.0 towards their goals, each step cut at the
// first contact of the swept disc with any obstacle (as the circle round it) or other disc.
struct Disc
{
    float x, y, gx, gy;
};

// Treats the walking disc as a point and the other as a circle of the summed radii, and returns
// how far the point gets along the unit direction (dx, dy). Without a contact it returns length.
// From (0, 0) along (1, 0), a circle at (5, 3) of radius 5 gives along = 5, side2 = 25 + 9 - 25 =
// 9 and a contact at 5 - sqrt(25 - 9) = 1.
float sweepContact(float x, float y, float dx, float dy, float length, float cx, float cy, float radius)
{
    const float ox = cx - x;
    const float oy = cy - y;
    const float along = ox * dx + oy * dy;
    // A centre behind the walker does not stop it, even when the discs overlap, so a walker can
    // get clear of a neighbour by turning away.
    if (along < 0.0f || along - radius > length)
        return length;
    const float side2 = ox * ox + oy * oy - along * along;
    if (side2 > radius * radius)
        return length;
    // An overlap with the centre ahead would give a negative distance and is held at 0, so the
    // disc stands still. The result can be greater than length, which is why the callers take the
    // smaller of the two.
    return std::max(0.0f, along - std::sqrt(radius * radius - side2));
}

void BM_PlainWalkLoop(benchmark::State& state)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(0.0f, PATCH);
    std::uniform_real_distribution<float> size(0.5f, 2.0f);
    std::vector<std::array<float, 3>> circles;
    for (int i = 0; i < OBSTACLES; ++i)
    {
        const float x = coordinate(random);
        const float y = coordinate(random);
        // Every third obstacle gets a circle half as large again: a size of 2.0 becomes a radius
        // of 3.0.
        circles.push_back({x, y, size(random) * (i % 3 == 2 ? 1.5f : 1.0f)});
    }
    std::vector<Disc> discs;
    for (int i = 0; i < ACTORS; ++i)
        discs.push_back({coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
    const float step = 2.0f * static_cast<float>(FRAME);
    for (auto _ : state)
    {
        for (Disc& disc : discs)
        {
            float dx = disc.gx - disc.x;
            float dy = disc.gy - disc.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            // An arrived disc takes a new goal and sits out this frame. The test also keeps the
            // division by d below away from zero.
            if (d < 0.01f)
            {
                disc.gx = coordinate(random);
                disc.gy = coordinate(random);
                continue;
            }
            dx /= d;
            dy /= d;
            // The step is 2.0 / 30, about 0.067, cut to the distance left, so a disc 0.03 from its
            // goal lands on it instead of passing it.
            float length = std::min(step, d);
            for (const auto& c : circles)
                length = std::min(length, sweepContact(disc.x, disc.y, dx, dy, length, c[0], c[1], c[2] + 0.5f));
            for (const Disc& other : discs)
                if (&other != &disc)
                    length = std::min(length, sweepContact(disc.x, disc.y, dx, dy, length, other.x, other.y, 1.0f));
            // Places change within the pass, so later discs are swept against the new places of
            // earlier ones.
            disc.x += dx * length;
            disc.y += dy * length;
        }
        benchmark::DoNotOptimize(discs.data());
    }
    state.counters["actors"] = ACTORS;
}
BENCHMARK(BM_PlainWalkLoop)->Unit(benchmark::kMillisecond);

// 200 actors driven here, every one turned before each packet (so that each packet is full);
// 200 copies on the other side.
struct Peers
{
    // pCopies is declared before the two worlds and so is set first, since the receiver is built
    // on that terrain. The copies are entered in the order of their ids, as the lookup by id
    // needs.
    Peers() : pCopies(new CopiesTerrain), driver(true, false), receiver(true, true, pCopies)
    {
        for (auto& pActor : receiver.actors)
            pCopies->copies.push_back(pActor.get());
    }
    // Switches all headings between two directions at right angles, so each call leaves every
    // actor with a heading other than the one it had after the call before.
    void turnAll()
    {
        flip = !flip;
        for (auto& pActor : driver.actors)
            pActor->impl().state().heading = flip ? MexVec2(0.0f, 1.0f) : MexVec2(1.0f, 0.0f);
    }

    CopiesTerrain* pCopies;
    Walkers driver;
    Walkers receiver;
    bool flip = false;
};

void BM_SyncPacketWriteRead(benchmark::State& state)
{
    Peers peers;
    std::vector<std::uint8_t> packet(2000);
    for (auto _ : state)
    {
        peers.turnAll();
        const std::uint32_t length = peers.driver.pSpace->writeSyncPacket(packet.data(), 2000, 0.3);
        peers.receiver.pSpace->readSyncPacket(packet.data(), length);
        // A full packet has 18 bytes of head and 12 for each record: 18 + 12 * 165 = 1,998. One
        // record more would need 2,010 and not fit in 2,000, so another length means that fewer
        // actors were written.
        if (length != 18u + 12u * RECORDS)
            state.SkipWithError("a packet of fewer records");
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SyncPacketWriteRead);

// Four 16-bit fields and one 32-bit word make 12 bytes, the same as a record of the sync packet.
struct CerealRecord
{
    std::uint16_t x, y, z, id;
    std::uint32_t word;
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(x, y, z, id, word);
    }
};

void BM_CerealPacketWriteRead(benchmark::State& state)
{
    Peers peers;
    std::size_t next = 0;
    std::vector<CerealRecord> records(RECORDS);
    for (auto _ : state)
    {
        peers.turnAll();
        std::ostringstream out;
        {
            cereal::PortableBinaryOutputArchive archive(out);
            archive(W4dManager::instance().time(), 0.3, static_cast<std::uint16_t>(RECORDS));
            // next is kept between packets and goes round the 200 actors: the first packet takes 0
            // to 164, the second 165 to 199 and then 0 to 129.
            for (int i = 0; i < RECORDS; ++i, next = (next + 1) % ACTORS)
            {
                NavMobileActorImpl& body = peers.driver.actors[next]->impl();
                const MexCompressedPoint3d at(body.position());
                CerealRecord record{at.x(), at.y(), at.z(), static_cast<std::uint16_t>(body.entity()->clientData()),
                                    NavSyncRecord::encodeHeading(body.heading())};
                archive(record);
            }
        }
        // The output archive has gone out of scope by now, so its output is complete when the
        // string is taken.
        std::istringstream in(out.str());
        cereal::PortableBinaryInputArchive archive(in);
        double time = 0.0;
        double lead = 0.0;
        std::uint16_t count = 0;
        // The archive holds no field names, so the reads must follow the order and types of the
        // writes.
        archive(time, lead, count);
        for (std::uint16_t i = 0; i < count; ++i)
        {
            CerealRecord record{};
            archive(record);
            NavMobileActor* pCopy = nullptr;
            // Uses the same lookup by id that the receiving space has through its terrain; a
            // record with an unknown id would be passed over.
            if (peers.pCopies->mobileActorById(record.id, pCopy))
            {
                NavSyncRecord target;
                target.x = record.x;
                target.y = record.y;
                target.z = record.z;
                target.worldId = record.id;
                target.word = record.word;
                pCopy->impl().motionSync()->setTarget(time, target);
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CerealPacketWriteRead);
} // namespace

BENCHMARK_MAIN();
