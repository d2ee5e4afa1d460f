// GCC 12 warns falsely inside <regex> when the sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "base/callstack.hpp"
#include "base/crash.hpp"
#include "base/debugstream.hpp"
#include "base/progressreporter.hpp"
#include "base/startup.hpp"
#include "base/stringostream.hpp"

#include "base/tests/childprocess.hpp"
#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include "base/tests/testhelpers.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

namespace
{
using basetest::lines;

// A day below 10 is padded with a space, as asctime writes it, so the first place of the day takes
// a space or a digit.
const std::regex kDate(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4})");
// The address group may repeat zero times, so a trace holding nothing but the closing [0] matches
// too. A test that needs a non-empty trace has to check for that itself.
const std::regex kTrace(R"(\[\[\[ (0x[0-9A-F]{16} )*\[0\] \]\]\])");
// Address, module, function, offset, then two spaces before the bracket with file and line. The
// lines sent to a reporter have three spaces there and would not match.
const std::regex kFrame(R"(0x[0-9A-F]{16} [^:]*: .* \+ \d+bytes  \(.*, line \d+ \+ \d+bytes\))");

// Checks the layout of a crash report; returns the frame lines of its stack block.
std::vector<std::string> checkReport(const std::string& report, const std::string& cause)
{
    const auto written = lines(report);
    // Nine fixed lines at the top, one frame and the finish line make 11. EXPECT_GE does not leave
    // the function, so the return below keeps the fixed indexes inside the vector, and the empty
    // result tells the caller to stop.
    EXPECT_GE(written.size(), 11u) << report;
    if (written.size() < 11)
        return {};
    EXPECT_EQ(written[0], cause);
    EXPECT_TRUE(std::regex_match(written[1], kDate)) << written[1];
    EXPECT_EQ(written[2], "");
    EXPECT_EQ(written[3], "");
    EXPECT_EQ(written[4], "Fast Skarnel Callstack");
    EXPECT_EQ(written[5], "");
    EXPECT_TRUE(std::regex_match(written[6], kTrace)) << written[6];
    EXPECT_EQ(written[7], "");
    EXPECT_EQ(written[8], "------ Stack trace start ------------------------------");
    EXPECT_EQ(written.back(), "------ Stack trace finish -----------------------------");
    // The frames lie between the start line at index 8 and the finish line at the end. A report of
    // 12 lines gives frames 9, 10 and 11, the fewest that pass the next check.
    std::vector<std::string> frames(written.begin() + 9, written.end() - 1);
    EXPECT_GE(frames.size(), 3u);
    for (const std::string& frame : frames)
        EXPECT_TRUE(std::regex_match(frame, kFrame)) << frame;
    return frames;
}

// Leaves a file as proof that the crash function was called. The path is relative, so the file
// appears in the child's working folder, root/"work", where the parent test looks for it.
void markCrashFunction()
{
    std::ofstream("crash function ran") << "yes";
}
} // namespace

// Exported and not inlined, so that the stack block names them.
// The null check of the undefined-behaviour sanitizer would end the run before the fault.
[[gnu::noinline, gnu::no_sanitize("null")]] void vl2CrashTestDereference(volatile int* pNowhere)
{
    *pNowhere = 42;
    asm volatile("" ::: "memory");
}

// The empty asm after the call keeps the call from being the last action. Otherwise the compiler
// could turn it into a jump, and this function would have no frame of its own in the stack block.
[[gnu::noinline]] void vl2CrashTestOuter(volatile int* pNowhere)
{
    vl2CrashTestDereference(pNowhere);
    asm volatile("" ::: "memory");
}

// Child of the crash tests below: stops as $VL2_CRASH says.
TEST(CrashChild, Stops)
{
    // In an ordinary run of the whole program this test must skip, as the code below is meant to
    // end the process.
    if (!basetest::isChild("crash"))
        GTEST_SKIP() << "run by the crash tests";
    baseStartup();
    baseAddCrashFunction(markCrashFunction);
    BaseDebugStream& stream = baseCreateDebugStream("crashing", "debug.log");
    stream.stream() << "before the crash\n";
    // A parent that sets VL2_CHILD=crash must set VL2_CRASH as well, because a std::string cannot
    // be made from the null that getenv returns for a missing variable.
    const std::string how = std::getenv("VL2_CRASH");
    if (how == "crashProgram")
        crashProgram();
    if (how == "null")
        vl2CrashTestOuter(nullptr);
    if (how == "abort")
        std::abort();
}

