// The actor creation and actor state messages as a host receives them: who may send each, what a
// short or out-of-range one does, and what the received damage and death change.

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/worldfixture.hpp"
#include "game/logic/services/actorstatemessages.hpp"
#include "game/logic/services/creationmessages.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "base/usererror.hpp"
#include "game/data/savingthrowtable.hpp"
#include "network/network.hpp"

#include <gtest/gtest.h>

#include <vector>

using logictest::TestBroker;
using Bytes = std::vector<std::uint8_t>;
using T = VLLogMessageType;

namespace
{
// The helpers below write into a buffer of their own that ends with the call, so the bytes have to
// be copied before they return.
Bytes bytesOf(const VLLogMessageWriter& out)
{
    EXPECT_TRUE(out.ok());
    return Bytes(out.data(), out.data() + out.length());
}

// Sets no mana and no creation flag, which stay at the record's defaults. The class name must be
// one the loaded data knows, because it is sent as an index.
Bytes creation(T type, std::uint32_t id, std::int32_t race, const char* className = "goblin")
{
    VLLogActorCreationRecord record;
    record.id = id;
    record.className = className;
    record.race = race;
    record.transform = MexTransform3d(MexPoint3d(10.0f, 20.0f, 0.0f));
    record.hitPoints = record.maxHitPoints = 30;
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteActorCreation(buffer, type, record));
}

// The name counts only for types that carry one; a mana sprite is sent with the two zeros instead.
Bytes placement(T type, std::uint32_t id)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteObjectPlacement(buffer, type, {MexTransform3d(), id, "bread", 0, 0}));
}

// The number may be left out for a death or a damaged form, whose layouts end after the id.
Bytes value(T type, std::uint32_t id, std::int32_t number = 0)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteActorValue(buffer, type, {id, number}));
}

// The race is the attacking one, which decides together with the victim's race who may send the
// message. The attacker comes last here but second in the record, and 0 leaves it unnamed.
Bytes damage(std::uint32_t victim, std::int32_t hitPoints, std::int32_t race, bool ignores = false,
             std::uint32_t attacker = 0)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteActorDamage(buffer, {victim, attacker, hitPoints, ignores, race}));
}

// One spell is set, the first of the data.
Bytes spells(std::uint32_t id)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteWizardSpells(buffer, {id, VLLogSpellMap().set(0)}));
}

// The count of a fire request carries the burning race.
Bytes burn(T type, std::uint32_t id, std::uint32_t race = 4)
{
    // A burn effect's layout has no place for the race, so the last argument matters only for a
    // fire request.
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteBurn(buffer, type, {id, 1.0, 2.0, 3, MexPoint3d(), race, "flame"}));
}

// Revives at a fixed place; the position is not what these tests look at.
Bytes revived(std::uint32_t id)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteRevived(buffer, {id, MexPoint3d(1, 1, 0), 1}));
}

// A hosted session with two other players: "client" drives race 1, "other" race 2; both races are
// driven remotely, race 3 here. A goblin of each of races 1, 2 and 3.
class ActorMessageReceipt : public scntest::WorldTest
{
protected:
    // The session has to be hosted before the local player id is read, since the ids of the two
    // other players are counted from it. They are plain numbers to the broker: nobody connects,
    // and receive() hands over their messages directly.
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(logictest::hostSession());
        host = NetNetwork::instance().localPlayerId();
        client = host + 1;
        other = host + 2;
        broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(1));
        broker.setRacesOfPlayer(other, VLLogMessageBroker::raceBit(2));
        // Makes races 1 and 2 copies of what other computers drive, while race 3 stays driven
        // here. The fire test depends on this difference.
        for (const std::int32_t race : {1, 2})
            scenario.race(race).setType(VLLogRaceType::PC_REMOTE);
        pGoblin1 = makeActor("goblin", 1);
        pGoblin2 = makeActor("goblin", 2);
        pGoblin3 = makeActor("goblin", 3);
    }
    // The world goes first, while the session is still open. The network object outlives the test,
    // so races 1 and 2 are made local again for the tests that follow.
    void TearDown() override
    {
        WorldTest::TearDown();
        NetNetwork::instance().closeSession();
        for (const std::int32_t race : {1, 2})
            VLLogNetwork::instance().setLocalRace(race, true);
    }
    // Passes the message to the broker as if it had arrived from that player. The sender is
    // whatever the test claims, which lets one process play every side.
    void receive(std::uint32_t sender, const Bytes& message)
    {
        broker.messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
    }
    // An actor's client data is its world id, the number messages name it by.
    std::uint32_t id(const VLLogActor* pActor) const { return pActor->clientData(); }

    TestBroker broker;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    std::uint32_t host = 0;
    std::uint32_t client = 0;
    std::uint32_t other = 0;
    scntest::TestActor* pGoblin1 = nullptr;
    scntest::TestActor* pGoblin2 = nullptr;
    scntest::TestActor* pGoblin3 = nullptr;
};
} // namespace

