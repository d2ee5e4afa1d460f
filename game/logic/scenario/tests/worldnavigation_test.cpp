// The world's navigation space on the demo level: the set-up, the fog-of-war grid's sizing, the
// race relations it starts with and that the dispositions and revealing change, the scene domains
// under a box, and the navigation callbacks' motion-mode notice.

#include "game/logic/scenario/navcallbacks.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/worldfixture.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/tests/quietbroker.hpp"

#include "base/progressreporter.hpp"
#include "base/tests/recordingreporter.hpp"
#include "game/data/dataparser.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "network/tests/pump.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/observer.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstring>
#include <regex>
#include <vector>

namespace scntest
{
namespace
{
// Adds the demo level to the world and hands it to the scenario as game data. The scenario gets a
// bare pointer; the fixture owns the level, its scene and its root. No navigation space is made
// here, so each test starts it through setUpNavigation or finishLoading.
class NavigationTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        pRoot_ = std::make_unique<W4dRoot>(1);
        pScene_ = std::make_unique<W4dScene>(pRoot_.get());
        pLevel_ = loadDemoLevel(testsupport::demoDir(), pScene_.get());
        ASSERT_TRUE(pLevel_->hasTerrain());
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.gameData().setPlanetPath(demoPlanet());
        scenario.gameData().setLevel(pLevel_.get());
    }
    void TearDown() override
    {
        // The scenario is torn down while the level its game data points to is still alive. Level,
        // scene and root then go in the reverse of the order they were made, since each was built
        // on the next.
        WorldTest::TearDown();
        pLevel_.reset();
        pScene_.reset();
        pRoot_.reset();
    }

    // Rewrites the number after size_in_cells in the test's copy of the parameter file and has the
    // parser read it again. It must run before the navigation set-up, which takes the grid size
    // from there. A file without that entry is written back as it was.
    static void setFogCells(int cells)
    {
        std::ifstream in("data/parmdata.dat");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The whole text is already in memory, so truncating the file loses nothing. The stream is
        // a temporary that closes at the end of this statement, so the new text is on file before
        // the reload reads it.
        std::ofstream("data/parmdata.dat", std::ios::trunc)
            << std::regex_replace(text, std::regex("size_in_cells [0-9]+"), "size_in_cells " + std::to_string(cells));
        VLPhysDataParser::instance().reload();
    }

    std::unique_ptr<W4dRoot> pRoot_;
    std::unique_ptr<W4dScene> pScene_;
    std::unique_ptr<LevelInGame> pLevel_;
};

// Counts a notice only when both the event and its data are those of the motion mode, so other
// events from the same actor leave the count alone.
struct CountingObserver : W4dObserver
{
    bool beNotified(W4dSubject*, std::int32_t event, std::int32_t data) override
    {
        if (event == VLLogNavCallbacks::motionModeEvent && data == VLLogNavCallbacks::motionModeData)
            ++notices;
        return true;
    }
    int notices = 0;
};
// A logic message: the envelope, then the bytes.
std::vector<std::uint8_t> message(VLLogMessageType type, const std::vector<std::uint8_t>& payload)
{
    // Byte 0 stays zero, the type number fills bytes 1 to 4 and the payload starts at byte 5. A
    // navigation body with one record is 30 bytes, which makes a message of 35.
    std::vector<std::uint8_t> bytes(5 + payload.size(), 0);
    const auto number = static_cast<std::uint32_t>(type);
    std::memcpy(bytes.data() + 1, &number, 4);
    if (!payload.empty())
        std::memcpy(bytes.data() + 5, payload.data(), payload.size());
    return bytes;
}

// A navigation-space body: time, horizon, then one record per world id.
std::vector<std::uint8_t> navigationBody(const std::vector<std::uint16_t>& ids)
{
    // The first 16 bytes stay zero. The record count goes into byte 16 alone, with byte 17 left
    // zero, so this helper can state at most 255 records.
    std::vector<std::uint8_t> body(18, 0);
    body[16] = static_cast<std::uint8_t>(ids.size());
    for (const std::uint16_t id : ids)
    {
        // Each record is 12 bytes, zero but for the two-byte world id at offset 6.
        std::uint8_t record[12] = {};
        std::memcpy(record + 6, &id, 2);
        body.insert(body.end(), record, record + 12);
    }
    return body;
}
} // namespace

