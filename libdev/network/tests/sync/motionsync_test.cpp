// Two processes on 127.0.0.1 each drive 20 walkers on one hillside and hold copies of the other's.
// Each send interval each writes its navigation-space packet (logic message type 31, lead = the
// largest ping plus the interval) into the compound that leaves, and hands the other's to its
// space, as the logic's message broker does. The test process hosts and drives race 1; a child of
// this program (NetSyncChild.Run) joins and drives race 2. Both run the same 10 s of world time:
// the monotonic clock less a start that the host writes into a meeting file.

#include "network/messagehandler.hpp"
#include "network/network.hpp"
#include "network/tests/pump.hpp"

#include "navigation/explicitdestination.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/motionsync.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/terrain.hpp"

#include "devices/time.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "platform/session/session.hpp"
#include "simulation/manager.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iomanip>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
constexpr int walkersPerRace = 20;
constexpr float topSpeed = 4.0f;
constexpr double runTime = 10.0;
constexpr double secondLegTime = 5.0;
constexpr std::uint32_t navigationMessage = 31;
constexpr std::uint32_t logicHeader = 5; // byte 0, then the u32 type
// The longest any wait for the other process lasts: a loaded machine of two cores is slow, not stuck.
constexpr auto patience = std::chrono::seconds(120);

// The monotonic clock, the same in both processes: the network counts on it, and world time is
// it less the agreed start.
class SharedClock : public DevTime
{
public:
    double time() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

SharedClock& sharedClock()
{
    static SharedClock clock;
    return clock;
}

// Ground rising gently along x and y; it knows every walker and copy by world id.
class Hillside : public NavTerrain
{
public:
    MexAlignedBox2d extent() const override { return MexAlignedBox2d(0.0f, 0.0f, 120.0f, 240.0f); }
    W4dDomain* domainAt(const MexPoint3d&) const override { return nullptr; }
    bool intersectGround(const MexLine3d&, float&) const override { return false; }
    bool mobileActorById(std::uint16_t id, NavMobileActor*& pActor) const override
    {
        const auto found = actors.find(id);
        if (found == actors.end())
            return false;
        pActor = found->second;
        return true;
    }
    float groundHeightAndNormal(float x, float y, MexVec3& normal) const override
    {
        MexVec3 n(-0.05f, -0.02f, 1.0f);
        n.normalise();
        normal = n;
        return groundHeight(x, y);
    }
    float groundHeight(float x, float y) const override { return 2.0f + 0.05f * x + 0.02f * y; }

    std::map<std::uint16_t, NavMobileActor*> actors;
};

class SeeAll : public NavRaceRelations
{
public:
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};

// Race r's walkers have the world ids 300 r - 299 upwards, as in a session.
std::uint16_t worldId(int race, int i)
{
    return static_cast<std::uint16_t>(300 * race - 299 + i);
}

// Race 1 walks in lanes from x 20 up the slope, race 2 in the lanes between from x 80 down it;
// the second leg turns each a quarter to the side.
MexPoint3d startOf(int race, int i)
{
    return MexPoint3d(race == 1 ? 20.0f : 80.0f, 20.0f + 10.0f * i + (race == 1 ? 0.0f : 5.0f), 0.0f);
}
MexPoint3d firstLegEnd(int race, int i)
{
    const MexPoint3d s = startOf(race, i);
    return MexPoint3d(s.x() + (race == 1 ? 16.0f : -16.0f), s.y(), 0.0f);
}
MexPoint3d secondLegEnd(int race, int i)
{
    const MexPoint3d s = firstLegEnd(race, i);
    return MexPoint3d(s.x(), s.y() + 4.0f, 0.0f);
}

// One computer's space: its own race's walkers and copies of the other race's.
struct Side
{
    explicit Side(int ownRace) : race(ownRace), pTerrain(new Hillside)
    {
        SimManager::instance();
        W4dManager::instance().setTime(0.0);
        pSpace = std::make_unique<NavManager>(pTerrain, new SeeAll, 10.0f, true);
        const int other = 3 - race;
        for (int i = 0; i < walkersPerRace; ++i)
        {
            walkers.push_back(&add(race, i, false));
            copies.push_back(&add(other, i, true));
        }
        for (int i = 0; i < walkersPerRace; ++i)
            walkTo(*walkers[i], firstLegEnd(race, i));
    }
    ~Side()
    {
        actors.clear();
        pSpace.reset();
    }

