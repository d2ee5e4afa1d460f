/*
 * Exercises the system helpers for sleeping, message pumping, process priority and keyboard repeat
 * settings. The priority changes that would outlast a test run in child processes. The keyboard
 * test writes values through SysRegistry, reads them back through the helper, then records one
 * read and plays it back against changed settings.
 */
#include "system/helpers.hpp"

#include "system/registry.hpp"

#include "recorder/recorder.hpp"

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
    // The 20.9 is cut to 20 ms, which is the lower bound. The upper bound is loose because the
    // scheduler may wake the thread late.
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
    // The threadsafe style runs each statement in a freshly started child, so the lowered priority
    // does not stay with the test process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Idle lowers the priority, which anyone may do; high needs the privilege to raise it.
    EXPECT_EXIT(std::exit(sysSetProcessPriority(0) && getpriority(PRIO_PROCESS, 0) == 19 ? 0 : 1),
                testing::ExitedWithCode(0), "");
    // Holds with or without the privilege: the answer must be true exactly when the nice value has
    // become -10.
    EXPECT_EXIT(
        {
            const bool set = sysSetProcessPriority(2);
            std::exit(set == (getpriority(PRIO_PROCESS, 0) == -10) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(sysSetProcessPriority(1));
}

TEST(SysHelpers, KeyboardRepeatSettingsComeFromTheRegistryAndReplay)
{
    SysRegistry& registry = SysRegistry::instance();
    int delay = -1;
    int speed = -1;
    EXPECT_FALSE(sysKeyboardRepeat(&delay, &speed)) << "no settings";
    registry.setIntegerValue("keyboard", "repeat delay", 1, SysRegistry::CURRENT_USER);
    // With one of the two settings absent the read fails as a whole, and neither output is
    // touched, not even the delay that was found.
    EXPECT_FALSE(sysKeyboardRepeat(&delay, &speed)) << "no speed";
    EXPECT_EQ(delay, -1);
    EXPECT_EQ(speed, -1);

    struct Case
    {
        std::uint32_t delay, speed;
        bool read;
    };
    // Delays up to 3 and speeds up to 31 are accepted. The last two cases each go one past a
    // single limit, so either value alone can fail the read.
    const Case cases[] = {{1, 31, true}, {0, 0, true}, {3, 17, true}, {4, 31, false}, {2, 32, false}};
    for (const Case& c : cases)
    {
        registry.setIntegerValue("keyboard", "repeat delay", c.delay, SysRegistry::CURRENT_USER);
        registry.setIntegerValue("keyboard", "repeat speed", c.speed, SysRegistry::CURRENT_USER);
        delay = speed = -1;
        EXPECT_EQ(sysKeyboardRepeat(&delay, &speed), c.read) << c.delay << " " << c.speed;
        EXPECT_EQ(delay, c.read ? static_cast<int>(c.delay) : -1);
        EXPECT_EQ(speed, c.read ? static_cast<int>(c.speed) : -1);
    }
    // The delay is still 2 from the last case, so only the speed can fail here. An integer read
    // does not check the stored type: the bytes '3', '1', 0 would give 0x3133, or 12595, far above
    // 31.
    registry.setStringValue("keyboard", "repeat speed", "31", SysRegistry::CURRENT_USER);
    EXPECT_FALSE(sysKeyboardRepeat(&delay, &speed)) << "a text is not a number";

    // A recorded run plays back the settings it saw, whatever the registry says now.
    registry.setIntegerValue("keyboard", "repeat delay", 2, SysRegistry::CURRENT_USER);
    registry.setIntegerValue("keyboard", "repeat speed", 9, SysRegistry::CURRENT_USER);
    RecRecorder::instance().configure("", "keyboard.rec");
    EXPECT_TRUE(sysKeyboardRepeat(&delay, &speed));
    // Recording has to end before the settings change, and the changes have to come before
    // playback starts: during playback a write only consumes a record and leaves the registry
    // alone.
    RecRecorder::instance().configure("", "");
    registry.setIntegerValue("keyboard", "repeat delay", 0, SysRegistry::CURRENT_USER);
    registry.setIntegerValue("keyboard", "repeat speed", 30, SysRegistry::CURRENT_USER);
    RecRecorder::instance().configure("keyboard.rec", "");
    delay = speed = -1;
    EXPECT_TRUE(sysKeyboardRepeat(&delay, &speed));
    // A failed playback falls back to live reads, which would also succeed but give 0 and 30
    // instead of the recorded 2 and 9.
    EXPECT_FALSE(RecRecorder::instance().playbackFailed());
    RecRecorder::instance().configure("", "");
    EXPECT_EQ(delay, 2);
    EXPECT_EQ(speed, 9);
}
