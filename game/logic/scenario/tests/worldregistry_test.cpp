// The world registry: world ids with and without a network session, registering actors and their
// race lists, actors deleted while registered, race names, dispositions and the local race.

#include "game/logic/scenario/tests/worldfixture.hpp"

#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/services/tests/quietbroker.hpp"

#include "base/usererror.hpp"
#include "network/network.hpp"
#include "network/tests/pump.hpp"
#include "world/entity.hpp"

#include <sstream>
#include <vector>

using scntest::TestActor;

namespace
{
// Drives the shared scenario instance from outside: tests create actors through the fixture, which
// registers them as they are made, then compare the ids, race lists, observer calls, scores or
// broker lookups that follow. Expected ids are written as literals, so they depend on a registry
// that starts empty and on the order in which a test creates its actors. Because the scenario
// outlives a test, whatever a test hands it by pointer, such as an observer or a score sheet, has
// to be detached before the local object goes out of scope. State such as an open network session
// or destroyed races is put back at the end for the same reason.
class WorldRegistryTest : public scntest::WorldTest
{
protected:
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
};

// Notes every call, in order.
class NotingObserver : public VLLogScenarioActorObserver
{
public:
    // The call list is held by reference, so several observers can write into one vector and the
    // order between them shows. The vector must outlive the observers.
    explicit NotingObserver(std::string name, std::vector<std::string>& calls) : name_(std::move(name)), calls_(calls) {}
    void actorAdded(VLLogActor* pActor) override { note("added", pActor); }
    void actorRemoved(VLLogActor* pActor) override { note("removed", pActor); }
    // The portal is ignored, so a test may pass null for it. The seconds are cut to a whole
    // number: 3.0 is noted as "left 3".
    void actorLeftViaPortal(VLLogEntryExitPortal*, VLLogActor* pActor, double seconds) override
    {
        note("left " + std::to_string(static_cast<int>(seconds)), pActor);
    }

private:
    // Reads the id from the actor at the moment of the call, so a "removed" note such as "first
    // removed 1" also shows that an actor being deleted still carries its id when observers are
    // told.
    void note(const std::string& what, const VLLogActor* pActor)
    {
        calls_.push_back(name_ + " " + what + " " + std::to_string(pActor->clientData()));
    }
    std::string name_;
    std::vector<std::string>& calls_;
};

// Names races 1 and 2 and gives them different types. Race 3 and "order" are left out on purpose
// for the lookups that must miss.
ctl_pvector<VLLogRaceData> raceNames()
{
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
    return races;
}
} // namespace

// Without a session neither race nor mobility matters: one cursor hands out ids upwards from 1, up
// to but not including actorIdLimit().
TEST_F(WorldRegistryTest, WithoutASessionIdsRunFromOneAndWrapPastTheIdsInUse)
{
    TestActor* pFirst = makeActor("goblin", 1);
    TestActor* pSecond = makeActor("tower", 2);
    TestActor* pThird = makeActor("goblin", 0);
    EXPECT_EQ(pFirst->clientData(), 1u);
    EXPECT_EQ(pSecond->clientData(), 2u);
    EXPECT_EQ(pThird->clientData(), 3u);
    EXPECT_EQ(pFirst->pEntity()->clientData(), 1u) << "the entity carries the id too";

    // Ids allocated here are reserved although no new actor is registered under them, so the loop
    // uses up the rest of the range.
    for (std::uint32_t id = 4; id < VLLogScenarioImpl::actorIdLimit(); ++id)
        ASSERT_EQ(scenario.allocateActorId(pFirst, true), id);
    // Frees id 2 while the cursor stands at the end of the range. The next search wraps to 1,
    // finds it held by the first goblin and settles on 2.
    delete pSecond;
    EXPECT_EQ(scenario.allocateActorId(pFirst, false), 2u) << "wraps past 1, still in use";

    // Clears earlier warnings so that the count of one below belongs to the failed allocation
    // alone.
    BaseUserError::instance().resetCounts();
    EXPECT_EQ(scenario.allocateActorId(pFirst, true), 0u) << "every id is in use";
    EXPECT_EQ(BaseUserError::instance().warningCount(), 1u);
    // Objects draw on the same ids as actors, so an exhausted range gives them 0 as well.
    EXPECT_EQ(scenario.allocateObjectId(nullptr), 0u);
}

