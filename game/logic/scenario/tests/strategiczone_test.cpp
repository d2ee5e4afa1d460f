// Strategic zones among demo goblins (military value 50) on the demo level: the round zone's
// circles, the "independent_strategic_zones" block, the manager's queries, the per-race measures
// with the demo's computer profile, the decay of what a race believes, the watches, and the
// race record's saved form.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"

#include "base/tests/recordingreporter.hpp"
#include "game/data/actor.hpp"
#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "navigation/destination.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
// A destination at a fixed point that the actor never steers to.
class StandingGoal : public NavDestination
{
public:
    // The actor goes to the base class; the point is copied here, so the goal stays put whatever
    // happens to the caller's variable.
    StandingGoal(NavMobileActor* pActor, const MexPoint3d& point) : NavDestination(pActor), point_(point) {}
    // Hands back the fixed point and a value-initialised result, and leaves the velocity arguments
    // unwritten, so the goal contributes a place but no movement.
    NavSteerResult steer(const MexPoint3d&, const MexVec2&, MexVec2&, float&, MexPoint3d& point) override
    {
        point = point_;
        return NavSteerResult{};
    }
    // Returning true marks the point as valid. This is how a goblin standing elsewhere can be
    // counted as bound for a zone.
    bool targetPoint(MexPoint3d& point) const override
    {
        point = point_;
        return true;
    }
    bool follows(const W4dEntity&) const override { return false; }

private:
    MexPoint3d point_;
};