    NavMobileActor& add(int ofRace, int i, bool copy)
    {
        MexPoint3d at = startOf(ofRace, i);
        at.setZ(pTerrain->groundHeight(at.x(), at.y()));
        auto* pEntity = new W4dEntity(&root, MexTransform3d(at));
        pEntity->clientData(worldId(ofRace, i));
        actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, copy, ofRace));
        actors.back()->setSpeed(topSpeed);
        pTerrain->actors[worldId(ofRace, i)] = actors.back().get();
        return *actors.back();
    }

    static void walkTo(NavMobileActor& walker, const MexPoint3d& point)
    {
        walker.setDestination(NavMobileActor::Destination(new NavExplicitDestination(&walker, point, 0)));
    }

    int race;
    Hillside* pTerrain;
    W4dRoot root{1};
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
    std::vector<NavMobileActor*> walkers;
    std::vector<NavMobileActor*> copies;
};

// Little-endian fields of a logic message.
std::uint32_t readU32(const std::uint8_t* in)
{
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

void writeU32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

double readDouble(const std::uint8_t* in)
{
    const std::uint64_t bits = readU32(in) | static_cast<std::uint64_t>(readU32(in + 4)) << 32;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The least of the logic's message broker that the navigation packets need: a packet fills the
// room of the leaving compound once per send interval of world time, and the other computer's
// packets go to the space.
class SyncBroker : public NetMessageHandler
{
public:
    SyncBroker(Side& side, double interval) : side_(side), interval_(interval) {}
    ~SyncBroker() override { NetNetwork::instance().setMessageHandler(nullptr); }

    void playerAdded(const NetPlayerInfo&) override {}
    void playerRemoved(const NetPlayerInfo&, std::uint32_t, bool) override {}
    void hostMigrated() override {}
    void sessionLost() override {}
    void sessionsChanged() override {}
    void networkClosed() override {}

    void messageReceived(std::uint32_t, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        if (length < logicHeader || pBytes[0] != 0 || readU32(pBytes + 1) != navigationMessage)
            return;
        const std::uint8_t* pBody = pBytes + logicHeader;
        EXPECT_TRUE(side_.pSpace->readSyncPacket(pBody, length - logicHeader));
        const double written = readDouble(pBody);
        const double lead = readDouble(pBody + 8);
        received.push_back(lead);
        // The lead each copy's last target came with.
        for (NavMobileActor* pCopy : side_.copies)
            if (pCopy->impl().motionSync()->time() == written)
                targetLead[pCopy] = lead;
    }

    bool fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room) override
    {
        const double now = W4dManager::instance().time();
        // The entry's 16-bit length takes two bytes of the room.
        if (!running || now - lastPacket_ <= interval_ || room <= logicHeader + 2)
            return false;
        const double lead = NetNetwork::instance().maximumPing() + interval_;
        buffer_[0] = 0;
        writeU32(buffer_ + 1, navigationMessage);
        const std::uint32_t written =
            side_.pSpace->writeSyncPacket(buffer_ + logicHeader, room - logicHeader - 2, lead);
        if (written == 0)
            return false;
        *ppBytes = buffer_;
        *pLength = written + logicHeader;
        lastPacket_ = now;
        sent.push_back(lead);
        return true;
    }

    bool running = false;
    std::vector<double> sent;
    std::vector<double> received;
    std::map<const NavMobileActor*, double> targetLead;

private:
    Side& side_;
    double interval_;
    double lastPacket_ = -1000.0;
    std::uint8_t buffer_[2048] = {};
};

// How far the copies ever were from their last targets beyond lead x top speed. A moving copy is
// given the packet's age instead when that is longer: a packet that took longer than its lead to
// arrive (a busy machine) leaves its copy that much farther behind.
struct CopyWatch
{
    std::uint32_t checks = 0;
    std::uint32_t late = 0;
    std::uint32_t beyond = 0;
    float worstExcess = -1e9f;
    float farthest = 0.0f;
    std::string firstBeyond;

    void check(const Side& side, const SyncBroker& broker, double t)
    {
        for (const NavMobileActor* pCopy : side.copies)
        {
            const auto lead = broker.targetLead.find(pCopy);
            if (lead == broker.targetLead.end())
                continue;
            const NavMotionSync& sync = *pCopy->impl().motionSync();
            const float distance = pCopy->position().euclideanDistance(sync.position());
            const double age = t - sync.time();
            const double allowed = sync.still() ? lead->second : std::max(lead->second, age);
            if (allowed > lead->second)
                ++late;
            // Positions travel in hundredths.
            const float excess = distance - static_cast<float>(allowed * topSpeed) - 0.01f;
            ++checks;
            farthest = std::max(farthest, distance);
            worstExcess = std::max(worstExcess, excess);
            if (excess > 0.0f && beyond++ == 0)
            {
                std::ostringstream text;
                text << "copy " << pCopy->entity().clientData() << " at t " << t << " is " << distance
                     << " from its target, lead " << lead->second << ", age " << age;
                firstBeyond = text.str();
            }
        }
    }
};

using nettest::pumpUntil;

NetNetwork& network()
{
    platform::session::setLinkTimeout(2s);
    NetNetwork::useClock(sharedClock());
    NetNetwork& net = NetNetwork::instance();
    EXPECT_EQ(net.connections().size(), 1u);
    net.setConnectionOptions({string("127.0.0.1"), string()});
    net.chooseConnection(0);
    EXPECT_EQ(net.initialiseConnection(), NetError::OK);
    return net;
}

double angleOf(const MexVec2& heading)
{
    return std::atan2(heading.y(), heading.x());
}

// The frames of the run: the walkers walk two legs while every copy is checked against the lead
// of its last target.
void drive(Side& side, SyncBroker& broker, double start)
{
    NetNetwork& net = NetNetwork::instance();
    while (sharedClock().time() < start)
    {
        net.processMessages();
        std::this_thread::sleep_for(2ms);
    }
    broker.running = true;
    CopyWatch watch;
    bool secondLeg = false;
    for (;;)
    {
        // Received packets were written before this frame's world time.
        net.processMessages();
        const double t = sharedClock().time() - start;
        if (t >= runTime)
            break;
        W4dManager::instance().setTime(t);
        if (!secondLeg && t >= secondLegTime)
        {
            for (int i = 0; i < walkersPerRace; ++i)
                Side::walkTo(*side.walkers[i], secondLegEnd(side.race, i));
            secondLeg = true;
        }
        side.pSpace->update();
        // As a finished move order does: an arrived walker lets its destination go, so that its
        // packets say it stands.
        for (NavMobileActor* pWalker : side.walkers)
            if (pWalker->isMoving() && pWalker->hasArrived())
                pWalker->stopAndClear();
        watch.check(side, broker, t);
        std::this_thread::sleep_for(10ms);
    }
    broker.running = false;

    EXPECT_EQ(watch.beyond, 0u) << watch.firstBeyond << " (worst by " << watch.worstExcess << "; " << watch.late
                                << " of " << watch.checks << " checks after a late packet)";
    EXPECT_GT(watch.checks, 1000u);
    EXPECT_GT(watch.farthest, 0.05f) << "the copies trailed their targets";
    EXPECT_EQ(broker.targetLead.size(), static_cast<std::size_t>(walkersPerRace)) << "every copy got targets";
    for (const NavMobileActor* pWalker : side.walkers)
        EXPECT_TRUE(pWalker->hasArrived()) << pWalker->entity().clientData() << " at " << pWalker->position();
}

// What a process reports after the run: its walkers and copies (world id, position, heading
// angle) and the packets it sent and received (count, least and largest lead).
std::string summary(const Side& side, const SyncBroker& broker)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(5);
    const auto actor = [&](const char* kind, const NavMobileActor& a)
    {
        const MexPoint3d& p = a.position();
        text << "S " << kind << ' ' << a.entity().clientData() << ' ' << p.x() << ' ' << p.y() << ' ' << p.z() << ' '
             << angleOf(a.impl().heading()) << '\n';
    };
    for (const NavMobileActor* pWalker : side.walkers)
        actor("walker", *pWalker);
    for (const NavMobileActor* pCopy : side.copies)
        actor("copy", *pCopy);
    const auto leads = [&](const char* kind, const std::vector<double>& values)
    {
        text << "S " << kind << ' ' << values.size();
        if (!values.empty())
            text << ' ' << *std::min_element(values.begin(), values.end()) << ' '
                 << *std::max_element(values.begin(), values.end());
        text << '\n';
    };
    leads("sent", broker.sent);
    leads("received", broker.received);
    return text.str();
}

