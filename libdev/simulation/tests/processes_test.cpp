// Processes and actors, the simulation cycle and the saved form of the whole manager.

#include "simulation/actor.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/modifymetavariableaction.hpp"
#include "simulation/process.hpp"
#include "simulation/projectile.hpp"
#include "simulation/simtime.hpp"
#include "simulation/truecondition.hpp"
#include "simulation/variableholder.hpp"

#include "simulation/tests/scriptfixture.hpp"

#include "persistence/persistence.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// One log for the updates, the delete hooks and the destructors of all workers, so a test can
// compare their order. It outlives each test; those that read it clear it first.
std::vector<std::string> events;

// An actor that logs its calls and answers what its function answers.
class Worker : public SimActor
{
public:
    // The answer is the sleep in seconds that update() returns; by default a worker sleeps for 1
    // second after each call.
    Worker(SimProcess* pProcess, std::string name, std::function<double()> answer = [] { return 1.0; })
        : SimActor(pProcess), name_(std::move(name)), answer_(std::move(answer))
    {
    }
    explicit Worker(PerConstructor) : SimActor(PerConstructor{}) {}
    ~Worker() override { events.push_back("delete " + name_); }

    double update(const double& budget, std::uint32_t) override
    {
        events.push_back(name_);
        lastBudget = budget;
        // A worker read from a stream has no function, as only its name is saved, and calling an
        // empty one would throw. It sleeps for 1 second instead.
        return answer_ ? answer_() : 1.0;
    }
    // The suffix shows whether the actor was already marked dead when the hook ran, which lets the
    // tests check that order too.
    void beforeDelete() override { events.push_back("before " + name_ + (isDead() ? " dead" : "")); }

    using PerBase = SimActor;
    static const char* perClassName() { return "Worker"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const Worker& w)
    {
        // The base part goes first and the name after it, as perRead takes them. The name is
        // turned into the string type that the library streams, and back again on reading.
        out << static_cast<const SimActor&>(w) << string(w.name_.c_str());
    }
    friend void perRead(PerIstream& in, Worker& w)
    {
        string name;
        in >> static_cast<SimActor&>(w) >> name;
        w.name_ = name.c_str();
    }

    double lastBudget = 0.0;

private:
    std::string name_;
    std::function<double()> answer_;
};

// A background actor with no entity that counts its calls and keeps the last budget it was given.
class Shot : public SimProjectile
{
public:
    explicit Shot(SimProcess* pProcess) : SimProjectile(pProcess, nullptr) {}
    double update(const double& budget, std::uint32_t) override
    {
        lastBudget = budget;
        ++calls;
        return 0.0;
    }
    double lastBudget = 0.0;
    int calls = 0;
};

// Notes the time left at each idle call, so a test can tell both that the hook ran and how often.
class IdleProcess : public SimProcess
{
public:
    void idle(const double& left) override { idled.push_back(left); }
    std::vector<double> idled;
};

// A running clock set to t; the cycle does not move it.
void runningAt(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    // Resuming advances the stored time, so t is set after it and is what time() returns until the
    // next advance.
    clock.resume();
    clock.time(t);
}

// Seconds of budget, far more than a pass here can use, so no pass ends for want of time.
const double BIG = 1000.0;
} // namespace

TEST(SimProcessTest, AnEmptyProcessIdlesWithItsBudget)
{
    simtest::at(0.0);
    IdleProcess process;
    process.update(0.5);
    ASSERT_EQ(process.idled.size(), 1u);
    // The budget left is the 0.5 less the real time that the pass took, hence the tolerance.
    EXPECT_NEAR(process.idled[0], 0.5, 0.01);
}

TEST(SimProcessTest, AnActorThatWantsNoSleepIsCalledThreeTimesInARowThenTheTurnPasses)
{
    simtest::at(10.0);
    events.clear();
    SimProcess process;
    new Worker(&process, "a", [] { return 0.0; });
    new Worker(&process, "b");
    new Worker(&process, "c");
    process.update(BIG);
    // The first pass ends after the three calls of "a", though the other two are due and budget is
    // left.
    EXPECT_EQ(events, std::vector<std::string>({"a", "a", "a"}));
    events.clear();
    process.update(BIG);
    // The next pass goes on behind "a" instead of starting at the front again. "a" is still due,
    // as it never asked for sleep, and gets its call once "b" and "c" have had theirs.
    EXPECT_EQ(events, std::vector<std::string>({"b", "c", "a"}));
}

