// A wizard's casts between two processes on 127.0.0.1, each with the demo level and the same
// actors: a wizard of race 1 (world id 2902) that knows iron skin and firebolt, a goblin of race 1
// (402) and a goblin of race 2 (403). The test process hosts, drives race 1 and casts; a child of
// this program (SpellCopiesBetweenComputers.ChildRun) joins, drives race 2 and casts the copies
// that the casts ask for, holding back the host's enchantment (type 39) and fire request (type 52)
// until it has reported what its copies did alone. Every wait is bounded.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/burnmanager.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagetypes.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/mobileactor.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/timedattachments.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t wizardId = 2902;
constexpr std::uint16_t friendId = 402;
constexpr std::uint16_t enemyId = 403;

// Holds back the messages of the chosen types until released; hands on the others.
class HoldingBroker : public logictest::TestBroker
{
public:
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        if (length > 1 && pBytes[0] == 0 && holding_ && (pBytes[1] == heldA || pBytes[1] == heldB))
            held.push_back({sender, std::vector<std::uint8_t>(pBytes, pBytes + length)});
        else
            TestBroker::messageReceived(sender, pBytes, length);
    }
    void release()
    {
        holding_ = false;
        for (const Held& message : held)
            TestBroker::messageReceived(message.sender, message.bytes.data(),
                                        static_cast<std::uint32_t>(message.bytes.size()));
        held.clear();
    }
    std::size_t heldOf(std::uint8_t type) const
    {
        std::size_t count = 0;
        for (const Held& message : held)
            count += message.bytes[1] == type ? 1 : 0;
        return count;
    }
    void holdAgain() { holding_ = true; }

    static constexpr std::uint8_t heldA = static_cast<std::uint8_t>(VLLogMessageType::ENCHANTMENT_ADDED);
    static constexpr std::uint8_t heldB = static_cast<std::uint8_t>(VLLogMessageType::SET_ON_FIRE);

private:
    struct Held
    {
        std::uint32_t sender;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Held> held;
    bool holding_ = false;
};

