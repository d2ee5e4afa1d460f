// A wizard between two processes on 127.0.0.1: the test process hosts and drives race 1, a child
// of this program (WizardChild.Run, .Casts, .Reentry, .ClientReentry) joins and drives race 2.
// The host's new wizard is announced (type 0) with its spells (type 36), and its mana follows
// (type 7); its casts at the client's goblin and at a place reach the client's copy, which casts
// them as a remote copy and sends nothing back. A re-entering wizard's mana sprites, the host's
// or the client's (made by the host on request), reach the client (type 11) and are held by the
// wizard there (type 14). Every wait is bounded.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/messagetypes.hpp"

#include "maths/point3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"

#include <gtest/gtest.h>

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
// Notes the type of each logic message it is handed.
class TypeRecordingBroker : public logictest::TestBroker
{
public:
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        TestBroker::messageReceived(sender, pBytes, length);
        // The length is checked first because both bytes are read. A first byte of 0 marks a logic
        // message, and the second byte is its type.
        if (length > 1 && pBytes[0] == 0)
            types.push_back(pBytes[1]);
    }
    // Kept in order of arrival; the cast test counts the cast types in it to show that nothing
    // came back from the client.
    std::vector<std::uint8_t> types;
};

// Both processes use this fixture, the host under this name and the child under the alias
// WizardChild. ChildFolder stands first among the bases, so it is constructed before the world's
// fixture and destroyed after it.
class WizardTwoProcesses : private logictest::ChildFolder, public wiztest::WizardWorldTest
{
protected:
    // The same variable is set by startChild for the child and read by the child's tests to decide
    // whether they run.
    WizardTwoProcesses() : ChildFolder("VL2_WIZARD_ROLE") {}

    // The other computer drives the other race; both know the character of race 1's wizard.
    void makeWorld(std::int32_t localRace)
    {
        // The races are 1 and 2, so 3 minus one gives the other; a different race number would not
        // work here.
        const std::int32_t remoteRace = 3 - localRace;
        scenario().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        // The broker has to know which player drives the remote race. This needs the other player
        // in the session, so both processes call makeWorld after the join.
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        pCast_ = std::make_unique<VLLogCastOfCharacters>();
        pCast_->add(new VLLogCharacterData(VLLogCharacterLabel(string(), string("wizard_law")), "start"));
        // The scenario gets a plain pointer while the fixture keeps the ownership, so the cast
        // must live until the world is torn down.
        scenario().setCastOfCharacters(pCast_.get());
    }
    // Null until a wizard is there, which lets the child poll it while it waits for the copy. The
    // cast to VLLogWizard rests on the isWizard check.
    VLLogWizard* wizardOfRace1() const
    {
        for (VLLogActor* pActor : scenario().raceMobileActors(1))
            if (pActor->isWizard())
                return static_cast<VLLogWizard*>(pActor);
        return nullptr;
    }
    static VLLogWizard* wizardOfRace(std::int32_t race)
    {
        for (VLLogActor* pActor : scenario().raceMobileActors(race))
            if (pActor->isWizard())
                return static_cast<VLLogWizard*>(pActor);
        return nullptr;
    }
    // "sprites n no-score n quiet n ground n" of the race's wizard here.
    static std::string spritesText(std::int32_t race)
    {
        // Without a wizard the three inventory counts stay 0, so the text can be made at any time
        // and a missing copy shows as a mismatch.
        const VLLogWizard* pWizard = wizardOfRace(race);
        std::size_t sprites = 0;
        std::size_t noScore = 0;
        std::size_t quiet = 0;
        if (pWizard)
            for (const VLLogUseableInventoryObject* pObject : pWizard->inventory().useableObjects())
            {
                // The no-score and quiet flags are counted over all useable objects, not just
                // sprites, so the three numbers agree only if nothing else is held.
                sprites += pObject->objectType() == MANA_SPRITE ? 1 : 0;
                noScore += pObject->noScore() ? 1 : 0;
                quiet += pObject->isQuietPickUp() ? 1 : 0;
            }
        std::ostringstream text;
        // The ground count takes in the whole world store, not one race's objects: 0 means that no
        // hand-held object is left there once the wizard holds its sprites.
        text << "sprites " << sprites << " no-score " << noScore << " quiet " << quiet << " ground "
             << scenario().worldObjectsStore().handHeldObjects().size();
        return text.str();
    }
    // The child's side of a re-entry: the sprites of the race's wizard once n are held there.
    void reportSprites(std::int32_t race, std::size_t n)
    {
        // The result of the wait is not checked on purpose of the report: after 20 seconds the
        // line is printed with whatever has arrived, and the host's comparison then fails with the
        // actual counts in view.
        pumpUntil([&] { return wizardOfRace(race) && wizardOfRace(race)->inventory().nUseableObjects() >= n; },
                  20s);
        std::printf("C %s dropped %u\n", spritesText(race).c_str(), broker.droppedCount());
        // The host reads the child's output, so the line is flushed before the child signals that
        // it is done.
        std::fflush(stdout);
    }
    static std::size_t goblinsOfRace(std::int32_t race)
    {
        std::size_t count = 0;
        for (VLLogActor* pActor : scenario().raceMobileActors(race))
            count += pActor->physicalData().name() == "goblin" ? 1 : 0;
        return count;
    }
    // Gives the first goblin in the race's list, or null while none has arrived; the tests have
    // one goblin in race 2.
    static VLLogActor* goblinOfRace2()
    {
        for (VLLogActor* pActor : scenario().raceMobileActors(2))
            if (pActor->physicalData().name() == "goblin")
                return pActor;
        return nullptr;
    }
    void TearDown() override
    {
        // The order matters: the world goes while its cast still exists, then the cast is freed.
        // The handler is cleared before the session closes because the network holds a pointer to
        // the broker, which dies with the fixture.
        WizardWorldTest::TearDown();
        pCast_.reset();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
    }