// Gives two races for comparison: race 1 is a plain player race, race 2 a computer race with the
// profile "qb1", whose factors the measures below depend on. Tests reach the zones through the
// scenario singleton, so what one adds is visible to its manager at once.
class ZoneTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::PC, 1, "hero");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "qb");
        scenario.race(2).setType(VLLogRaceType::AI);
        scenario.race(2).setAIProfile("qb1");
        setErrorReporter(&reporter_);
        // World time starts at 100, so the decay test's 160 and 220 lie exactly one and two
        // minutes after a sighting made now.
        at(100.0);
    }
    void TearDown() override
    {
        // The installed reporter is a pointer to a member of this fixture, so it is withdrawn
        // before the base tears down and before the member dies.
        clearErrorReporter();
        acttest::MobileWorldTest::TearDown();
    }
    static VLLogIStrategicZonesManager& zones() { return VLLogScenarioImpl::instance().strategicZonesManager(); }
    // Makes the zone on the heap and registers it with the scenario's manager. The pointer is for
    // looking at the zone: no test deletes what it gets from here.
    static VLLogIRoundStrategicZone* zone(float x, float y, float radius, float strength, const char* name)
    {
        auto* pZone = new VLLogIRoundStrategicZone(MexPoint2d(x, y), radius, strength, string(name));
        zones().addZone(pZone);
        return pZone;
    }
    static bool readBlock(const std::string& lines)
    {
        std::istringstream stream("independent_strategic_zones\n{\n" + lines + "}\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("zones.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        return VLLogScenarioImpl::instance().readZonesBlock(tokeniser);
    }
    // Counts reports, not occurrences: a text that holds the fragment twice still counts once. The
    // cast turns count_if's signed result into the unsigned type the expectations compare with.
    std::size_t reportsWith(const std::string& text) const
    {
        return static_cast<std::size_t>(std::count_if(reporter_.texts.begin(), reporter_.texts.end(),
                                                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    // Places the actor at ground height without walking it there. The entity moves first because
    // the navigation actor then takes its position from it; the zones are marked stale last, so
    // that they are worked out from the new place.
    static void moveTo(VLLogMobileActor* pActor, float x, float y)
    {
        pActor->pEntity()->globalTransform(MexTransform3d(MexPoint3d(x, y, groundAt(x, y))));
        pActor->navActor().synchroniseWithEntity();
        pActor->markZonesStale();
    }

    RecordingReporter reporter_;
};

// The hill's centre is (15, 5) and its radius 4, so its border lies at x = 19. The margin's border
// is probed along y: 16 - 5 = 11 from the centre, 7 beyond the radius. Both borders count as
// inside, and 0.01 more does not.
TEST_F(ZoneTest, ARoundZoneHoldsItsBorderAndItsMarginsBorder)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, 4.0f, 250.0f, "hill");
    EXPECT_TRUE(pHill->contains(MexPoint2d(19.0f, 5.0f)));
    EXPECT_FALSE(pHill->contains(MexPoint2d(19.01f, 5.0f)));
    EXPECT_TRUE(pHill->containsWithMargin(MexPoint2d(15.0f, 16.0f)));
    EXPECT_FALSE(pHill->containsWithMargin(MexPoint2d(15.0f, 16.01f)));
    // SetUp adds no race 3, yet asking for its record yields one with the defaults. The reference
    // is kept across the update below, so the record must stay at the same address when its watch
    // is made.
    const VLLogIStrategicZoneRaceData& fresh = pHill->raceData(3);
    EXPECT_TRUE(fresh.active);
    EXPECT_TRUE(fresh.known);
    EXPECT_EQ(fresh.race, 3);
    EXPECT_DOUBLE_EQ(fresh.enemySeenTime, -99999.0);
    EXPECT_EQ(fresh.tracker(), nullptr) << "before the watch";
    // Starting the watches is a side effect of the first update, which is why the tracker is null
    // just above and the watch is set just below.
    EXPECT_EQ(pHill->update(0.01, 0), 2.0);
    EXPECT_TRUE(pHill->watchesStarted());
    ASSERT_NE(fresh.watch(), nullptr);
    // Only the range is pinned down, from 0.5 up to but not including 1.5, so the test holds for
    // whichever interval in it the watch was given.
    EXPECT_GE(fresh.watch()->interval(), 0.5);
    EXPECT_LT(fresh.watch()->interval(), 1.5);
    EXPECT_FLOAT_EQ(fresh.watch()->maxAltitude(), 3.0f);
    EXPECT_FLOAT_EQ(fresh.watch()->circle().radius(), 35.0f);
}

TEST_F(ZoneTest, ZoneLinesReadTheirValuesNamesAndTheRacesThatDoNotUseThem)
{
    // Three cases in one block: a full line, one with only a centre, and one with an unknown
    // keyword. Neither of the last two stops the block, so the result is false and two zones
    // exist.
    EXPECT_FALSE(readBlock("round_zone centre 15 5 radius 4 strength 250 name hill not_used_by hero\n"
                           "round_zone centre 123.4 56\n"
                           "skipped line\n"));
    ASSERT_EQ(zones().zones().size(), 2u);
    const VLLogIStrategicZone& hill = *zones().zones()[0];
    EXPECT_EQ(hill.name(), "hill");
    EXPECT_FLOAT_EQ(hill.radius(), 4.0f);
    EXPECT_FLOAT_EQ(hill.minimumStrength(), 250.0f);
    EXPECT_FALSE(hill.isActiveFor(1));
    EXPECT_TRUE(hill.isActiveFor(2));
    const VLLogIStrategicZone& unnamed = *zones().zones()[1];
    // The made-up name shows the centre in whole numbers: 123.4 appears as 123. The default radius
    // of 5 and strength of 200 follow.
    EXPECT_EQ(unnamed.name(), "zone (123,56)");
    EXPECT_FLOAT_EQ(unnamed.radius(), 5.0f);
    EXPECT_FLOAT_EQ(unnamed.minimumStrength(), 200.0f);
    EXPECT_EQ(reportsWith("2 zones.scn line 4"), 2u) << "radius and strength missing";

    // The short forms c, r and s stand for the long keywords. The unknown race makes the reader
    // return true after finishing its own line: the pit is added, the line after it is not, and
    // the count goes from 2 to 3 instead of 4.
    EXPECT_TRUE(readBlock("round_zone c 1 1 r 2 s 100 name pit not_used_by elves qb\nround_zone c 2 2 r 1 s 1\n"));
    ASSERT_EQ(zones().zones().size(), 3u) << "the zone is made and the block stops";
    EXPECT_FALSE(zones().zones()[2]->isActiveFor(2)) << "the known names still count";
    EXPECT_EQ(reportsWith("1 zones.scn line 3: \"elves\""), 1u);
}

TEST_F(ZoneTest, PotentialCountsADestinationInTheZoneImmediateStrengthOnlyOnceThereAndTwoZonesShare)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, 4.0f, 250.0f, "hill");
    pHill->startWatches();
    // The goblin stands 13 away from the centre on both axes, about 18.4 in all, so it is outside
    // the circle and its margin. Whatever it adds to the zone must come from its destination.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 2.0f, 18.0f, RACE_2);
    ASSERT_FLOAT_EQ(pGoblin->militaryValue(), 50.0f);
    pGoblin->navActor().setDestination(
        NavMobileActor::Destination(new StandingGoal(&pGoblin->navActor(), MexPoint3d(15.0f, 5.0f, 0.0f))));
    // The destination was set directly on the navigation actor, so the actor's zones are marked
    // stale before the rescan reads them.
    pGoblin->markZonesStale();
    pHill->forceRescan(2);
    EXPECT_FLOAT_EQ(pHill->availableStrength(2), 50.0f) << "qb1 always has the zone in view";
    EXPECT_FLOAT_EQ(pHill->availableImmediateStrength(2), 0.0f);
    // A goblin on its way counts among the friendly actors but not among those inside, matching
    // potential 50 against immediate 0.
    EXPECT_EQ(pHill->friendlyActorCount(2), 1);
    EXPECT_EQ(pHill->friendlyInsideCount(2), 0);

    // Without its destination the goblin counts by position alone. At (15, 6) it is 1 from the
    // hill's centre and 2 from the top's, so inside both circles of radius 4 and 3.
    pGoblin->navActor().cancelDestination();
    moveTo(pGoblin, 15.0f, 6.0f);
    // The second zone joins before either rescan, so both see the goblin shared: 50 / 2 = 25 each.
    VLLogIRoundStrategicZone* pTop = zone(15.0f, 8.0f, 3.0f, 100.0f, "top");
    pHill->forceRescan(2);
    pTop->forceRescan(2);
    EXPECT_FLOAT_EQ(pHill->availableImmediateStrength(2), 25.0f) << "half for each of the two zones";
    EXPECT_FLOAT_EQ(pTop->availableStrength(2), 25.0f);
    EXPECT_EQ(pHill->friendlyInsideCount(2), 1);
    EXPECT_TRUE(pHill->isOnlyFriendly(*pGoblin));
}