TEST_F(ActorMessageReceipt, EachTypeIsTakenOnlyFromASenderWithTheAuthorityForIt)
{
    // The cases below rely on race 1's actors being numbered inside that race's band, where 250
    // lies too and 400 does not.
    ASSERT_TRUE(VLLogScenarioImpl::isInRaceBand(id(pGoblin1), 1));
    const std::uint32_t g1 = id(pGoblin1);
    const std::uint32_t g2 = id(pGoblin2);
    struct Case
    {
        const char* what;
        std::uint32_t sender;
        Bytes message;
        bool taken;
    };
    // The cases run in order on one world, so each meets what the earlier ones left behind. Wizard
    // 2901 is refused from the client and then accepted from the host, which needs the id to be
    // still free. Damage is sent with 30 hit points, what the goblins have, so it is taken without
    // hurting them, and activity 6 is started before it is ended. A new case must leave goblin 1
    // alive and of race 1.
    const Case cases[] = {
        {"a wizard made by a client", client, creation(T::CREATE_WIZARD, 2901, 1, "wizard_law"), false},
        {"a wizard made by the host", host, creation(T::CREATE_WIZARD, 2901, 1, "wizard_law"), true},
        {"a creature raised in its race's band", client, creation(T::CREATE_MOBILE_ACTOR, 250, 1), true},
        {"a creature of race 1 outside its band", client, creation(T::CREATE_MOBILE_ACTOR, 400, 1), false},
        {"a creature of a race the sender does not drive", other, creation(T::CREATE_MOBILE_ACTOR, 251, 1), false},
        {"an immobile actor made by a client", client, creation(T::CREATE_IMMOBILE_ACTOR, 2950, 1, "shrine"), false},
        {"a wizard asked for by its race's driver", client, creation(T::REQUEST_WIZARD, 0, 1, "wizard_law"), true},
        {"a wizard asked for another race", client, creation(T::REQUEST_WIZARD, 0, 2, "wizard_law"), false},
        {"a creature asked for another race", client, creation(T::REQUEST_MOBILE_ACTOR, 0, 2), false},
        {"a used object's replacement for race 0", client, creation(T::REQUEST_IMMOBILE_ACTOR, 0, 0, "shrine"), true},
        {"an immobile actor asked for another race", client, creation(T::REQUEST_IMMOBILE_ACTOR, 0, 2, "shrine"),
         false},
        {"food placed by a client", client, placement(T::CREATE_FOOD, 3000), false},
        {"a mana sprite placed by a client", client, placement(T::CREATE_MANA_SPRITE, 3001), false},
        {"an ingredient placed by the host", host, placement(T::CREATE_INGREDIENT, 3002), true},
        {"spells from the wizard's race's driver", client, spells(g1), true},
        {"spells from another player", other, spells(g1), false},
        {"damage by the attacking race's driver", other, damage(g1, 30, 2), true},
        {"damage where the victim is driven", client, damage(g1, 30, 3), true},
        {"damage from a player driving neither", client, damage(g2, 30, 3), false},
        {"damage from the host", host, damage(g2, 30, 3), true},
        {"hit points from the actor's race's driver", client, value(T::HIT_POINTS, g1, 30), true},
        {"hit points from another race's driver, which heals with nothing", other, value(T::HIT_POINTS, g1, 40),
         false},
        {"mana from another race's driver", other, value(T::MANA, g1, 5), false},
        {"mana from the actor's race's driver", client, value(T::MANA, g1, 5), true},
        // To the goblin's own race, so that the later cases find it where it was.
        {"a race change asked for the race the actor has", other, value(T::REQUEST_CHANGE_RACE, g1, 1), true},
        {"a race change asked by another race's driver", other, value(T::REQUEST_CHANGE_RACE, g1, 2), false},
        {"a race change from a client", client, value(T::CHANGE_RACE, g1, 2), false},
        {"an upgrade from another race's driver", other, value(T::UPGRADED, g1, 1), false},
        {"a revival from a client", client, revived(g1), false},
        {"a revival from the host", host, revived(g1), true},
        {"a fire asked by the burning race's driver", other, burn(T::SET_ON_FIRE, g1, 2), true},
        {"a fire asked by a player driving no race", host + 3, burn(T::SET_ON_FIRE, g1, 4), false},
        {"a burn effect from another race's driver", other, burn(T::BURN_EFFECT, g1), false},
        {"a burn effect from the actor's race's driver", client, burn(T::BURN_EFFECT, g1), true},
        {"a transformation from another race's driver", other, value(T::TRANSFORMATION, g1, 1), false},
        {"a damaged form from a client", client, value(T::DAMAGED_FORM, g1), false},
        {"a damaged form from the host for a class without one", host, value(T::DAMAGED_FORM, g1), true},
        {"an activity started by the actor's race's driver", client, value(T::ACTIVITY_STARTED, g1, 6), true},
        {"an activity started by another race's driver", other, value(T::ACTIVITY_STARTED, g1, 6), false},
        {"an activity ended by the actor's race's driver", client, value(T::ACTIVITY_ENDED, g1, 6), true},
        {"a swallowing ended by a player without a gooey blob", other, value(T::ACTIVITY_ENDED, g1, 8), false},
        {"a burial credited to the sender's race", client, value(T::BURIED, g2, 1), true},
        {"a burial credited to race 0 by a client", client, value(T::BURIED, g2, 0), false},
        {"a burial credited to race 0 by the host", host, value(T::BURIED, g2, 0), true},
        {"a death from a client", client, value(T::DIED, g1), false},
    };
    // Counted from the table, not from the broker, and never set back. One wrong case therefore
    // shifts the count and makes the later ones fail as well; the first failure is the one to look
    // at.
    std::uint32_t dropped = 0;
    for (const Case& c : cases)
    {
        receive(c.sender, c.message);
        dropped += c.taken ? 0 : 1;
        EXPECT_EQ(broker.droppedCount(), dropped) << c.what;
    }
    // Refused messages must leave no trace: the client's death message did not kill the goblin,
    // and neither the refused upgrade nor the damaged form its class lacks changed its data.
    EXPECT_FALSE(pGoblin1->isDead());
    EXPECT_EQ(std::string(pGoblin1->physicalData().name().c_str()), "goblin");
    receive(host, value(T::DIED, g1));
    EXPECT_TRUE(pGoblin1->isDead()) << "the host's death message kills the copy";
}