TEST_F(WorldRegistryTest, InASessionMobileActorsAndGooeyBlobsTakeTheirRacesBandAndOthersTheHighBand)
{
    // The session must be open before the first actor is made, since an id is chosen on creation
    // and the banded numbering applies only in a session.
    NetNetwork& net = nettest::network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);

    // The order of creation is part of the test, because the bands share one cursor. After the
    // tower takes 2901 the cursor is above race 2's band, so the blob wraps to 301. The cursor is
    // then above race 1's band, so the wolf wraps to 1.
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(makeActor("goblin", 2)->clientData());
    ids.push_back(makeActor("tower", 2)->clientData());
    ids.push_back(makeActor("gooey_blob", 2)->clientData());
    TestActor* pRaceOne = makeActor("wolf", 1);
    ids.push_back(pRaceOne->clientData());
    ids.push_back(makeActor("goblin", 0)->clientData());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{302, 303, 304, 2901, 301, 1, 2902}))
        << "the cursor, above the blob's band and race 1's, wraps to their low ends; race 0's mobile actor "
           "takes the high band";
    // From the cursor above the band the search wraps to 301 again. The blob holds 301 and the
    // goblins 302 to 304, so the second blob gets 305: blobs and mobile actors of a race share one
    // band.
    ids.clear();
    ids.push_back(makeActor("gooey_blob", 2)->clientData());
    EXPECT_EQ(ids.back(), 305u);

    // Race 1's band holds 300 ids: 1 is taken, 299 more fill it.
    for (int i = 0; i < 299; ++i)
        ASSERT_NE(scenario.allocateActorId(pRaceOne, true), 0u) << i;
    BaseUserError::instance().resetCounts();
    EXPECT_EQ(scenario.allocateActorId(pRaceOne, true), 0u);
    EXPECT_EQ(BaseUserError::instance().warningCount(), 1u);
    EXPECT_NE(scenario.allocateObjectId(nullptr), 0u) << "objects take any id";
    // An open session would leave banded ids in force for tests that expect plain numbering from
    // 1.
    net.closeSession();
}

TEST_F(WorldRegistryTest, AnActorMadeWithAnIdKeepsAndReservesItAndFreesItWhenDeleted)
{
    TestActor* pKept = makeActorWithId("goblin", 3, 2);
    EXPECT_EQ(pKept->clientData(), 2u);
    EXPECT_TRUE(scenario.hasActor(2));
    EXPECT_EQ(&scenario.actor(2), pKept);
    EXPECT_EQ(makeActor("goblin", 3)->clientData(), 1u);
    EXPECT_EQ(makeActor("goblin", 3)->clientData(), 3u) << "2 is reserved";
    delete pKept;
    EXPECT_FALSE(scenario.hasActor(2));
    // The limit itself is one past the last valid id, and asking for it must answer false rather
    // than fail.
    EXPECT_FALSE(scenario.hasActor(VLLogScenarioImpl::actorIdLimit()));
    for (std::uint32_t id = 4; id < VLLogScenarioImpl::actorIdLimit(); ++id)
        ASSERT_EQ(scenario.allocateActorId(pKept, true), id);
    // Id 2 was free during the whole loop, but the cursor only moves upwards and reaches it after
    // wrapping; 1 and 3 are still held by the two goblins.
    EXPECT_EQ(scenario.allocateActorId(nullptr, true), 2u) << "freed by the deleted actor";
}

TEST_F(WorldRegistryTest, TheActorKnowsItsTypeRaceAndClass)
{
    struct Case
    {
        const char* className;
        VLLogActor::ActorType type;
        bool mobile;
        bool wizard;
    };
    const Case cases[] = {{"wizard_law", VLLogActor::WIZARD, true, true},
                          {"goblin", VLLogActor::CREATURE, true, false},
                          {"gooey_blob", VLLogActor::ARTIFACT, false, false},
                          {"tower", VLLogActor::ARTIFACT, false, false}};
    for (const Case& c : cases)
    {
        TestActor* pActor = makeActor(c.className, 4);
        EXPECT_EQ(pActor->actorType(), c.type) << c.className;
        EXPECT_EQ(pActor->isMobile(), c.mobile) << c.className;
        EXPECT_EQ(pActor->isImmobile(), !c.mobile) << c.className;
        EXPECT_EQ(pActor->isWizard(), c.wizard) << c.className;
        EXPECT_EQ(pActor->race(), RACE_4) << c.className;
        EXPECT_EQ(pActor->physicalClassName(), c.className);
        EXPECT_EQ(pActor->physicalData().name(), c.className);
        // Compared by address: the actor uses its race's own process object, not one of its own.
        EXPECT_EQ(&pActor->process(), &scenario.raceProcess(4));
        EXPECT_EQ(pActor->process().race(), 4);
    }
}