TEST_F(NavigationTest, SetUpBuildsTheSpaceAndSizesTheFogGrid)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, "red"));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 3, "blue"));
    scenario.setRaceNames(races);
    RecordingReporter reporter;
    setCurrentProgressReporter(&reporter);

    ASSERT_TRUE(scenario.setUpNavigation());
    ASSERT_TRUE(scenario.hasNavigation());
    ASSERT_NE(scenario.navRaceHandler(), nullptr);
    EXPECT_EQ(&scenario.navigation().raceRelations(), scenario.navRaceHandler());
    const NavRaceMask& present = scenario.navRaceHandler()->presentRaces();
    // Bits 0, 1 and 3 are set: race 0 counts as present without being named, next to the named
    // races 1 and 3. That is why the count is 3 for a list of two.
    EXPECT_EQ(present.mask, 0b1011u);
    EXPECT_EQ(present.count, 3u);
    ASSERT_TRUE(hasCurrentProgressReporter()) << "the reporter put aside is current again";
    EXPECT_EQ(&currentProgressReporter(), &reporter);

    // 16 cells along the longer side of a square level, both counts equal, centred on it.
    const double side = pLevel_->xLength();
    ASSERT_EQ(side, pLevel_->yLength());
    NavFogOfWarHandler* pGrid = scenario.fogOfWarHandler();
    ASSERT_NE(pGrid, nullptr);
    // The side is divided by the cell count less one, so 16 cells reach one cell further than the
    // level, half a cell beyond each edge. A side of 150 would give cells of 10 and an origin at
    // (150 - 160) / 2 = -5.
    const double cell = side / 15.0;
    EXPECT_FLOAT_EQ(pGrid->cellSize(), static_cast<float>(cell));
    EXPECT_FLOAT_EQ(pGrid->origin().x(), static_cast<float>((side - 16 * cell) / 2.0));
    std::ostringstream expected;
    expected << "Creating 16x16 FoW handler (cell size: " << cell << "m)\n";
    EXPECT_NE(std::find(reporter.texts.begin(), reporter.texts.end(), "0 " + expected.str()), reporter.texts.end());
    // The reporter is a local of this test, so it must stop being the current one before it goes
    // out of scope.
    clearCurrentProgressReporter();

    // The step runs on the space; teardown leaves none.
    scenario.update();
    scenario.teardown();
    EXPECT_FALSE(scenario.hasNavigation());
    EXPECT_EQ(scenario.navRaceHandler(), nullptr);
    EXPECT_EQ(scenario.fogOfWarHandler(), nullptr);
}

TEST_F(NavigationTest, AFogSizeBelowTwoCellsFailsTheSetUp)
{
    // As the cell size is the side over the count less one, a single cell would mean dividing by
    // zero; two is the smallest count that works.
    setFogCells(1);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Goes through finishLoading, not setUpNavigation, to show that the failure reaches the caller
    // of the load and leaves neither space nor grid.
    EXPECT_FALSE(scenario.finishLoading(scenario.gameData()));
    EXPECT_FALSE(scenario.hasNavigation());
    EXPECT_EQ(scenario.fogOfWarHandler(), nullptr);
}

TEST_F(NavigationTest, DispositionsAndRevealingWriteTheFriendlyMasks)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    ASSERT_TRUE(scenario.setUpNavigation());
    NavRaceRelations& relations = scenario.navigation().raceRelations();
    // The starting count is kept because the entry may already hold races. The same alliance is
    // then set twice, and the count must rise by one only: mask and count have to stay in step.
    const std::uint32_t before = relations.entry(1).count;
    scenario.setDisposition(1, 2, Disposition::ALLY);
    scenario.setDisposition(1, 2, Disposition::ALLY);
    EXPECT_EQ(relations.entry(1).mask & 0b100u, 0b100u);
    EXPECT_EQ(relations.entry(1).count, before + 1);
    scenario.setDisposition(1, 2, Disposition::ENEMY);
    EXPECT_EQ(relations.entry(1).mask & 0b100u, 0u);
    // The bit was cleared by ENEMY just before, so a SAME_RACE treated as friendly would show up
    // here as a set bit.
    scenario.setDisposition(1, 2, Disposition::SAME_RACE);
    EXPECT_EQ(relations.entry(1).mask & 0b100u, 0u) << "through the scenario SAME_RACE is not friendly";

    // Without a PC race no visual is made; revealing adds the local race's bit to every present race.
    scenario.bindFogOfWarToLocalRace();
    EXPECT_FALSE(scenario.fogOfWarEnabled());
    // The local race is set only after the binding attempt, so revealing is shown to work on the
    // relations with no visual bound.
    scenario.setLocalRace(2);
    scenario.revealMapToLocalRace();
    EXPECT_TRUE(relations.entry(0).contains(2));
    EXPECT_FALSE(relations.entry(5).contains(2)) << "race 5 is not present";
}