TEST_F(ActorMessageReceipt, ASetOnFireRequestBurnsOnlyAnActorDrivenHereWithTheValuesCarried)
{
    VLPhysSavingThrowTable::instance().set("fire", 0); // no throw resists
    VLLogMessageBuffer buffer;
    // Goblin 3 is of race 3, driven here, so this host decides whether it burns. The race carried
    // is 2, the one the sender drives, as the request would otherwise be refused. 6.0 and 45.0
    // survive the message exactly, the second being sent as a whole number.
    const VLLogBurnRecord fire{id(pGoblin3), 6.0, 45.0, 0, MexPoint3d(1, 2, 0), 2, "flame_small"};
    receive(other, bytesOf(vlLogWriteBurn(buffer, T::SET_ON_FIRE, fire)));
    ASSERT_TRUE(pGoblin3->isBurning());
    // The first time of the message arrives as the duration, the second as the intensity.
    EXPECT_DOUBLE_EQ(pGoblin3->impl().burnData_.duration(), 6.0);
    EXPECT_DOUBLE_EQ(pGoblin3->impl().burnData_.intensity(), 45.0);
    EXPECT_EQ(pGoblin3->impl().burnData_.race(), 2) << "the race carried, not the sender's";

    // The same fire for goblin 1, whose race is driven elsewhere. The request is accepted but sets
    // nothing alight, and it does not count as dropped.
    VLLogBurnRecord elsewhere = fire;
    elsewhere.id = id(pGoblin1);
    VLLogMessageBuffer again;
    receive(other, bytesOf(vlLogWriteBurn(again, T::SET_ON_FIRE, elsewhere)));
    EXPECT_FALSE(pGoblin1->isBurning()) << "race 1's driver sets it on fire";
    EXPECT_EQ(broker.droppedCount(), 0u);
}

