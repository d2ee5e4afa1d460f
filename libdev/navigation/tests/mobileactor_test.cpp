// Mobile actor bodies: placement from the entity, their disc answers, observers, destinations,
// modes, the circle queries over them, the turn intentions and the observer's persistent form.

#include "navigation/tests/actorfixture.hpp"

#include "navigation/destination.hpp"
#include "navigation/flightdata.hpp"
#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/modechooser.hpp"
#include "navigation/locomotionanimator.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/mobileactorobserver.hpp"
#include "navigation/motionslot.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/watch.hpp"

#include "maths/circle2d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "world/domain.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

using navtest::ActorWorld;

namespace
{
// Fits components of unit vectors. Positions in the hundreds are compared exactly or with 1e-4,
// since neighbouring floats near 150 already lie about 1.5e-5 apart.
constexpr float kTolerance = 1e-5f;

// Steers nowhere; counts its activations.
class StandStill : public NavDestination
{
public:
    explicit StandStill(NavMobileActor* pActor) : NavDestination(pActor) {}
    void activate() override { ++activations; }
    NavSteerResult steer(const MexPoint3d&, const MexVec2&, MexVec2&, float&, MexPoint3d&) override
    {
        // Reports arrival at once and leaves the three output references unwritten, so a caller
        // must not read results from them.
        return STEER_ARRIVED;
    }
    bool follows(const W4dEntity&) const override { return false; }
    void print(std::ostream& out) const override { out << "StandStill\n"; }
    int activations = 0;
};

// Records what it hears as letters; can remove itself or others, or stop the actor again.
class Listener : public NavMobileActorObserver
{
public:
    explicit Listener(char name) : name_(name) {}
    void stopped(NavMobileActor& actor) override
    {
        // The letter goes in before the hook runs, so `heard` is already up to date if the hook
        // stops the actor again.
        heard += name_;
        if (pOnStopped)
            pOnStopped(actor, *this);
    }
    void destinationChanged(NavMobileActor&, const CtlCountedPtr<NavDestination>&) override { heard += '+'; }
    void actorDeleted(NavMobileActor&) override { heard += 'x'; }
    std::string heard;
    // A plain function pointer takes only lambdas without captures, so the actor and the listener
    // are handed over as arguments.
    void (*pOnStopped)(NavMobileActor&, Listener&) = nullptr;

private:
    char name_;
};

// Appends each mode change to a vector that the test owns. Only a reference is held, so the vector
// must be declared before the world that uses the callbacks.
class ModeLog : public NavLogicCallbacks
{
public:
    explicit ModeLog(std::vector<std::pair<NavLogicObject, NavMotionMode>>& log) : log_(log) {}
    Resolution resolveBlockage(NavLogicObject, const ctl_vector<NavLogicObject>&, const ctl_vector<MexVec2>&) override
    {
        return NOT_RESOLVED;
    }
    bool moveActorAside(std::uint16_t, const MexPoint3d&) override { return false; }
    void motionModeChanged(NavLogicObject actor, NavMotionMode mode) override { log_.emplace_back(actor, mode); }
    void announceMotionMode(std::uint16_t, NavMotionMode) override {}

private:
    std::vector<std::pair<NavLogicObject, NavMotionMode>>& log_;
};

// A logic class deriving from the observer writes its own fields after it.
struct Order : NavMobileActorObserver
{
    using PerBase = NavMobileActorObserver;
    // Bare returns the same name, so a class name in the output cannot account for a difference in
    // length between the two forms.
    static const char* perClassName() { return "TestOrder"; }
    std::int32_t target = 0;
    friend void perWrite(PerOstream& out, const Order& order)
    {
        // The observer part goes first and the own field second; perRead has to take them back in
        // the same order.
        out << static_cast<const NavMobileActorObserver&>(order) << order.target;
    }
    friend void perRead(PerIstream& in, Order& order)
    {
        in >> static_cast<NavMobileActorObserver&>(order) >> order.target;
    }
};
// The baseline for Order: same name and same field, but no observer base. Whatever Order writes
// beyond this comes from the base.
struct Bare
{
    static const char* perClassName() { return "TestOrder"; }
    std::int32_t target = 0;
    friend void perWrite(PerOstream& out, const Bare& bare) { out << bare.target; }
    friend void perRead(PerIstream& in, Bare& bare) { in >> bare.target; }
};


// Writes what it is told into a shared log, one letter each: s stop, r restart, u update, d gone.
class LoggingAnimator : public NavLocomotionAnimator
{
public:
    LoggingAnimator(char name, std::string& log) : name_(name), log_(log) {}
    // Logging the destruction lets a test see when the owning body deletes its mover. The log is
    // held by reference, so it must outlive the animator; the test declares the string ahead of
    // the world.
    ~LoggingAnimator() override { note('d'); }
    void stop() override { note('s'); }
    void restart() override { note('r'); }
    void update(const NavBodyState&, double, const NavBodyState&, double, const NavMotionSlot&) override { note('u'); }
    NavLocomotionAnimator* copyFor(W4dEntity*) const override { return new LoggingAnimator(name_, log_); }

private:
    void note(char what)
    {
        // Each note is three characters, mover, event and a blank, so an update followed by a stop
        // of mover 'g' reads "gu gs " with a trailing blank.
        log_ += name_;
        log_ += what;
        log_ += ' ';
    }
    char name_;
    std::string& log_;
};

// Completes the frame with z as the cross product of x and y, so x and y must be perpendicular
// unit vectors. For x = (0, 1, 0) and y = (-1, 0, 0) this gives z = (0, 0, 1).
MexTransform3d withXAxis(const MexVec3& x, const MexVec3& y, const MexPoint3d& at)
{
    MexVec3 z(x.y() * y.z() - x.z() * y.y(), x.z() * y.x() - x.x() * y.z(), x.x() * y.y() - x.y() * y.x());
    return MexTransform3d(x, y, z, at);
}
} // namespace