    TypeRecordingBroker broker;
    // Not a member: the scenario reads the data when it is made, after the fixture has copied them.
    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
};

using WizardChild = WizardTwoProcesses;
} // namespace

// The client's side of the announcement test. It makes nothing itself: it waits for the host's
// wizard, prints what its copy looks like, and leaves the judging to the host, which searches the
// printed text.
TEST_F(WizardChild, Run)
{
    // In an ordinary run of the program the variable is not set, so the child's part is skipped
    // and does not wait for a host.
    if (!std::getenv("VL2_WIZARD_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process tests";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(2);
    // Signalled after makeWorld, so the host makes its wizard when the client already has its
    // races and cast ready to receive it.
    testsupport::signalMeeting("joined");
    // Waiting for 34 and not just for a wizard matters, since the mana comes in a later message
    // than the announcement.
    pumpUntil([&] { return wizardOfRace1() && wizardOfRace1()->mana() == 34; }, 20s);
    const VLLogWizard* pCopy = wizardOfRace1();
    // After a timeout there may be no copy; no line is printed then, and the host misses the text
    // it looks for.
    if (pCopy)
        std::printf("C wizard %u spells %zu mana %d driven %d\n", pCopy->clientData(), pCopy->spellBook().size(),
                    pCopy->mana(), pCopy->isNetworkDriver() ? 1 : 0);
    std::printf("C dropped %u\n", broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    // The child keeps pumping in the session until the host has seen its signal, so it does not
    // leave while the host is still waiting.
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(WizardTwoProcesses, ANewWizardIsAnnouncedWithItsSpellsAndItsManaFollowsTruncated)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("WizardChild.Run", {"VL2_WIZARD_ROLE=joiner"});
    // The host starts the child after opening the session, so there is one to join, and holds back
    // its own world until the child's is ready.
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    makeWorld(1);
    VLLogWizard* pWizard = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createWizard(&scenario().raceProcess(1), "wizard_law",
                                              MexTransform3d(MexPoint3d(6.0f, 6.0f, 0.0f)),
                                              &pCast_->find(VLLogCharacterLabel(string(), string("wizard_law"))),
                                              &pWizard));
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(33);
    // 33 + 1.6 is 34.6, which truncates to 34; rounding would give 35. The client waits for
    // exactly this value.
    pWizard->changeMana(1.6f);
    EXPECT_EQ(pWizard->mana(), 34);

    // The result is left unchecked so that "end" is signalled even after a timeout, letting the
    // child finish and its output be shown.
    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    std::ostringstream copy;
    // The three spells are firebolt, heal and summon_goblin. The final 0 says that the client does
    // not drive the copy.
    copy << "C wizard " << pWizard->clientData() << " spells 3 mana 34 driven 0";
    EXPECT_NE(out.find(copy.str()), std::string::npos) << "the copy under the host's id, its mana truncated";
    EXPECT_NE(out.find("C dropped 0"), std::string::npos);
}

// The client's side of the cast test: it wounds its own goblin, lets the host cast at it, and
// prints the casts its copy received and what they left behind.
TEST_F(WizardChild, Casts)
{
    if (!std::getenv("VL2_WIZARD_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process tests";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(2);
    testsupport::signalMeeting("joined");
    const std::int32_t heal = VLPhysSpellDataStore::instance().spellData("heal")->index();
    // The wizard, its spells and the goblin are announced in separate messages, so all three are
    // awaited before the copy's spell is used.
    ASSERT_TRUE(pumpUntil([&] { return wizardOfRace1() && wizardOfRace1()->knowsSpell(heal) && goblinOfRace2(); }, 20s));
    const VLLogSpell* pCopyHeal = wizardOfRace1()->spell(heal);
    // A remote copy has no announcer for a cast at an actor, which is what keeps it from sending
    // the host's cast back.
    std::printf("C heal remote copy %d announces %d\n", pCopyHeal->impl().isRemoteCopy() ? 1 : 0,
                pCopyHeal->impl().announcer(VLLogISpellImpl::CastKind::AT_ACTOR) ? 1 : 0);
    // Hurt here, where its race is driven: the host's copy follows.
    goblinOfRace2()->setHitPoints(1);
    // Signalled once the goblin is wounded. The host also waits for the hit points themselves,
    // since the signal does not travel with the network messages.
    testsupport::signalMeeting("copies here");
    // The two casts, the summoned goblin and the new hit points arrive separately, so each has its
    // own condition; stopping at the casts could print the goblin's old value of 1.
    pumpUntil([&] { return broker.casts.size() >= 2 && goblinsOfRace(1) >= 1 && goblinOfRace2()->hitPoints() != 1; },
              20s);
    // A cast at a place has no target actor and is printed with 0 in place of an id.
    for (const logictest::TestBroker::Cast& c : broker.casts)
        std::printf("C cast %u at %u with %s copy %d\n", static_cast<unsigned>(c.cast.type),
                    c.cast.pTarget ? c.cast.pTarget->clientData() : 0u, c.pSpell->name().c_str(),
                    c.pSpell->impl().isRemoteCopy() ? 1 : 0);
    std::printf("C goblin hit points %d\n", goblinOfRace2()->hitPoints());
    std::printf("C race 1 goblins %zu\n", goblinsOfRace(1));
    std::printf("C dropped %u\n", broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

// The host heals the client's goblin and summons one of its own. Effects are applied on the host
// alone, so the test compares the hit points and goblin count on both sides and checks that no
// cast message came back.
TEST_F(WizardTwoProcesses, TheHostsWizardCastsAtTheClientsGoblinAndItsCopyCastsThemWithoutSendingBack)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("WizardChild.Casts", {"VL2_WIZARD_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    makeWorld(1);
    VLLogWizard* pWizard = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createWizard(&scenario().raceProcess(1), "wizard_law",
                                              MexTransform3d(MexPoint3d(15.0f, 9.0f, 0.0f)),
                                              &pCast_->find(VLLogCharacterLabel(string(), string("wizard_law"))),
                                              &pWizard));
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(pWizard->maxMana());
    // The client's goblin, made here as the host makes every actor and announced to the client.
    VLLogMobileActor* pGoblin = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createMobileActor(&scenario().raceProcess(2), "goblin",
                                                   MexTransform3d(MexPoint3d(15.0f, 6.0f, 0.0f)), 30,
                                                   VLLogActor::CREATURE, &pGoblin));
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("copies here"); }, 20s));
    // The client sets 1 hit point on its own side; the host must have that value before it casts,
    // or the expected sum would not hold.
    ASSERT_TRUE(pumpUntil([&] { return pGoblin->hitPoints() == 1; }, 10s));

    VLLogSpell* pHeal = VLLogWizard::findSpellByName(pWizard->spellBook(), "heal");
    VLLogSpell* pSummon = VLLogWizard::findSpellByName(pWizard->spellBook(), "summon_goblin");
    ASSERT_TRUE(pHeal && pSummon);
    EXPECT_FALSE(pHeal->impl().isRemoteCopy());
    // The start value is a refusal, so the assertion below passes only if canCastAtActor itself
    // writes success.
    VLLogCastResult result = VLLogCastResult::NOT_CASTABLE_AT_THIS;
    pHeal->canCastAtActor(*pGoblin, &result);
    ASSERT_EQ(result, VLLogCastResult::SUCCEEDED);
    pHeal->cast(pGoblin);
    // The height is taken from the terrain so that the place lies on the ground, three units from
    // the wizard at (15, 9).
    const MexPoint3d place(12.0f, 9.0f, scenario().navigation().terrain().height(12.0f, 9.0f));
    pSummon->canCastAtLocation(place, &result);
    ASSERT_EQ(result, VLLogCastResult::SUCCEEDED);
    pSummon->castAtLocation(place);
    EXPECT_EQ(goblinsOfRace(1), 1u) << "the summoned goblin is made here, hidden until its missile lands";

    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    EXPECT_NE(out.find("C heal remote copy 1 announces 0"), std::string::npos);
    std::ostringstream casts;
    // The two lines are searched as one text, so the heal must come directly before the summon, as
    // they were cast. The types 24 and 25 are those of a cast at an actor and at a location.
    casts << "C cast 24 at " << pGoblin->clientData() << " with heal copy 1\n"
          << "C cast 25 at 0 with summon_goblin copy 1\n";
    EXPECT_NE(out.find(casts.str()), std::string::npos) << "both casts reached the copy's own handles";
    // The goblin had 1 hit point and one heal brings it to 26, a gain of 25. The client prints the
    // same number because it receives the result and does not heal again.
    EXPECT_EQ(pGoblin->hitPoints(), 26);
    EXPECT_NE(out.find("C goblin hit points 26"), std::string::npos)
        << "healed once: by the caster's computer, which sends the hit points; the copy applies nothing";
    EXPECT_NE(out.find("C race 1 goblins 1"), std::string::npos) << "the summoned goblin came from the host alone";
    EXPECT_NE(out.find("C dropped 0"), std::string::npos);
    // The message types from CAST_AT_ACTOR to CAST_AT_CORPSE are taken as one range, both ends
    // included. The count is made after the child has ended.
    const auto sentBack = std::count_if(broker.types.begin(), broker.types.end(), [](std::uint8_t type) {
        return type >= static_cast<std::uint8_t>(VLLogMessageType::CAST_AT_ACTOR) &&
               type <= static_cast<std::uint8_t>(VLLogMessageType::CAST_AT_CORPSE);
    });
    EXPECT_EQ(sentBack, 0) << "the copy announced nothing";
}

// The number of sprites a re-entering wizard_law brings: ceil (ceil (120 x 0.5) / 8).
constexpr std::size_t reentrySprites = 8;

// The client's side of the host's re-entry: it joins, then reports the sprites held by its copy of
// race 1's wizard.
TEST_F(WizardChild, Reentry)
{
    if (!std::getenv("VL2_WIZARD_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process tests";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    // Both players must be listed before makeWorld, which gives the remote race to the other
    // player.
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 10s));
    makeWorld(2);
    testsupport::signalMeeting("joined");
    reportSprites(1, reentrySprites);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

// The host gives its own wizard the starting sprites and compares its own counts with those the
// client prints, which must match to the last flag.
TEST_F(WizardTwoProcesses, AReenteringHostWizardsSpritesReachTheClientQuietUnscoredAndHeldByItsCopy)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("WizardChild.Reentry", {"VL2_WIZARD_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    makeWorld(1);
    VLLogWizard* pWizard = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createWizard(&scenario().raceProcess(1), "wizard_law",
                                              MexTransform3d(MexPoint3d(6.0f, 6.0f, 0.0f)),
                                              &pCast_->find(VLLogCharacterLabel(string(), string("wizard_law"))),
                                              &pWizard));
    ASSERT_NE(pWizard, nullptr);
    // The expected number of sprites is worked out from a maximum of 120, so another maximum is
    // caught here and not as a puzzling count later.
    ASSERT_EQ(pWizard->maxMana(), 120);
    // Half of 120 is 60, and 60 / 8 is 7.5, which rounds up to 8 sprites.
    EXPECT_EQ(VLLogWizard::giveStartingManaSprites(*pWizard, false), static_cast<std::int32_t>(reentrySprites));

    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 30s);
    testsupport::signalMeeting("end");
    // The wait has a limit, since get() alone would block for as long as the child hangs. The
    // substitute text then fails the search below and appears in the trace.
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    // All eight sprites carry the no-score flag but seven are quiet, so exactly one is picked up
    // with its usual notice.
    EXPECT_EQ(spritesText(1), "sprites 8 no-score 8 quiet 7 ground 0");
    EXPECT_NE(out.find("C sprites 8 no-score 8 quiet 7 ground 0 dropped 0"), std::string::npos)
        << "the flags came with type 11, the wizard's copy took each by type 14";
}

// The client's side of its own re-entry: it asks for a wizard of race 2, shows that none was made
// on the spot, and then waits for the one the host sends.
TEST_F(WizardChild, ClientReentry)
{
    if (!std::getenv("VL2_WIZARD_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process tests";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 10s));
    makeWorld(2);
    testsupport::signalMeeting("joined");
    // The host marks race 2's wizard as dead after the join, so the request has to wait for this
    // signal or it would be taken for a first entry.
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("died"); }, 20s));
    // Asked of the host: a client makes no wizard itself.
    VLLogWizard* pWizard = nullptr;
    VLLogActorMaker::createWizard(&scenario().raceProcess(2), "wizard_law",
                                  MexTransform3d(MexPoint3d(14.0f, 6.0f, 0.0f)),
                                  &pCast_->find(VLLogCharacterLabel(string(), string("wizard_law"))), &pWizard);
    // The pointer stays null because the call just sends a request; the wizard turns up later in
    // race 2's list, where reportSprites looks for it.
    std::printf("C made here %d\n", pWizard ? 1 : 0);
    reportSprites(2, reentrySprites);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

