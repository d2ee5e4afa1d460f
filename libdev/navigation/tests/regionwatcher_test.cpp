// Region watchers: queries at their interval, entering and leaving by the altitude limit, held
// actors deleted without a left, reports in the reverse of the query's order, and the space
// stepping and finally deleting the watchers still registered.
#include "navigation/tests/stepfixture.hpp"

#include "navigation/circleregionwatcher.hpp"
#include "navigation/racefilter.hpp"

#include "maths/circle2d.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using navtest::StepWorld;

// Logs "+object" on entering and "-object" on leaving.
class LoggingWatcher : public NavCircleRegionWatcher
{
public:
    // pDeleted may be null; otherwise the flag it points to must outlive the watcher, because the
    // destructor writes through it.
    LoggingWatcher(const MexCircle2d& circle, NavManager& space, bool* pDeleted = nullptr)
        : NavCircleRegionWatcher(circle, space), pDeleted_(pDeleted)
    {
    }
    ~LoggingWatcher() override
    {
        if (pDeleted_)
            *pDeleted_ = true;
    }
    // Logged in call order, so a test can check the order of reports as well as their content.
    void entered(NavLogicObject object) override { log.push_back("+" + std::to_string(object)); }
    void left(NavLogicObject object) override { log.push_back("-" + std::to_string(object)); }

    std::vector<std::string> log;

private:
    bool* pDeleted_;
};

// Centre and radius: (103, 103) lies about 4.24 from the centre and counts as inside, while (120,
// 100) is 20 away and does not.
const MexCircle2d kField(MexPoint2d(100.0f, 100.0f), 5.0f);
} // namespace

TEST(NavRegionWatcherTest, QueriesOnceItsIntervalHasPassedSinceTheLastQuery)
{
    StepWorld world;
    world.add(100.0f, 100.0f, 0, 7);
    // Declared after the world so that it is destroyed first and unregisters itself; the space
    // deletes watchers still registered, which must not happen to one on the stack.
    LoggingWatcher watcher(kField, *world.pSpace);
    watcher.setInterval(0.5);
    std::vector<double> queries;
    // Frames fall at 0.2, 0.4, 0.6 and so on. At 0.4 the interval of 0.5 has not passed; at 0.6 it
    // has, and counting restarts there, so 0.8 and 1.0 are too early and 1.2 is next.
    for (int frame = 1; frame <= 7; ++frame)
    {
        world.frame(0.2 * frame);
        if (queries.empty() || watcher.lastQueryTime() != queries.back())
            queries.push_back(watcher.lastQueryTime());
    }
    // The first entry is the time it was built at, before any query.
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_DOUBLE_EQ(queries[1], 0.6);
    EXPECT_DOUBLE_EQ(queries[2], 1.2);
    // Two queries found the actor but there is one entry: staying inside is not reported again.
    EXPECT_EQ(watcher.log, std::vector<std::string>{"+7"}) << "entered at the first query";
}

TEST(NavRegionWatcherTest, AnActorRisingToTheAltitudeLimitLeavesAndEntersAgainOnComingDown)
{
    StepWorld world;
    NavMobileActor& bat = world.add(101.0f, 100.0f, 0, 3);
    NavMobileActor& outside = world.add(120.0f, 100.0f, 0, 4);
    LoggingWatcher watcher(kField, *world.pSpace);

    struct Frame
    {
        float altitude;
        std::vector<std::string> log;
    };
    // The limit itself is already outside: 0.99 stays in and 1.0 leaves. At 3.0 the actor is no
    // longer held, so nothing more is logged.
    const Frame frames[] = {{0.0f, {"+3"}}, {0.99f, {}}, {1.0f, {"-3"}}, {3.0f, {}}, {0.5f, {"+3"}}};
    double t = 0.0;
    for (const Frame& frame : frames)
    {
        bat.impl().state().altitude = frame.altitude;
        watcher.log.clear();
        world.frame(t += 0.1);
        EXPECT_EQ(watcher.log, frame.log) << "altitude " << frame.altitude;
    }
    ASSERT_EQ(watcher.inside().size(), 1u);
    EXPECT_EQ(watcher.inside()[0], &bat);
    EXPECT_EQ(outside.impl().observerEntries(), 0u);
    EXPECT_EQ(bat.impl().observerEntries(), 1u) << "the watcher observes what it holds";

    // Walking out of the circle is leaving too; forgetting tells nothing.
    bat.impl().state().altitude = 0.0f;
    world.frame(t += 0.1);
    // The second actor moves to 1 from the centre, so the next query reports it as entered; the
    // bat stays inside and adds nothing.
    outside.entity().localTransform(MexTransform3d(MexPoint3d(99.0f, 100.0f, 0.0f)));
    outside.synchroniseWithEntity();
    watcher.log.clear();
    world.frame(t += 0.1);
    EXPECT_EQ(watcher.log, std::vector<std::string>{"+4"});
    watcher.log.clear();
    watcher.forget();
    EXPECT_TRUE(watcher.inside().empty());
    EXPECT_EQ(bat.impl().observerEntries(), 0u);
    EXPECT_TRUE(watcher.log.empty());
}