TEST(SimProcessTest, ActorsSleepAsLongAsTheyAskAndInactiveOnesAreLookedAtLater)
{
    simtest::at(10.0);
    events.clear();
    SimProcess process;
    auto* pSleeper = new Worker(&process, "sleeper", [] { return 1.5; });
    auto* pIdle = new Worker(&process, "idle");
    pIdle->isActive(false);
    process.update(BIG);
    EXPECT_EQ(events, std::vector<std::string>({"sleeper"}));
    EXPECT_DOUBLE_EQ(pSleeper->nextUpdateTime(), 11.5);
    // The inactive actor is not called but gets a time as well: it is looked at again 0.25 seconds
    // later, at 10.25. The sleeper is due at 10 + 1.5 = 11.5.
    EXPECT_DOUBLE_EQ(pIdle->nextUpdateTime(), 10.25);
    simtest::at(11.4);
    events.clear();
    process.update(BIG);
    // At 11.4 the sleeper is not due yet; the inactive actor is past its time but still must not
    // be called.
    EXPECT_TRUE(events.empty());
    // Exactly the time asked for, which already counts as due.
    simtest::at(11.5);
    process.update(BIG);
    EXPECT_EQ(events, std::vector<std::string>({"sleeper"}));
}

TEST(SimProcessTest, AnActorThatDiesInItsUpdateIsDeletedAtTheEndOfThePass)
{
    simtest::at(1.0);
    events.clear();
    SimProcess process;
    Worker* pMortal = nullptr;
    // Captures the pointer variable by reference, because it is given its value only after the
    // constructor has taken this function.
    pMortal = new Worker(&process, "mortal", [&pMortal] {
        pMortal->isDead(true);
        return 0.0;
    });
    new Worker(&process, "other");
    process.update(BIG);
    // The answer of 0 would earn a live actor another call in a row, but a dead one gets none. It
    // is deleted only after "other" had its turn, so the list does not change under the running
    // pass.
    EXPECT_EQ(events, std::vector<std::string>({"mortal", "other", "before mortal dead", "delete mortal"}));
    EXPECT_EQ(process.actorCount(), 1u);
}

TEST(SimProcessTest, DeletingAProcessDeletesItsActorsLastFirst)
{
    simtest::at(0.0);
    events.clear();
    auto* pProcess = new SimProcess;
    for (const char* name : {"1", "2", "3", "4", "5"})
        new Worker(pProcess, name);
    EXPECT_EQ(SimManager::instance().processCount(), 1u);
    delete pProcess;
    // Each actor is marked dead, has its hook called and is deleted before the next one is
    // touched.
    EXPECT_EQ(events, std::vector<std::string>({"before 5 dead", "delete 5", "before 4 dead", "delete 4",
                                                "before 3 dead", "delete 3", "before 2 dead", "delete 2",
                                                "before 1 dead", "delete 1"}));
    EXPECT_EQ(SimManager::instance().processCount(), 0u);
}

TEST(SimProcessTest, ABackgroundActorChangesProcessAndMovesToTheEndOfTheManagersList)
{
    simtest::at(0.0);
    SimProcess first, second;
    auto* pShot = new Shot(&first);
    auto* pOther = new Shot(&first);
    // The shot leaves the first process's background list and joins the second's. The lists of
    // plain actors stay empty, as projectiles are not kept there.
    pShot->changeProcess(&second);
    EXPECT_EQ(first.backgroundActorCount(), 1u);
    EXPECT_EQ(second.backgroundActorCount(), 1u);
    EXPECT_EQ(first.actorCount(), 0u);
    // Both still updated in every cycle.
    runningAt(5.0);
    // One call each shows that the move left no second entry behind in the manager's list and
    // dropped neither shot.
    SimManager::instance().cycle();
    EXPECT_EQ(pShot->calls, 1);
    EXPECT_EQ(pOther->calls, 1);
}