TEST_F(ActorMessageReceipt, ACreationUnderAnIdInUseHereIsDroppedWithAWarning)
{
    // The warning counter is shared by the whole process, so only its growth is compared.
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    // Both messages come from the host and are well formed, which leaves the id as the only reason
    // to drop them. The second shows that objects and actors share one set of ids: food cannot
    // take a goblin's.
    receive(host, creation(T::CREATE_MOBILE_ACTOR, id(pGoblin2), 2));
    receive(host, placement(T::CREATE_FOOD, id(pGoblin3)));
    EXPECT_EQ(broker.droppedCount(), 2u);
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 2);
    // Compares addresses: the goblin that had the id must still be the very same object, not an
    // equal one put in its place.
    EXPECT_EQ(&scenario.actor(id(pGoblin2)), pGoblin2);
}

// A player's character lives on the player's computer: the wizard asked for, or copied, gets one
// here, of a known wizard class only.
TEST_F(ActorMessageReceipt, AWizardWhoseCharacterLivesElsewhereGetsOneHereOfAWizardClassOnly)
{
    VLLogCastOfCharacters cast;
    // The scenario keeps a pointer to this local cast, so it has to be taken back before the test
    // ends.
    VLLogScenario::instance().setCastOfCharacters(&cast);
    ctl_pvector<VLLogRaceData> races;
    // Names race 1 "r1", the name under which the new character is looked up in the cast below.
    races.push_back(new VLLogRaceData(VLLogRaceType::PC_REMOTE, 1, "r1"));
    VLLogScenario::instance().setRaceNames(races);
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    // The sender drives race 1, so the request itself is allowed. The class is what fails: it
    // costs a warning and yields no character, but the message is not counted as dropped.
    receive(client, creation(T::REQUEST_WIZARD, 0, 1, "goblin"));
    EXPECT_TRUE(cast.characters().empty()) << "no character of a class that is no wizard's";
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
    receive(client, creation(T::REQUEST_WIZARD, 0, 1, "wizard_law"));
    EXPECT_TRUE(cast.contains(VLLogCharacterLabel("r1", "wizard_law")));
    // Still one warning in all, so the wizard class went through without another.
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
    EXPECT_EQ(broker.droppedCount(), 0u);
    VLLogScenario::instance().setRaceNames({});
    // Without this the scenario would go on pointing at a cast that is gone once the test returns.
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

TEST_F(ActorMessageReceipt, RequestsAndRaceChangeRequestsReachingAClientAreIgnored)
{
    // SetUp opened the session as its host; without it this computer counts as a client.
    NetNetwork::instance().closeSession(); // no longer the host
    // The client does not drive race 2, and a host would count this request as dropped, as the
    // table above shows. A count of zero therefore proves that being a client is checked before
    // the sender's authority is.
    receive(client, creation(T::REQUEST_MOBILE_ACTOR, 0, 2));
    receive(client, creation(T::REQUEST_WIZARD, 0, 2, "wizard_law"));
    receive(client, value(T::REQUEST_CHANGE_RACE, id(pGoblin1), 2));
    EXPECT_EQ(broker.droppedCount(), 0u) << "ignored, not counted, whoever sent them";
}

TEST_F(ActorMessageReceipt, AMessageOneByteShortOfItsLayoutIsDropped)
{
    const std::uint32_t g1 = id(pGoblin1);
    // Taken from each kind of layout: with and without a text, with the spell map, with a value
    // and with the id alone. The ids and values are valid, so that the missing byte is the only
    // thing wrong.
    const Bytes messages[] = {
        creation(T::CREATE_WIZARD, 2901, 1, "wizard_law"), creation(T::REQUEST_MOBILE_ACTOR, 0, 1),
        creation(T::CREATE_IMMOBILE_ACTOR, 2950, 0, "shrine"), placement(T::CREATE_FOOD, 3000),
        placement(T::CREATE_MANA_SPRITE, 3000), spells(g1), damage(g1, 10, 1), value(T::HIT_POINTS, g1, 10),
        value(T::CHANGE_RACE, g1, 1), value(T::ACTIVITY_STARTED, g1, 1), value(T::DIED, g1), revived(g1),
        burn(T::SET_ON_FIRE, g1), burn(T::BURN_EFFECT, g1),
    };
    std::uint32_t dropped = 0;
    // By value, because the array is constant and the message is shortened.
    for (Bytes message : messages)
    {
        // Takes the closing zero from a message that ends in a text, and part of the last field
        // from the others.
        message.pop_back();
        // Sent as the host, so that no drop can be put down to a client's lack of authority.
        receive(host, message);
        // Raises the expected count by one per message, so each must be dropped once. Byte 1 is
        // the low byte of the type, after the leading zero, which is enough to name these types.
        EXPECT_EQ(broker.droppedCount(), ++dropped) << "type " << static_cast<int>(message[1]);
    }
    // The messages would have set 10 hit points or killed the goblin, so both checks show that
    // nothing was applied before the missing byte was noticed.
    EXPECT_EQ(pGoblin1->hitPoints(), 30);
    EXPECT_FALSE(pGoblin1->isDead());
}

TEST_F(ActorMessageReceipt, ReceivedDamageBringsTheCopyToTheSendersHitPoints)
{
    // Makes room for the 50 hit points that two of the cases use.
    pGoblin1->setMaxHitPoints(60);
    struct Case
    {
        std::int32_t here;
        std::int32_t received;
        bool ignoresDamage;
        std::int32_t expected;
    };
    // 50 and 30 deal 20; a received value above the one here is set as it is (no negative damage);
    // the flag with 0 deals all hit points.
    for (const Case c : {Case{50, 30, false, 30}, Case{30, 50, false, 50}, Case{30, 30, false, 30},
                         Case{20, 0, true, 0}})
    {
        // Set anew each time, so that a case does not start from the last one's result. The case
        // that ends at 0 has to stay last, as it kills the goblin.
        pGoblin1->setHitPoints(c.here);
        receive(client, damage(id(pGoblin1), c.received, 1, c.ignoresDamage));
        EXPECT_EQ(pGoblin1->hitPoints(), c.expected) << c.here << " here, " << c.received << " received";
    }
    EXPECT_TRUE(pGoblin1->isDead()) << "the host finishes a death dealt elsewhere";
    EXPECT_EQ(broker.droppedCount(), 0u);

    // Credited to a known attacker, which gains the damage as experience.
    const std::int32_t experience = pGoblin2->experience();
    // Goblin 3 has 30 hit points and the message says 25, so 5 are dealt, and the same 5 go to
    // goblin 2 as experience. The sender drives race 2, the attacker's, which gives it the right
    // to report the damage.
    receive(other, damage(id(pGoblin3), 25, 2, false, id(pGoblin2)));
    EXPECT_EQ(pGoblin3->hitPoints(), 25);
    EXPECT_EQ(pGoblin2->experience(), experience + 5);
}

TEST_F(ActorMessageReceipt, AReceivedUpgradeFromTheRacesDriverUpgradesTheCopy)
{
    // The client drives race 1, so it may report this upgrade; the table above shows the same
    // message refused from the other player.
    receive(client, value(T::UPGRADED, id(pGoblin1), 1));
    EXPECT_EQ(broker.droppedCount(), 0u);
    EXPECT_EQ(pGoblin1->upgradeIndex(), 1u);
    // The copy takes over the data of the upgraded class, its maximum of 40 hit points included,
    // though the message carries only the id and the index 1.
    EXPECT_EQ(pGoblin1->physicalData().name(), "goblin_chief");
    EXPECT_EQ(pGoblin1->maxHitPoints(), 40);
}
