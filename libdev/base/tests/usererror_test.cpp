/*
 * Checks how user errors are counted, how their text is split between reporter and file, and how a
 * fatal count ends the program. The first tests work on the one BaseUserError of this process, so
 * they reset its counts around their work. The fatal path ends in an abort and therefore runs in a
 * child process: UserErrorChild.MainLoopPass plays the main loop, and two tests start it and then
 * read the files it left. The user-error file is opened once per process, so each place for it
 * needs a process of its own.
 */
#include "base/crash.hpp"
#include "base/progressreporter.hpp"
#include "base/startup.hpp"
#include "base/stringostream.hpp"
#include "base/usererror.hpp"

#include "base/tests/childprocess.hpp"
#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include "base/tests/testhelpers.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace
{
using basetest::MessageReporter;

// Registers the reporter for one scope and clears it on every way out, so that no pointer to a
// local reporter stays behind. The reporter must be declared before the slot, to outlive it.
struct ReporterSlot
{
    explicit ReporterSlot(BaseProgressReporter* pReporter) { setErrorReporter(pReporter); }
    ~ReporterSlot() { clearErrorReporter(); }
};
} // namespace

TEST(BaseUserError, CountsByType)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.resetCounts();
    // resetCounts leaves the type alone, so this holds only while nothing in the process has set
    // another type.
    EXPECT_EQ(errors.errorType(), BaseUserError::RECOVERABLE);
    errors.setErrorType(1);
    errors.setErrorType(1);
    errors.setErrorType(2);
    EXPECT_EQ(errors.recoverableErrorCount(), 2u);
    EXPECT_EQ(errors.warningCount(), 1u);
    // Two recoverable errors and one warning make a total of 2; the fatal one below raises it to
    // 3.
    EXPECT_EQ(errors.totalErrorCount(), 2u);
    EXPECT_EQ(errors.fatalErrorCount(), 0u);
    errors.setErrorType(0);
    errors.setErrorType(7); // only sets the type
    EXPECT_EQ(errors.fatalErrorCount(), 1u);
    EXPECT_EQ(errors.totalErrorCount(), 3u);
    EXPECT_EQ(errors.errorType(), 7);

    StringOStream out;
    out << errors;
    EXPECT_EQ(out.str(), "BaseUserError \n Fatal error count: 1\n recoverable error count: 2\n total error count: 3\n"
                         " Warning count: 1\n details in AppMonitor.\n");
    errors.resetCounts();
    EXPECT_EQ(errors.totalErrorCount() + errors.warningCount(), 0u);
}

