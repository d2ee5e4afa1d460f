// The fear beacon on the demo level, the demo's fear with a victim-effect duration of 4: who it
// frightens (enemies of the caster's race that this computer drives, within the radius), the
// immunity after a try, its life in simulation time, the module that leaves it, its saved form,
// and two processes on 127.0.0.1, the test process hosting and driving race 2, a child of this
// program (FearBetweenComputersChild.Run) joining and driving race 1: each frightens only its own
// race's goblin and learns of the other's fear from its message (type 41). Every wait is bounded.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/fearbeacon.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/data/key.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/process.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using acttest::load;
using acttest::saved;

// Tests place goblins around a beacon, move the clock with at() and call the beacon's update by
// hand, one sweep for each call. Whether a sweep frightens is settled by the saving throw table,
// set to 0 for certain fear and to 100 for certain resistance. Either outcome leaves a remembered
// throw under the key "fear", which keeps later sweeps off that actor for 4 s.
class FearBeaconTest : public spelltest::SpellWorldTest
{
protected:
    void editData() override
    {
        std::ifstream in("data/spells.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string key = "VictimEffectLogicalDuration ";
        // The newline in "Name fear\n" keeps longer names that begin with fear from matching, and
        // the position found is just behind the key, where the number starts. The fear entry must
        // hold this line itself, since the search does not stop at the end of the entry.
        const std::size_t at = text.find(key, text.find("Name fear\n")) + key.size();
        // Replaces all up to the line's end, so a number of any length gives way to the single
        // digit 4.
        text.replace(at, text.find('\n', at) - at, "4");
        std::ofstream("data/spells.dat", std::ios::trunc) << text;
    }
    void SetUp() override
    {
        SpellWorldTest::SetUp();
        // The edited copy, even where an earlier test of this process read the spells.
        reloadSpells();
        vlLogRegisterPersistentClasses();
        // Taken after the reload, so that it points to the data read from the edited file.
        pFear_ = VLPhysSpellDataStore::instance().spellData("fear");
        ASSERT_NE(pFear_, nullptr);
        // Shows that the edit reached the store; the times in the tests below are reckoned from
        // this 4.
        ASSERT_DOUBLE_EQ(pFear_->victimEffectLogicalDuration(), 4.0);
        VLPhysSavingThrowTable::instance().set("fear", 0);
        // How race 2 regards race 1 is what the beacon goes by; the tests change this one
        // direction only.
        VLLogScenario::instance().setDisposition(RACE_2, RACE_1, Disposition::ENEMY);
        at(10.0);
    }
    void TearDown() override
    {
        // The network object outlives the test, so a race 2 switched off by a test has to be
        // driven here again for the next one.
        VLLogNetwork::instance().setLocalRace(2, true);
        SpellWorldTest::TearDown();
    }

    // Makes a beacon of race 1 standing on the ground. Made at 10 s, it ends at 16 s.
    VLLogIFearBeacon* beaconAt(float x, float y)
    {
        return VLLogIFearBeacon::create(MexPoint3d(x, y, groundAt(x, y)), *pFear_, 1);
    }
    static bool frightened(const VLLogActor& actor) { return actor.hasEnchantment(VLLogEnchantmentCode::FEAR); }

    const VLPhysSpellData* pFear_ = nullptr;
};

// The beacon stands at (10, 10) with a radius of 8: the enemy and the own goblin are 3 away, the
// far one 9.
TEST_F(FearBeaconTest, OnlyEnemiesOfTheCastersRaceWithinTheRadiusAreFrightenedAndEachIsLeftAloneAfterATry)
{
    VLLogMobileActor* pEnemy = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    VLLogMobileActor* pOwn = makeMobile("goblin", 10.0f, 13.0f, RACE_1);
    VLLogMobileActor* pFar = makeMobile("goblin", 19.0f, 10.0f, RACE_2);
    VLLogIFearBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    EXPECT_DOUBLE_EQ(pBeacon->endTime(), 16.0) << "6 s of simulation time";

    EXPECT_DOUBLE_EQ(pBeacon->update(0.0, 0), 1.0);
    EXPECT_TRUE(frightened(*pEnemy));
    EXPECT_EQ(pEnemy->activity(), VLLogActivityCode::FLEEING);
    EXPECT_FALSE(frightened(*pOwn)) << "the caster's own race";
    EXPECT_FALSE(frightened(*pFar)) << "beyond 8";
    EXPECT_TRUE(pEnemy->savingThrowStillValid(vlPhysKey("fear")));

    // A neutral race is left alone; so is one that resisted, for the victim-effect duration.
    VLLogScenario::instance().setDisposition(RACE_2, RACE_1, Disposition::NEUTRAL);
    // Only 3 away, so nothing but the neutral disposition can spare it in the next sweep.
    VLLogMobileActor* pNeutral = makeMobile("goblin", 10.0f, 7.0f, RACE_2);
    at(11.2);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pNeutral));
    VLLogScenario::instance().setDisposition(RACE_2, RACE_1, Disposition::ENEMY);
    // At 100 the goblin, an enemy again, is tried and resists. That try at 12.2 s protects it
    // until 16.2 s, so the sweep at 13.2 s passes it by although the table is back at 0.
    VLPhysSavingThrowTable::instance().set("fear", 100);
    at(12.2);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pNeutral)) << "it resisted";
    EXPECT_TRUE(pNeutral->savingThrowStillValid(vlPhysKey("fear")));
    VLPhysSavingThrowTable::instance().set("fear", 0);
    at(13.2);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pNeutral)) << "left alone after resisting";

    // Dead at the first update after its end.
    at(16.0);
    // The end time itself still belongs to the beacon's life: it lives through an update at
    // exactly 16.0 and dies at the one at 16.5.
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(pBeacon->isDead());
    at(16.5);
    pBeacon->update(0.0, 0);
    EXPECT_TRUE(pBeacon->isDead());
}

