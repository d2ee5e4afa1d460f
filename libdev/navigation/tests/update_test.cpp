// The space's update runs its steps in order: each step's work is logged by what it calls back,
// with what the earlier and later steps had done by then.
#include "navigation/tests/stepfixture.hpp"

#include "navigation/avoidancearea.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/circleregionwatcher.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/immobilesight.hpp"
#include "navigation/impl/moveasiderequest.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/projectileowner.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/routesearch.hpp"
#include "navigation/sweepwaveowner.hpp"
#include "navigation/watch.hpp"

#include "maths/circle2d.hpp"
#include "motion/linearmotionplan.hpp"
#include "simulation/discreteevent.hpp"
#include "simulation/simtime.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/subject.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Gives each step of the space's update something to do in a single frame and checks the order in
// which the steps call back. The event, wave, projectile, watch, race relations and region watcher
// all share one Progress, and each notes its step's name there together with the state that other
// steps change. Battle does its setup at world time 0, then moves the clock to 11 so that all the
// work falls due together, and the test calls update once and compares the log.
constexpr NavLogicObject kTower = 99;

// What the steps have done when a step calls back.
struct Progress
{
    // Must be set before any callback, since note reads the space without testing for null.
    NavManager* pSpace = nullptr;
    // Stays null in the run without fog, and note tests for that.
    NavFogOfWarHandler* pFog = nullptr;
    NavBeaconGraph::SearchPtr search;
    std::vector<std::string> log;

    // Each suffix is a state that some step switches on or off, so an entry shows which steps ran
    // before it. In "events area searching" the beacons are already refreshed, while the expired
    // area is still there and the route is not yet searched.
    void note(const std::string& step)
    {
        const NavManagerImpl& impl = pSpace->impl();
        std::string seen = step;
        seen += impl.groundBeaconsStale() ? " beacons-stale" : "";
        seen += impl.avoidanceAreas().empty() ? "" : " area";
        seen += search.isSet() && !search->isFinished() ? " searching" : "";
        // The handler's last update time is negative until its first refill, so a time of zero or
        // more means the fog step has run.
        seen += pFog && pFog->lastUpdateTime() >= 0.0 ? " fogged" : "";
        seen += impl.moveAsideRegistry().candidate() ? " candidate" : "";
        log.push_back(seen);
    }
};

class Event : public SimDiscreteEvent
{
public:
    Event(double time, Progress& progress) : SimDiscreteEvent(time), progress_(progress) {}
    void execute() override { progress_.note("events"); }

private:
    Progress& progress_;
};

class Wave : public NavSweepWaveOwner
{
public:
    // Grows from radius 5 to 6 at 1 a second. Started at 10, it has radius 5 + 1 = 6 at world time
    // 11 and so finishes in the tested frame.
    Wave(NavManager& space, double start, Progress& progress)
        : NavSweepWaveOwner(space, start, MexPoint2d(50.0f, 50.0f), 5.0f, 6.0f, 1.0f), progress_(progress)
    {
    }
    void entityReached(W4dEntity*) override { progress_.note("waves"); }

private:
    Progress& progress_;
};