TEST(BaseUserError, LinesGoToTheReporterAndEverythingToTheFile)
{
    // The game works in its game root, which it only reads: the relative file name lands in the
    // player's data folder, even when the root cannot be written.
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path gameRoot = testsupport::testRoot() / "gameroot";
    std::filesystem::create_directories(gameRoot);
    // The owner can still enter and read the folder but not create files in it, so a log opened
    // relative to the working folder would fail here.
    std::filesystem::permissions(gameRoot, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::current_path(gameRoot);

    BaseUserError& errors = BaseUserError::instance();
    // The first call of stream() in the process opens the file, so it has to come while the
    // read-only folder is the working folder.
    std::ostream& stream = errors.stream();
    // Written before a reporter is set, this line reaches the file only; that is why four messages
    // are expected and not five.
    stream << "no reporter\n";
    MessageReporter reporter;
    {
        ReporterSlot slot(&reporter);
        errors.setErrorType(BaseUserError::RECOVERABLE);
        // Four writes of one character each are gathered into the single message "abc\n".
        stream << 'a' << 'b' << 'c' << '\n';
        errors.setErrorType(BaseUserError::WARNING);
        // A carriage return ends a line just as a newline does.
        stream << "at once\r";
        errors.setErrorType(BaseUserError::FATAL);
        stream << "value " << 12 << " is wrong\n";
        // The line buffer holds 2047 characters, so the reporter gets 2047 of the 3000 and no
        // newline, while the file gets them all.
        stream << std::string(3000, 'L') << "\n";
    }
    // Folder and permissions are restored before the first ASSERT, which would leave the test at
    // once on failure.
    std::filesystem::current_path(previous);
    std::filesystem::permissions(gameRoot, std::filesystem::perms::owner_all);
    ASSERT_EQ(reporter.messages.size(), 4u);
    EXPECT_EQ(reporter.messages[0], std::make_pair(std::string("abc\n"), 11));
    EXPECT_EQ(reporter.messages[1], std::make_pair(std::string("at once\r"), 12));
    EXPECT_EQ(reporter.messages[2], std::make_pair(std::string("value 12 is wrong\n"), 13));
    EXPECT_EQ(reporter.messages[3].first, std::string(2047, 'L'));
    EXPECT_EQ(testsupport::readFile(testsupport::testRoot() / "data" / "usererrs.log"),
              "no reporter\nabc\nat once\rvalue 12 is wrong\n" + std::string(3000, 'L') + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(gameRoot));

    StringOStream other;
    errors.setStream(&other);
    errors.stream() << "elsewhere";
    EXPECT_EQ(other.str(), "elsewhere");
    // Null brings back the stream made at first, the same object, so the file is not opened and
    // emptied again.
    errors.setStream(nullptr);
    EXPECT_EQ(&errors.stream(), &stream);
    errors.resetCounts();
}

// Child of AFatalCountStopsTheProgramThroughTheCrashReport.
TEST(UserErrorChild, MainLoopPass)
{
    // In a normal run of all tests this one must be skipped, since its abort would take the whole
    // test program down.
    if (!basetest::isChild("fatal"))
        GTEST_SKIP() << "run by AFatalCountStopsTheProgramThroughTheCrashReport";
    baseStartup();
    BaseUserError::instance().setErrorType(BaseUserError::FATAL);
    BaseUserError::instance().stream() << "Cannot read data/spells.dat\n";
    // The main loop's check after each pass.
    if (BaseUserError::instance().fatalErrorCount() > 0)
        crashProgram();
}

TEST(BaseUserError, AFatalCountStopsTheProgramThroughTheCrashReport)
{
    const auto root = testsupport::testRoot() / "fatal";
    const auto result = basetest::runChild("UserErrorChild.MainLoopPass", {"VL2_CHILD=fatal"}, root);
    EXPECT_TRUE(result.signalled && result.signal == SIGABRT);
    EXPECT_EQ(testsupport::readFile(root / "data" / "usererrs.log"), "Cannot read data/spells.dat\n");
    EXPECT_FALSE(std::filesystem::exists(root / "work" / "usererrs.log"));
    const std::string report = testsupport::readFile(root / "work" / "crash.log");
    EXPECT_TRUE(report.starts_with("\n")) << report;
    // Only fixed parts of the report are searched for, as the stack between them differs from
    // build to build.
    EXPECT_NE(report.find("\n\n\nFast Skarnel Callstack\n\n[[[ "), std::string::npos) << report;
    EXPECT_NE(report.find("------ Stack trace finish -----------------------------\n"), std::string::npos) << report;
}

TEST(BaseUserError, AnAbsoluteFileNameFromTheSwitchStandsAsGiven)
{
    const auto root = testsupport::testRoot() / "absolute";
    const auto logs = testsupport::testRoot() / "logs";
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(logs);
    // Copied into a string, because the setenv below may invalidate the text getenv points to.
    const std::string saved = std::getenv("VELMORA2_CONFIG_DIR");
    // Points the registry at the child's configuration folder for a moment, so that the setting is
    // stored where the child will read it. The reload makes the changed variable count.
    setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
    platform::registry::reload();
    ASSERT_TRUE(platform::registry::setString(platform::registry::Hive::currentUser,
                                              "Software\\Skarnel Ltd.\\Environment\\Debug Streams", "userErrorFile",
                                              (logs / "errors.txt").string()));
    // Back to this process's own configuration, so that later tests do not see the setting.
    setenv("VELMORA2_CONFIG_DIR", saved.c_str(), 1);
    platform::registry::reload();

    const auto result = basetest::runChild("UserErrorChild.MainLoopPass", {"VL2_CHILD=fatal"}, root);
    EXPECT_TRUE(result.signalled && result.signal == SIGABRT);
    EXPECT_EQ(testsupport::readFile(logs / "errors.txt"), "Cannot read data/spells.dat\n");
    EXPECT_FALSE(std::filesystem::exists(root / "data" / "usererrs.log"));
    EXPECT_FALSE(std::filesystem::exists(root / "work" / "usererrs.log"));
}