// A race files a gooey blob in a list of its own and not among its immobile actors, while the
// scenario's overall immobile list does include it. Code that walks a race's immobile actors
// therefore misses blobs.
TEST_F(WorldRegistryTest, EachActorJoinsItsRacesListsByMobilityAndClass)
{
    TestActor* pGoblin = makeActor("goblin", 2);
    TestActor* pBlob = makeActor("gooey_blob", 2);
    TestActor* pShrine = makeActor("shrine", 2);
    TestActor* pTower = makeActor("tower", 2);
    const VLLogIRace& race = scenario.race(2);

    // The comparison is ordered: the race keeps its actors in order of creation.
    EXPECT_EQ(race.allActors(), (ctl_vector<VLLogActor*>{pGoblin, pBlob, pShrine, pTower}));
    EXPECT_TRUE(race.holdsMobileActor(pGoblin));
    EXPECT_TRUE(race.holdsGooeyBlob(pBlob));
    EXPECT_FALSE(race.holdsImmobileActor(pBlob));
    EXPECT_FALSE(race.holdsUsableObject(pBlob));
    EXPECT_TRUE(race.holdsImmobileActor(pShrine));
    EXPECT_TRUE(race.holdsUsableObject(pShrine)) << "the shrine casts spells remotely";
    EXPECT_TRUE(race.holdsImmobileActor(pTower));
    EXPECT_FALSE(race.holdsUsableObject(pTower));
    EXPECT_EQ(scenario.immobileActors().size(), 3u) << "the blob is immobile too";
    EXPECT_EQ(scenario.allActors().size(), 4u);

    // Starts at a value no lookup here returns, so the 0 after the failed search shows that the id
    // is overwritten on a miss.
    std::uint32_t id = 99;
    EXPECT_TRUE(scenario.findActorIdByName("tower", 2, id));
    EXPECT_EQ(id, pTower->clientData());
    EXPECT_FALSE(scenario.findActorIdByName("tower", 3, id));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(race.findActorOfClass("shrine"), pShrine);
    EXPECT_EQ(race.findActorOfClass("wolf"), nullptr);

    // The second call checks that removing an actor that is no longer registered does nothing.
    scenario.removeActor(pShrine);
    scenario.removeActor(pShrine);
    EXPECT_EQ(race.allActors(), (ctl_vector<VLLogActor*>{pGoblin, pBlob, pTower}));
    EXPECT_FALSE(race.holdsUsableObject(pShrine));
    EXPECT_FALSE(scenario.hasActor(pShrine->clientData()));
    EXPECT_EQ(scenario.immobileActors().size(), 2u);
    scenario.race(3).removeActor(pGoblin);
    EXPECT_TRUE(race.holdsMobileActor(pGoblin)) << "race 3 never held it";
    // Removal only unregisters the actor. The object still exists and remains the test's to
    // delete.
    delete pShrine;
}

TEST_F(WorldRegistryTest, AnActorDeletedWhileRegisteredLeavesEveryListAndObserversHearIt)
{
    std::vector<std::string> calls;
    NotingObserver first("first", calls);
    NotingObserver second("second", calls);
    scenario.addActorObserver(&first);
    scenario.addActorObserver(&second);
    TestActor* pTower = makeActor("tower", 5);
    TestActor* pGoblin = makeActor("goblin", 5);
    scenario.notifyActorLeftViaPortal(nullptr, pGoblin, 3.0);
    // Read before the delete, as the pointer cannot be used afterwards.
    const std::uint32_t towerId = pTower->clientData();
    delete pTower;

    // For a given event the observers are called in the order they were added. In "first left 3 2"
    // the 3 is the seconds and the 2 the goblin's id.
    EXPECT_EQ(calls, (std::vector<std::string>{"first added 1", "second added 1", "first added 2", "second added 2",
                                                "first left 3 2", "second left 3 2", "first removed 1",
                                                "second removed 1"}));
    EXPECT_FALSE(scenario.hasActor(towerId));
    EXPECT_EQ(scenario.allActors().size(), 1u);
    EXPECT_TRUE(scenario.immobileActors().empty());
    EXPECT_EQ(scenario.race(5).allActors(), (ctl_vector<VLLogActor*>{pGoblin}));
    EXPECT_TRUE(scenario.race(5).immobileActors().empty());

    calls.clear();
    // Explicit removal tells both observers. The second is still attached when the goblin is
    // deleted, so a repeated notice would show up as an extra entry.
    scenario.removeActor(pGoblin);
    scenario.removeActorObserver(&first);
    delete pGoblin;
    EXPECT_EQ(calls, (std::vector<std::string>{"first removed 2", "second removed 2"}))
        << "a removed actor is no longer observed";
    // The observer is a local, and the scenario would otherwise keep a pointer to it after the
    // test returns.
    scenario.removeActorObserver(&second);
}