// A shot along the holder's x axis, predicted to land after a second of flight.
class Shot : public NavProjectileSolution
{
public:
    Shot(NavManager& space, W4dEntity* pHolder)
        : NavProjectileSolution(space, pHolder, MexTransform3d(MexPoint3d(1.0f, 0.0f, 2.0f)), 10.0f, 0.0f, 10.0f)
    {
    }
    NavAttackResult check() override { return ATTACK_IN_REACH; }
    NavAttackResult checkLineOfFire(W4dEntity*&, MexPoint3d&) override { return ATTACK_CLEAR; }
    void aimPoint(MexPoint3d& point) override
    {
        MexPoint3d end(mount().range(), 0.0f, 0.0f);
        // The point lies at full range on the muzzle's own x axis; the transform carries it into
        // world space.
        mount().currentMuzzleTransform().transform(end);
        point = end;
    }
    PlanPtr launchPlan(const MexTransform3d& parent, std::int32_t& hitKind, double& timeToImpact) override
    {
        const MexTransform3d muzzle = mount().currentMuzzleTransform();
        MexTransform3d last = muzzle;
        MexPoint3d end;
        aimPoint(end);
        // Only the position changes, so the shot keeps the muzzle's orientation for the whole
        // flight.
        last.setPosition(end);
        MexTransform3d from;
        MexTransform3d to;
        // The plan is relative to the parent, so both world-space ends are brought into the
        // parent's frame.
        parent.transformInverse(muzzle, from);
        parent.transformInverse(last, to);
        hitKind = 0;
        // Must match the duration given to the plan below, so that the impact falls at the end of
        // the flight.
        timeToImpact = 1.0;
        return PlanPtr(new PhysLinearMotionPlan(from, to, 1.0));
    }
};

class Projectile : public NavProjectileOwner
{
public:
    Projectile(NavManager& space, const W4dEntity& model, NavProjectileSolution& solution, Progress& progress)
        : NavProjectileOwner(space, model, solution), progress_(progress)
    {
    }
    double landed(const MexTransform3d&) override
    {
        progress_.note("projectiles");
        return 0.0;
    }

private:
    Progress& progress_;
};

// Level ground with one domain everywhere, so that shots can fly.
class DomainTerrain : public navtest::FlatTerrain
{
public:
    explicit DomainTerrain(W4dDomain* pDomain) : pDomain_(pDomain) {}
    W4dDomain* domainAt(const MexPoint3d&) const override { return pDomain_; }

private:
    W4dDomain* pDomain_;
};

class Check : public NavWatch
{
public:
    // With an interval of zero the watch is due whenever its actor steps, however little time has
    // passed.
    explicit Check(Progress& progress) : progress_(progress) { setInterval(0.0); }
    bool check(NavMobileActor&) override
    {
        progress_.note("actors");
        // A check that fails leaves the actor's step as it is, with no success to act on.
        return false;
    }

private:
    Progress& progress_;
};

class Relations : public NavRaceRelations
{
public:
    explicit Relations(Progress& progress) : progress_(progress) {}
    bool canSee(NavLogicObject target, NavLogicObject) override
    {
        // Queries about other targets are left out, so the log gets this entry for the tower
        // alone.
        if (target == kTower)
            progress_.note("sights");
        return true;
    }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}

private:
    Progress& progress_;
};

class Watcher : public NavCircleRegionWatcher
{
public:
    // The actor with the watch stands at the centre of this circle. The tower, 5 to the east, and
    // the two walkers lie outside its radius of 3, so there is one entry to note.
    Watcher(NavManager& space, Progress& progress)
        : NavCircleRegionWatcher(MexCircle2d(MexPoint2d(100.0f, 100.0f), 3.0f), space), progress_(progress)
    {
    }
    void entered(NavLogicObject) override { progress_.note("watchers"); }
    void left(NavLogicObject) override {}

private:
    Progress& progress_;
};