TEST_F(ZoneTest, TheComputerProfilesMeasuresAtTheHill)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, 4.0f, 250.0f, "hill");
    VLLogIStrategicZoneRaceData& qb = pHill->raceData(2);
    // Figures as a rescan would leave them; no rescan is due.
    qb.rescanTime = 1e9;
    // The required strength is the larger of the scaled minimum and the believed enemy: 300 with
    // no enemy, and 400 once 400 is believed, since that exceeds 300.
    EXPECT_FLOAT_EQ(pHill->requiredStrength(2), 300.0f) << "1.2 x 250";
    qb.believedEnemyStrength = 400.0f;
    EXPECT_FLOAT_EQ(pHill->requiredStrength(2), 400.0f);
    // The next two checks sit on either side of a strict comparison. 90 is below 0.9 x 101 = 90.9,
    // so the zone is outmatched; against 0.9 x 100 = 90 it is equal, and equal is not outmatched.
    qb.friendlyPotentialStrength = 90.0f;
    qb.believedEnemyStrength = 101.0f;
    EXPECT_TRUE(pHill->isOutmatched(2, 0.0f)) << "0.9 x 101 = 90.9";
    qb.believedEnemyStrength = 100.0f;
    EXPECT_FALSE(pHill->isOutmatched(2, 0.0f));
    qb.believedEnemyStrength = 0.0f;
    // With no enemy believed, the required strength is 300 again. Here equality is enough: 90 just
    // meets the threshold of 90, while 80 falls short.
    EXPECT_TRUE(pHill->isAcceptablyHeldWith(2, 0.0f)) << "300 x 0.3 = 90";
    qb.friendlyPotentialStrength = 80.0f;
    EXPECT_FALSE(pHill->isAcceptablyHeldWith(2, 0.0f));
    EXPECT_TRUE(pHill->isUnderStrengthWith(2, 0.0f));
    // The second argument is strength added on top of what is there: 80 + 220 = 300, exactly the
    // requirement, so nothing is left over.
    EXPECT_FLOAT_EQ(pHill->surplusWith(2, 220.0f), 0.0f);
    // Adding an actor's strength lowers what is available: 80 - 50 = 30. The goblin's place at the
    // centre adds nothing, because no rescan is due to find it.
    pHill->addActorStrength(*makeMobile("goblin", 15.0f, 5.0f, RACE_2));
    EXPECT_FLOAT_EQ(pHill->availableStrength(2), 30.0f) << "a goblin of 50 committed";
}

