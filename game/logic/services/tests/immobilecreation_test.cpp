// Actors made from received messages on the demo level: a host's creation of an immobile actor
// makes the copy under its id, a request from the race's driver makes one on the host under an id
// of its own; a creation under the id of a corpse still lying here takes the id from the corpse;
// another race's used shrine is replaced at the request of a computer whose actor stands beside it.

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/creationmessages.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "simulation/metavariable.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The data come first: the class registry reads them when it is made.
struct DemoDataFirst
{
    DemoDataFirst() { logictest::useDemoData(); }
};

class ImmobileCreation : private DemoDataFirst, public acttest::MobileWorldTest
{
protected:
    void TearDown() override
    {
        MobileWorldTest::TearDown();
        NetNetwork::instance().closeSession();
    }
    void receive(std::uint32_t sender, VLLogMessageType type, std::uint32_t id, std::int32_t race,
                 const char* pClassName = "tower")
    {
        VLLogActorCreationRecord record;
        record.id = id;
        record.className = pClassName;
        record.race = race;
        record.transform = MexTransform3d(MexPoint3d(30.0f, 30.0f, 0.0f));
        record.hitPoints = 20;
        record.maxHitPoints = 30;
        VLLogMessageBuffer buffer;
        const VLLogMessageWriter out = vlLogWriteActorCreation(buffer, type, record);
        ASSERT_TRUE(out.ok());
        broker.messageReceived(sender, out.data(), out.length());
    }
    static std::string className(const VLLogActor& actor) { return actor.physicalData().name().c_str(); }

    logictest::TestBroker broker;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
};
} // namespace

TEST_F(ImmobileCreation, TheHostsCreationMakesTheCopyAndADriversRequestMakesOneOnTheHost)
{
    ASSERT_TRUE(logictest::hostSession());
    const std::uint32_t host = NetNetwork::instance().localPlayerId();
    const std::uint32_t client = host + 1;
    broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(2));

    receive(host, VLLogMessageType::CREATE_IMMOBILE_ACTOR, 2950, 1);
    ASSERT_TRUE(scenario.hasActor(2950));
    const VLLogActor& copy = scenario.actor(2950);
    EXPECT_EQ(className(copy), "tower");
    EXPECT_EQ(static_cast<int>(copy.race()), 1);
    EXPECT_EQ(copy.hitPoints(), 20);
    EXPECT_EQ(copy.maxHitPoints(), 30);

    const std::size_t before = scenario.allActors().size();
    receive(client, VLLogMessageType::REQUEST_IMMOBILE_ACTOR, 0, 2);
    ASSERT_EQ(scenario.allActors().size(), before + 1);
    const VLLogActor& made = *scenario.allActors().back();
    EXPECT_EQ(className(made), "tower");
    EXPECT_EQ(static_cast<int>(made.race()), 2);
    EXPECT_NE(made.clientData(), 2950u);
    EXPECT_EQ(broker.droppedCount(), 0u);
}

TEST_F(ImmobileCreation, ACreationUnderTheIdOfACorpseLyingHereTakesTheIdAndACorpseGoneMessageEndsACorpse)
{
    ASSERT_TRUE(logictest::hostSession());
    const std::uint32_t host = NetNetwork::instance().localPlayerId();
    // Two goblins of race 2 die and go, leaving their corpses under their ids.
    std::vector<VLLogCorpse*> corpses;
    std::vector<std::uint32_t> ids;
    for (const float x : {20.0f, 24.0f})
    {
        VLLogMobileActor* pGoblin = makeMobile("goblin", x, 20.0f, RACE_2);
        ASSERT_NE(pGoblin, nullptr);
        pGoblin->takeDamage(pGoblin->hitPoints(), RACE_1, false);
        ASSERT_TRUE(pGoblin->hasCorpse());
        corpses.push_back(&pGoblin->corpse());
        ids.push_back(pGoblin->clientData());
        delete pGoblin;
        ASSERT_TRUE(scenario.isIdInUse(ids.back())) << "the corpse holds the id";
    }
    // On the host the first corpse has decayed and its id went to a new goblin: this one goes.
    receive(host, VLLogMessageType::CREATE_MOBILE_ACTOR, ids[0], 2, "goblin");
    EXPECT_EQ(broker.droppedCount(), 0u);
    ASSERT_TRUE(scenario.hasActor(ids[0]));
    EXPECT_EQ(className(scenario.actor(ids[0])), "goblin");
    EXPECT_TRUE(corpses[0]->isDead());
    VLLogCorpse* pFound = nullptr;
    EXPECT_EQ(VLLogMessageBroker::worldObjectFromId(ids[0], &pFound), nullptr);
    delete corpses[0];
    EXPECT_TRUE(scenario.isIdInUse(ids[0])) << "the corpse leaves the id to the new goblin";
    // The host raised the second.
    VLLogMessageBuffer buffer;
    VLLogMessageWriter gone(buffer, VLLogMessageType::CORPSE_GONE);
    gone.u16(static_cast<std::uint16_t>(ids[1]));
    ASSERT_TRUE(gone.ok());
    broker.messageReceived(host, gone.data(), gone.length());
    EXPECT_TRUE(corpses[1]->isDead());
    EXPECT_EQ(broker.droppedCount(), 0u);
}