// Each step gets work to do in one frame at world time 10.
struct Battle
{
    explicit Battle(bool withFog)
    {
        SimManager& simulation = SimManager::instance();
        // Comes after the simulation manager is made, because making it sets the world clock.
        W4dManager::instance().setTime(0.0);
        progress.pSpace = pSpace.get();
        pSpace->setOnScreenLosInterval(0.0);
        pSpace->setOffScreenLosInterval(0.0);
        pSpace->raceRelations().presentRaces() = NavRaceMask(0b11u);

        NavBeaconGraph& beacons = pSpace->impl().groundGraph();
        NavBeacon* pFrom = beacons.addBeacon(MexPoint2d(20.0f, 20.0f), 1.0f);
        NavBeacon* pTo = beacons.addBeacon(MexPoint2d(30.0f, 20.0f), 1.0f);
        beacons.addArc(pFrom, pTo);
        // The search is only requested here and stays unfinished until the update works on it,
        // which is what the "searching" suffix shows.
        progress.search = beacons.requestRoute(pFrom, pTo, 0.5f);
        pSpace->impl().markGroundBeaconsStale();
        // Paused so that simulation time stays at 9 and does not run on with the real clock; the
        // event for 8 is then already due when the update runs.
        simulation.simTime().pause();
        simulation.simTime().time(9.0);
        simulation.add(SimDiscreteEvent::Ptr(new Event(8.0, progress)));
        pArea = new NavAvoidanceArea(*pSpace, MexPoint2d(150.0f, 150.0f), 1.0f, 1.0f, 1.0f);
        // Lapsed by world time 11, yet still present when the events run, because the areas are
        // cleared after them.
        pArea->setExpiryTime(9.5);
        // A post at the wave's largest radius, reached as it finishes at 11.
        pPostEntity = new W4dEntity(&root, MexTransform3d());
        pSubject = std::make_unique<W4dSubject>(pPostEntity);
        // The near edge is 5.5 - 0.1 = 5.4 from the wave's centre: outside its start radius of 5
        // and inside its largest of 6, so the wave reaches it once.
        pPost = std::make_unique<NavCircleObstacle>(*pSpace, 55.5f, 50.0f, 0.1f, 0.0f, 1.0f, MexTransform3d(), 0);
        pPost->setEntity(pPostEntity);
        // No pointer is kept, because the space deletes the owner when its wave finishes.
        new Wave(*pSpace, 10.0, progress);
        // A shot fired at 0 that lands at 1.
        pHolder = new W4dEntity(&root, MexTransform3d(MexPoint3d(50.0f, 150.0f, 0.0f)));
        pShot = std::make_unique<Shot>(*pSpace, pHolder);
        // Must be made while the world clock is still at 0, or the shot would not have landed by
        // 11.
        pProjectile = new Projectile(*pSpace, projectileModel, *pShot, progress);

        auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(100.0f, 100.0f, 0.0f)));
        pEntity->clientData(1);
        pActor = std::make_unique<NavMobileActor>(pEntity, *pSpace, false, 0);
        // Well beyond the tower, which stands 5 away.
        pActor->setSightRadius(20.0f);
        // Only this actor carries the logging watch, so "actors" is noted once although three
        // actors step.
        pActor->setPeriodicCheck(NavMobileActor::Watch(new Check(progress)));
        pTowerEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(105.0f, 100.0f, 0.0f)));
        pTowerEntity->clientData(kTower);
        pTower = std::make_unique<NavImmobileSight>(pTowerEntity, *pSpace, 1);
        pWatcher = std::make_unique<Watcher>(*pSpace, progress);
        // Two walking head-on into each other: their requests to move aside make a deadlock.
        pWest = std::make_unique<NavMobileActor>(new W4dEntity(&root, MexTransform3d(MexPoint3d(200.0f, 200.0f, 0.0f))),
                                                 *pSpace, false, 0);
        // Half a turn about the vertical: x and y are both reversed and z is kept. The two bodies
        // start face to face, 1.05 apart, and need not turn first.
        const MexTransform3d facingWest(MexVec3(-1.0f, 0.0f, 0.0f), MexVec3(0.0f, -1.0f, 0.0f),
                                        MexVec3(0.0f, 0.0f, 1.0f), MexPoint3d(201.05f, 200.0f, 0.0f));
        pEast = std::make_unique<NavMobileActor>(new W4dEntity(&root, facingWest), *pSpace, false, 0);
        // Each goal lies behind the other walker, at x 210 and x 190 on the same line, so neither
        // can go straight on.
        pWest->setDestination(
            NavMobileActor::Destination(new NavExplicitDestination(pWest.get(), MexPoint3d(210.0f, 200.0f, 0.0f), 0)));
        pEast->setDestination(
            NavMobileActor::Destination(new NavExplicitDestination(pEast.get(), MexPoint3d(190.0f, 200.0f, 0.0f), 0)));
        if (withFog)
        {
            pFog = std::make_unique<NavFogOfWarHandler>(*pSpace, MexPoint2d(0.0f, 0.0f), 10.0f, 40, 40);
            pFog->trackRace(0);
            progress.pFog = pFog.get();
        }
        // Has to be the last step of the setup. The jump from 0 to 11 takes the clock past the
        // landing at 1 and the area's expiry at 9.5, and to the end of the wave's growth.
        W4dManager::instance().setTime(11.0);
    }
    // What is registered with the space goes before the space itself. The shot and the post's
    // subject are left out on purpose to be destroyed as members afterwards, so both still exist
    // while the space deletes what it holds.
    ~Battle()
    {
        pWatcher.reset();
        pEast.reset();
        pWest.reset();
        pTower.reset();
        pActor.reset();
        pFog.reset();
        pPost.reset();
        pSpace.reset();
    }

    // Declared first and so destroyed last, because the callbacks hold references to it.
    Progress progress;
    W4dRoot root{1};
    W4dDomain* pDomain{new W4dDomain(&root, MexTransform3d())};
    // Uses progress and pDomain, so it must be declared after both: members are initialised in the
    // order of their declaration.
    std::unique_ptr<NavManager> pSpace{new NavManager(new DomainTerrain(pDomain), new Relations(progress), 10.0f, false)};
    const W4dEntity projectileModel;
    W4dEntity* pHolder = nullptr;
    std::unique_ptr<Shot> pShot;
    NavProjectileOwner* pProjectile = nullptr;
    NavAvoidanceArea* pArea = nullptr;
    W4dEntity* pPostEntity = nullptr;
    std::unique_ptr<W4dSubject> pSubject;
    std::unique_ptr<NavCircleObstacle> pPost;
    W4dEntity* pTowerEntity = nullptr;
    std::unique_ptr<NavMobileActor> pActor;
    std::unique_ptr<NavImmobileSight> pTower;
    std::unique_ptr<Watcher> pWatcher;
    std::unique_ptr<NavMobileActor> pWest;
    std::unique_ptr<NavMobileActor> pEast;
    std::unique_ptr<NavFogOfWarHandler> pFog;
};
} // namespace

