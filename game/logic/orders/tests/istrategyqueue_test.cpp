// The strategy queue of an actor without orders: its update, its user-order time and its saved form.

#include "game/logic/orders/istrategyqueue.hpp"

#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
void at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
}
} // namespace

TEST(StrategyQueue, AnEmptyQueueRunsNothingAndAsksAgainInTwoSeconds)
{
    VLLogIStrategyQueue queue(nullptr);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_DOUBLE_EQ(queue.update(), 2.0);
    EXPECT_FALSE(queue.isBusyUninterruptible());
    EXPECT_FALSE(queue.isAttacking());
    queue.clear();
    queue.stopAll();
    EXPECT_TRUE(queue.isEmpty());
    std::ostringstream text;
    queue.print(text);
    EXPECT_EQ(text.str(), "Operations on queue: 0\n");
}

TEST(StrategyQueue, AFreshQueueHadItsLastUserOrderAHundredSecondsBeforeTimeZero)
{
    VLLogIStrategyQueue queue(nullptr);
    EXPECT_DOUBLE_EQ(queue.lastUserOrderTime(), -100.0);
    at(0.0);
    EXPECT_TRUE(queue.hadUserOrderWithin(100.5));
    EXPECT_FALSE(queue.hadUserOrderWithin(100.0)) << "less than, not at most";
    at(50.0);
    EXPECT_FALSE(queue.hadUserOrderWithin(150.0));
    EXPECT_TRUE(queue.hadUserOrderWithin(150.1));
}

TEST(StrategyQueue, TheSavedFormIsTheEmptyOperationsTheActorAndTheTime)
{
    VLLogIStrategyQueue queue(nullptr);
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << &queue;
    }
    VLLogIStrategyQueue* pRead = nullptr;
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(pRead->isEmpty());
    EXPECT_EQ(pRead->actor(), nullptr);
    EXPECT_DOUBLE_EQ(pRead->lastUserOrderTime(), -100.0);
    delete pRead;
}