TEST_F(ImmobileCreation, AnotherRacesUsedShrineIsReplacedOnlyForAComputerWhoseActorStandsBesideItAndOnce)
{
    ASSERT_TRUE(logictest::hostSession());
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
    const std::uint32_t host = NetNetwork::instance().localPlayerId();
    const std::uint32_t client = host + 1;
    const std::uint32_t rogue = host + 2;
    broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(2));
    broker.setRacesOfPlayer(rogue, VLLogMessageBroker::raceBit(3));
    scenario.race(3).setType(VLLogRaceType::PC_REMOTE);
    // The host's shrine; the client's goblin 3 from it, the rogue's 14 away.
    constexpr std::uint16_t shrineId = 2951;
    const MexPoint3d place(16.0f, 6.0f, 0.0f);
    auto* pShrine = VLLogActorMaker::createImmobileActorFromNetwork(shrineId, RACE_1, "shrine", MexTransform3d(place),
                                                                    200, 200, VLLogActor::ARTIFACT);
    ASSERT_NE(pShrine, nullptr);
    VLLogMobileActor* pUser = makeMobile("goblin", 13.0f, 6.0f, RACE_2);
    ASSERT_NE(makeMobile("goblin", 30.0f, 6.0f, RACE_3), nullptr);
    ASSERT_NE(pUser, nullptr);
    const auto usedForms = [this] {
        std::vector<const VLLogActor*> found;
        for (const VLLogActor* pActor : scenario.allActors())
            if (className(*pActor) == "shrine_used")
                found.push_back(pActor);
        return found;
    };
    const auto request = [&](std::uint32_t sender, const char* pClassName, std::int32_t race) {
        VLLogActorCreationRecord record;
        record.usedActorId = shrineId;
        record.className = pClassName;
        record.race = race;
        // Where the sender says: the host puts it in the used actor's place all the same.
        record.transform = MexTransform3d(MexPoint3d(40.0f, 40.0f, 0.0f));
        record.hitPoints = record.maxHitPoints = 200;
        record.creationFlag = VLLogActor::ARTIFACT;
        VLLogMessageBuffer buffer;
        const VLLogMessageWriter out = vlLogWriteActorCreation(buffer, VLLogMessageType::REQUEST_IMMOBILE_ACTOR, record);
        ASSERT_TRUE(out.ok());
        ASSERT_EQ(out.data()[5] | out.data()[6] << 8, shrineId) << "the request names the used actor";
        broker.messageReceived(sender, out.data(), out.length());
    };
    struct Row
    {
        const char* what;
        std::uint32_t sender;
        const char* pClassName;
        std::int32_t race;
    };
    const Row refused[] = {{"from a computer with no actor beside it", rogue, "shrine_used", 1},
                           {"of a class the shrine is not replaced by", client, "tower", 1},
                           {"of a race other than the shrine's", client, "shrine_used", 2}};
    for (const Row& row : refused)
    {
        SCOPED_TRACE(row.what);
        const std::uint32_t dropped = broker.droppedCount();
        request(row.sender, row.pClassName, row.race);
        EXPECT_EQ(broker.droppedCount(), dropped + 1);
        EXPECT_TRUE(usedForms().empty());
    }

    const std::uint32_t sent = broker.sentCount();
    const std::uint32_t dropped = broker.droppedCount();
    request(client, "shrine_used", 1);
    EXPECT_EQ(broker.droppedCount(), dropped);
    ASSERT_EQ(usedForms().size(), 1u);
    const VLLogActor& made = *usedForms().front();
    EXPECT_EQ(static_cast<int>(made.race()), 1);
    EXPECT_LT(made.globalTransform().position().euclideanDistance(place), 0.01f);
    EXPECT_GT(broker.sentCount(), sent) << "announced (type 22)";
    EXPECT_FALSE(pShrine->isDead()) << "the use comes with its own message";
    request(client, "shrine_used", 1);
    EXPECT_EQ(broker.droppedCount(), dropped + 1) << "one replacement for one use";
    EXPECT_EQ(usedForms().size(), 1u);

    // The client's use (type 63, no replacement of its own) takes the one made here.
    VLLogMessageBuffer buffer;
    VLLogMessageWriter used(buffer, VLLogMessageType::IMMOBILE_USED);
    used.u16(static_cast<std::uint16_t>(pUser->clientData()));
    used.u16(shrineId);
    used.u16(0);
    broker.messageReceived(client, used.data(), used.length());
    EXPECT_EQ(broker.droppedCount(), dropped + 1);
    EXPECT_TRUE(pShrine->isDead());
    const auto& form = dynamic_cast<const VLLogImmobileActor&>(made);
    ASSERT_NE(form.variable(), nullptr);
    EXPECT_TRUE(form.isVariableInherited());
    EXPECT_EQ(form.variable()->value(), 1);
    // A request that crossed a use made here is not taken and is no forgery.
    request(client, "shrine_used", 1);
    EXPECT_EQ(broker.droppedCount(), dropped + 1);
    EXPECT_EQ(usedForms().size(), 1u);
}