TEST(SimManagerTest, BackgroundActorsMayUseWhatTheFrameLeftOfTheTargetInterval)
{
    SimProcess process;
    auto* pShot = new Shot(&process);
    auto* pDead = new Shot(&process);
    SimManager& manager = SimManager::instance();
    runningAt(10.0);
    manager.cycle();
    // The next cycle deletes the dead shot, so its pointer must not be used after that.
    pDead->isDead(true);
    runningAt(10.02);
    manager.cycle();
    // With the default target of 0.03 the frame from 10.0 to 10.02 leaves 0.03 - 0.02 = 0.01 for
    // background actors.
    EXPECT_NEAR(pShot->lastBudget, 0.01, 1e-6);
    EXPECT_EQ(process.backgroundActorCount(), 1u);
    runningAt(10.025);
    manager.cycle();
    // This frame took only 0.005, which leaves 0.025. The live shot has had one call in each of
    // the three cycles.
    EXPECT_NEAR(pShot->lastBudget, 0.025, 1e-6);
    EXPECT_EQ(pShot->calls, 3);
}

TEST(SimManagerTest, TheSpareTimeIsSharedByWeightAndEveryProcessGetsItsMinimum)
{
    simtest::at(0.0);
    SimProcess first, second;
    auto* pA = new Worker(&first, "a");
    auto* pB = new Worker(&second, "b");
    SimManager::instance().updateProcesses(0.01);
    // Which process runs first is not fixed, so the smaller budget is taken as that of the first
    // one.
    const double firstBudget = std::min(pA->lastBudget, pB->lastBudget);
    const double secondBudget = std::max(pA->lastBudget, pB->lastBudget);
    // Equal weights give the first process half of 0.01. It uses almost nothing, so the second is
    // offered nearly the whole 0.01 that remains.
    EXPECT_NEAR(firstBudget, 0.005, 0.001);
    EXPECT_NEAR(secondBudget, 0.01, 0.002);

    // Both workers asked for 1 second of sleep at time 0, so they are due again at 5.
    simtest::at(5.0);
    // A negative budget leaves nothing to share, and each process still gets the minimum, 0.001 by
    // default.
    SimManager::instance().updateProcesses(-1.0);
    EXPECT_DOUBLE_EQ(pA->lastBudget, 0.001);
    EXPECT_DOUBLE_EQ(pB->lastBudget, 0.001);
}

TEST(SimManagerTest, AProcessDeletedDuringTheUpdatesIsSkippedAndANewOneWaits)
{
    simtest::at(0.0);
    events.clear();
    SimProcess* pVictim = new SimProcess;
    new Worker(pVictim, "victim");
    SimProcess* pMade = nullptr;
    SimProcess killer;
    // Deletes one process and makes another while the manager is going through its processes, so
    // the manager's walk has to survive both changes.
    new Worker(&killer, "killer", [&] {
        delete pVictim;
        pMade = new SimProcess;
        new Worker(pMade, "made");
        return 1.0;
    });
    // The victim has the larger last computation time only by chance: run both orders.
    SimManager::instance().updateProcesses(1.0);
    const bool victimFirst = events.front() == "victim";
    // The new worker is due at once, but its process joined after the round began and has to wait
    // for the next one.
    EXPECT_EQ(std::count(events.begin(), events.end(), "made"), 0);
    // Counts the exact entry "victim", so the entries for its hook and its deletion do not matter.
    // If the killer ran first, the victim must never be called.
    EXPECT_EQ(std::count(events.begin(), events.end(), "victim"), victimFirst ? 1 : 0);
    // The killer and the process it made remain.
    EXPECT_EQ(SimManager::instance().processCount(), 2u);
    delete pMade;
}

