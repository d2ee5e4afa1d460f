// A wizard's casts between two processes on 127.0.0.1, each with the demo level and the same
// actors: a wizard of race 1 (world id 2902) that knows iron skin, firebolt and the frost circle,
// a goblin of race 1 (402) and a goblin of race 2 (403). The test process hosts, drives race 1 and
// casts; a child of this program (SpellCopiesBetweenComputersChild.Run, .Orb) joins,
// drives race 2 and casts the copies that the casts ask for. The child holds back the host's
// enchantment (type 39), and then its bolt's damage and fire request, until it has reported what
// its copies did alone; with the frost orb it reports where each cast it was sent lies. Every wait
// is bounded.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/burnmanager.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/inventory.hpp"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t wizardId = 2902;
constexpr std::uint16_t friendId = 402;
constexpr std::uint16_t enemyId = 403;
// Where the frost orb's wizard stands.
const MexPoint3d orbWizardAt(5, 30, 0);

// Holds back the messages of the chosen types until released; hands on the others.
class HoldingBroker : public logictest::TestBroker
{
public:
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        if (length > 1 && pBytes[0] == 0 && std::find(holding_.begin(), holding_.end(), pBytes[1]) != holding_.end())
            held_.push_back({sender, std::vector<std::uint8_t>(pBytes, pBytes + length)});
        else
            TestBroker::messageReceived(sender, pBytes, length);
    }
    void hold(std::initializer_list<VLLogMessageType> types)
    {
        holding_.clear();
        for (const VLLogMessageType type : types)
            holding_.push_back(static_cast<std::uint8_t>(type));
    }
    // Hands on what was held, in order, and holds nothing more.
    void release()
    {
        holding_.clear();
        for (const Held& message : held_)
            TestBroker::messageReceived(message.sender, message.bytes.data(),
                                        static_cast<std::uint32_t>(message.bytes.size()));
        held_.clear();
    }
    std::size_t heldOf(VLLogMessageType type) const
    {
        return static_cast<std::size_t>(std::count_if(held_.begin(), held_.end(),
                                                      [type](const Held& message)
                                                      { return message.bytes[1] == static_cast<std::uint8_t>(type); }));
    }