// Two throws run side by side: the one resisted at 10.0 s ends at 14.0 s, the fright of 10.5 s
// ends at 14.5 s. The clock stops just before and just after each end.
TEST_F(FearBeaconTest, AFrightenedOrAResistingActorIsLeftAloneForTheVictimEffectDuration)
{
    VLPhysSavingThrowTable::instance().set("fear", 100);
    VLLogMobileActor* pResisting = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    VLLogIFearBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    pBeacon->update(0.0, 0);
    ASSERT_FALSE(frightened(*pResisting));
    VLPhysSavingThrowTable::instance().set("fear", 0);
    at(10.5);
    VLLogMobileActor* pFrightened = makeMobile("goblin", 10.0f, 7.0f, RACE_2);
    pBeacon->update(0.0, 0);
    ASSERT_TRUE(frightened(*pFrightened));
    EXPECT_FALSE(frightened(*pResisting)) << "left alone after resisting";
    // This sweep passes over the resisting goblin and must not start its 4 s anew; otherwise it
    // would not be tried at 14.1 s.
    at(13.9);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pResisting)) << "still left alone";
    at(14.1);
    pBeacon->update(0.0, 0);
    EXPECT_TRUE(frightened(*pResisting)) << "tried again 4 s after it resisted";
    at(14.4);
    EXPECT_TRUE(pFrightened->savingThrowStillValid(vlPhysKey("fear")));
    at(14.6);
    EXPECT_FALSE(pFrightened->savingThrowStillValid(vlPhysKey("fear"))) << "4 s after it was frightened";
    // At 14.6 s the beacon has not reached its end at 16 s, so the test ends it itself.
    pBeacon->isDead(true);
}

TEST_F(FearBeaconTest, EachComputerFrightensOnlyTheActorsOfTheRacesItDrives)
{
    VLLogMobileActor* pEnemy = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    // Race 2 now counts as driven by another computer, although the goblin is an enemy within
    // reach and the table would let the fear succeed.
    VLLogNetwork::instance().setLocalRace(2, false);
    VLLogIFearBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pEnemy));
    // No remembered throw means that the goblin was passed over before any try, not that it
    // resisted.
    EXPECT_FALSE(pEnemy->savingThrowStillValid(vlPhysKey("fear"))) << "not tried either";
    pBeacon->isDead(true);
}

TEST_F(FearBeaconTest, TheModuleLeavesABeaconOfTheCastersRaceAndNoneWithoutACaster)
{
    VLLogMobileActor* pCaster = makeMobile("goblin", 4.0f, 4.0f, RACE_1);
    // Beacons are held by the neutral process, not by that of the caster's race, so its count of
    // actors shows whether one was left.
    const std::size_t before = VLLogScenario::instance().neutralProcess().actorCount();
    // The race alone is not enough for this module: without a caster it leaves nothing, and the
    // count stays as it was.
    std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless("fear", RACE_1))
        ->impl()
        .module()
        ->affectLocation(MexPoint3d(10.0f, 10.0f, 0.0f));
    EXPECT_EQ(VLLogScenario::instance().neutralProcess().actorCount(), before);
    const std::unique_ptr<VLLogSpell> pSpell(VLLogSpell::create(pCaster, "fear", VLLogCastMode::FREE_ABILITY));
    pSpell->impl().module()->affectLocation(MexPoint3d(10.0f, 10.0f, 0.0f));
    ASSERT_EQ(VLLogScenario::instance().neutralProcess().actorCount(), before + 1);
}

