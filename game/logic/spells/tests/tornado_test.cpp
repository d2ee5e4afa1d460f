// The tornado on the demo level: the beacon's sweeps and who it catches, the ride to the centre,
// up the spiral and down at the drop point, a ride rebuilt after a load, the saved beacon, and
// the catch received from another player.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/tornadobeacon.hpp"
#include "game/logic/spells/tornadoride.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tornadoride.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/spellmessages.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/data/key.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using acttest::load;
using acttest::saved;

// Puts a beacon or a direct catch on the demo level at a known time and reads the victims back
// through their activity, their ride and the position of their entity. The clock moves when a test
// moves it: at() alone changes where a plan puts an entity, while eventsAt() also runs what has
// fallen due, such as the release or the ground impact. A test that wants a position therefore
// needs just at() and where(), and one that wants a change of activity needs eventsAt().
class TornadoTest : public spelltest::SpellWorldTest
{
protected:
    void SetUp() override
    {
        SpellWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()),
                                             true);
        vlLogRegisterPersistentClasses();
        // The pointer leads into the store and is not a copy. The saved-beacon test relies on that
        // when it compares addresses to show that a loaded beacon found the same spell data again.
        pTornado_ = VLPhysSpellDataStore::instance().spellData("tornado");
        // A fatal failure in SetUp keeps the test body from running, so beaconAt() can dereference
        // the pointer without a check of its own.
        ASSERT_NE(pTornado_, nullptr);
        // Nobody saves unless a test says so.
        VLPhysSavingThrowTable::instance().set("tornado", 0);
        // The tests count events, so those left by the set-up have to go before a body starts.
        SimManager::instance().clearEvents();
        // Times in the tests are counted from here: a beacon lasts 8 s, so one made at once ends
        // at 18.0.
        at(10.0);
    }

    // The last argument is the race of the caster, race 1. The beacon stands on the terrain
    // because the distances to the centre are measured in three dimensions.
    VLLogITornadoBeacon* beaconAt(float x, float y)
    {
        return VLLogITornadoBeacon::create(MexPoint3d(x, y, groundAt(x, y)), *pTornado_, 1);
    }

    // Plans are applied once a frame: a new frame first.
    static MexPoint3d where(const VLLogActor& actor)
    {
        W4dManager::instance().render();
        return actor.pEntity()->globalTransform().position();
    }

    // The heading of the entity's x axis about z.
    static double heading(const VLLogActor& actor)
    {
        W4dManager::instance().render();
        MexVec3 x;
        actor.pEntity()->globalTransform().xBasis(x);
        // The angle jumps by a full turn where it passes pi, so two headings must be compared
        // through turn() and not by plain subtraction.
        return std::atan2(x.y(), x.x());
    }

    // The time is set first because the manager judges what is due by the current time. Events
    // that fell due during an earlier plain at() are run here as well.
    static void eventsAt(double t)
    {
        at(t);
        SimManager::instance().executeDueEvents();
    }

    const VLPhysSpellData* pTornado_ = nullptr;
};

// The difference of two headings in (-pi, pi].
double turn(double from, double to)
{
    // The remainder is taken to the nearest multiple of a full turn, which picks the short way
    // round. From 3.0 to -3.0 the plain difference is -6.0, and the result is about 0.28.
    return std::remainder(to - from, 2.0 * std::numbers::pi);
}