TEST_F(NavigationTest, DomainsUnderABoxAreClampedToTheLevel)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const float tile = static_cast<float>(pLevel_->tileSize());
    const float side = static_cast<float>(pLevel_->xLength());
    // Box edges are in tile widths. From 0.75 to 1.25 the box crosses the border at 1 along x but
    // stays in one row, hence two domains. The corner box shrinks to 0 to 0.5 and keeps one. A box
    // starting beyond the far side must give none, not be pulled back onto the last tile.
    const struct
    {
        const char* what;
        MexAlignedBox2d box;
        std::size_t domains;
    } cases[] = {
        {"inside one tile", MexAlignedBox2d(tile * 0.25f, tile * 0.25f, tile * 0.75f, tile * 0.75f), 1},
        {"over two tiles along x", MexAlignedBox2d(tile * 0.75f, tile * 0.25f, tile * 1.25f, tile * 0.75f), 2},
        {"over the level's corner", MexAlignedBox2d(-5.0f, -5.0f, tile * 0.5f, tile * 0.5f), 1},
        {"wholly outside", MexAlignedBox2d(side + 1.0f, 0.0f, side + 5.0f, 5.0f), 0},
    };
    for (const auto& c : cases)
    {
        ctl_vector<W4dDomain*> domains;
        scenario.domainsUnderBox(c.box, domains);
        EXPECT_EQ(domains.size(), c.domains) << c.what;
        for (W4dDomain* pDomain : domains)
            EXPECT_NE(pDomain, nullptr) << c.what;
    }
    ctl_vector<W4dDomain*> inside;
    scenario.domainsUnderBox(MexAlignedBox2d(tile * 0.25f, tile * 0.25f, tile * 0.75f, tile * 0.75f), inside);
    // The counts above don't tell which domain was found; the tile's centre lies in the box, so
    // both lookups must give the same pointer.
    EXPECT_EQ(inside.front(), pLevel_->domainAt(tile * 0.5f, tile * 0.5f));
}

TEST_F(NavigationTest, SightAndMotionModeCallbacks)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    ASSERT_TRUE(scenario.setUpNavigation());
    VLLogNavRaceHandler& handler = *scenario.navRaceHandler();
    // Unknown ids answer true, so the false further down comes from the inactive actor and not
    // from a failed lookup.
    EXPECT_TRUE(handler.canSee(4000, 4001)) << "ids naming no actors";
    TestActor* pSeen = makeActor("goblin", 1);
    TestActor* pSeer = makeActor("goblin", 2);
    EXPECT_TRUE(handler.canSee(pSeen->clientData(), pSeer->clientData()));
    // Only the seen actor, the first argument, is made inactive; the seer stays as it was.
    pSeen->isActive(false);
    EXPECT_FALSE(handler.canSee(pSeen->clientData(), pSeer->clientData()));

    // In single player the observers hear of it and nothing is sent.
    CountingObserver observer;
    pSeen->attach(&observer);
    VLLogNavCallbacks callbacks;
    callbacks.motionModeChanged(pSeen->clientData(), NavMotionMode::LOW_FLIGHT);
    EXPECT_EQ(observer.notices, 1);
    // The observer is a local while the actor lives until TearDown, so it is detached before the
    // actor could notify a dead object.
    pSeen->detach(&observer);
    EXPECT_EQ(callbacks.resolveBlockage(pSeen->clientData(), {pSeer->clientData()}, {MexVec2(1.0f, 0.0f)}),
              NavLogicCallbacks::NOT_RESOLVED);
}