TEST(NavMobileActor, TakesPositionAndHeadingFromItsEntityAndFilesItselfInTheGrid)
{
    ActorWorld world;
    const MexPoint3d at(100.0f, 200.0f, 3.0f);
    NavMobileActor& alongY = world.addPlaced(withXAxis(MexVec3(0, 1, 0), MexVec3(-1, 0, 0), at));
    // The x axis tilted upwards: only its (x, y) part counts, normalised.
    NavMobileActor& tilted =
        world.addPlaced(withXAxis(MexVec3(0.48f, 0.36f, 0.8f), MexVec3(-0.6f, 0.8f, 0.0f), MexPoint3d(300, 300, 0)));

    EXPECT_NEAR(alongY.impl().heading().x(), 0.0f, kTolerance);
    EXPECT_NEAR(alongY.impl().heading().y(), 1.0f, kTolerance);
    // The (x, y) part of the tilted axis is (0.48, 0.36), of length 0.6; dividing by that gives
    // (0.8, 0.6).
    EXPECT_NEAR(tilted.impl().heading().x(), 0.8f, kTolerance);
    EXPECT_NEAR(tilted.impl().heading().y(), 0.6f, kTolerance);
    EXPECT_EQ(alongY.position(), at);

    // Defaults of a new body, and its registration.
    EXPECT_FLOAT_EQ(alongY.clearance(), 0.5f);
    EXPECT_FLOAT_EQ(alongY.interactionClearance(), 0.55f);
    EXPECT_FLOAT_EQ(alongY.impl().turnAcceleration(), 5.0f * std::numbers::pi_v<float>);
    EXPECT_TRUE(alongY.isIdle());
    const NavManagerImpl& space = world.pSpace->impl();
    ASSERT_EQ(space.mobileActors().size(), 2u);
    EXPECT_EQ(space.mobileActors()[0], &alongY.impl());
    const NavGridCell* pCell = space.grid().cellAt(100.0f, 200.0f);
    ASSERT_TRUE(pCell && pCell->actors());
    // The tilted actor stands at (300, 300) in another cell, so this one holds a single entry.
    EXPECT_EQ(pCell->actors()->size(), 1u);

    // The largest clearances come from registration only.
    alongY.setClearance(2.0f);
    EXPECT_FLOAT_EQ(space.maxClearance(), 0.5f);
    EXPECT_FLOAT_EQ(space.maxInteractionClearance(), 0.55f);

    // A turn-rate change leaves the acceleration alone.
    alongY.setTurnRate(1.0f);
    EXPECT_FLOAT_EQ(alongY.impl().turnAcceleration(), 5.0f * std::numbers::pi_v<float>);

    // Destroys the first actor, so `alongY` must not be used from here on. The cell and its list
    // stay, and the list is then empty rather than null.
    world.actors.erase(world.actors.begin());
    EXPECT_EQ(space.mobileActors().size(), 1u);
    EXPECT_TRUE(pCell->actors()->empty());
}