// The goblin that is caught stands 2 from the centre. The others each miss one condition: no race,
// already teleporting, 8 away where the reach is 6, or not mobile. A spared actor thus points to
// the one rule that spared it.
TEST_F(TornadoTest, TheBeaconSweepsUntilItsEndAndCatchesOnlyMobileActorsOfPlayersThatMayBeCarried)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 10.0f, RACE_2);
    VLLogMobileActor* pWild = makeMobile("goblin", 10.0f, 12.0f, NO_RACE);
    VLLogMobileActor* pBusy = makeMobile("goblin", 8.0f, 10.0f, RACE_2);
    VLLogMobileActor* pFar = makeMobile("goblin", 18.0f, 10.0f, RACE_2);
    VLLogImmobileActor* pShrine = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_2), "shrine",
                                                     MexTransform3d(MexPoint3d(10.0f, 8.0f, groundAt(10.0f, 8.0f))),
                                                     10, VLLogActor::ARTIFACT, &pShrine));
    // This must be set before the first sweep. That it is still the activity afterwards shows that
    // the catch did not overwrite it.
    pBusy->setActivity(VLLogActivityCode::TELEPORTING);

    VLLogITornadoBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    EXPECT_DOUBLE_EQ(pBeacon->endTime(), 18.0);
    EXPECT_FALSE(pBeacon->isRemote());
    ASSERT_NE(pBeacon->tornadoEntity(), nullptr) << "the demo's tornado model";
    // The value returned is the wait until the next update, and it stays 1.0 even on the update
    // that finds the beacon past its end.
    EXPECT_DOUBLE_EQ(pBeacon->update(0.0, 0), 1.0);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::CARRIED);
    ASSERT_NE(pGoblin->tornadoRide(), nullptr);
    // The victim remembers the race of the beacon, not its own.
    EXPECT_EQ(pGoblin->lastEnchanterRace(), RACE_1);
    // The casts give the list one element type; without them the mix of mobile and immobile
    // pointers would not deduce.
    for (const VLLogActor* pSpared : {static_cast<VLLogActor*>(pWild), static_cast<VLLogActor*>(pFar),
                                      static_cast<VLLogActor*>(pShrine)})
        EXPECT_EQ(pSpared->activity(), VLLogActivityCode::NONE) << pSpared->clientData();
    EXPECT_EQ(pBusy->activity(), VLLogActivityCode::TELEPORTING);

    // One sweep a second while the world time has not passed the end; dead at the first update after.
    for (double t = 11.0; t <= 18.0; t += 1.0)
    {
        at(t);
        EXPECT_DOUBLE_EQ(pBeacon->update(0.0, 0), 1.0);
        EXPECT_FALSE(pBeacon->isDead()) << t;
    }
    // The end itself still counts as alive: the update at 18.0 swept, and the one at 18.5 marks
    // the beacon dead. The mark does not free it, so the test can go on using the pointer and
    // deletes it below.
    at(18.5);
    EXPECT_DOUBLE_EQ(pBeacon->update(0.0, 0), 1.0);
    EXPECT_TRUE(pBeacon->isDead());

    W4dDeletionQueue& deletions = W4dDeletionQueue::instance();
    at(30.0);
    // Run once before counting, so that whatever was already due is gone and the later sizes
    // differ by the funnel alone. The comparison is with this count and not with zero, since the
    // queue may hold entries of others.
    deletions.update();
    const std::size_t queued = deletions.size();
    delete pBeacon;
    EXPECT_GT(deletions.size(), queued) << "the funnel fades before it goes";
    at(30.99);
    deletions.update();
    EXPECT_GT(deletions.size(), queued);
    at(31.01);
    deletions.update();
    EXPECT_EQ(deletions.size(), queued) << "gone when its 1.0 s fade is over";
}

TEST_F(TornadoTest, AnActorThatSavesIsImmuneForTheBeaconsLifetimeAndIsNotRolledAgain)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 10.0f, RACE_2);
    // A value of 100 makes the throw succeed for certain and 0 makes it fail for certain, which
    // takes chance out of the test.
    VLPhysSavingThrowTable::instance().set("tornado", 100);
    VLLogITornadoBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    pBeacon->update(0.0, 0);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    EXPECT_TRUE(pGoblin->savingThrowStillValid(vlPhysKey("tornado")));

    // The immunity holds: with the throw now always failing the goblin is still not caught.
    VLPhysSavingThrowTable::instance().set("tornado", 0);
    // The throw was made at 10.0 and protects for 8 s, so at 17.9 it still holds. At 18.0 it has
    // lapsed while the beacon, whose end is inclusive, has one sweep left; that sweep is the one
    // that catches.
    at(17.9);
    pBeacon->update(0.0, 0);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    at(18.0);
    pBeacon->update(0.0, 0);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::CARRIED) << "8 s later the immunity is over";
    pBeacon->isDead(true);
}