private:
    struct Held
    {
        std::uint32_t sender;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> holding_;
    std::vector<Held> held_;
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
        // Nothing resists the firebolt, and its fire holds; the spells' data, read first, would
        // set the firebolt's own throw.
        VLPhysSpellDataStore::instance();
        VLPhysSavingThrowTable::instance().set("firebolt", 0);
        VLPhysSavingThrowTable::instance().set("fire", 0);
    }

    void TearDown() override
    {
        if (!spellsBefore_.empty())
        {
            std::ofstream("data/spells.dat", std::ios::trunc) << spellsBefore_;
            VLPhysSpellDataStoreImpl::instance().reload();
        }
        VLLogBurnManager::instance().clear();
        WizardWorldTest::TearDown();
        pCharacter_.reset();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
        for (int race = 0; race <= 8; ++race)
            VLLogNetwork::instance().setLocalRace(race, true);
    }

    // The host's side: hosts, starts the child test and waits until it is ready in the session.
    std::future<std::string> hostFor(const char* childTest, const char* ready)
    {
        EXPECT_TRUE(logictest::hostSession());
        NetNetwork::instance().setMessageHandler(&broker);
        auto child = nettest::startChild(std::string("SpellCopiesBetweenComputersChild.") + childTest,
                                         {"VL2_SPELLCOPY_ROLE=joiner"});
        EXPECT_TRUE(pumpUntil([ready] { return testsupport::hasMeeting(ready); }, 30s));
        EXPECT_TRUE(pumpUntil([] { return NetNetwork::instance().players().size() >= 2; }, 20s));
        return child;
    }
    // The child's side: joins the host's session.
    bool join()
    {
        if (!logictest::openConnection())
            return false;
        NetNetwork::instance().setMessageHandler(&broker);
        return logictest::joinFirstSession();
    }

    // The actors, as both computers make them; the other computer drives the other race.
    void makeWorld(std::int32_t localRace, const MexPoint3d& wizardAt = MexPoint3d(15, 9, 0))
    {
        // Each test's frames count from the same time.
        at(now_);
        const std::int32_t remoteRace = 3 - localRace;
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogNetwork::instance().setLocalRace(remoteRace, false);
        pCharacter_ = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("ann", "wizard_law"));
        W4dEntity* pEntity = VLLogActorMaker::makeEntityOnGround("wizard_law", MexTransform3d(wizardAt));
        pWizard = new VLLogWizard(wizardId, &scenario.raceProcess(1), new VLPhysMobileActor(pEntity, RACE_1),
                                  pEntity->globalTransform(), pCharacter_.get());
        scenario.addActor(pWizard);
        pWizard->addSpellByIndex(spellIndex("iron_skin"));
        pWizard->addSpellByIndex(spellIndex("firebolt"));
        pWizard->addSpellByIndex(spellIndex("frost_circle"));
        for (const auto& [id, race, x, y] : {std::tuple{friendId, RACE_1, 15.0f, 6.0f}, {enemyId, RACE_2, 12.0f, 9.0f}})
            ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(
                          id, race, "goblin", MexTransform3d(MexPoint3d(x, y, 0)), 30, 30, VLLogActor::CREATURE),
                      nullptr);
    }

    // The frost circle reaches 3 instead of 15: every place within it lies on the flat ground at
    // height 2 west of the ramp.
    void shortenTheFrostCircle()
    {
        std::ifstream in("data/spells.dat");
        spellsBefore_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        in.close();
        std::string text = spellsBefore_;
        const std::string range = "RangeIfNonProjectile 15";
        text.replace(text.find(range, text.find("Name frost_circle")), range.size(), "RangeIfNonProjectile 3");
        std::ofstream("data/spells.dat", std::ios::trunc) << text;
        VLPhysSpellDataStoreImpl::instance().reload();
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
    std::string spellsBefore_;
    std::unique_ptr<VLLogCharacterData> pCharacter_;
    VLLogWizard* pWizard = nullptr;
    double now_ = 10.0;
};
} // namespace

using SpellCopiesBetweenComputersChild = SpellCopiesBetweenComputers;

TEST_F(SpellCopiesBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_SPELLCOPY_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process spell copies test";
    ASSERT_TRUE(join());
    broker.hold({VLLogMessageType::ENCHANTMENT_ADDED});
    makeWorld(2);
    std::printf("C copies %d %d\n", spell("iron_skin").impl().isRemoteCopy() ? 1 : 0,
                spell("firebolt").impl().isRemoteCopy() ? 1 : 0);
    testsupport::signalMeeting("client ready");

    // The iron skin: the copy's cast, then the host's type 39.
    framesUntil([&] { return !broker.casts.empty() && broker.heldOf(VLLogMessageType::ENCHANTMENT_ADDED) > 0; });
    for (int i = 0; i < 20; ++i)
        frame();
    std::printf("I cast %zu iron skin %d\n", broker.casts.size(), ironSkinned(friendId) ? 1 : 0);
    broker.release();
    std::printf("I after type 39 iron skin %d\n", ironSkinned(friendId) ? 1 : 0);
    std::fflush(stdout);
    // The host's bolt's damage and fire request wait too: the goblin here stands still for the copy.
    broker.hold({VLLogMessageType::SET_ON_FIRE, VLLogMessageType::ACTOR_DAMAGED, VLLogMessageType::HIT_POINTS});
    testsupport::signalMeeting("iron skin seen");

    // The firebolt: the copy's bolt lands, the host's request is held.
    const bool lit = framesUntil([] { return actor(enemyId).isBurning(); });
    std::printf("F cast %zu lit %d\n", broker.casts.size(), lit ? 1 : 0);
    MexPoint3d where;
    actor(enemyId).position(&where);
    std::printf("F hit points %d at %.1f %.1f\n", actor(enemyId).hitPoints(), where.x(), where.y());
    std::fflush(stdout);
    broker.release();
    testsupport::signalMeeting("fire seen");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!testsupport::hasMeeting("end") && std::chrono::steady_clock::now() < end)
        frame();
}