TEST(SimManagerTest, DeleteAllLeavesNoProcessOrActorButTheEvents)
{
    simtest::at(0.0);
    events.clear();
    auto* pProcess = new SimProcess;
    auto* pWorker = new Worker(pProcess, "w");
    new Shot(pProcess);
    // A dead actor may be waiting for deletion and be owned by its process as well; deleteAll has
    // to delete it once, not once for each.
    pWorker->isDead(true);
    // An event for time 3, while the clock stands at 0, so that it never comes due here.
    class Nothing : public SimDiscreteEvent
    {
    public:
        Nothing() : SimDiscreteEvent(3.0) {}
        void execute() override {}
    };
    SimManager::instance().add(SimDiscreteEvent::Ptr(new Nothing));
    SimManager::instance().deleteAll();
    EXPECT_EQ(SimManager::instance().processCount(), 0u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "delete w"), 1);
    EXPECT_EQ(SimManager::instance().eventCount(), 1u);
    // Would delete the worker a second time if the manager still held it among its dead actors;
    // the count below has to stay 1.
    SimManager::instance().deleteDeadActors();
    EXPECT_EQ(std::count(events.begin(), events.end(), "delete w"), 1);
}

TEST(SimManagerTest, AdvancingTimePublishesItAsTheWorldTime)
{
    SimManager& manager = SimManager::instance();
    runningAt(3.0);
    // The clock runs on: a slow or loaded process reads it more than a microsecond later.
    EXPECT_NEAR(W4dManager::instance().time(), 3.0, 1e-3);
    manager.advanceTime();
    // Compared exactly: the world time is the stored value that advanceTime handed on, not a new
    // reading of the running clock.
    EXPECT_DOUBLE_EQ(W4dManager::instance().time(), manager.simTime().time());
    manager.simTime().pause();
    const double paused = manager.simTime().time();
    // Neither advancing nor a whole cycle may move a paused clock.
    manager.advanceTime();
    manager.cycle();
    EXPECT_DOUBLE_EQ(manager.simTime().time(), paused);
}

namespace
{
// Logs a fixed word when it runs. The constructor for reading and the class names are what let a
// stream make it again.
class Due : public SimDiscreteEvent
{
public:
    explicit Due(double time) : SimDiscreteEvent(time) {}
    explicit Due(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}
    void execute() override { events.push_back("due"); }
    using PerBase = SimDiscreteEvent;
    static const char* perClassName() { return "Due"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const Due& e) { out << static_cast<const SimDiscreteEvent&>(e); }
    friend void perRead(PerIstream& in, Due& e) { in >> static_cast<SimDiscreteEvent&>(e); }
};
} // namespace

namespace
{
// Writes the manager to a file of the test's folder, lets the live objects go (after the step
// given, which may mend them first), and reads the file back into the manager; the read's error.
std::string saveAndReload(const char* name, const std::function<void()>& beforeDelete = {})
{
    SimManager& manager = SimManager::instance();
    const std::string file = (testsupport::workDir() / name).string();
    {
        // The block destroys the stream, so the file is complete before it is opened for reading.
        std::ofstream out(file, std::ios::binary);
        PerOstream stream(out);
        stream << manager;
    }
    // Runs after the write and before the deletion: the file keeps the state as it was, and the
    // live objects can be put right in time.
    if (beforeDelete)
        beforeDelete();
    manager.deleteAll();
    // deleteAll keeps the events, so they are cleared apart; otherwise the old ones could not be
    // told from those read.
    manager.clearEvents();
    // Drops what the deletion of the live objects logged, so that the log from here on belongs to
    // the objects read back.
    events.clear();
    std::ifstream in(file, std::ios::binary);
    PerIstream stream(in);
    stream >> manager;
    return stream.failed() ? std::string("failed: ") + stream.errorText() : std::string();
}
} // namespace