TEST_F(TornadoTest, AVictimCaughtTooLateIsOnlyPulledToTheCentreAndReleasedThere)
{
    // At the edge, 6 of 6 from the centre: 2.5 × 6 / 6 = 2.5 s to the centre.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 16.0f, 10.0f, RACE_2);
    const MexPoint3d centre(10.0f, 10.0f, groundAt(10.0f, 10.0f));
    at(16.0);
    // Made at 16.0, the beacon ends at 24.0. At 22.0 it has 2.0 s left, less than the 2.5 s the
    // goblin needs to reach the centre.
    VLLogITornadoBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    at(22.0); // 2.0 s before the end
    // Measured from the entity and not taken as 6, because a difference in ground height lengthens
    // the pull a little and the ride's duration follows the real distance.
    const float start = where(*pGoblin).euclideanDistance(centre);
    pBeacon->update(0.0, 0);
    ASSERT_NE(pGoblin->tornadoRide(), nullptr);
    // A copy, because the actor drops its ride at the release and the pointer is null from then
    // on, while the times are still needed.
    const VLLogTornadoActorPersistenceDetailsI ride = *pGoblin->tornadoRide();
    EXPECT_NEAR(ride.duration(), 2.5 * start / 6.0, 1e-4);
    // Zero in both end times marks a ride that has no spiral and no fall. Code that reads these
    // times must take zero as "no such phase" and not as a moment in the past.
    EXPECT_DOUBLE_EQ(ride.approachEndTime(), 0.0) << "not carried";
    EXPECT_DOUBLE_EQ(ride.circleEndTime(), 0.0);
    EXPECT_TRUE(pGoblin->isThinkDelayed());

    // The release comes at about 24.5, after the beacon's own end, and the beacon is not updated
    // in between. The ride therefore finishes by its event and does not need the beacon.
    eventsAt(22.0 + ride.duration() - 0.01);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::CARRIED);
    eventsAt(22.0 + ride.duration() + 0.01);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    EXPECT_EQ(pGoblin->tornadoRide(), nullptr);
    EXPECT_NEAR(where(*pGoblin).x(), centre.x(), 1e-3);
    EXPECT_NEAR(where(*pGoblin).y(), centre.y(), 1e-3);
    pBeacon->isDead(true);
}

