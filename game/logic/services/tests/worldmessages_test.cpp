// The disposition (type 37) and race score (type 59) messages as a host receives them: who may send
// them and what they change in the world.

#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "network/network.hpp"

#include <gtest/gtest.h>

#include <vector>

using logictest::TestBroker;

namespace
{
std::vector<std::uint8_t> dispositionMessage(std::uint32_t race, std::uint32_t toward, std::uint32_t word)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::DISPOSITION);
    out.u32(race);
    out.u32(toward);
    out.u32(word);
    return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

// The payload is the score's whole block and nothing else, so the race and the changed flag travel
// inside it.
std::vector<std::uint8_t> scoreMessage(const VLLogScore& score)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::RACE_SCORE);
    const VLLogScore::Block block = score.block();
    out.bytes(block.data(), block.size());
    return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

// The data come first: the registry reads them when it is made.
struct DemoData
{
    DemoData() { logictest::useDemoData(); }
};

// DemoData is a base class so that its constructor runs before the member initialisers, one of
// which fetches the scenario instance.
class WorldMessages : public testing::Test, private DemoData
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logictest::hostSession());
        host = NetNetwork::instance().localPlayerId();
        // No second process joins: the client is only an id next to the host's, and race 3 is the
        // one race given to it.
        client = host + 1;
        broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(3));
        scenario.createRaces();
    }
    void TearDown() override
    {
        // The scenario is a single shared instance, so its races must go before the next test
        // creates its own.
        scenario.teardown();
        NetNetwork::instance().closeSession();
    }
    // Hands the bytes straight to the broker without the network, which lets a test name any
    // sender.
    void receive(std::uint32_t sender, const std::vector<std::uint8_t>& message)
    {
        broker.messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
    }

    TestBroker broker;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    std::uint32_t host = 0;
    std::uint32_t client = 0;
};
} // namespace

TEST_F(WorldMessages, ADispositionComesFromTheDriverOfItsRaceWithinTheRanges)
{
    EXPECT_EQ(dispositionMessage(3, 5, 2).size(), 17u);
    struct Case
    {
        // 1 stands for the client, anything else for the host.
        std::uint32_t sender;
        std::uint32_t race;
        std::uint32_t toward;
        std::uint32_t word;
        bool taken;
    };
    // The word's bits 0 to 3 hold a signed disposition.
    const Case cases[] = {{1, 3, 5, 2, true},   {1, 3, 6, 0x32, true}, {1, 4, 5, 2, false}, {0, 4, 5, 2, false},
                          {1, 3, 9, 2, false},  {1, 9, 5, 2, false},   {1, 3, 5, 5, false}, {1, 3, 5, 0xF, false},
                          {0, 0, 7, 0, true}};
    // The broker's count runs on over the cases, so the expected total does too. The word 0x32 is
    // taken as 2 from its low four bits, while 5 lies above the range and 0xF reads as -1, and
    // each of those two adds a drop.
    std::uint32_t dropped = 0;
    for (const Case& c : cases)
    {
        const std::uint32_t sender = c.sender == 1 ? client : host;
        // A race of 9 has no disposition to look up, so such cases check only the drop count.
        const Disposition before = c.race < 9 && c.toward < 9 ? scenario.disposition(c.race, c.toward)
                                                               : Disposition::NEUTRAL;
        receive(sender, dispositionMessage(c.race, c.toward, c.word));
        dropped += c.taken ? 0 : 1;
        EXPECT_EQ(broker.droppedCount(), dropped) << c.race << " " << c.toward << " " << c.word;
        if (c.race < 9 && c.toward < 9)
        {
            // A refused message must leave the earlier value: the first case sets race 3 toward 5
            // to 2, and the later word 5 must still leave 2 there.
            const Disposition expected = c.taken ? static_cast<Disposition>(c.word & 0xF) : before;
            EXPECT_EQ(scenario.disposition(c.race, c.toward), expected) << c.race << " " << c.toward;
        }
    }
    EXPECT_EQ(scenario.disposition(5, 3), Disposition::NEUTRAL) << "one direction";
}

TEST_F(WorldMessages, ARaceScoreOverwritesTheWholeScoreOfItsRace)
{
    VLLogScore sent(3);
    sent.countChiefUpgrade();
    sent.countPickUp(VLLogScore::FOOD);
    ASSERT_TRUE(sent.changed());
    // The local score gets an upgrade that the sent one lacks, so merging would leave 1 where
    // overwriting gives 0.
    scenario.raceScore(3).countLordUpgrade();

    receive(client, scoreMessage(sent));
    const VLLogScore& score = scenario.raceScore(3);
    EXPECT_EQ(score.chiefUpgrades(), 1);
    EXPECT_EQ(score.lordUpgrades(), 0) << "the whole record";
    EXPECT_EQ(score.pickUps(VLLogScore::FOOD), 1);
    EXPECT_TRUE(score.changed()) << "the flag too";
    EXPECT_EQ(broker.droppedCount(), 0u);

    VLLogScore other(5);
    other.countChiefUpgrade();
    receive(client, scoreMessage(other));
    EXPECT_EQ(scenario.raceScore(5).chiefUpgrades(), 0) << "the client does not drive race 5";
    receive(host, scoreMessage(other));
    EXPECT_EQ(scenario.raceScore(5).chiefUpgrades(), 1) << "the host may send any race's";
    receive(host, scoreMessage(VLLogScore(0)));
    // One drop is the client's score for race 5, the other the host's for race 0.
    EXPECT_EQ(broker.droppedCount(), 2u) << "race 0 keeps no score on the wire";
}