TEST_F(ZoneTest, UnseenBeliefsHalveEveryMinuteAndAFreshRecordKnowsNothing)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, 4.0f, 250.0f, "hill");
    VLLogIStrategicZoneRaceData& hero = pHill->raceData(1);
    hero.rescanTime = 1e9;
    // The zone must be out of view for this test, since the decay concerns beliefs that no
    // sighting refreshes.
    EXPECT_FALSE(pHill->isInView(1)) << "the hero has nobody near";
    EXPECT_FLOAT_EQ(pHill->enemyStrength(1), 0.0f) << "never seen";
    hero.believedEnemyStrength = 80.0f;
    // Stamps the sighting with the current time, 100, from which the decay is counted. The belief
    // is set by hand because the stamp alone carries no strength.
    pHill->markSeen(1);
    at(160.0);
    EXPECT_FLOAT_EQ(pHill->enemyStrength(1), 40.0f);
    // Two minutes after the sighting 80 has become 20. The reading at 160 does not compound with
    // this one; halving its 40 for the full two minutes would give 10.
    at(220.0);
    EXPECT_FLOAT_EQ(pHill->enemyStrength(1), 20.0f);
    // Puts back the "never seen" time. Counted as an age, it would mean over 1600 halvings, so the
    // stored 80 reads as nothing.
    hero.enemySeenTime = -99999.0;
    EXPECT_FLOAT_EQ(pHill->enemyStrength(1), 0.0f);

    // The stamp is static and starts from whatever earlier calls left, so the loop steps it until
    // it stands at its last value. The step after 9999 gives 1, not 0 or 10000.
    while (VLLogIStrategicZonesManager::scanStamp() != 9999)
        VLLogIStrategicZonesManager::nextScanStamp();
    EXPECT_EQ(VLLogIStrategicZonesManager::nextScanStamp(), 1u);
}

TEST_F(ZoneTest, AZoneInactiveForARaceIsSkippedByEveryQueryAndItsFiguresAreZero)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, 4.0f, 250.0f, "hill");
    makeMobile("goblin", 15.0f, 5.0f, RACE_2);
    // Sets a baseline of 50 while the zone is active, so the zero at the end can only come from
    // making it inactive.
    pHill->forceRescan(2);
    EXPECT_FLOAT_EQ(pHill->availableStrength(2), 50.0f);
    pHill->setInactiveFor(2, true);
    const MexPoint2d top(15.0f, 5.0f);
    VLLogIStrategicZonesManager::Zones found;
    zones().knownZonesAt(top, found, 2);
    zones().zonesContaining(top, found, 2);
    zones().zonesNear(10.0f, top, found, 2);
    zones().safeKnownZones(found, 2);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(zones().countKnownZonesAt(top, 2), 0);
    EXPECT_EQ(zones().countKnownZonesWithMargin(top, 2), 0);
    // The flag belongs to one race: race 1 still finds the same zone at the same point.
    EXPECT_EQ(zones().countKnownZonesAt(top, 1), 1);
    // The goblin has not moved, but a rescan of an inactive zone clears the old 50 and does not
    // look for actors again.
    pHill->forceRescan(2);
    EXPECT_FLOAT_EQ(pHill->availableStrength(2), 0.0f) << "cleared and not rescanned";
    EXPECT_EQ(pHill->friendlyActorCount(2), 0);
}

TEST_F(ZoneTest, AWatchListsOnlyTheRacesOwnActorsAndDropsOneThatChangesRace)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, 4.0f, 250.0f, "hill");
    VLLogMobileActor* pHero = makeMobile("goblin", 14.0f, 5.0f, RACE_1);
    VLLogMobileActor* pRaider = makeMobile("goblin", 16.0f, 5.0f, RACE_2);
    pHill->startWatches();
    // Ten seconds pass, more than the longest interval a watch may have, so the navigation update
    // that follows is due to fill the lists.
    at(110.0);
    VLLogScenario::instance().navigation().update();
    const VLLogIStrategicZoneRaceData& hero = pHill->raceData(1);
    ASSERT_EQ(hero.watchedActors().size(), 1u);
    EXPECT_EQ(hero.watchedActors()[0], pHero);
    ASSERT_EQ(pHill->raceData(2).watchedActors().size(), 1u);
    EXPECT_EQ(pHill->raceData(2).watchedActors()[0], pRaider);
    EXPECT_TRUE(pHill->isInView(1)) << "the hero's goblin sees the centre";

    // The race changes first and the observers hear of it second, so that whoever reacts to the
    // notice already reads race 2. The list empties on the notice itself, with no navigation
    // update in between.
    pHero->physicalActor().setRace(RACE_2);
    pHero->notifyObservers(1, VLLogActor::RACE_CHANGED);
    EXPECT_TRUE(hero.watchedActors().empty());
}