TEST(NavMobileActor, BodiesOnOnePointPushEachOtherAlongTheSixteenDirectionsInTurn)
{
    ActorWorld world;
    NavMobileActor& a = world.add(50.0f, 50.0f);
    NavMobileActor& b = world.add(50.0f, 50.0f);
    // Numbers 16 down to 1: angles of pi times these sixteenths.
    const double sixteenths[16] = {0, 8, 16, 24, 2, 14, 6, 10, 1, 7, 13, 3, 9, 15, 5, 11};
    const MexPoint2d where(50.0f, 50.0f);
    // Both bodies draw on one shared sequence: they take turns, yet each use moves to the next
    // direction. The 17th use shows the wrap-around. Nothing may ask for a direction between
    // coinciding points before this loop, or the sequence would start elsewhere.
    for (int use = 0; use < 17; ++use)
    {
        MexVec2 away;
        (use % 2 == 0 ? a : b).impl().awayDirection(where, away);
        // The table is read from its end: use 0 takes entry 15, an angle of 11/16 pi, use 15 takes
        // entry 0, angle 0, and use 16 is back at 11/16 pi.
        const double angle = std::numbers::pi * sixteenths[15 - use % 16] / 16.0;
        EXPECT_NEAR(away.x(), std::cos(angle), kTolerance) << "use " << use;
        EXPECT_NEAR(away.y(), std::sin(angle), kTolerance) << "use " << use;
    }
    MexVec2 away;
    // With distinct points the direction runs from the body to the given point: (53, 54) less (50,
    // 50) is (3, 4), which normalises to (0.6, 0.8).
    a.impl().awayDirection(MexPoint2d(53.0f, 54.0f), away);
    EXPECT_NEAR(away.x(), 0.6f, kTolerance);
    EXPECT_NEAR(away.y(), 0.8f, kTolerance);
}

TEST(NavMobileActor, AnswersTheSpaceAsADiscOfItsClearances)
{
    ActorWorld world;
    NavMobileActor& actor = world.add(10.0f, 10.0f, 0, 0, 2.0f);
    actor.setInteractionClearance(0.75f);
    actor.setHeight(1.5f);
    const NavMobileActorImpl& body = actor.impl();

    // Touching the interaction disc exactly counts.
    EXPECT_TRUE(body.overlapsCircle(MexCircle2d(MexPoint2d(11.25f, 10.0f), 0.5f)));
    EXPECT_FALSE(body.overlapsCircle(MexCircle2d(MexPoint2d(11.26f, 10.0f), 0.5f)));
    // The left edge of this box is 0.7 from the centre, inside the interaction clearance of 0.75;
    // the edge of the next one, at 0.8, is outside.
    EXPECT_TRUE(body.overlapsBox(MexAlignedBox2d(10.7f, 9.0f, 12.0f, 11.0f)));
    EXPECT_FALSE(body.overlapsBox(MexAlignedBox2d(10.8f, 9.0f, 12.0f, 11.0f)));

    // Segments meet the plain clearance.
    NavSegment near{MexPoint2d(9.0f, 10.45f), MexPoint2d(11.0f, 10.45f)};
    NavSegment beside{MexPoint2d(9.0f, 10.55f), MexPoint2d(11.0f, 10.55f)};
    EXPECT_TRUE(body.crossesSegment(near));
    EXPECT_FALSE(body.crossesSegment(beside));

    // A sweep meets the plain clearance unless it asks for the interaction one, less its margin.
    NavSweptDisc sweep(MexPoint2d(5.0f, 10.0f), MexVec2(1.0f, 0.0f), 10.0f, 0.5f);
    float distance = 0.0f;
    ASSERT_TRUE(body.sweepContact(sweep, distance));
    // The centres start 5 apart and touch when 0.5 + 0.5 remain, so the disc travels 4.
    EXPECT_NEAR(distance, 4.0f, 1e-4f);
    sweep.plainClearance = false;
    sweep.margin = 0.05f;
    ASSERT_TRUE(body.sweepContact(sweep, distance));
    // Contact now comes at 0.5 + 0.75 - 0.05 = 1.2 between the centres, after 5 - 1.2 = 3.8.
    EXPECT_NEAR(distance, 3.8f, 1e-4f);

    EXPECT_FLOAT_EQ(body.bottom(), 2.0f);
    EXPECT_FLOAT_EQ(body.top(), 3.5f);
    // Even a mover with every attribute bit set cannot pass through an actor, unlike an obstacle
    // whose attributes it matches.
    EXPECT_FALSE(body.isPassableFor(0xffffffffu));
    EXPECT_FALSE(body.isLarge());
    NavMobileActorImpl* pSelf = nullptr;
    EXPECT_TRUE(body.asMobileActor(pSelf));
    EXPECT_EQ(pSelf, &body);
    EXPECT_EQ(body.anchor(), MexPoint2d(10.0f, 10.0f));
}