TEST_F(FearBeaconTest, ASavedBeaconReadsBackAndAnUnknownSpellIsRefused)
{
    VLLogIFearBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    const std::string bytes = saved(static_cast<const SimActor*>(pBeacon));
    // Gone before the bytes are read, so that the beacon read back is the only one left.
    delete pBeacon;
    SimActor* pRead = nullptr;
    // load answers with an empty text on success and with a message otherwise.
    ASSERT_EQ(load(bytes, pRead), "");
    auto* pBack = dynamic_cast<VLLogIFearBeacon*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_DOUBLE_EQ(pBack->endTime(), 16.0);
    EXPECT_EQ(pBack->race(), 1);
    // The same address, not just equal data: reading finds the spell in the store again by its
    // saved name.
    EXPECT_EQ(&pBack->spell(), pFear_);
    // Saving the copy must give the same bytes, which would show a field lost or changed on the
    // way.
    EXPECT_EQ(saved(static_cast<const SimActor*>(pBack)), bytes);
    VLLogMobileActor* pEnemy = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    pBack->update(0.0, 0);
    EXPECT_TRUE(frightened(*pEnemy)) << "its tracker made again";

    std::string unknown = bytes;
    // The search is for lower-case letters from the end of the bytes, where the spell's name is
    // the last match.
    const std::size_t offset = unknown.rfind("fear");
    ASSERT_NE(offset, std::string::npos);
    // The false name is as long as the true one, so the bytes around it keep their places and only
    // the lookup of the spell can fail.
    unknown.replace(offset, 4, "feat");
    SimActor* pDamaged = nullptr;
    EXPECT_NE(load(unknown, pDamaged), "");
}
} // namespace

namespace
{
// Indexed by race - 1. Both computers must use the same ids, since a fear message names its victim
// by id alone.
constexpr std::uint16_t goblinIds[] = {301, 302};

// Notes the victim of each fear message (type 41) it is handed.
class FearBroker : public logictest::TestBroker
{
public:
    // The base class handles the message first, so once a victim is listed here, the message has
    // already been dealt with.
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        TestBroker::messageReceived(sender, pBytes, length);
        // Seven bytes are the least that hold the id, which lies in bytes 5 and 6, low byte first:
        // 45 and 1 give 45 + 256 = 301.
        if (length >= 7 && pBytes[0] == 0 && pBytes[1] == 41)
            fearVictims.push_back(static_cast<std::uint16_t>(pBytes[5] | pBytes[6] << 8));
    }
    // In order of arrival and with repeats kept, so a message that came twice would show in the
    // report.
    std::vector<std::uint16_t> fearVictims;
};

// Both processes run this same fixture with the races swapped: makeWorld sets up the goblins,
// sweepAndWait does the own sweep and waits for the other's message, and report puts the outcome
// into one line that the hosting test compares.
class FearBetweenComputers : private logictest::ChildFolder, public FearBeaconTest
{
protected:
    FearBetweenComputers() : ChildFolder("VL2_FEAR_ROLE") {}