TEST_F(ZoneTest, SavedZonesComeBackWithTheirRecordsAndStartTheirWatchesAgain)
{
    // The saved manager holds its zones as objects to be made anew, so their class is registered
    // before the streams are used.
    Persistence::instance().registerClass<VLLogIRoundStrategicZone>();
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, 4.0f, 250.0f, "hill");
    zone(5.0f, 15.0f, 2.0f, 100.0f, "dell")->setInactiveFor(2, true);
    pHill->raceData(2).believedEnemyStrength = 75.0f;
    pHill->startWatches();
    std::ostringstream target(std::ios::binary);
    {
        // The inner scope ends the output stream before the text is taken from the target.
        PerOstream out(target);
        out << zones();
    }
    // A second manager, apart from the scenario's, receives the zones, so the test has to delete
    // them itself at the end.
    VLLogIStrategicZonesManager loaded;
    {
        std::istringstream source(target.str(), std::ios::binary);
        PerIstream in(source);
        in >> loaded;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_EQ(loaded.zones().size(), 2u);
    VLLogIStrategicZone& hill = *loaded.zones()[0];
    EXPECT_EQ(hill.name(), "hill");
    EXPECT_FLOAT_EQ(hill.radius(), 4.0f);
    EXPECT_FLOAT_EQ(hill.minimumStrength(), 250.0f);
    EXPECT_FLOAT_EQ(hill.raceData(2).believedEnemyStrength, 75.0f);
    // The hill's watches were running when it was saved, but that state is not restored; the first
    // update starts them afresh.
    EXPECT_FALSE(hill.watchesStarted());
    EXPECT_FALSE(loaded.zones()[1]->isActiveFor(2));
    EXPECT_EQ(hill.update(0.01, 0), 2.0);
    EXPECT_TRUE(hill.watchesStarted()) << "at the first update after the load";

    // The process is found through a zone, so its address is taken while the hill still exists.
    // The zones go first and the process they belong to last.
    SimProcess* pProcess = &hill.process();
    for (VLLogIStrategicZone* pZone : loaded.zones())
        delete pZone;
    delete pProcess;
}

TEST_F(ZoneTest, ASavedRaceRecordKeepsItsNineValues)
{
    Persistence::instance().registerClass<VLLogIStrategicZoneRaceData>();
    // Each field gets a value other than its default, so a field that was not restored would show.
    // The last three set below, the two schedule times and the estimate, are outside the nine and
    // come back as 0.
    VLLogIStrategicZoneRaceData record(4);
    record.active = false;
    record.known = false;
    record.friendlyPotentialStrength = 12.5f;
    record.friendlyImmediateStrength = 7.5f;
    record.friendlyCount = 3;
    record.friendlyInsideCount = 2;
    record.believedEnemyStrength = 99.0f;
    record.enemySeenTime = 42.0;
    record.rescanTime = 50.0;
    record.nextUpdateTime = 60.0;
    record.estimatedEnemyStrength = 5.0f;
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << &record;
    }
    VLLogIStrategicZoneRaceData* pLoaded = nullptr;
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    in >> pLoaded;
    ASSERT_FALSE(in.failed()) << in.errorText();
    EXPECT_EQ(pLoaded->race, 4);
    EXPECT_FALSE(pLoaded->active);
    EXPECT_FALSE(pLoaded->known);
    EXPECT_FLOAT_EQ(pLoaded->friendlyPotentialStrength, 12.5f);
    EXPECT_FLOAT_EQ(pLoaded->friendlyImmediateStrength, 7.5f);
    EXPECT_EQ(pLoaded->friendlyCount, 3);
    EXPECT_EQ(pLoaded->friendlyInsideCount, 2);
    EXPECT_FLOAT_EQ(pLoaded->believedEnemyStrength, 99.0f);
    EXPECT_DOUBLE_EQ(pLoaded->enemySeenTime, 42.0);
    EXPECT_DOUBLE_EQ(pLoaded->rescanTime, 0.0) << "not saved";
    EXPECT_DOUBLE_EQ(pLoaded->nextUpdateTime, 0.0);
    EXPECT_FLOAT_EQ(pLoaded->estimatedEnemyStrength, 0.0f);
    std::ostringstream print;
    print << *pLoaded;
    // The printed form is a summary: race, active flag, counts and times are left out.
    EXPECT_EQ(print.str(), "Known? no\nFriendly potential strength: 12.5\nFriendly immediate strength: 7.5\n"
                           "Believed enemy strength: 99\n");
    delete pLoaded;
}
} // namespace
