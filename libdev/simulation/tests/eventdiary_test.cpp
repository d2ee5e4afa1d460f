// Discrete events through the simulation manager's diary.

#include "simulation/eventdiary.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

namespace
{
// The times of the events run, in the order they ran. The log and the count below are shared by
// the tests, so a test that checks one clears it first.
std::vector<double> ran;
int destroyed = 0;

// Logs its time when run, then calls the function it was given. The function is not written to a
// stream, so an event read back only logs.
class RecordEvent : public SimDiscreteEvent
{
public:
    explicit RecordEvent(double time, std::function<void()> then = {}) : SimDiscreteEvent(time), then_(then) {}
    explicit RecordEvent(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}
    ~RecordEvent() override { ++destroyed; }
    void execute() override
    {
        ran.push_back(time());
        if (then_)
            then_();
    }

    static const char* perClassName() { return "RecordEvent"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RecordEvent& e) { out << static_cast<const SimDiscreteEvent&>(e); }
    friend void perRead(PerIstream& in, RecordEvent& e) { in >> static_cast<SimDiscreteEvent&>(e); }
    using PerBase = SimDiscreteEvent;

private:
    std::function<void()> then_;
};

// Returns a counted pointer: a test that keeps it shares the event with the diary, and one that
// passes it straight on leaves the diary as its holder.
SimDiscreteEvent::Ptr event(double time, std::function<void()> then = {})
{
    return SimDiscreteEvent::Ptr(new RecordEvent(time, then));
}

// The manager's clock, held still at t.
void at(double t)
{
    // Paused before the time is set, so that the clock does not run on and the events are compared
    // with exactly t.
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
}
} // namespace

TEST(SimEventDiaryTest, EventsRunInTimeOrderOnceTheirTimeHasCome)
{
    SimManager& manager = SimManager::instance();
    ran.clear();
    destroyed = 0;
    // Added out of order on purpose. At 3.5 only the event of 3.0 is due; at 5.5 the other two
    // run, 4.0 before 5.0 although it was added later.
    for (const double t : {5.0, 3.0, 4.0})
        manager.add(event(t));
    at(3.5);
    manager.executeDueEvents();
    EXPECT_EQ(ran, std::vector<double>({3.0}));
    // Held only by the diary: deleted once run.
    EXPECT_EQ(destroyed, 1);
    at(5.5);
    manager.executeDueEvents();
    EXPECT_EQ(ran, std::vector<double>({3.0, 4.0, 5.0}));
    EXPECT_EQ(manager.eventCount(), 0u);
}

TEST(SimEventDiaryTest, ARetimedEventRunsAtItsNewTimeAndARemovedOneNever)
{
    SimManager& manager = SimManager::instance();
    ran.clear();
    const SimDiscreteEvent::Ptr retimed = event(10.0);
    const SimDiscreteEvent::Ptr removed = event(1.0);
    manager.add(retimed);
    manager.add(removed);
    manager.add(event(3.0));
    // All three events lie after 0, so this call runs nothing; the changes below then meet a diary
    // that has been through a run already.
    at(0.0);
    manager.executeDueEvents();
    // Moves the event from last place to before the one at 3.0. At 2.5 it is due and the other is
    // not, which fails if the diary keeps its old order.
    retimed->time(2.0);
    manager.remove(removed);
    at(2.5);
    manager.executeDueEvents();
    EXPECT_EQ(ran, std::vector<double>({2.0}));
    // Late enough for every time used here, the old 10.0 included: the retimed event must not run
    // a second time, nor the removed one at all.
    at(20.0);
    manager.executeDueEvents();
    EXPECT_EQ(ran, std::vector<double>({2.0, 3.0}));
}

TEST(SimEventDiaryTest, AnEventAddedWhileEventsRunRunsInTheSameLoopWhenDue)
{
    SimManager& manager = SimManager::instance();
    ran.clear();
    // The first event adds one for 1.5 while the loop is running. The clock stands at 2.0, so the
    // new event is due too and one call has to run both.
    manager.add(event(1.0, [&manager] { manager.add(event(1.5)); }));
    at(2.0);
    manager.executeDueEvents();
    EXPECT_EQ(ran, std::vector<double>({1.0, 1.5}));
}

TEST(SimEventDiaryTest, ClearingDeletesWhatNoOneElseHolds)
{
    SimManager& manager = SimManager::instance();
    destroyed = 0;
    const SimDiscreteEvent::Ptr kept = event(4.0);
    manager.add(kept);
    manager.add(event(5.0));
    manager.clearEvents();
    // Only the event of 5.0 goes, since the diary was its one holder; the pointer kept above keeps
    // the other alive.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.eventCount(), 0u);
    // No longer in a diary: moving it sorts nothing.
    kept->time(1.0);
}

TEST(SimEventDiaryTest, ADiaryReadBackSharesItsEventsAndSortsAgainWhenOneMoves)
{
    // The stream names the class of each event, and the read can make a RecordEvent only when that
    // name is registered.
    Persistence::instance().registerClass<RecordEvent>();
    ran.clear();
    const std::string file = (testsupport::workDir() / "diary.bin").string();
    {
        // The same event is listed twice and written so. The block ends the output stream, which
        // closes the file before it is read below.
        SimEventDiary diary;
        const SimDiscreteEvent::Ptr shared = event(2.0);
        diary.add(shared);
        diary.add(shared);
        diary.add(event(1.0));
        std::ofstream out(file, std::ios::binary);
        PerOstream stream(out);
        stream << diary;
    }
    SimEventDiary read;
    {
        std::ifstream in(file, std::ios::binary);
        PerIstream stream(in);
        stream >> read;
        ASSERT_FALSE(stream.failed()) << stream.errorText();
    }
    ASSERT_EQ(read.size(), 3u);
    read.sortIfNeeded();
    EXPECT_EQ(read.front()->time(), 1.0);
    // The front event moves from 1.0 to 9.0 and has to drop behind the others. Running up to 5.0
    // then logs 2.0 twice, once for each entry of the shared event, and leaves the moved one.
    read.front()->time(9.0);
    read.executeDueEvents(5.0);
    EXPECT_EQ(ran, std::vector<double>({2.0, 2.0}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front()->time(), 9.0);
}
