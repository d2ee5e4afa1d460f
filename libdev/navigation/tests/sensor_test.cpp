// Line-of-sight sensors of mobile actors: who sees whom across open ground and walls, how often
// they look on and off screen, and how long a lost sighting is remembered.

#include "navigation/tests/actorfixture.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/sensor.hpp"

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using navtest::ActorWorld;

namespace
{
// Races 1 and 2 take part; every observer in range is believed; changes are logged.
class Watchers : public NavRaceRelations
{
public:
    // Race n is bit n of a mask, so 0b110 stands for races 1 and 2.
    Watchers()
    {
        presentRaces() = NavRaceMask(0b110);
    }
    // Agreeing to every question leaves the decision to distance and walls, and the counter shows
    // whether the question was put at all.
    bool canSee(NavLogicObject, NavLogicObject) override
    {
        ++asked;
        return true;
    }
    // Writes one line for each change, such as "2 seen by 1", so comparing the whole log also
    // reveals reports that are repeated or out of order.
    void seenChanged(NavLogicObject object, bool lostSight, const std::int32_t& race) override
    {
        log += std::to_string(object) + (lostSight ? " lost by " : " seen by ") + std::to_string(race) + "\n";
    }
    int asked = 0;
    std::string log;
};

struct Sight
{
    // The two actors stand 9.9 apart, just inside the sight radius of 10, so a small move of the
    // observer is enough to lose the target. The world manager is shared by all tests, so its time
    // is set again here.
    Sight() : pRelations(new Watchers), world(std::make_unique<NavManager>(new navtest::FlatTerrain, pRelations, 10.0f, false))
    {
        W4dManager::instance().setTime(100.0);
        NavMobileActor& seer = world.add(100.0f, 100.0f, 1, 1);
        seer.setHeight(2.0f);
        seer.setSightRadius(10.0f);
        pObserver = &seer;
        NavMobileActor& seen = world.add(109.9f, 100.0f, 2, 2);
        seen.setHeight(2.0f);
        pTarget = &seen;
    }

    // Declared before world, because the relations must be created before the manager that is
    // built with them.
    Watchers* pRelations;
    ActorWorld world;
    NavMobileActor* pObserver;
    NavMobileActor* pTarget;
};

NavSensor& sensorOf(NavMobileActor& actor) { return actor.impl().sensor(); }
} // namespace

// The sensor belongs to the actor that is looked at and records who sees it. Its own race, bit 2,
// is in the mask from the start and stays there whatever the observer does.
TEST(NavSensor, SeesAcrossOpenGroundButNotThroughAWallOfAnother)
{
    Sight sight;
    NavSensor& target = sensorOf(*sight.pTarget);
    EXPECT_EQ(target.seenBy(), NavRaceMask(1u << 2));

    target.update();
    EXPECT_EQ(target.seenBy(), NavRaceMask(0b110));
    EXPECT_EQ(sight.pRelations->log, "2 seen by 1\n");

    // A wall between the two eyes hides the target while it stands for a third object.
    auto* pWallEntity = new W4dEntity(&sight.world.root, MexTransform3d());
    pWallEntity->clientData(3);
    auto pWall = std::make_unique<NavBarrierObstacle>(*sight.world.pSpace, MexPoint2d(105.0f, 95.0f),
                                                      MexPoint2d(105.0f, 105.0f), 0, 0.0f, 3.0f, MexTransform3d(), 0);
    pWall->setEntity(pWallEntity);
    target.update();
    EXPECT_EQ(target.seenBy(), NavRaceMask(1u << 2));
    EXPECT_EQ(sight.pRelations->log, "2 seen by 1\n2 lost by 1\n");

    // The observer's own wall does not hide what it looks at.
    pWallEntity->clientData(1);
    target.update();
    EXPECT_EQ(target.seenBy(), NavRaceMask(0b110));

    // Out of its sight radius it sees nothing.
    sight.pObserver->impl().placeAt(MexPoint3d(99.0f, 100.0f, 0.0f), MexVec2(1.0f, 0.0f));
    // The observer now stands at x = 99, which makes the distance 10.9. Its own wall does not hide
    // the target, so the radius alone ends the sighting.
    target.update();
    EXPECT_EQ(target.seenBy(), NavRaceMask(1u << 2));
    // The wall and the actors are removed while the space they stand in still exists.
    pWall.reset();
    sight.world.actors.clear();
}

// Once allies account for every race present, the answer cannot change, so the sensor fills the
// mask without putting a single question to the relations.
TEST(NavSensor, WithEveryPresentRaceAlliedNoObserverIsAsked)
{
    Sight sight;
    NavRaceRelations& relations = *sight.pRelations;
    relations.setEntry(2, NavRaceMask(0b110));
    NavSensor& target = sensorOf(*sight.pTarget);
    target.update();
    EXPECT_EQ(sight.pRelations->asked, 0);
    EXPECT_EQ(target.seenBy(), relations.presentRaces());

    // Without the alliance the observer in range is asked.
    relations.setEntry(2, NavRaceMask(1u << 2));
    // With only its own race in the entry, race 1 is open again and its one observer in range is
    // asked once.
    target.update();
    EXPECT_EQ(sight.pRelations->asked, 1);
    sight.world.actors.clear();
}