TEST_F(NavigationTest, NavigationPacketsGoOutAtTheIntervalAndWhenTheyFit)
{
    NetNetwork& net = nettest::network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    ASSERT_TRUE(scenario.setUpNavigation());
    logictest::QuietBroker broker;
    const std::uint8_t* pBytes = nullptr;
    std::uint32_t length = 0;

    W4dRoot root(1);
    auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(20.0f, 20.0f, 0.0f)));
    pEntity->clientData(7);
    auto pBody = std::make_unique<NavMobileActor>(pEntity, scenario.navigation(), false, 1);
    float x = 20.0f;
    // Each call shifts the body one unit along x, to 21 and then 22, so that there is a new
    // position to send.
    const auto move = [&] { pBody->impl().placeAt(MexPoint3d(x += 1.0f, 20.0f, 0.0f), MexVec2(1.0f, 0.0f)); };

    const auto at = [](double t) { W4dManager::instance().setTime(t); };
    at(10.0);
    move();
    ASSERT_TRUE(broker.fillBandwidth(&pBytes, &length, 2048));
    // 5 bytes of envelope, 18 of body header and one record of 12. Byte 1 is the low byte of the
    // type number.
    EXPECT_EQ(length, 35u);
    EXPECT_EQ(pBytes[0], 0);
    EXPECT_EQ(pBytes[1], 31);
    // Moved while the clock still stands at 10.0, so from here on there is something to send and
    // only the time or the room can hold it back.
    move();
    at(10.1);
    EXPECT_FALSE(broker.fillBandwidth(&pBytes, &length, 2048));
    at(10.25);
    // The last packet went at 10.0, and more than 0.25 must have passed. Both 10.25 and 0.25 are
    // exact in binary, so this tests the boundary itself, free of rounding.
    EXPECT_FALSE(broker.fillBandwidth(&pBytes, &length, 2048)) << "at exactly the interval";
    at(10.26);
    // The time is right now, so only the room refuses. The 35-byte message asks for two bytes more
    // than its own length: 36 is one too few and 37 is just enough.
    EXPECT_FALSE(broker.fillBandwidth(&pBytes, &length, 36)) << "one record needs 37 free bytes";
    EXPECT_FALSE(broker.fillBandwidth(&pBytes, &length, 10)) << "far too little room";
    // The clock has not moved since the two refusals, so success here shows that a refused attempt
    // neither restarts the interval nor forgets the pending actor.
    ASSERT_TRUE(broker.fillBandwidth(&pBytes, &length, 37)) << "the actor was not marked sent, the time kept";
    EXPECT_EQ(length, 35u);

    // The body leaves the navigation space while the space still exists; TearDown removes the
    // space later. The network object outlives the test, so the session is closed here.
    pBody.reset();
    net.closeSession();
}

TEST_F(NavigationTest, ReceivedNavigationAndMotionModeMessagesNeedTheRacesDriver)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    ASSERT_TRUE(scenario.setUpNavigation());
    logictest::QuietBroker broker;
    constexpr std::uint32_t sender = 44;
    // The sender drives race 2 alone, which makes the goblin of race 3 the foreign one in all that
    // follows.
    broker.setRacesOfPlayer(sender, VLLogMessageBroker::raceBit(2));
    const auto ownId = static_cast<std::uint16_t>(makeActor("goblin", 2)->clientData());
    const auto otherId = static_cast<std::uint16_t>(makeActor("goblin", 3)->clientData());
    // Returns how far the drop count rose for this one message, so each expectation stands by
    // itself whatever was dropped before.
    const auto receive = [&](const std::vector<std::uint8_t>& bytes) {
        const std::uint32_t before = broker.droppedCount();
        broker.messageReceived(sender, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return broker.droppedCount() - before;
    };

    EXPECT_EQ(receive(message(VLLogMessageType::NAVIGATION_SPACE, navigationBody({ownId}))), 0u);
    EXPECT_EQ(receive(message(VLLogMessageType::NAVIGATION_SPACE, navigationBody({ownId, otherId}))), 1u)
        << "the other race's record is dropped, counted once";
    // The header announces two records, but the message is cut from 47 bytes to 46, so the second
    // record lacks its last byte. Both ids belong to the sender, which leaves the length as the
    // only ground for the drop.
    std::vector<std::uint8_t> short_ = message(VLLogMessageType::NAVIGATION_SPACE, navigationBody({ownId, ownId}));
    short_.resize(short_.size() - 1);
    EXPECT_EQ(receive(short_), 1u) << "shorter than its count says";

    // The payload is the two-byte id and then the mode as a signed two-byte value, so -1 tests the
    // lower bound just as 3 tests the upper.
    const auto mode = [](std::uint16_t id, std::int16_t value) {
        std::vector<std::uint8_t> payload(4);
        std::memcpy(payload.data(), &id, 2);
        std::memcpy(payload.data() + 2, &value, 2);
        return message(VLLogMessageType::HOLD_MOTION_MODE, payload);
    };
    EXPECT_EQ(receive(mode(ownId, 1)), 0u);
    EXPECT_EQ(receive(mode(ownId, 3)), 1u) << "no such mode";
    EXPECT_EQ(receive(mode(ownId, -1)), 1u) << "no such mode";
    EXPECT_EQ(receive(mode(otherId, 2)), 1u) << "not the driver of race 3";
    // An unknown id has no race to check the sender against; the message has no effect and is not
    // counted as dropped.
    EXPECT_EQ(receive(mode(4500, 2)), 0u) << "an id naming no actor is passed over";
}
} // namespace scntest
