// The spell and enchantment messages between two processes on 127.0.0.1, each with the demo level
// and the same actors: a wizard of race 2 (driven by the host) that knows heal, a goblin of race 1
// (driven by the client) and a corpse. The test process hosts and sends one of each message, a
// cast of a spell the wizard does not know, a cast and a tornado of race 1 that the host does not
// drive, and two tornado catches of 31 and of no actors; a child of this program
// (SpellsBetweenComputersChild.Run) joins and reports the bytes that reached it, the casts its
// wizard's copy was asked for and what it dropped. The client sends nothing back. Every wait is
// bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/mobileactor.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t wizardId = 2902;
constexpr std::uint16_t goblinId = 301;
constexpr std::uint16_t corpseId = 3333;
constexpr std::uint32_t healIndex = 2;
constexpr std::uint32_t fireboltIndex = 1;
// The host's world may cast every spell of the data (its traps): its haste and fear are taken.
constexpr std::uint32_t hasteIndex = 10;
constexpr std::uint32_t fearIndex = 15;
constexpr std::size_t expectedCount = 14;

// Notes the bytes of each logic message it is handed.
class RecordingBroker : public logictest::TestBroker
{
public:
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        TestBroker::messageReceived(sender, pBytes, length);
        if (length > 0 && pBytes[0] == 0)
            messages.push_back(logictest::hexOf(pBytes, length));
    }
    std::vector<std::string> messages;
};

class SpellsBetweenComputers : public acttest::MobileWorldTest
{
protected:
    class Corpse : public VLLogCorpse
    {
    public:
        using VLLogCorpse::VLLogCorpse;
        double update(const double&, std::uint32_t) override { return 1.0; }
    };

    // The actors, as both computers make them; the other player drives the race.
    void makeWorld(std::int32_t remoteRace)
    {
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        pCharacter_ = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("ann", "wizard_law"));
        // The wizard's class on the goblin's model.
        W4dEntity* pEntity = VLLogActorMaker::makeEntityOnGround("goblin", MexTransform3d(MexPoint3d(20, 20, 0)));
        pEntity->name("wizard_law");
        pWizard = new VLLogWizard(wizardId, &scenario.raceProcess(2), new VLPhysMobileActor(pEntity, RACE_2),
                                  pEntity->globalTransform(), pCharacter_.get());
        scenario.addActor(pWizard);
        pWizard->addSpellByIndex(healIndex);
        pGoblin = VLLogActorMaker::createMobileActorFromNetwork(
            goblinId, RACE_1, "goblin", MexTransform3d(MexPoint3d(10, 10, 0)), 10, 10, VLLogActor::CREATURE);
        W4dEntity* pCorpseEntity = VLLogActorMaker::makeEntityOnGround("goblin", MexTransform3d(MexPoint3d(14, 10, 0)));
        pCorpseEntity->clientData(corpseId);
        pCorpse_ = std::make_unique<Corpse>(new VLPhysMobileActor(pCorpseEntity, RACE_1), VLLogActor::CREATURE);
    }
    void TearDown() override
    {
        pCorpse_.reset();
        MobileWorldTest::TearDown();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
    }

    RecordingBroker broker;
    std::unique_ptr<VLLogCharacterData> pCharacter_;
    std::unique_ptr<Corpse> pCorpse_;
    VLLogWizard* pWizard = nullptr;
    VLLogMobileActor* pGoblin = nullptr;
};
} // namespace

using SpellsBetweenComputersChild = SpellsBetweenComputers;