TEST(NavRegionWatcherTest, AHeldActorDeletedInsideIsDroppedWithoutLeft)
{
    StepWorld world;
    world.add(100.0f, 100.0f, 0, 5);
    world.add(102.0f, 100.0f, 0, 6);
    LoggingWatcher watcher(kField, *world.pSpace);
    world.frame(0.1);
    ASSERT_EQ(watcher.inside().size(), 2u);
    watcher.log.clear();

    // Erasing the element destroys actor 5. The held list must shrink at once, before another
    // frame runs, or it would keep a dangling pointer.
    world.actors.erase(world.actors.begin());
    ASSERT_EQ(watcher.inside().size(), 1u);
    world.frame(0.2);
    EXPECT_TRUE(watcher.log.empty());
    EXPECT_EQ(watcher.inside()[0], world.actors[0].get());
}

TEST(NavRegionWatcherTest, ActorsEnteringTogetherAreReportedInTheReverseOfTheQueryOrder)
{
    StepWorld world;
    // In different cells, so that the grid's visiting order decides the query's.
    world.add(97.0f, 97.0f, 1, 11);
    world.add(103.0f, 103.0f, 2, 12);
    world.add(101.0f, 98.0f, 3, 13);
    LoggingWatcher watcher(kField, *world.pSpace);
    ctl_pvector<NavMobileActor> order;
    // Asks for the query's order directly, with an empty filter; this reports nothing to the log.
    ASSERT_EQ(watcher.query(LoggingWatcher::Filter(), order), 3u);
    std::vector<std::string> expected;
    // Testing before decrementing lets the unsigned index run 2, 1, 0 and stop without wrapping
    // round.
    for (std::size_t i = order.size(); i-- != 0;)
        expected.push_back("+" + std::to_string(order[i]->entity().clientData()));

    world.frame(0.1);
    EXPECT_EQ(watcher.log, expected);

    // Left in the reverse of the held order; the filter leaves race 2 out.
    watcher.log.clear();
    // Bit 2 of the mask stands for race 2, which is actor 12's. It has not moved, but dropping out
    // of the query's result counts as leaving.
    watcher.setFilter(LoggingWatcher::Filter(new NavRaceMaskFilter(NavRaceMask(1u << 2))));
    world.frame(0.2);
    EXPECT_EQ(watcher.log, std::vector<std::string>{"-12"});
    for (NavMobileActor* pActor : watcher.inside())
        EXPECT_NE(pActor->entity().clientData(), 12u);
}

TEST(NavRegionWatcherTest, TheSpaceDeletesTheWatchersStillRegistered)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto pSpace = navtest::flatSpace();
    // No pointer is kept: constructing the watcher registers it with the space, which deletes it
    // later.
    new LoggingWatcher(kField, *pSpace, &firstDeleted);
    auto* pSecond = new LoggingWatcher(kField, *pSpace, &secondDeleted);
    ASSERT_EQ(pSpace->impl().regionWatchers().size(), 2u);
    // Deleting a watcher by hand takes it off the space's list, so the reset below does not delete
    // it a second time.
    delete pSecond;
    EXPECT_EQ(pSpace->impl().regionWatchers().size(), 1u);
    pSpace.reset();
    EXPECT_TRUE(firstDeleted);
}