TEST_F(TornadoTest, ACarriedGoblinCirclesUpTheSpiralFallsAtItsDropPointAndStandsUp)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 16.0f, 10.0f, RACE_2);
    const MexPoint3d centre(10.0f, 10.0f, groundAt(10.0f, 10.0f));
    const MexPoint3d here = where(*pGoblin);
    // The pull takes 2.5 s from the edge at 6 and proportionally less from nearer in; from 3 it
    // would be 1.25 s.
    const double toCentre = 2.5 * here.euclideanDistance(centre) / 6.0;
    std::vector<VLLogTornadoVictim> victims(1);
    // A victim is named by its client data, not by a pointer. With hasPoint set, the catch uses
    // the drop point given here, so the test can tell in advance where the goblin will come down.
    victims[0].id = pGoblin->clientData();
    victims[0].hasPoint = true;
    tornadoDropPoint(&victims[0].point, *pGoblin);
    const MexPoint3d drop = victims[0].point;
    const LevelInGame& level = *VLLogScenario::instance().gameData().level();
    // The point is not known beforehand, so the test checks the margin of a twentieth along each
    // side. On a level 40 long, x would have to lie between 2 and 38.
    EXPECT_GE(drop.x(), 0.05 * level.xLength());
    EXPECT_LE(drop.x(), 0.95 * level.xLength());
    EXPECT_GE(drop.y(), 0.05 * level.yLength());
    EXPECT_LE(drop.y(), 0.95 * level.yLength());
    const float ground = level.terrainHeight(drop.x(), drop.y());
    EXPECT_NEAR(drop.z(), ground + 6.0f, 1e-4) << "\"vanishingheight\" above the terrain";

    // Called without a beacon: the centre, the victims and the race are enough to build a complete
    // ride.
    tornadoCatchActors(centre, victims, 1);
    ASSERT_NE(pGoblin->tornadoRide(), nullptr);
    const VLLogTornadoActorPersistenceDetailsI ride = *pGoblin->tornadoRide();
    // 2.5 to the centre (the edge goblin), 1 s of spiral, 1 s of fall, 2 s lying, 1.5 s standing up.
    EXPECT_NEAR(ride.duration(), toCentre + 1.0 + 1.0 + 2.0 + 1.5, 1e-4);
    // The duration is a length, but the two end times are world times. Here they are about 12.5
    // and 13.5.
    EXPECT_NEAR(ride.approachEndTime(), 10.0 + toCentre, 1e-4);
    EXPECT_NEAR(ride.circleEndTime(), 10.0 + toCentre + 1.0, 1e-4);
    EXPECT_EQ(SimManager::instance().eventCount(), 2u) << "TORNADO_FINISH and GROUND_IMPACT";

    // 36 keys 1/36 s apart: radius and height grow by 1/12 and 1/6 a key (each coordinate within a
    // third of the radius), the heading turns by twice the orbit's -30 degrees.
    double lastHeading = 0.0;
    for (int k = 0; k < 36; ++k)
    {
        // Sampling falls exactly on the keys, so interpolation between them plays no part. At k =
        // 12 the radius is 1 and the height 2, with a tolerance of about 0.47 across and 0.33 in
        // height; at k = 0 the radius is zero and the goblin must be at the centre.
        at(10.0 + toCentre + k / 36.0);
        const MexPoint3d p = where(*pGoblin);
        const double radius = k / 12.0;
        const double dx = p.x() - centre.x();
        const double dy = p.y() - centre.y();
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), radius, radius / 3.0 * std::sqrt(2.0) + 1e-3) << k;
        EXPECT_NEAR(p.z(), centre.z() + k / 6.0, radius / 3.0 + 1e-3) << k;
        const double h = heading(*pGoblin);
        // The first key has no predecessor to turn from. After it the goblin turns by -60 degrees
        // a key, six full turns over the spiral, which is why the headings wrap.
        if (k > 0)
        {
            EXPECT_NEAR(turn(lastHeading, h), -std::numbers::pi / 3.0, 1e-3) << k;
        }
        lastHeading = h;
    }
    // Across to the drop point within one step, then down in 1 s.
    at(10.0 + toCentre + 1.0);
    EXPECT_NEAR(where(*pGoblin).x(), drop.x(), 1e-3);
    EXPECT_NEAR(where(*pGoblin).z(), drop.z(), 1e-3);
    // Read before eventsAt(), because the plain at() above has not yet run the impact even though
    // the clock has moved.
    const std::int32_t hitPoints = pGoblin->hitPoints();
    // The spiral ends at about 13.5 and the fall 1 s later; the extra 0.001 puts the clock just
    // past the impact so that its event is due.
    eventsAt(10.0 + toCentre + 2.0 + 0.001);
    EXPECT_NEAR(where(*pGoblin).z(), ground, 1e-3);
    EXPECT_LT(pGoblin->hitPoints(), hitPoints) << "the ground impact";
    // Reaching the ground does not free the victim. It stays carried for the 2 s it lies and the
    // 1.5 s it takes to stand.
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::CARRIED);

    eventsAt(10.0 + ride.duration() - 0.01);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::CARRIED) << "standing up";
    eventsAt(10.0 + ride.duration() + 0.01);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    EXPECT_FALSE(pGoblin->isRiding());
    EXPECT_FALSE(pGoblin->pEntity()->hasIntersectingDomains());
}