TEST_F(WorldRegistryTest, RacesAreFoundByNameAndNoRaceIsAlwaysKnown)
{
    scenario.setRaceNames(raceNames());
    EXPECT_EQ(scenario.raceByName("chaos"), 2);
    // An unknown name gives race 0, and below it gives type AI, so neither answer tells a miss
    // from a real race; raceIsKnown() does.
    EXPECT_EQ(scenario.raceByName("order"), 0);
    EXPECT_EQ(scenario.raceTypeByName("law"), VLLogRaceType::PC);
    EXPECT_EQ(scenario.raceTypeByName("order"), VLLogRaceType::AI);
    EXPECT_TRUE(scenario.raceIsKnown("no_race"));
    EXPECT_TRUE(scenario.raceIsKnown("law"));
    EXPECT_FALSE(scenario.raceIsKnown("Law"));
    EXPECT_TRUE(scenario.raceHasName(1));
    EXPECT_FALSE(scenario.raceHasName(3));
    EXPECT_EQ(scenario.raceName(2), "chaos");

    scenario.setRaceAchievement("chaos", 1);
    scenario.setRaceAchievement("order", 1);
    EXPECT_TRUE(scenario.raceAchieved(2));
    EXPECT_FALSE(scenario.raceAchieved(1));
    EXPECT_EQ(scenario.aiRaces().size(), 8u);
}

TEST_F(WorldRegistryTest, WithoutALocalRaceRaceZeroAnswersAndNoRaceIsLocal)
{
    EXPECT_FALSE(scenario.hasLocalRace());
    // Race 0 is also a valid race number, so callers must ask hasLocalRace() before relying on
    // this.
    EXPECT_EQ(scenario.localRace(), 0);
    EXPECT_FALSE(scenario.localRaceHasController());
    scenario.setLocalRace(3);
    EXPECT_TRUE(scenario.hasLocalRace());
    EXPECT_EQ(scenario.localRace(), 3);
    EXPECT_TRUE(scenario.localRaceHasController());
    EXPECT_EQ(scenario.localController().race(), RACE_3);
}

TEST_F(WorldRegistryTest, DispositionsGoOneWayAndTheScoreSheetRecordsThemByName)
{
    VLLogScoreSheet sheet;
    scenario.setScoreSheet(&sheet);
    // The sheet is keyed by race name, so the names must be set before dispositions can be looked
    // up in it.
    scenario.setRaceNames(raceNames());
    EXPECT_EQ(scenario.disposition(1, 2), Disposition::NEUTRAL);
    EXPECT_EQ(scenario.disposition(1, 1), Disposition::SAME_RACE);
    scenario.setDisposition(1, 2, Disposition::ENEMY);
    EXPECT_EQ(scenario.disposition(1, 2), Disposition::ENEMY);
    EXPECT_EQ(scenario.disposition(2, 1), Disposition::NEUTRAL);
    EXPECT_EQ(sheet.disposition(string("law"), string("chaos")), Disposition::ENEMY);
    scenario.setMutualDisposition(2, 3, Disposition::ALLY);
    // Reads the reverse of the pair as it was passed, which a one-way setting would have left
    // neutral.
    EXPECT_EQ(scenario.disposition(3, 2), Disposition::ALLY);

    // The achievement and the local race must be in place before teardown, which fills the sheet
    // from them: race 1 is local and has achieved its goal, hence a victory. Teardown also
    // detaches the sheet and destroys the races.
    scenario.race(1).setAchievement(1);
    scenario.setLocalRace(1);
    scenario.teardown();
    EXPECT_EQ(sheet.outcome(), VLLogScoreSheet::VICTORY);
    EXPECT_TRUE(sheet.hasRaceScore(string("law")));
    EXPECT_EQ(sheet.raceOfName(string("chaos")), 2);
    EXPECT_FALSE(scenario.hasRaces());
    EXPECT_FALSE(scenario.hasLocalRace());
    EXPECT_EQ(scenario.scoreSheet(), nullptr);
    // Teardown left the shared scenario without races, so they are made again for whatever uses it
    // next.
    scenario.createRaces();
}