TEST(NavMobileActor, ObserversMayRemoveThemselvesWhileBeingTold)
{
    ActorWorld world;
    NavMobileActor& actor = world.add(20.0f, 20.0f);
    Listener first('a');
    Listener second('b');
    Listener third('c');
    // The first takes itself off and stops the actor once more from inside the notification.
    first.pOnStopped = [](NavMobileActor& stopped, Listener& self) {
        stopped.removeObserver(&self);
        // While a notification runs, the removed observer's entry still counts, so the passes
        // under way keep their places. It is gone once the outer stop has returned, when the count
        // is 2.
        EXPECT_EQ(stopped.impl().observerEntries(), 3u);
        // With the hook cleared, a listener wrongly told again would add a second 'a' and fail the
        // check below instead of recursing without end.
        self.pOnStopped = nullptr;
        stopped.stopAndClear();
    };
    actor.addObserver(&first);
    actor.addObserver(&second);
    actor.addObserver(&third);

    actor.stopAndClear();
    EXPECT_EQ(first.heard, "a");
    // The inner pass told the two others, then the outer pass went on with them.
    EXPECT_EQ(second.heard, "bb");
    EXPECT_EQ(third.heard, "cc");
    EXPECT_EQ(actor.impl().observerEntries(), 2u);

    // Outside a notification the entry goes at once.
    actor.removeObserver(&second);
    EXPECT_EQ(actor.impl().observerEntries(), 1u);
    // The listeners are declared after the world and so die before it. Clearing the actors here
    // sends the deletion notice while they still exist; only the third is still registered to hear
    // it.
    world.actors.clear();
    EXPECT_EQ(third.heard, "ccx");
    EXPECT_EQ(first.heard, "a");
}

TEST(NavMobileActor, HoldsOneDestinationAtATime)
{
    ActorWorld world;
    NavMobileActor& actor = world.add(30.0f, 30.0f);
    Listener listener('s');
    actor.addObserver(&listener);

    EXPECT_TRUE(actor.hasArrived());
    EXPECT_FALSE(actor.isMoving());

    auto* pGoal = new StandStill(&actor);
    // This counted pointer keeps the goal alive after the actor has moved on to another one, which
    // the later reads through `pGoal` rely on.
    const NavMobileActor::Destination goal(pGoal);
    actor.setDestination(goal);
    // Setting the destination already held does nothing: no second activation and no second '+'.
    actor.setDestination(goal);
    EXPECT_EQ(pGoal->activations, 1);
    EXPECT_EQ(listener.heard, "+");
    EXPECT_FALSE(actor.isIdle());
    EXPECT_TRUE(actor.isMoving());
    EXPECT_FALSE(actor.hasArrived());
    pGoal->state(STEER_ARRIVED);
    EXPECT_TRUE(actor.hasArrived());

    // A new goal resets the previous one's result.
    const NavMobileActor::Destination next(new StandStill(&actor));
    actor.setDestination(next);
    EXPECT_EQ(pGoal->state(), STEER_MOVE);
    EXPECT_EQ(listener.heard, "++");

    actor.stopAndClear();
    // Stopping and clearing is reported as a stop only; the loss of the destination adds no '+'.
    EXPECT_EQ(listener.heard, "++s");
    EXPECT_FALSE(actor.isMoving());

    // Cancelling tells nobody and drops the watch too.
    class Always : public NavWatch
    {
        bool check(NavMobileActor&) override { return true; }
    };
    actor.setDestination(next);
    actor.setPeriodicCheck(NavMobileActor::Watch(new Always));
    // Setting a check does not run it: the result is false even though this watch would answer
    // true. With no watch set, as after the cancelling below, the check counts as satisfied.
    EXPECT_FALSE(actor.impl().checkSatisfied());
    actor.cancelDestination();
    EXPECT_EQ(listener.heard, "++s+");
    EXPECT_FALSE(actor.isMoving());
    EXPECT_FALSE(actor.impl().watch().isSet());
    EXPECT_TRUE(actor.impl().checkSatisfied());
    // The listener hears the actor go while it still exists.
    world.actors.clear();
    EXPECT_EQ(listener.heard, "++s+x");
}