// The lines "S <kind> ..." of a report, by kind, each as its words.
std::multimap<std::string, std::vector<std::string>> report(const std::string& output)
{
    std::multimap<std::string, std::vector<std::string>> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string first, kind;
        words >> first >> kind;
        if (first != "S")
            continue;
        std::vector<std::string> parts;
        for (std::string w; words >> w;)
            parts.push_back(w);
        out.emplace(kind, parts);
    }
    return out;
}

// Every copy of one report stands where the walker of that id in the other stands, facing its way,
// to the hundredth that positions travel in and the thousandth of a radian of headings.
void expectCopiesOnWalkers(const std::multimap<std::string, std::vector<std::string>>& copies,
                           const std::multimap<std::string, std::vector<std::string>>& walkers, const char* who)
{
    std::map<std::string, std::vector<double>> walkerAt;
    for (auto [it, end] = walkers.equal_range("walker"); it != end; ++it)
        walkerAt[it->second[0]] = {std::stod(it->second[1]), std::stod(it->second[2]), std::stod(it->second[3]),
                                   std::stod(it->second[4])};
    std::size_t compared = 0;
    for (auto [it, end] = copies.equal_range("copy"); it != end; ++it, ++compared)
    {
        const auto walker = walkerAt.find(it->second[0]);
        ASSERT_NE(walker, walkerAt.end()) << who << " copy " << it->second[0];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(std::stod(it->second[1 + c]), walker->second[c], 0.011) << who << " copy " << it->second[0];
        const double turn = std::remainder(std::stod(it->second[4]) - walker->second[3], 2.0 * std::numbers::pi);
        EXPECT_LT(std::fabs(turn), 0.0011) << who << " copy " << it->second[0];
    }
    EXPECT_EQ(compared, static_cast<std::size_t>(walkersPerRace)) << who;
}