TEST_F(SpellCopiesBetweenComputers, TheCopiesOfIronSkinLayNothingTillType39AndTheFireboltsLightsItsVictim)
{
    auto child = hostFor("Run", "client ready");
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
    EXPECT_NE(out.find("F hit points 30 at 12.0 9.0\n"), std::string::npos) << "and deals no damage";
    EXPECT_TRUE(flames) << "the driver's flames show here";
}

TEST_F(SpellCopiesBetweenComputersChild, Orb)
{
    if (!std::getenv("VL2_SPELLCOPY_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process frost orb test";
    ASSERT_TRUE(join());
    shortenTheFrostCircle();
    makeWorld(2, orbWizardAt);
    testsupport::signalMeeting("orb client ready");
    framesUntil([] { return testsupport::hasMeeting("orb used"); });
    for (int i = 0; i < 20; ++i)
        frame();
    // Each cast's point against the ground under it.
    const NavManager& navigation = VLLogScenario::instance().navigation();
    for (const logictest::TestBroker::Cast& c : broker.casts)
    {
        const float ground = navigation.terrain().height(c.cast.point.x(), c.cast.point.y());
        std::printf("P %u %s above ground %.2f ground %.2f\n", static_cast<unsigned>(c.cast.type),
                    c.pSpell->name().c_str(), c.cast.point.z() - ground, ground);
    }
    std::printf("P casts %zu\n", broker.casts.size());
    std::fflush(stdout);
    testsupport::signalMeeting("orb child done");
    pumpUntil([] { return testsupport::hasMeeting("orb end"); }, 20s);
}

TEST_F(SpellCopiesBetweenComputers, TheFrostOrbCastsThreeTimesOnTheGroundAndSpendsAUseWhenNoPlaceWillDo)
{
    auto child = hostFor("Orb", "orb client ready");
    shortenTheFrostCircle();
    makeWorld(1, orbWizardAt);
    // Held only here: its use (type 45) names an object the other computer lacks.
    auto* pOrb = new VLLogEnchantedItem("frost_orb");
    pOrb->setQuietPickUp(true);
    pOrb->pickUp(*pWizard, false);
    ASSERT_TRUE(pOrb->canBeUsedOn(*pWizard));
    pOrb->useOn(*pWizard, false);
    EXPECT_EQ(pOrb->usesLeft(), 1u);

    // 40 above the ground every place within 3 is out of the spell's reach: the 49 tries fail
    // for each of the three casts, and the use is spent all the same.
    MexTransform3d lifted = pWizard->pEntity()->globalTransform();
    lifted.translate(MexVec3(0.0f, 0.0f, 40.0f));
    pWizard->pEntity()->globalTransform(lifted);
    pOrb->useOn(*pWizard, false);
    EXPECT_EQ(pWizard->inventory().nUseableObjects(), 0u) << "the orb is used up";
    testsupport::signalMeeting("orb used");
    const bool done = framesUntil([] { return testsupport::hasMeeting("orb child done"); });
    testsupport::signalMeeting("orb end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(done);
    EXPECT_NE(out.find("P casts 3\n"), std::string::npos) << "three casts from the first use, none from the second";
    std::size_t onTheGround = 0;
    for (std::size_t at = out.find("P 25 frost_circle above ground "); at != std::string::npos;
         at = out.find("P 25 frost_circle above ground ", at + 1))
    {
        float above = 1.0f;
        std::sscanf(out.c_str() + at, "P 25 frost_circle above ground %f", &above);
        onTheGround += std::abs(above) <= 0.02f ? 1 : 0;
    }
    EXPECT_EQ(onTheGround, 3u) << "each cast at the terrain's height where it lands";
}