TEST(NavMobileActor, StopSuspendsUntilSynchronised)
{
    ActorWorld world;
    NavMobileActor& actor = world.add(40.0f, 40.0f);
    actor.stop();
    EXPECT_FALSE(actor.impl().synchronised());
    EXPECT_DOUBLE_EQ(actor.impl().resumeTime(), 100000000.0);
    // stop() writes a resume time of its own, so a chosen one has to be set after it.
    actor.resumeAt(12.0);
    EXPECT_DOUBLE_EQ(actor.impl().resumeTime(), 12.0);

    // The logic moved the entity meanwhile.
    actor.entity().localTransform(MexTransform3d(MexPoint3d(45.0f, 41.0f, 0.0f)));
    // The time must be set first, as synchronising takes the manager's current time as the time of
    // the last step.
    W4dManager::instance().setTime(7.5);
    actor.synchroniseWithEntity();
    EXPECT_TRUE(actor.impl().synchronised());
    EXPECT_EQ(actor.position(), MexPoint3d(45.0f, 41.0f, 0.0f));
    EXPECT_DOUBLE_EQ(actor.impl().lastStepTime(), 7.5);
}

TEST(NavMobileActor, MotionModesWithoutAFlyingMover)
{
    std::vector<std::pair<NavLogicObject, NavMotionMode>> log;
    ActorWorld world;
    world.pSpace->setLogicCallbacks(new ModeLog(log));
    NavMobileActor& walker = world.add(60.0f, 60.0f, 0, 42);
    walker.setAttributes(0b101);
    EXPECT_EQ(walker.impl().passAttributes(), 0b101u);

    // Mode number 3 ends up as GROUND here, and the logic is told under the walker's logic object,
    // 42.
    walker.setMotionMode(3);
    EXPECT_EQ(walker.motionMode(), NavMotionMode::GROUND);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(NavLogicObject{42}, NavMotionMode::GROUND));

    // Without a flying mover the hold is ignored, and neither this nor the release reaches the
    // log.
    walker.holdMotionMode(NavMotionMode::HIGH_FLIGHT);
    EXPECT_FALSE(walker.isMotionModeHeld());
    EXPECT_EQ(walker.releaseMotionMode(), NavMotionMode::GROUND);
    EXPECT_FALSE(walker.canFly());

    // Flying, the pass attributes are the flight data's; the body's own change alone.
    walker.flyingMotion().attributes = 0b010;
    walker.setMotionMode(2);
    EXPECT_EQ(walker.impl().passAttributes(), 0b010u);
    // The new attributes are stored but stay hidden behind the flight data's 0b010 until the
    // walker is back on the ground, where 0b111 shows.
    walker.setAttributes(0b111);
    EXPECT_EQ(walker.impl().passAttributes(), 0b010u);
    walker.setMotionMode(0);
    EXPECT_EQ(walker.impl().passAttributes(), 0b111u);
    // One entry for each setMotionMode() call: 3, 2 and 0.
    EXPECT_EQ(log.size(), 3u);
}

TEST(NavMobileActor, OwnsItsMoversAndChoosesModesOnceItCanFly)
{
    std::string log;
    ActorWorld world;
    NavMobileActor& bat = world.add(60.0f, 60.0f);
    // The body takes ownership and deletes the mover, as the "gd " at the end shows.
    bat.setGroundMover(new LoggingAnimator('g', log));
    ASSERT_NE(bat.impl().currentAnimator(), nullptr);

    // Halting tells the ground mover; stopping tells the current one.
    bat.stop();
    // The ground mover is also the current one here, so it gets both calls, the update before the
    // stop.
    EXPECT_EQ(log, "gu gs ");
    log.clear();

    // Kept only to compare addresses; the pointer dangles once the flying mover is replaced below.
    auto* pWings = new LoggingAnimator('f', log);
    bat.setFlyingMover(pWings);
    EXPECT_TRUE(bat.canFly());
    ASSERT_NE(bat.impl().modeChooser(), nullptr);
    EXPECT_EQ(bat.impl().coverState(), NavMobileActorImpl::IN_THE_OPEN);
    bat.holdMotionMode(NavMotionMode::HIGH_FLIGHT);
    EXPECT_TRUE(bat.isMotionModeHeld());
    EXPECT_EQ(bat.motionMode(), NavMotionMode::HIGH_FLIGHT);
    EXPECT_EQ(bat.releaseMotionMode(), NavMotionMode::GROUND);

    bat.setMotionMode(2);
    EXPECT_EQ(bat.impl().currentAnimator(), pWings);
    EXPECT_EQ(bat.motionMode(), NavMotionMode::LOW_FLIGHT);
    EXPECT_FLOAT_EQ(bat.impl().currentTurnRate(), bat.flyingMotion().maxTurnRate.asScalar());
    // Only the mover taking over is told, with a restart; the ground mover hears nothing of the
    // change.
    EXPECT_EQ(log, "fr ");
    log.clear();

    // Replacing the flying mover in flight leaves none current until the mode changes again.
    bat.setFlyingMover(new LoggingAnimator('w', log));
    // The old mover is deleted at once, and the new one is not restarted although the bat is in
    // flight.
    EXPECT_EQ(log, "fd ");
    EXPECT_EQ(bat.impl().currentAnimator(), nullptr);
    // Stopping has to work with no current animator. What this and the mode change write is
    // dropped by the clear below.
    bat.stop();
    bat.setMotionMode(0);
    ASSERT_NE(bat.impl().currentAnimator(), nullptr);
    log.clear();

    // Without a flying mover the chooser goes; the body deletes what it holds.
    bat.setFlyingMover(nullptr);
    EXPECT_EQ(bat.impl().modeChooser(), nullptr);
    EXPECT_EQ(log, "wd ");
    log.clear();
    world.actors.clear();
    EXPECT_EQ(log, "gd ");
}