std::int32_t spellIndex(const char* name)
{
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

class SpellCopiesBetweenComputers : private logictest::ChildFolder, public wiztest::WizardWorldTest
{
protected:
    SpellCopiesBetweenComputers() : ChildFolder("VL2_SPELLCOPY_ROLE") {}

    void SetUp() override
    {
        WizardWorldTest::SetUp();
        for (const char* file : {"models/projectiles.enf", "models/effects.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / file).string()), true);
        // Nothing resists the firebolt, and its fire holds.
        VLPhysSavingThrowTable::instance().set("firebolt", 0);
        VLPhysSavingThrowTable::instance().set("fire", 0);
    }

    void TearDown() override
    {
        VLLogBurnManager::instance().clear();
        WizardWorldTest::TearDown();
        pCharacter_.reset();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
        for (int race = 0; race <= 8; ++race)
            VLLogNetwork::instance().setLocalRace(race, true);
    }

    // The actors, as both computers make them; the other computer drives the other race.
    void makeWorld(std::int32_t localRace)
    {
        const std::int32_t remoteRace = 3 - localRace;
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogNetwork::instance().setLocalRace(remoteRace, false);
        pCharacter_ = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("ann", "wizard_law"));
        W4dEntity* pEntity = VLLogActorMaker::makeEntityOnGround("wizard_law", MexTransform3d(MexPoint3d(15, 9, 0)));
        pWizard = new VLLogWizard(wizardId, &scenario.raceProcess(1), new VLPhysMobileActor(pEntity, RACE_1),
                                  pEntity->globalTransform(), pCharacter_.get());
        scenario.addActor(pWizard);
        pWizard->addSpellByIndex(spellIndex("iron_skin"));
        pWizard->addSpellByIndex(spellIndex("firebolt"));
        for (const auto& [id, race, x, y] : {std::tuple{friendId, RACE_1, 15.0f, 6.0f}, {enemyId, RACE_2, 12.0f, 9.0f}})
            ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(id, race, "goblin", MexTransform3d(MexPoint3d(x, y, 0)),
                                                                    30, 30, VLLogActor::CREATURE),
                      nullptr);
    }

    static VLLogActor& actor(std::uint16_t id) { return VLLogScenarioImpl::instance().actor(id); }
    static bool ironSkinned(std::uint16_t id) { return actor(id).hasEnchantment(VLLogEnchantmentCode::IRON_SKIN); }
    VLLogSpell& spell(const char* name) const { return *pWizard->spell(spellIndex(name)); }

    // The flames that the actor shows.
    std::size_t flamesOn(std::uint16_t id) const
    {
        if (!pSceneRoot_->hasTimedChildRegister())
            return 0;
        for (const W4dTimedAttachments* pTracker : pSceneRoot_->timedChildRegister())
            if (&pTracker->owner() == actor(id).pEntity())
                return pTracker->entries().size();
        return 0;
    }

    // A frame of 0.05 s: the world, the simulation's events, the navigation, the messages, the fires.
    void frame()
    {
        now_ += 0.05;
        at(now_);
        W4dManager::instance().render();
        SimManager::instance().executeDueEvents();
        VLLogScenario::instance().navigation().update();
        NetNetwork::instance().processMessages();
        VLLogBurnManager::instance().update();
        std::this_thread::sleep_for(4ms);
    }

    // Frames until the condition holds, 400 (20 s of world time) at the most.
    template <class Condition>
    bool framesUntil(Condition condition)
    {
        for (int i = 0; i < 400; ++i)
        {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }

    HoldingBroker broker;
    std::unique_ptr<VLLogCharacterData> pCharacter_;
    VLLogWizard* pWizard = nullptr;
    double now_ = 10.0;
};
} // namespace

TEST_F(SpellCopiesBetweenComputers, ChildRun)
{
    if (!std::getenv("VL2_SPELLCOPY_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process spell copies test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    broker.holdAgain();
    makeWorld(2);
    std::printf("C copies %d %d\n", spell("iron_skin").impl().isRemoteCopy() ? 1 : 0,
                spell("firebolt").impl().isRemoteCopy() ? 1 : 0);
    testsupport::signalMeeting("client ready");

    // The iron skin: the copy's cast, then the host's type 39.
    framesUntil([&] { return !broker.casts.empty() && broker.heldOf(HoldingBroker::heldA) > 0; });
    for (int i = 0; i < 20; ++i)
        frame();
    std::printf("I cast %zu iron skin %d\n", broker.casts.size(), ironSkinned(friendId) ? 1 : 0);
    broker.release();
    std::printf("I after type 39 iron skin %d\n", ironSkinned(friendId) ? 1 : 0);
    std::fflush(stdout);
    broker.holdAgain();
    testsupport::signalMeeting("iron skin seen");

    // The firebolt: the copy's bolt lands, the host's request is held.
    const bool lit = framesUntil([] { return actor(enemyId).isBurning(); });
    std::printf("F cast %zu lit %d\n", broker.casts.size(), lit ? 1 : 0);
    std::fflush(stdout);
    broker.release();
    testsupport::signalMeeting("fire seen");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!testsupport::hasMeeting("end") && std::chrono::steady_clock::now() < end)
        frame();
    net.setMessageHandler(nullptr);
}

TEST_F(SpellCopiesBetweenComputers, TheCopiesOfIronSkinLayNothingTillType39AndTheFireboltsLightsItsVictim)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("SpellCopiesBetweenComputers.ChildRun", {"VL2_SPELLCOPY_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    makeWorld(1);
    pWizard->setMana(pWizard->maxMana());
    EXPECT_FALSE(spell("iron_skin").impl().isRemoteCopy());

    VLLogCastResult result = VLLogCastResult::NOT_CASTABLE_AT_THIS;
    spell("iron_skin").canCastAtActor(actor(friendId), &result);
    ASSERT_EQ(result, VLLogCastResult::SUCCEEDED);
    spell("iron_skin").cast(&actor(friendId));
    EXPECT_TRUE(ironSkinned(friendId)) << "laid by the caster's computer";
    const bool ironSeen = framesUntil([] { return testsupport::hasMeeting("iron skin seen"); });

    const MexPoint3d place(13.0f, 9.0f, VLLogScenario::instance().navigation().terrain().height(13.0f, 9.0f));
    spell("firebolt").canCastAtLocation(place, &result);
    ASSERT_EQ(result, VLLogCastResult::SUCCEEDED);
    spell("firebolt").castAtLocation(place);
    const bool flames = framesUntil([this] { return flamesOn(enemyId) > 0; });
    EXPECT_FALSE(actor(enemyId).isBurning()) << "the fire burns where race 2 is driven";
    const bool fireSeen = framesUntil([] { return testsupport::hasMeeting("fire seen"); });
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(ironSeen && fireSeen);
    EXPECT_NE(out.find("C copies 1 1\n"), std::string::npos);
    EXPECT_NE(out.find("I cast 1 iron skin 0\n"), std::string::npos) << "the copy's cast lays nothing";
    EXPECT_NE(out.find("I after type 39 iron skin 1\n"), std::string::npos);
    EXPECT_NE(out.find("F cast 2 lit 1\n"), std::string::npos) << "the copy's bolt lights the goblin there";
    EXPECT_TRUE(flames) << "the driver's flames show here";
    net.setMessageHandler(nullptr);
    net.closeSession();
}