TEST(CrashReport, CrashProgramTruncatesTheLogWritesTheReportAndEndsAbnormally)
{
    const auto root = testsupport::testRoot() / "crashProgram";
    // The old text is longer than a new report is expected to be, and its marker comes after 5000
    // other characters. If the log were overwritten from the start without being truncated, "old
    // report" would still be found behind the new text.
    testsupport::writeFile(root / "work" / "crash.log", std::string(5000, 'o') + "\nold report\n");
    const auto result = basetest::runChild("CrashChild.Stops", {"VL2_CHILD=crash", "VL2_CRASH=crashProgram"}, root);
    EXPECT_TRUE(result.signalled && result.signal == SIGABRT) << result.exitCode;
    const std::string report = testsupport::readFile(root / "work" / "crash.log");
    // crashProgram ends with SIGABRT like the abort case, but its report has an empty cause line.
    const auto frames = checkReport(report, "");
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(frames[0].find(": crashProgram() + "), std::string::npos) << frames[0];
    EXPECT_NE(report.find("CrashChild_Stops_Test::TestBody()"), std::string::npos);
    EXPECT_EQ(report.find("old report"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(root / "work" / "crash function ran"));
    // The whole file is compared: the line written before the crash must be there, followed by the
    // closing mark and nothing else.
    EXPECT_EQ(testsupport::readFile(root / "work" / "debug.log"),
              "before the crash\n\n====================== Stream closed under control ======================\n");
}

TEST(CrashReport, ANullDereferenceLeavesTheReportWithTheCrashingFrameFirst)
{
    const auto root = testsupport::testRoot() / "null";
    const auto result = basetest::runChild("CrashChild.Stops", {"VL2_CHILD=crash", "VL2_CRASH=null"}, root);
    // The child must die of the original signal, so that whoever waits for it sees a segmentation
    // fault and not an ordinary exit code.
    EXPECT_TRUE(result.signalled && result.signal == SIGSEGV) << result.exitCode;
    const std::string report = testsupport::readFile(root / "work" / "crash.log");
    const auto frames = checkReport(report, "An illegal memory reference is detected");
    ASSERT_FALSE(frames.empty());
    // This frame is expected under its mangled name: 23 is the length of vl2CrashTestDereference,
    // and PVi stands for a pointer to volatile int.
    EXPECT_NE(frames[0].find(": _Z23vl2CrashTestDereferencePVi + "), std::string::npos) << report;
    // The profiler's trace starts at the crashing frame too: it is not empty.
    EXPECT_EQ(lines(report)[6].find("[[[ [0]"), std::string::npos) << report;
    // After the report, the steps that reach other objects.
    EXPECT_TRUE(std::filesystem::exists(root / "work" / "crash function ran"));
    EXPECT_NE(testsupport::readFile(root / "work" / "debug.log").find("Stream closed under control"),
              std::string::npos);
}

TEST(CrashReport, AnAbortWritesItsCauseAndTheCrashLogNameComesFromTheSwitch)
{
    const auto root = testsupport::testRoot() / "abort";
    std::filesystem::create_directories(root / "config");
    // A copy is kept, since setenv may invalidate the text that getenv returned. The variable must
    // be set in this process.
    const std::string saved = std::getenv("VELMORA2_CONFIG_DIR");
    // For a moment this process uses the folder that will be the child's registry, so that the
    // switch is there before the child starts. Each change of the variable is followed by a
    // reload, and the second pair brings back this process's own registry for the tests that
    // follow.
    setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
    platform::registry::reload();
    ASSERT_TRUE(platform::registry::setString(platform::registry::Hive::currentUser,
                                              "Software\\Skarnel Ltd.\\Environment\\Debug Streams", "crash",
                                              "aborted.log"));
    setenv("VELMORA2_CONFIG_DIR", saved.c_str(), 1);
    platform::registry::reload();

    const auto result = basetest::runChild("CrashChild.Stops", {"VL2_CHILD=crash", "VL2_CRASH=abort"}, root);
    EXPECT_TRUE(result.signalled && result.signal == SIGABRT);
    checkReport(testsupport::readFile(root / "work" / "aborted.log"),
                "Abnormal termination, such as caused by the abort function");
    // The switch replaces the default name; a report under both names would be wrong.
    EXPECT_FALSE(std::filesystem::exists(root / "work" / "crash.log"));
}

TEST(CrashReport, CauseTexts)
{
    EXPECT_STREQ(baseCrashCause(0), "");
    EXPECT_STREQ(baseCrashCause(SIGILL), "Illegal instruction encountered");
    EXPECT_STREQ(baseCrashCause(SIGINT), "An interactive attention (CTRL/C on keyboard) is signalled");
    EXPECT_STREQ(baseCrashCause(SIGFPE),
                 "An erroneous floating-point operation occurs (such as division by zero, overflow and underflow)");
    EXPECT_STREQ(baseCrashCause(SIGBUS), baseCrashCause(SIGSEGV));
    EXPECT_STREQ(baseCrashCause(SIGTERM), "A termination request is sent to the program");
    // A signal without a text of its own gives the same empty string as 0, not a null pointer,
    // which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(baseCrashCause(SIGUSR1), "");
}

namespace
{
using basetest::MessageReporter;

BaseCallstackInfo fiveFrames()
{
    BaseCallstackInfo frames;
    for (int i = 1; i <= 5; ++i)
    {
        BaseCallstackFrame frame;
        frame.moduleName = "vl2";
        frame.functionName = string("function") + std::to_string(i).c_str();
        frame.fileName = "file.cpp";
        frame.address = 0x1000u * i;
        frame.offset = i;
        frame.line = 10 * i;
        frame.lineOffset = 2;
        frames.push_back(frame);
    }
    return frames;
}
} // namespace

TEST(CallStack, ReportSkipsTheFirstCollectedAndSendsTheNewestFirst)
{
    MessageReporter reporter;
    // The reporter is a local object registered by its address. It is taken out again before the
    // first ASSERT, which could leave the test early and let the slot point to a dead object.
    setErrorReporter(&reporter);
    baseReportCallStack(fiveFrames(), 2);
    baseReportCallStack(fiveFrames(), -1);
    clearErrorReporter();
    // Skipping 2 of the five frames sends function5, function4 and function3; -1 skips none and
    // sends five more, which makes 8. So messages[2] ends the first report and messages[7] the
    // second.
    ASSERT_EQ(reporter.messages.size(), 8u);
    EXPECT_EQ(reporter.messages[0],
              std::make_pair(std::string("0x0000000000005000 vl2: function5 + 5bytes   (file.cpp, line 50 + 2bytes)"), 14));
    EXPECT_EQ(reporter.messages[2].first, "0x0000000000003000 vl2: function3 + 3bytes   (file.cpp, line 30 + 2bytes)");
    EXPECT_EQ(reporter.messages[7].first, "0x0000000000001000 vl2: function1 + 1bytes   (file.cpp, line 10 + 2bytes)");

    StringOStream out;
    baseWriteCallStack(fiveFrames(), out);
    const auto written = lines(std::string(out.str().view()));
    // The stream form keeps the order of the list, with function1 first, and puts one line before
    // the five frames and one after them.
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written[1], "0x0000000000001000 vl2: function1 + 1bytes  (file.cpp, line 10 + 2bytes)");

    BaseCallstackInfo current;
    string message;
    EXPECT_TRUE(baseCurrentCallStack(&current, &message));
    ASSERT_FALSE(current.empty());
    // The first frame must be this test itself, so the functions that collect the stack do not
    // show up in it.
    EXPECT_NE(current[0].functionName.find("CallStack_ReportSkipsTheFirstCollectedAndSendsTheNewestFirst_Test"),
              string::npos)
        << current[0].functionName.c_str();
}