TEST(NavMobileActor, PlacedAtAPointItMovesIntoTheDomainThere)
{
    // Two domains: x below 100 and x from 100.
    class SplitTerrain : public navtest::PlaneTerrain
    {
    public:
        SplitTerrain(W4dDomain* pWest, W4dDomain* pEast)
            : PlaneTerrain(MexAlignedBox2d(0, 0, 200, 200)), pWest_(pWest), pEast_(pEast)
        {
        }
        W4dDomain* domainAt(const MexPoint3d& point) const override { return point.x() < 100.0f ? pWest_ : pEast_; }

    private:
        W4dDomain* pWest_;
        W4dDomain* pEast_;
    };
    // Declared before the world so that the domains, which the terrain holds as bare pointers,
    // outlive the space and its actors.
    W4dRoot root{2};
    auto* pWest = new W4dDomain(&root, MexTransform3d());
    // This domain has its origin at x = 100, so its local coordinates differ from the global ones.
    // An entity put at a global x of 150 has a local x of 50, and the globalTransform() check
    // below would catch a mix-up.
    auto* pEast = new W4dDomain(&root, MexTransform3d(MexPoint3d(100.0f, 0.0f, 0.0f)));
    ActorWorld world(std::make_unique<NavManager>(new SplitTerrain(pWest, pEast), new navtest::SeeAll, 10.0f, false));
    NavMobileActor& actor = world.add(20.0f, 20.0f);
    EXPECT_EQ(actor.entity().containingDomain(), pWest);

    actor.impl().placeAt(MexPoint3d(150.0f, 30.0f, 1.0f), MexVec2(0.0f, -1.0f));
    EXPECT_EQ(actor.entity().containingDomain(), pEast);
    EXPECT_EQ(actor.position(), MexPoint3d(150.0f, 30.0f, 1.0f));
    EXPECT_NEAR(actor.impl().heading().y(), -1.0f, kTolerance);
    EXPECT_EQ(actor.entity().globalTransform().position(), MexPoint3d(150.0f, 30.0f, 1.0f));
    EXPECT_EQ(world.pSpace->impl().grid().cellAt(150.0f, 30.0f), actor.impl().cell());

    // Two seconds ahead at speed 1.5 along its heading.
    actor.impl().state().speed = 1.5f;
    MexTransform3d ahead;
    actor.impl().predictedTransform(2.0, ahead);
    EXPECT_NEAR(ahead.position().x(), 150.0f, 1e-4f);
    // The heading is (0, -1), so y falls by 1.5 * 2 = 3, from 30 to 27, while x stays.
    EXPECT_NEAR(ahead.position().y(), 27.0f, 1e-4f);
    actor.impl().predictedTransform(0.0, ahead);
    EXPECT_NEAR(ahead.position().y(), 30.0f, 1e-4f);
    world.actors.clear();
}