// The host makes nothing by a call of its own here. It marks the wizard as dead and pumps messages
// until the client's request has produced a wizard with its sprites.
TEST_F(WizardTwoProcesses, AClientsReenteringWizardIsMadeByTheHostWithItsSpritesHeldOnTheClient)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("WizardChild.ClientReentry", {"VL2_WIZARD_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    makeWorld(1);
    // Set before the signal, so the mark is in place when the client's request arrives.
    scenario().gameData().setWizardDied(2, true);
    testsupport::signalMeeting("died");
    // The request is handled inside this pumping. Eight is the same count as reentrySprites, so
    // the wait ends when the host's wizard holds the full set.
    ASSERT_TRUE(pumpUntil([] { return wizardOfRace(2) && wizardOfRace(2)->inventory().nUseableObjects() >= 8; }, 30s));

    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    // The mark is taken back once the child has ended, so it does not stay in the game data.
    scenario().gameData().setWizardDied(2, false);
    EXPECT_EQ(spritesText(2), "sprites 8 no-score 8 quiet 7 ground 0");
    // A 0 here shows that the wizard in race 2 came from the host and not from the client's own
    // call.
    EXPECT_NE(out.find("C made here 0"), std::string::npos);
    EXPECT_NE(out.find("C sprites 8 no-score 8 quiet 7 ground 0 dropped 0"), std::string::npos)
        << "the host gave the sprites for the absent driver, by type 14";
}