TEST_F(SpellsBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_SPELLS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process spells test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(2);
    ASSERT_TRUE(pWizard->knowsSpell(healIndex));
    testsupport::signalMeeting("client ready");
    pumpUntil([&] { return broker.messages.size() >= expectedCount; }, 20s);
    for (const std::string& message : broker.messages)
        std::printf("M %s\n", message.c_str());
    for (const logictest::TestBroker::Cast& c : broker.casts)
    {
        const std::uint32_t target = c.cast.pTarget ? c.cast.pTarget->clientData()
                                     : c.cast.pCorpse ? c.cast.pCorpse->clientData()
                                                      : 0;
        std::printf("C cast %u at %u with %s\n", static_cast<unsigned>(c.cast.type), target, c.pSpell->name().c_str());
    }
    std::printf("C dropped %u\n", broker.droppedCount());
    // The tornado catches applied here: both carried.
    std::printf("C activities %d %d\n", static_cast<int>(pGoblin->activity()), static_cast<int>(pWizard->activity()));
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(SpellsBetweenComputers, EachMessageArrivesWholeAndACastReachesTheWizardsCopyOnlyFromItsDriver)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("SpellsBetweenComputersChild.Run", {"VL2_SPELLS_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    makeWorld(1);

    const MexPoint3d centre(1, 2, 3);
    broker.sendCastAtActor(wizardId, goblinId, healIndex);
    broker.sendCastAtLocation(wizardId, centre, healIndex);
    broker.sendCastAtCorpse(wizardId, corpseId, healIndex);
    broker.sendCastAtActor(wizardId, goblinId, fireboltIndex); // not known: nothing
    broker.sendCastAtActor(goblinId, wizardId, healIndex);     // the client's caster: dropped
    broker.sendAddEnchantment(goblinId, 5, hasteIndex);
    broker.sendAddRaceEnchantment(goblinId, 12 + 2, healIndex, 2);
    broker.sendAddFear(goblinId, 3, fearIndex, MexPoint3d(1.5f, -2.0f, 0.0f));
    broker.sendAddMorph(wizardId, 9, healIndex, goblinId);
    broker.sendRemoveEnchantment(goblinId, 10);
    std::vector<VLLogCaughtActor> caught(31, {goblinId, false, {}});
    caught[30] = {wizardId, true, MexPoint3d(1, 1, 0)};
    broker.sendTornadoCatch(centre, 2, caught);
    broker.sendTornadoCatch(centre, 2, {});
    broker.sendTornadoCatch(centre, 1, {{goblinId, false, {}}}); // the client's race: dropped
    // The client's stand-still order may leave it after its report: wait for both.
    pumpUntil([&] { return testsupport::hasMeeting("child done") && !broker.messages.empty(); }, 20s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);

    std::vector<std::string> received;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("M ", 0) == 0)
            received.push_back(line.substr(2));
    std::string thirty = "0033000000" "6400c8002c81" "02000000" "1e00";
    for (int i = 0; i < 30; ++i)
        thirty += "2d0100000000";
    const std::vector<std::string> expected{
        "0018000000" "560b" "2d01" "0200",                         // 24 at the goblin, 11
        "0019000000" "560b" "6400c8002c81" "0200",                 // 25 at (1, 2, 3), 15
        "001a000000" "560b" "050d" "0200",                         // 26 on the corpse, 11
        "0018000000" "560b" "2d01" "0100",                         // firebolt, not known
        "0018000000" "2d01" "560b" "0200",                         // cast by the client's goblin
        "0027000000" "2d01" "05000000" "0a00",                     // 39 haste, 13
        "0028000000" "2d01" "0e000000" "0200" "02000000",          // 40 race 2's magic eye, 17
        "0029000000" "2d01" "03000000" "0f00" "0000c03f" "000000c0", // 41 fear from (1.5, -2), 21
        "002a000000" "560b" "09000000" "0200" "2d01",              // 42 the wizard takes the goblin's form, 15
        "002b000000" "2d01" "0a000000" "00",                       // 43 pestilence removed, 12
        thirty,                                                    // 51: 30 records, 197
        "0033000000" "6400c8002c81" "02000000" "0100" "560b" "01000000" "640064000080", // and the last, 29
        "0033000000" "6400c8002c81" "02000000" "0000",             // nothing caught, 17
        "0033000000" "6400c8002c81" "01000000" "0100" "2d0100000000", // race 1's tornado
    };
    EXPECT_EQ(received, expected);
    EXPECT_EQ(received.size() == expected.size() ? received[10].size() / 2 : 0, 197u);

    std::ostringstream casts;
    casts << "C cast 24 at " << goblinId << " with heal\n"
          << "C cast 25 at 0 with heal\n"
          << "C cast 26 at " << corpseId << " with heal\n";
    EXPECT_NE(out.find(casts.str()), std::string::npos) << "the wizard's copy cast heal three times";
    EXPECT_EQ(out.find("C cast 24 at 2902"), std::string::npos) << "the goblin cast nothing";
    EXPECT_NE(out.find("C dropped 2\n"), std::string::npos) << "the cast and the tornado of race 1";
    EXPECT_NE(out.find("C activities 4 4\n"), std::string::npos) << "the client's copies ride the host's tornado";
    // The client sent back only the stand-still order (type 30) of its goblin, which the first
    // catch found without orders; the copies of the casts and enchantments sent nothing.
    ASSERT_EQ(broker.messages.size(), 1u) << testing::PrintToString(broker.messages);
    EXPECT_EQ(broker.messages[0].rfind("001e000000" "2d01", 0), 0u) << broker.messages[0];
}