TEST(NavMobileActor, LandsWhereNothingItCannotPassOrWalkUnderStands)
{
    ActorWorld world(std::make_unique<NavManager>(new navtest::FlatTerrain, new navtest::SeeAll, 10.0f, false));
    NavMobileActor& flier = world.add(50.0f, 50.0f, 0, 0, 0.0f);
    // With its foot at 0 the flier now fills the heights 0 to 2, which the cases below are
    // measured against.
    flier.setHeight(2.0f);
    EXPECT_TRUE(flier.canLandHere());

    {
        // The stone's centre is 0.4 away, less than 0.5 + 0.2, and its heights 0 to 1 overlap the
        // flier's. Only the attribute bit 0b1 lets the flier pass. The block's end takes the stone
        // out of the space; otherwise it would spoil the next case.
        NavCircleObstacle stone(*world.pSpace, 50.4f, 50.0f, 0.2f, 0.0f, 1.0f, MexTransform3d(), 0b1);
        EXPECT_FALSE(flier.canLandHere());
        flier.setAttributes(0b1);
        EXPECT_TRUE(flier.canLandHere());
        flier.setAttributes(0);
    }
    {
        // A bridge whose underside is above the flier's top.
        NavCircleObstacle bridge(*world.pSpace, 50.4f, 50.0f, 0.2f, 2.5f, 3.0f, MexTransform3d(), 0);
        EXPECT_TRUE(flier.canLandHere());
    }
    // The two are 0.5 apart with clearances of 0.5 each, so they overlap while both stand at
    // height 0.
    NavMobileActor& below = world.add(50.5f, 50.0f, 0, 0, 0.0f);
    EXPECT_FALSE(flier.canLandHere());
    // Raised to 2, its bottom is level with the flier's top; merely touching in height does not
    // prevent landing.
    below.impl().placeAt(MexPoint3d(50.5f, 50.0f, 2.0f), MexVec2(1.0f, 0.0f));
    EXPECT_TRUE(flier.canLandHere());
}

TEST(NavManager, ActorsInCircleMeetTheirClearanceCircles)
{
    ActorWorld world;
    // 0.4 outside a circle of radius 1 round (100, 100).
    NavMobileActor& outside = world.add(101.4f, 100.0f, 1);
    // At distance 1.4 this actor meets the circle with its plain clearance, 1 + 0.5 = 1.5, but not
    // with the interaction one, 1 + 0.3 = 1.3.
    outside.setInteractionClearance(0.3f);
    world.add(100.0f, 100.5f, 3);
    world.add(99.5f, 100.0f, 3);
    world.add(120.0f, 100.0f, 2);
    const MexCircle2d circle(MexPoint2d(100.0f, 100.0f), 1.0f);

    struct Case
    {
        bool interaction;
        const NavRaceFilter* pFilter;
        std::size_t found;
    };
    const NavRaceMaskFilter race3(NavRaceMask(1u << 3));
    const NavAnyRaceFilter none;
    // Three actors are near and the fourth is 20 away. The interaction clearance loses `outside`,
    // leaving 2. The mask filter leaves out the races it names, so the two of race 3 go and 1
    // remains. The last filter excludes nobody, like a null pointer.
    const Case cases[] = {{false, nullptr, 3}, {true, nullptr, 2}, {false, &race3, 1}, {false, &none, 3}};
    for (const Case& c : cases)
    {
        // Entries already held stay; the count is of those appended.
        ctl_pvector<NavMobileActor> found;
        // `outside` is also among the actors found in three of the cases and is then appended
        // again: the query does not look for entries already held.
        found.push_back(&outside);
        EXPECT_EQ(world.pSpace->actorsInCircle(circle, c.interaction, c.pFilter, found), c.found);
        ASSERT_EQ(found.size(), c.found + 1);
        EXPECT_EQ(found[0], &outside);
        for (std::size_t i = 1; i < found.size(); ++i)
        {
            EXPECT_TRUE(c.pFilter != &race3 || found[i]->race() != 3);
        }
    }
}