TEST_F(TornadoTest, ARideSavedMidRiseGoesOnUpAndFallsWithoutASecondImpact)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    const MexPoint3d centre(10.0f, 10.0f, groundAt(10.0f, 10.0f));
    std::vector<VLLogTornadoVictim> victims(1);
    victims[0].id = pGoblin->clientData();
    victims[0].hasPoint = true;
    tornadoDropPoint(&victims[0].point, *pGoblin);
    tornadoCatchActors(centre, victims, 1);
    // Copied because the goblin and its ride are deleted before the times are used again.
    const VLLogTornadoActorPersistenceDetailsI ride = *pGoblin->tornadoRide();
    // From a distance of 3 the pull takes 1.25 s, so the spiral runs from about 11.25 to 12.25 and
    // the save falls at 11.75, about 3 above the centre.
    const double halfRisen = ride.approachEndTime() + 0.5;

    at(halfRisen);
    const MexPoint3d saidWhere = where(*pGoblin);
    // Saved through the base type because load() below fills a pointer of that type; the dynamic
    // cast then shows that the real class came back.
    const std::string bytes = saved(static_cast<const VLLogActor*>(pGoblin));
    deleteWithProcess(pGoblin);
    // Cleared after the deletion and before the load, so that the count of zero further down
    // speaks for the load alone.
    SimManager::instance().clearEvents();

    // The order matters: old registrations go first, the bytes are read, the references are fixed
    // up, and finishLoad() comes last, before anything is asked of the actor.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogMobileActor*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->activity(), VLLogActivityCode::CARRIED);
    EXPECT_EQ(SimManager::instance().eventCount(), 0u) << "the saved events stand; none is added";
    EXPECT_NEAR(where(*pBack).z(), saidWhere.z(), 1e-3) << "resumed from where it was";

    // Up the rest of the spiral, then down at a drop point of its own.
    at(ride.circleEndTime() - 0.05);
    // Climbing 6 a second for 0.45 s gains 2.7. Even if the wobble of a third of the radius, 0.5
    // at the save and 0.95 here, worked fully against it, about 1.25 would remain, more than the
    // 1.0 asked for.
    EXPECT_GT(where(*pBack).z(), saidWhere.z() + 1.0f);
    at(ride.circleEndTime() + 1.0 + 0.01);
    const MexPoint3d landed = where(*pBack);
    // The height is compared with the ground under the place where it landed, because that place
    // need not be the one drawn before the save.
    EXPECT_NEAR(landed.z(), groundAt(landed.x(), landed.y()), 1e-2);
    EXPECT_TRUE(pBack->isThinkDelayed());
    deleteWithProcess(pRead);
}

TEST_F(TornadoTest, ASavedBeaconReadsBackWithItsSpellAndADamagedOneIsRefused)
{
    VLLogITornadoBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    const std::string bytes = saved(static_cast<const SimActor*>(pBeacon));
    delete pBeacon;

    SimActor* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    auto* pBack = dynamic_cast<VLLogITornadoBeacon*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_DOUBLE_EQ(pBack->endTime(), 18.0);
    EXPECT_EQ(pBack->centre(), MexPoint3d(10.0f, 10.0f, groundAt(10.0f, 10.0f)));
    EXPECT_EQ(pBack->race(), 1);
    EXPECT_EQ(&pBack->spell(), pTornado_);
    ASSERT_NE(pBack->tornadoEntity(), nullptr);
    EXPECT_TRUE(pBack->tornadoEntity()->visible());
    // Writing the loaded beacon again must give the same bytes, which covers the fields that have
    // no check of their own above.
    EXPECT_EQ(saved(static_cast<const SimActor*>(pBack)), bytes);
    // The process is reached through the beacon, so it is fetched before the beacon goes and
    // deleted after it.
    SimProcess* pProcess = &pBack->process();
    delete pBack;
    delete pProcess;

    // The spell's name is the last field: another name of the same length, and a length past the end.
    const std::string name = "tornado";
    const std::size_t offset = bytes.rfind(name);
    ASSERT_NE(offset, std::string::npos);
    std::string unknown = bytes;
    // Both names have seven letters, so the length and the layout stay valid and what fails is the
    // search for the spell.
    unknown.replace(offset, name.size(), "typhoon");
    std::string longer = bytes;
    // The length stands in the four bytes before the text. Its 7 becomes 112, more than is left,
    // since the name ends the data.
    longer[offset - 4] = '\x70';
    for (const std::string& damaged : {unknown, longer})
    {
        SimActor* pDamaged = nullptr;
        // An empty string from load() means success, so a refusal shows as some message.
        EXPECT_NE(load(damaged, pDamaged), "");
    }
}