TEST(NavSensor, LooksEverySecondOnScreenAndEveryFiveOffScreen)
{
    Sight sight;
    NavSensor& target = sensorOf(*sight.pTarget);
    W4dEntity& entity = sight.pTarget->entity();
    W4dManager& manager = W4dManager::instance();

    // The first check is due at once.
    target.dueCheck(100.0);
    EXPECT_DOUBLE_EQ(target.lastUpdate(), 100.0);

    struct Check
    {
        double time;
        bool onScreen;
        // The time of the last look expected after the call: the old one if the check was not yet
        // due.
        double lastUpdate;
    };
    // The intervals count from the last look, not from the last call. Off screen, 105.99 is 4.99
    // after the look at 101 and too early, while 106.0 is exactly 5 after it and due. At 107 the
    // actor is on screen again, so 1 second is enough.
    const Check checks[] = {
        {100.99, true, 100.0},  {101.0, true, 101.0},   {102.5, false, 101.0},
        {105.99, false, 101.0}, {106.0, false, 106.0},  {107.0, true, 107.0},
    };
    for (const Check& check : checks)
    {
        // An entity stamped with the current pass counts as recently rendered. Moving the pass
        // number on by two leaves its stamp too far behind.
        if (check.onScreen)
            entity.lastRenderPass(manager.renderPassNumber());
        else
        {
            manager.nextRenderPassNumber();
            manager.nextRenderPassNumber();
        }
        // Makes sure that the set-up above worked, since otherwise the wrong interval would be
        // tested.
        ASSERT_EQ(entity.wasRecentlyRendered(), check.onScreen);
        manager.setTime(check.time);
        target.dueCheck(check.time);
        EXPECT_DOUBLE_EQ(target.lastUpdate(), check.lastUpdate) << "at " << check.time;
    }
    sight.world.actors.clear();
}

TEST(NavSensor, RemembersWhereAndWhenARaceLostSight)
{
    Sight sight;
    NavMobileActor& target = *sight.pTarget;
    MexPoint3d where;
    // Before the first look there is neither a sighting nor a record, so no position can be given.
    EXPECT_FALSE(target.lastSeenPosition(1, where));
    target.updateSight();
    // While the race sees the target, even an age of 0 is met.
    EXPECT_TRUE(target.wasSeenBy(1, 0.0));
    EXPECT_TRUE(target.lastSeenPosition(1, where));
    EXPECT_EQ(where, target.position());

    // At T = 200 the observer walks away.
    W4dManager& manager = W4dManager::instance();
    manager.setTime(200.0);
    sight.pObserver->impl().placeAt(MexPoint3d(300.0f, 300.0f, 0.0f), MexVec2(1.0f, 0.0f));
    target.updateSight();
    // The target moves after it was lost, so the remembered place and its present one differ and
    // cannot be confused below.
    target.impl().placeAt(MexPoint3d(150.0f, 150.0f, 0.0f), MexVec2(1.0f, 0.0f));
    ASSERT_EQ(sensorOf(target).lastSeen().size(), 1u);

    struct Ask
    {
        double time;
        double age;
        bool seen;
    };
    // The loss was at 200. An age of 0 asks for a sighting at this moment and fails, 203.0 is
    // exactly 3 later and still counts, and 203.01 is too late.
    const Ask asks[] = {{200.0, 0.0, false}, {200.0, 3.0, true}, {203.0, 3.0, true}, {203.01, 3.0, false}};
    for (const Ask& ask : asks)
    {
        manager.setTime(ask.time);
        EXPECT_EQ(target.wasSeenBy(1, ask.age), ask.seen) << ask.time << " within " << ask.age;
    }
    // The age limits wasSeenBy alone: the place of the loss, (109.9, 100), is still given after
    // the 3 seconds have passed.
    EXPECT_TRUE(target.lastSeenPosition(1, where));
    EXPECT_NEAR(where.x(), 109.9f, 0.01f);
    EXPECT_NEAR(where.y(), 100.0f, 0.01f);

    // Seen again, the record goes.
    sight.pObserver->impl().placeAt(MexPoint3d(145.0f, 150.0f, 0.0f), MexVec2(1.0f, 0.0f));
    // The observer is now 5 away from the target and within its radius, so the race sees it
    // directly and the record of the loss is no longer needed.
    target.updateSight();
    EXPECT_TRUE(sensorOf(target).lastSeen().empty());
    EXPECT_EQ(sight.pRelations->log, "2 seen by 1\n2 lost by 1\n2 seen by 1\n");
    sight.world.actors.clear();
}

TEST(NavSensor, SharedSightAndRaisedRadii)
{
    Sight sight;
    NavMobileActor& target = *sight.pTarget;
    // Race 5 is not among the present races and has no observer here, so its bit can come from
    // sharing alone.
    target.setSightSharedWith(NavRaceMask(1u << 5));
    sight.pObserver->impl().placeAt(MexPoint3d(300.0f, 300.0f, 0.0f), MexVec2(1.0f, 0.0f));
    target.updateSight();
    EXPECT_EQ(sensorOf(target).seenBy(), NavRaceMask((1u << 2) | (1u << 5)));

    // The largest mobile sight radius only grows.
    target.setSightRadius(4.0f);
    // The seer set 10 when it was created. The target's smaller radius must not lower the shared
    // maximum, which a search for observers would otherwise use too small.
    EXPECT_FLOAT_EQ(sight.pRelations->largestMobileSightRadius(), 10.0f);
    target.setSightRadius(12.0f);
    EXPECT_FLOAT_EQ(sight.pRelations->largestMobileSightRadius(), 12.0f);
    EXPECT_FLOAT_EQ(target.sightRadius(), 12.0f);
    sight.world.actors.clear();
}