TEST(NavManager, ObjectsInCircleReportEachEntityOnce)
{
    ActorWorld world;
    world.add(100.0f, 100.0f, 0, 7);
    auto* pHut = new W4dEntity(&world.root, MexTransform3d());
    pHut->clientData(9);
    auto* pBare = new W4dEntity(&world.root, MexTransform3d());
    // All four obstacles lie within the circle. Wall and door share the hut, the post's entity was
    // given no client data and the last has no entity, so together they yield only the hut's 9.
    NavCircleObstacle wall(*world.pSpace, 101.0f, 100.0f, 0.5f, 0.0f, 2.0f, MexTransform3d(), 0);
    NavCircleObstacle door(*world.pSpace, 99.0f, 100.0f, 0.5f, 0.0f, 2.0f, MexTransform3d(), 0);
    NavCircleObstacle post(*world.pSpace, 100.0f, 101.0f, 0.5f, 0.0f, 2.0f, MexTransform3d(), 0);
    NavCircleObstacle loose(*world.pSpace, 100.0f, 99.0f, 0.5f, 0.0f, 2.0f, MexTransform3d(), 0);
    wall.setEntity(pHut);
    door.setEntity(pHut);
    post.setEntity(pBare);

    const NavAnyObstacleFilter nothing;
    ctl_vector<NavLogicObject> objects;
    objects.push_back(1);
    EXPECT_EQ(world.pSpace->objectsInCircle(MexCircle2d(MexPoint2d(100.0f, 100.0f), 2.0f), false, nullptr, &nothing,
                                            objects),
              2u);
    ASSERT_EQ(objects.size(), 3u);
    // The actor's object comes before those of the obstacles.
    EXPECT_EQ(objects[1], 7u);
    EXPECT_EQ(objects[2], 9u);
    world.actors.clear();
}

TEST(NavMotionSlot, TurnIntentionsKeepTheirTotalUntilANewTurnBegins)
{
    struct Step
    {
        float T;
        float R;
        float total;
        float remaining;
    };
    // The steps run on one slot, so their order matters. A step goes on with the turn if it keeps
    // the side and its first angle is no larger than the angle left: -0.8 after -0.8 keeps the
    // total -1, and 0.6 after 0.7 keeps 0.9. Otherwise the first angle becomes the new total, as
    // with 0.9 after 0.3.
    const Step steps[] = {
        {-1.0f, -0.8f, -1.0f, -0.8f}, // starts
        {-0.8f, -0.6f, -1.0f, -0.6f}, // goes on
        {0.5f, 0.3f, 0.5f, 0.3f},     // changes side
        {0.9f, 0.7f, 0.9f, 0.7f},     // the remaining angle grew
        {0.6f, 0.4f, 0.9f, 0.4f},
        {-0.2f, -0.1f, -0.2f, -0.1f},
    };
    NavMotionSlot slot;
    EXPECT_EQ(slot.turn(), nullptr);
    for (const Step& step : steps)
    {
        slot.updateTurn(step.T, step.R);
        ASSERT_NE(slot.turn(), nullptr);
        EXPECT_FLOAT_EQ(slot.turn()->total, step.total) << step.T << " " << step.R;
        EXPECT_FLOAT_EQ(slot.turn()->remaining, step.remaining) << step.T << " " << step.R;
    }
    slot.clearTurn();
    EXPECT_EQ(slot.turn(), nullptr);
}

TEST(NavMotionSlot, TheActorsPrintShowsATurnIntentionOnlyWhileThereIsOne)
{
    ActorWorld world;
    NavMobileActor& actor = world.add(70.0f, 80.0f, 5);
    std::ostringstream still;
    still << actor;
    EXPECT_EQ(still.str().find("Turn intentions: remaining "), std::string::npos) << still.str();
    EXPECT_NE(still.str().find(" Mobile actor at "), std::string::npos);
    EXPECT_NE(still.str().find("race 5\n"), std::string::npos);

    actor.setDestination(NavMobileActor::Destination(new StandStill(&actor)));
    // Both values are exact in binary, so they print as "-0.75" and "-1".
    actor.impl().motion().updateTurn(-1.0f, -0.75f);
    std::ostringstream turning;
    turning << actor;
    // Searching for one unbroken string also fixes the order: the destination's own text, then the
    // turn line directly after it.
    EXPECT_NE(turning.str().find("StandStill\nTurn intentions: remaining -0.75 total -1\n"), std::string::npos)
        << turning.str();
}

TEST(NavMobileActorObserver, PersistsOnlyItsHeaderAndTrailer)
{
    std::ostringstream written;
    std::ostringstream bareWritten;
    Order order;
    order.target = 1234;
    Bare bare;
    bare.target = 1234;
    {
        // The inner block destroys the stream before the text is read, so anything it writes on
        // closing is included.
        PerOstream out(written);
        out << order;
    }
    {
        PerOstream out(bareWritten);
        out << bare;
    }
    // Only the observer's object frame lies between the two forms.
    EXPECT_GT(written.str().size(), bareWritten.str().size());

    std::istringstream source(written.str());
    PerIstream in(source);
    Order read;
    in >> read;
    EXPECT_FALSE(in.failed()) << in.errorText();
    // `target` starts at 0, so 1234 can only come from the stream, and only if the observer part
    // was read to exactly its end.
    EXPECT_EQ(read.target, 1234);
}