// A catch received from the players of a session: applied only from the driver of the tornado's
// race, with the drop points it names.
class TornadoCatchMessageTest : public TornadoTest
{
protected:
    // Both networks are singletons. A session left open, or race 1 left remote, would carry over
    // into the next test and turn its beacons remote.
    void TearDown() override
    {
        TornadoTest::TearDown();
        NetNetwork::instance().closeSession();
        VLLogNetwork::instance().setLocalRace(1, true);
    }
    // Sends the catch as written bytes through the broker, so the check of the sender and the
    // reading of the message are both exercised. It returns nothing because a fatal assertion
    // needs a void function.
    void receive(std::uint32_t sender, const std::vector<VLLogCaughtActor>& caught, std::int32_t race)
    {
        VLLogMessageBuffer buffer;
        const VLLogMessageWriter out =
            vlLogWriteTornadoCatch(buffer, MexPoint3d(10.0f, 10.0f, groundAt(10.0f, 10.0f)), race, caught.data(),
                                   caught.size());
        ASSERT_TRUE(out.ok());
        broker.messageReceived(sender, out.data(), static_cast<std::uint32_t>(out.length()));
    }

    logictest::TestBroker broker;
};

TEST_F(TornadoCatchMessageTest, OnlyTheTornadoRacesDriverIsHeardAndItsDropPointsAreUsed)
{
    ASSERT_TRUE(logictest::hostSession());
    const std::uint32_t client = NetNetwork::instance().localPlayerId() + 1;
    // With race 1 no longer local, a beacon of that race counts as remote, and the client is
    // registered as the driver of that race and no other.
    VLLogNetwork::instance().setLocalRace(1, false);
    broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(1));
    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 10.0f, RACE_2);
    VLLogMobileActor* pOther = makeMobile("goblin", 8.0f, 10.0f, RACE_2);
    // A fixed point chosen by the test: coming down exactly here shows that the receiver did not
    // draw a point of its own.
    const MexPoint3d drop(30.0f, 20.0f, groundAt(30.0f, 20.0f) + 6.0f);
    std::vector<VLLogCaughtActor> caught(2);
    caught[0].id = pGoblin->clientData();
    caught[0].hasPoint = true;
    caught[0].point = drop;
    // No point is given for this one, and that alone makes the difference between being pulled in
    // and being carried up.
    caught[1].id = pOther->clientData();

    receive(client, caught, 2);
    EXPECT_EQ(broker.droppedCount(), 1u) << "the client does not drive race 2";
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);

    // A remote beacon of race 1 never sweeps here.
    VLLogITornadoBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    EXPECT_TRUE(pBeacon->isRemote());
    // The goblin stands 2 from the centre with a throw that fails, so a local beacon would catch
    // it on this very update.
    pBeacon->update(0.0, 0);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);

    receive(client, caught, 1);
    // Still the one drop from before: this message differs from the refused one in its race alone,
    // and it was accepted.
    EXPECT_EQ(broker.droppedCount(), 1u);
    ASSERT_EQ(pGoblin->activity(), VLLogActivityCode::CARRIED);
    ASSERT_EQ(pOther->activity(), VLLogActivityCode::CARRIED);
    EXPECT_DOUBLE_EQ(pOther->tornadoRide()->approachEndTime(), 0.0) << "only pulled in";
    const VLLogTornadoActorPersistenceDetailsI& ride = *pGoblin->tornadoRide();
    at(ride.circleEndTime());
    EXPECT_NEAR(where(*pGoblin).x(), drop.x(), 1e-3) << "at the sender's drop point";
    EXPECT_NEAR(where(*pGoblin).y(), drop.y(), 1e-3);
    pBeacon->isDead(true);
}
} // namespace
