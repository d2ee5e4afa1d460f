// GCC 12 warns falsely inside <regex> when the sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "profiler/profiler.hpp"

#include "base/startup.hpp"
#include "base/stringostream.hpp"

#include "base/tests/childprocess.hpp"
#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <thread>

namespace reg = platform::registry;

namespace
{
constexpr const char* kProfiler = "Software\\Skarnel Ltd.\\Environment\\Profiler";

std::string hex(std::uintptr_t address)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(address));
    return text;
}
} // namespace

// Calls itself down to depth 1 and writes the trace there, so a depth of 10 puts ten frames of
// this function on the stack.
[[gnu::noinline]] void vl2ProfilerTestRecurse(int depth, StringOStream* pOut)
{
    if (depth > 1)
        vl2ProfilerTestRecurse(depth - 1, pOut);
    else
        ProProfiler::instance().writeStack(*pOut, 5, "deep");
    // Work left after the recursive call keeps it from becoming a jump that reuses the frame,
    // which would leave fewer addresses to capture.
    asm volatile("" ::: "memory");
}

TEST(ProProfiler, TheTraceHoldsTheInnermostAddressesUpToTheMaximumDepth)
{
    // Stored before the first trace, because the profiler reads the maximum once and then keeps
    // it.
    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, kProfiler, "max stack depth", 3));
    ProProfiler& profiler = ProProfiler::instance();
    profiler.initFlags(); // the bound is this test's frame
    EXPECT_TRUE(profiler.isInitialised());
    EXPECT_FALSE(profiler.isWatching());

    StringOStream out;
    vl2ProfilerTestRecurse(10, &out);
    const auto& captured = profiler.capturedStack();
    // The maximum of 3 cuts only what is written. The captured list keeps the whole walk, with at
    // least one address for each of the ten levels.
    ASSERT_GE(captured.size(), 10u);
    EXPECT_EQ(out.str(), string("[[[ " + hex(captured[2]) + " " + hex(captured[1]) + " " + hex(captured[0]) +
                                " [5] {deep} ]]]\n"));

    // The walk stops at the bound: from here there is nothing to capture.
    profiler.captureStack();
    // At most the return address into this test remains: the test's own frame is the bound, and
    // its caller lies beyond it.
    EXPECT_LE(profiler.capturedStack().size(), 1u);

    StringOStream printed;
    printed << profiler;
    EXPECT_EQ(printed.str(), "ProProfiler  start\nProProfiler  end\n");
}

namespace
{
// A stream whose every write asks for another trace while the first one is being written.
class NestingBuffer : public std::streambuf
{
public:
    StringOStream nested;
    std::string text;

protected:
    // The buffer sets up no put area, so each character put singly arrives here, while blocks of
    // text go to xsputn. Both ask for a nested trace, whichever way the stream writes.
    int_type overflow(int_type c) override
    {
        text.push_back(static_cast<char>(c));
        proFastCallstack(nested);
        // Any value other than end-of-file tells the stream that the character was taken.
        return c;
    }
    std::streamsize xsputn(const char* pText, std::streamsize count) override
    {
        text.append(pText, static_cast<std::size_t>(count));
        proFastCallstack(nested);
        return count;
    }
};
} // namespace

TEST(ProProfiler, ATraceAskedForWhileOneIsWrittenIsSkipped)
{
    NestingBuffer buffer;
    std::ostream out(&buffer);
    proFastCallstack(out);
    // The addresses may be absent: this test sets no bound itself, so the walk can come back
    // empty.
    EXPECT_TRUE(std::regex_match(buffer.text, std::regex(R"(\[\[\[ (0x[0-9A-F]{16} )*\[0\] \]\]\]\n)")))
        << buffer.text;
    EXPECT_EQ(buffer.nested.str(), "");
    // A second trace after the first shows that the busy flag was cleared again.
    StringOStream after;
    proFastCallstack(after);
    EXPECT_TRUE(after.str().ends_with("[0] ]]]\n"));
}

// Child of TheStopFileStopsARunOnlyWithTheSwitchOn: a run that would last 25 s.
TEST(ProfilerChild, Run)
{
    if (!basetest::isChild("stopnow"))
        GTEST_SKIP() << "run by TheStopFileStopsARunOnlyWithTheSwitchOn";
    // The switch must be stored before the profiler is first used, because its constructor reads
    // it and decides there whether to start the watcher.
    ASSERT_TRUE(reg::setDword(reg::Hive::currentUser, kProfiler, "launch stop.now thread",
                              std::getenv("VL2_WATCH")[0] == '1' ? 1 : 0));
    baseStartup();
    std::printf("watching %d\n", ProProfiler::instance().isWatching() ? 1 : 0);
    // Flushed at once, because the watched run ends by SIGABRT and text still in the buffer would
    // be lost.
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(std::getenv("VL2_RUN_SECONDS"))));
}

// The one test that takes the watcher's real time: both runs go side by side.
TEST(ProProfiler, TheStopFileStopsARunOnlyWithTheSwitchOn)
{
    const auto on = testsupport::testRoot() / "on";
    const auto off = testsupport::testRoot() / "off";
    // Both files exist before the children start, so the watcher's first look finds its file and
    // the crash follows after a single 10 s sleep.
    testsupport::writeFile(on / "work" / "stop.now", "");
    testsupport::writeFile(off / "work" / "stop.now", "");
    const auto start = std::chrono::steady_clock::now();
    basetest::ChildResult offResult;
    // This run lasts 12 s, past the watcher's first 10 s, so a watcher started despite the switch
    // would show as a crash.
    std::thread offRun([&] {
        offResult = basetest::runChild("ProfilerChild.Run", {"VL2_CHILD=stopnow", "VL2_WATCH=0", "VL2_RUN_SECONDS=12"},
                                       off);
    });
    const auto onResult =
        basetest::runChild("ProfilerChild.Run", {"VL2_CHILD=stopnow", "VL2_WATCH=1", "VL2_RUN_SECONDS=25"}, on);
    // Taken before the join, so that the 12 s of the other run do not count. offResult may be read
    // only after the join, since the thread fills it.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    offRun.join();

    EXPECT_TRUE(onResult.signalled && onResult.signal == SIGABRT);
    // One sleep of 10 s is expected, with half a second of tolerance below. Staying under 20 s
    // shows that the watcher ended the run, which would otherwise last 25 s.
    EXPECT_GE(seconds, 9.5);
    EXPECT_LT(seconds, 20.0);
    EXPECT_NE(testsupport::readFile(on / "stdout.txt").find("watching 1"), std::string::npos);
    const std::string report = testsupport::readFile(on / "work" / "crash.log");
    EXPECT_TRUE(report.starts_with("\n")) << report;
    EXPECT_NE(report.find("\n\n\nFast Skarnel Callstack\n\n[[[ "), std::string::npos) << report;
    EXPECT_NE(report.find("------ Stack trace start"), std::string::npos) << report;
    // The watcher only looks for the file and does not remove it.
    EXPECT_TRUE(std::filesystem::exists(on / "work" / "stop.now"));

    EXPECT_TRUE(offResult.exited && offResult.exitCode == 0);
    EXPECT_NE(testsupport::readFile(off / "stdout.txt").find("watching 0"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(off / "work" / "crash.log"));
}