TEST_F(WorldRegistryTest, TheDumpCountsTheActorsOfEachRace)
{
    makeActor("goblin", 1);
    makeActor("goblin", 1);
    makeActor("tower", 8);
    std::ostringstream out;
    out << VLLogScenario::instance();
    EXPECT_EQ(out.str(), "VLLogScenario Races: 9\n[0] 0 [1] 2 [2] 0 [3] 0 [4] 0 [5] 0 [6] 0 [7] 0 [8] 1 \n");
}

// A wizard goes into its own tallies whatever its race: killing race 2's wizard leaves kills(2) at
// 0. Likewise two losses, a wizard and a goblin, give one wizard death and one destroyed.
TEST_F(WorldRegistryTest, ScoresCountWizardsApartFromOtherActors)
{
    VLLogScore& score = scenario.raceScore(1);
    TestActor* pWizard = makeActor("wizard_chaos", 2);
    TestActor* pGoblin = makeActor("goblin", 3);
    TestActor* pTower = makeActor("tower", 0);
    score.countKill(*pWizard);
    score.countKill(*pGoblin);
    score.countKill(*pTower);
    EXPECT_EQ(score.wizardKills(), 1);
    EXPECT_EQ(score.kills(3), 1);
    EXPECT_EQ(score.kills(0), 1);
    EXPECT_EQ(score.kills(2), 0);
    score.countLoss(*pWizard);
    score.countLoss(*pGoblin);
    EXPECT_EQ(score.wizardDeaths(), 1);
    EXPECT_EQ(score.destroyed(), 1);
    score.countCreated(*pGoblin);
    score.countCreated(*pTower);
    EXPECT_EQ(score.created(), 2);
    EXPECT_EQ(score.militaryValueCreated(),
              pGoblin->physicalData().generalMilitaryValue() + pTower->physicalData().generalMilitaryValue());
    EXPECT_TRUE(score.changed());
}

TEST_F(WorldRegistryTest, TheBrokerFindsActorsAndCorpsesByWorldId)
{
    TestActor* pGoblin = makeActor("goblin", 1);
    // Starts non-null so that the miss on id 2 shows the out-parameter being cleared and not
    // merely left alone.
    VLLogActor* pFound = pGoblin;
    EXPECT_EQ(VLLogMessageBroker::actorFromId(1, &pFound), pGoblin);
    EXPECT_EQ(VLLogMessageBroker::actorFromId(2, &pFound), nullptr);
    EXPECT_EQ(pFound, nullptr);
    EXPECT_EQ(VLLogMessageBroker::actorFromId(60000, &pFound), nullptr);

    logictest::QuietBroker broker;
    const std::uint8_t attack[] = {0, 18, 0, 0, 0, 1, 0, 0, 0};
    VLLogReceivedMessage message(broker, 0, attack, sizeof attack);
    EXPECT_EQ(VLLogMessageBroker::actorFromMessage(message, &pFound), pGoblin);
    // The same bytes with a stated length of 6 instead of 9: a message too short for the lookup
    // gives null, not an actor.
    VLLogReceivedMessage shortMessage(broker, 0, attack, 6);
    EXPECT_EQ(VLLogMessageBroker::actorFromMessage(shortMessage, &pFound), nullptr);

    // The cast supplies a non-null starting value and is not dereferenced here. Id 1 belongs to a
    // goblin, so the corpse lookup must return null and clear the pointer instead of handing back
    // an object of another kind.
    VLLogCorpse* pCorpse = reinterpret_cast<VLLogCorpse*>(pGoblin);
    EXPECT_EQ(VLLogMessageBroker::worldObjectFromId(1, &pCorpse), nullptr) << "no corpse has the id";
    EXPECT_EQ(pCorpse, nullptr);
}