TEST(SimManagerTest, AManagerWithProcessesAnEventAndAnActionSurvivesAWriteAndARead)
{
    Persistence::instance().registerClass<Worker>();
    Persistence::instance().registerClass<Due>();
    SimManager& manager = SimManager::instance();
    simtest::at(20.0);
    // Set to something other than 1 on purpose: the rate is not saved, and the clock has to come
    // back at 1.0 and running.
    manager.simTime().rate(3.0);
    auto* pFirst = new SimProcess;
    auto* pSecond = new SimProcess;
    new Worker(pFirst, "one");
    new Worker(pSecond, "two");
    new Worker(pSecond, "three");
    manager.add(SimDiscreteEvent::Ptr(new Due(25.0)));
    SimMetaVariable* pScore = new SimMetaVariable("score", 1);
    manager.pConditionsManager()->variables().add(pScore);
    // A rule that adds 2 to the score under a condition that holds, so one update after the load
    // turns 1 into 3.
    simtest::Script modify("modify_variable x yes\n{\nvariable score\noperator +=\nvalue 2\n}\n");
    SimAction* pAction = SimModifyMetaVariableAction::parse(new SimTrueCondition("yes"), true, modify.tokeniser());
    ASSERT_NE(pAction, nullptr);
    manager.addAction(pAction);

    ASSERT_EQ(saveAndReload("manager.bin"), "");
    EXPECT_EQ(manager.processCount(), 2u);
    EXPECT_EQ(manager.eventCount(), 1u);
    EXPECT_EQ(manager.pConditionsManager()->actionCount(), 1u);
    EXPECT_FALSE(manager.simTime().isPaused());
    EXPECT_DOUBLE_EQ(manager.simTime().rate(), 1.0);
    // The clock runs again after the read, so a little time may have been added to the 20 that was
    // saved.
    EXPECT_NEAR(manager.simTime().time(), 20.0, 0.01);
    ASSERT_TRUE(manager.isVariableDefined("score"));
    EXPECT_EQ(manager.variable("score")->value(), 1);

    // Everything read works: the rules, the event and the processes.
    simtest::at(26.0);
    manager.pConditionsManager()->update();
    EXPECT_EQ(manager.variable("score")->value(), 3);
    manager.executeDueEvents();
    // Checked before the processes run, while the event is the only thing that can have logged.
    EXPECT_EQ(events, std::vector<std::string>({"due"}));
    manager.updateProcesses(BIG);
    EXPECT_EQ(std::count(events.begin(), events.end(), "one"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "two") + std::count(events.begin(), events.end(), "three"),
              2);
    manager.deleteAll();
    // Shows that the process read back owns its actors and deletes them with itself.
    EXPECT_EQ(std::count(events.begin(), events.end(), "delete three"), 1);
}

// A damaged file may list a process twice, an actor in two processes, or an actor in a process
// other than the one it names: each process and each actor comes back once, and every actor is
// run and deleted once, by the process that lists it first.
TEST(SimManagerTest, ADamagedSaveThatListsProcessesAndActorsTwiceReadsEachOnce)
{
    Persistence::instance().registerClass<Worker>();
    SimManager& manager = SimManager::instance();
    simtest::at(20.0);
    auto* pFirst = new SimProcess;
    auto* pSecond = new SimProcess;
    new Worker(pFirst, "one");
    auto* pTwo = new Worker(pSecond, "two");
    auto* pThree = new Worker(pSecond, "three");
    // The first process now lists all three workers. "two" is listed by both processes, and
    // "three" only by the first although it was made in the second.
    pFirst->add(pTwo);
    pFirst->add(pThree);
    pSecond->remove(pThree);
    // The first process is already registered, so the manager lists it a second time.
    manager.add(pFirst);
    // What the damage did is undone before the live objects go.
    ASSERT_EQ(saveAndReload("damaged.bin",
                            [&] {
                                // Takes back the changes above in the live objects, so that
                                // deleteAll finds each process and each worker listed once and
                                // deletes none twice.
                                manager.remove(pFirst);
                                pFirst->remove(pTwo);
                                pFirst->remove(pThree);
                                pSecond->add(pThree);
                            }),
              "");
    // Three entries were written, but two of them are the same process.
    EXPECT_EQ(manager.processCount(), 2u);
    simtest::at(26.0);
    manager.updateProcesses(BIG);
    manager.deleteAll();
    for (const char* name : {"one", "two", "three"})
    {
        // A worker still listed twice would show up as 2 here, and one lost in the read as 0.
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string(name)), 1) << name;
        EXPECT_EQ(std::count(events.begin(), events.end(), "delete " + std::string(name)), 1) << name;
    }
}