    // A goblin of each of races 1 and 2, under the same ids on both computers, both enemies of
    // race 3; this computer drives the race, the other player the other one.
    void makeWorld(std::int32_t localRace)
    {
        // Swaps the two races, 1 to 2 and 2 to 1, so localRace must be one of these.
        const std::int32_t remoteRace = 3 - localRace;
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogNetwork::instance().setLocalRace(remoteRace, false);
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        // Goes in race order, because goblins is indexed by race - 1 from here on.
        for (const std::int32_t race : {1, 2})
        {
            VLLogScenario::instance().setDisposition(race, 3, Disposition::ENEMY);
            // Both places are 3 away from the beacon at (10, 10), so distance spares neither
            // goblin.
            goblins.push_back(VLLogActorMaker::createMobileActorFromNetwork(
                goblinIds[race - 1], static_cast<VLPhysRace>(race), "goblin",
                MexTransform3d(MexPoint3d(race == 1 ? 13.0f : 10.0f, race == 1 ? 10.0f : 7.0f, 0.0f)), 30, 30,
                VLLogActor::CREATURE));
        }
        ASSERT_TRUE(goblins[0] && goblins[1]);
        at(10.0);
    }
    // One sweep of race 3's beacon; then the other computer's fear, waited for.
    void sweepAndWait(std::int32_t remoteRace)
    {
        VLLogIFearBeacon::create(MexPoint3d(10.0f, 10.0f, groundAt(10.0f, 10.0f)), *pFear_, 3)->update(0.0, 0);
        // Noted before any message is pumped, so it tells whether this computer's own sweep tried
        // the other race's goblin. Read later, it could not be told apart from what the other's
        // message brought.
        tried = goblins[remoteRace - 1]->savingThrowStillValid(vlPhysKey("fear"));
        // The result is not checked here: if no message comes, the list of victims in the report
        // stays empty and the comparison fails.
        logictest::pumpUntil([&] { return !broker.fearVictims.empty(); }, 10s);
        // Time for a surplus message to arrive and show up as a second id.
        logictest::pumpFor(200ms);
    }
    // "local <frightened> <tried> remote <frightened> <tried before the message> heard <victims>"
    std::string report(std::int32_t localRace) const
    {
        VLLogMobileActor& local = *goblins[localRace - 1];
        // The index of the other goblin: 1 for local race 1, 0 for local race 2.
        VLLogMobileActor& remote = *goblins[2 - localRace];
        std::string text = "local " + std::to_string(frightened(local)) + " " +
                           std::to_string(local.savingThrowStillValid(vlPhysKey("fear"))) + " remote " +
                           std::to_string(frightened(remote)) + " " + std::to_string(tried) + " heard";
        for (const std::uint16_t id : broker.fearVictims)
            text += " " + std::to_string(id);
        return text;
    }
    void TearDown() override
    {
        FearBeaconTest::TearDown();
        // The handler is a member of this fixture and is destroyed with it, so the network must
        // let go of it first.
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
        // The base class gives back race 2 only; the hosting process had switched off race 1 in
        // makeWorld.
        VLLogNetwork::instance().setLocalRace(1, true);
    }

    FearBroker broker;
    std::vector<VLLogMobileActor*> goblins;
    bool tried = false;
};

using FearBetweenComputersChild = FearBetweenComputers;

// The joining side. The two processes keep step through named meetings, in the order "fear
// joined", "fear world", "fear child done" and "fear end".
TEST_F(FearBetweenComputersChild, Run)
{
    // In an ordinary run of the whole program the role is not set, and this test has no partner to
    // join.
    if (!std::getenv("VL2_FEAR_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process fear test";
    ASSERT_TRUE(logictest::openConnection());
    // Set before joining, so that messages are handled from the start of the session.
    NetNetwork::instance().setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(1);
    // Signalled only once the goblins stand, so that the host's fear message finds its victim
    // here.
    testsupport::signalMeeting("fear joined");
    // The host's goblins must exist as well before this side's sweep sends its message.
    ASSERT_TRUE(testsupport::waitForMeeting("fear world", 120s));
    sweepAndWait(2);
    // The host searches the child's output for this very line, so its form and the text expected
    // there must change together.
    std::printf("C %s dropped %u\n", report(1).c_str(), broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("fear child done");
    // Keeps the session alive and served until the host has finished its part.
    logictest::pumpUntil([] { return testsupport::hasMeeting("fear end"); }, 20s);
}

TEST_F(FearBetweenComputers, EachComputerFrightensOnlyItsOwnRacesActorsAndHearsOfTheOthers)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork::instance().setMessageHandler(&broker);
    // Started only when the session is open, since the child joins the first one it finds.
    auto child = nettest::startChild("FearBetweenComputersChild.Run", {"VL2_FEAR_ROLE=joiner"});
    // Pumping while waiting lets this process go on serving the network as the child joins.
    ASSERT_TRUE(logictest::pumpUntil([] { return testsupport::hasMeeting("fear joined"); }, 30s));
    makeWorld(2);
    testsupport::signalMeeting("fear world");
    sweepAndWait(1);
    // The child's report is printed by now, so "fear end" can let it go; its output is collected
    // after that.
    logictest::pumpUntil([] { return testsupport::hasMeeting("fear child done"); }, 20s);
    testsupport::signalMeeting("fear end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    // Frightened and tried here, not tried here but frightened by the other's message.
    EXPECT_EQ(report(2), "local 1 1 remote 1 0 heard 301");
    // The mirror image of the host's line: the child hears of 302, the goblin that the host
    // frightened.
    EXPECT_NE(out.find("C local 1 1 remote 1 0 heard 302 dropped 0\n"), std::string::npos);
    EXPECT_EQ(broker.droppedCount(), 0u);
}
} // namespace