// Packets went out about once per interval while the walkers walked, each with its lead: the send
// interval plus a ping of loopback, which a busy machine stretches to most of a second.
void expectPackets(const std::multimap<std::string, std::vector<std::string>>& side, double interval, const char* who)
{
    for (const char* kind : {"sent", "received"})
    {
        const auto found = side.find(kind);
        ASSERT_NE(found, side.end()) << who;
        ASSERT_EQ(found->second.size(), 3u) << who << " " << kind << ": none";
        EXPECT_GE(std::stoul(found->second[0]), 30u) << who << " " << kind;
        EXPECT_GE(std::stod(found->second[1]), interval) << who << " " << kind;
        EXPECT_GT(std::stod(found->second[2]), interval) << who << " " << kind << ": pings came back";
        EXPECT_LT(std::stod(found->second[2]), interval + 5.0) << who << " " << kind;
    }
}

std::filesystem::path startFile()
{
    return testsupport::meetingFile("start");
}
} // namespace

TEST(NetSyncChild, Run)
{
    if (std::getenv("VL2_SYNC_ROLE") == nullptr)
        GTEST_SKIP() << "runs as a child of the navigation sync test";
    NetNetwork& net = network();
    Side side(2);
    SyncBroker broker(side, 1.0 / net.maximumPacketsPerSecond());
    net.setMessageHandler(&broker);
    ASSERT_EQ(net.enumerateSessions(), NetError::OK);
    const auto until = std::chrono::steady_clock::now() + patience;
    while (net.sessionNames().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(net.joinGame(0, string("chaos")), NetError::OK);
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() == 2; }, patience));
    testsupport::signalMeeting("joined");
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("start"); }, patience));
    double start = 0.0;
    std::ifstream(startFile()) >> start;
    ASSERT_GT(start, 0.0);
    drive(side, broker, start);
    std::fputs(summary(side, broker).c_str(), stdout);
    std::fflush(stdout);
    net.closeSession();
}

TEST(NetSync, TwoProcessesKeepEveryCopyWithinLeadTimesTopSpeedOfItsTarget)
{
    NetNetwork& net = network();
    Side side(1);
    const double interval = 1.0 / net.maximumPacketsPerSecond();
    SyncBroker broker(side, interval);
    net.setMessageHandler(&broker);
    ASSERT_EQ(net.createGame(string("Vale"), string("law")), NetError::OK);

    auto child = std::async(std::launch::async,
                            []
                            {
                                std::string out;
                                const int code =
                                    testsupport::runProgram({"/proc/self/exe", "--gtest_filter=NetSyncChild.Run"},
                                                            {"VL2_SYNC_ROLE=joiner"}, &out);
                                return std::make_pair(code, out);
                            });
    const bool joined =
        pumpUntil([&] { return testsupport::hasMeeting("joined") && net.players().size() == 2; }, patience);
    // A start a little ahead, written whole before the child may read it.
    const double start = sharedClock().time() + 0.5;
    {
        std::ofstream out(startFile().string() + ".part");
        out.precision(17);
        out << start << '\n';
    }
    std::filesystem::rename(startFile().string() + ".part", startFile());
    if (joined)
        drive(side, broker, start);
    ASSERT_EQ(child.wait_for(patience), std::future_status::ready) << "the child hung";
    const auto [code, out] = child.get();
    net.closeSession();
    ASSERT_TRUE(joined) << out;
    EXPECT_EQ(code, 0) << out;

    const auto mine = report(summary(side, broker));
    const auto theirs = report(out);
    SCOPED_TRACE(out);
    expectCopiesOnWalkers(mine, theirs, "host's");
    expectCopiesOnWalkers(theirs, mine, "joiner's");
    expectPackets(mine, interval, "host");
    expectPackets(theirs, interval, "joiner");
    // The walkers stood still long before the end, so every packet sent was read.
    const auto count = [](const auto& side, const char* kind)
    {
        const auto found = side.find(kind);
        return found == side.end() ? std::string("none") : found->second.at(0);
    };
    EXPECT_EQ(count(mine, "received"), count(theirs, "sent"));
    EXPECT_EQ(count(theirs, "received"), count(mine, "sent"));
}
