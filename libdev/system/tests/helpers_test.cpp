#include "system/helpers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
int gHandled = 0;
void countMessage(const platform::window::Event&)
{
    ++gHandled;
}
} // namespace

TEST(SysHelpers, SleepDropsTheFraction)
{
    const auto start = std::chrono::steady_clock::now();
    sysSleep(20.9);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(20));
    EXPECT_LT(elapsed, std::chrono::milliseconds(500));
    sysSleep(0.5); // no time at all
}

TEST(SysHelpers, PumpReturnsAtOnceWithoutAWindowLayer)
{
    sysSetMessageHandler(&countMessage);
    sysPumpMessage();
    EXPECT_EQ(gHandled, 0);
    sysSetMessageHandler(nullptr);
    EXPECT_DOUBLE_EQ(sysCaretBlinkTime(), platform::window::caretBlinkTime());
    EXPECT_GT(sysCaretBlinkTime(), 0.0);
}

TEST(SysHelpers, ProcessPriorityClasses)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Idle lowers the priority, which anyone may do; high needs the privilege to raise it.
    EXPECT_EXIT(std::exit(sysSetProcessPriority(0) && getpriority(PRIO_PROCESS, 0) == 19 ? 0 : 1),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            const bool set = sysSetProcessPriority(2);
            std::exit(set == (getpriority(PRIO_PROCESS, 0) == -10) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(sysSetProcessPriority(1));
}