// Child of WithTheSwitchesOffALineIsTheFunctionName.
TEST(CallStackChild, SwitchesOff)
{
    if (!basetest::isChild("switches"))
        GTEST_SKIP() << "run by WithTheSwitchesOffALineIsTheFunctionName";
    // The zeros go into the child's own registry folder and so do not change the lines that other
    // tests expect.
    for (const char* name : {"Callstack output function address", "Callstack output module name",
                             "Callstack output offset bytes", "Callstack output filename",
                             "Callstack output line number", "Callstack output line offset bytes"})
        ASSERT_TRUE(platform::registry::setDword(platform::registry::Hive::currentUser,
                                                 "Software\\Skarnel Ltd.\\Environment\\AppMonitor", name, 0));
    MessageReporter reporter;
    setErrorReporter(&reporter);
    // Skipping 3 of five leaves function5 and function4.
    baseReportCallStack(fiveFrames(), 3);
    clearErrorReporter();
    ASSERT_EQ(reporter.messages.size(), 2u);
    EXPECT_EQ(reporter.messages[0].first, "function5");
    EXPECT_EQ(reporter.messages[1].first, "function4");
}

TEST(CallStack, WithTheSwitchesOffALineIsTheFunctionName)
{
    const auto root = testsupport::testRoot() / "switches";
    const auto result = basetest::runChild("CallStackChild.SwitchesOff", {"VL2_CHILD=switches"}, root);
    const std::string output = testsupport::readFile(root / "stdout.txt");
    EXPECT_TRUE(result.exited && result.exitCode == 0) << output;
    // The exit code is not enough: a child that skipped its test, or a filter that matched
    // nothing, also ends with 0. The output then says that 0 tests passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