TEST(NavUpdateTest, TheStepsRunInOrderWithOrWithoutTheFogOfWar)
{
    for (const bool withFog : {true, false})
    {
        Battle battle(withFog);
        // One update only; a second would add entries to the log, as the watch is due in every
        // frame.
        battle.pSpace->update();
        EXPECT_TRUE(battle.progress.search->isFinished());
        // The beacons' cover is refreshed before the events run, the expired area is gone before
        // the projectiles land and the waves step, the route is searched between the waves and the actors; the actors step
        // before the immobile sights look, the watchers after them, the fog of war is refilled
        // after them and the move-aside registry chooses last.
        const std::vector<std::string> expected{"events area searching", "projectiles searching", "waves searching",
                                                "actors", "sights", "watchers"};
        // No entry mentions stale beacons, fog or a candidate: the first is cleared before the
        // events, and the other two come after the watchers. The same list therefore holds for
        // both runs.
        EXPECT_EQ(battle.progress.log, expected) << (withFog ? "with fog" : "without");
        EXPECT_FALSE(battle.pSpace->impl().groundBeaconsStale());
        // Set by now though no log entry saw it, which places the choice after the last callback.
        EXPECT_NE(battle.pSpace->impl().moveAsideRegistry().candidate(), nullptr);
        if (withFog)
        {
            EXPECT_DOUBLE_EQ(battle.pFog->lastUpdateTime(), 11.0);
        }
        EXPECT_EQ(battle.pSpace->impl().sync(), nullptr) << "no network session, no synchroniser";
    }
}
