// The web launcher started as a program, with a stand-in "xdg-open" of the test's on the PATH that
// records the arguments it was given and exits with the code the test names.

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// The launcher has its own copy of this address; the two must change together.
const std::string defaultAddress = "https://velmora2.example/";

std::string failureText(const std::string& address)
{
    return "Failed to 'open' " + address + "\n\nPlease check the command line arguments.\n";
}

// The box as the window layer writes it without a display.
std::string failureBox(const std::string& address) { return "Failed: " + failureText(address) + "\n"; }

// Both sides use this path: the opener script gets it through VL2_OPENER_RECORD, and runLauncher
// reads the file back.
std::filesystem::path recordPath() { return testsupport::testRoot() / "opener-record"; }

// A folder holding only the stand-in opener: it writes its argument count and then each argument on
// a line of its own to the record file, and exits with $VL2_OPENER_EXIT.
std::filesystem::path openerFolder()
{
    const std::filesystem::path folder = testsupport::testRoot() / "opener-bin";
    std::filesystem::create_directories(folder);
    const std::filesystem::path opener = folder / "xdg-open";
    testsupport::writeFile(opener, "#!/bin/sh\n"
                                   "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                                   " > \"$VL2_OPENER_RECORD\"\n"
                                   "exit \"${VL2_OPENER_EXIT:-0}\"\n");
    // The launcher can start the script only if it is executable.
    chmod(opener.c_str(), 0755);
    return folder;
}

struct LauncherRun
{
    int exitCode = -1;
    std::string output; // standard output and error
    // No value and an empty list differ: the second means that the opener ran without arguments.
    std::optional<std::vector<std::string>> openerArguments; // empty when the opener never ran
};

// The default for path is evaluated at each call, so the script is written afresh before a run
// that names no other folder.
LauncherRun runLauncher(const std::vector<std::string>& arguments, int openerExit = 0,
                const std::filesystem::path& path = openerFolder())
{
    // A record left by an earlier run would pass for a start of the opener in this one.
    std::filesystem::remove(recordPath());
    std::vector<std::string> argv{(testsupport::buildDir() / "weblaunch" / "weblaunch").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    LauncherRun run;
    // PATH holds the given folder alone, so the desktop's real xdg-open is not found through it.
    run.exitCode = testsupport::runProgram(argv,
                                           {"PATH=" + path.string(), "SDL_VIDEODRIVER=offscreen",
                                            "VL2_OPENER_RECORD=" + recordPath().string(),
                                            "VL2_OPENER_EXIT=" + std::to_string(openerExit)},
                                           &run.output);
    if (std::filesystem::exists(recordPath()))
    {
        const std::string record = testsupport::readFile(recordPath());
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < record.size();)
        {
            const std::size_t end = record.find('\n', at);
            lines.push_back(record.substr(at, end - at));
            // A last line without a newline is still taken: find gives npos, substr stops at the
            // end of the record, and the loop ends.
            at = end == std::string::npos ? record.size() : end + 1;
        }
        // The count guards against an argument with a newline in it: "1", "a", "b" are three
        // lines, but 1 is not 2. A record that fails stays in the list with a note in front, so a
        // comparison fails and shows it.
        if (!lines.empty() && lines.front() == std::to_string(lines.size() - 1))
            lines.erase(lines.begin());
        else
            lines.insert(lines.begin(), "(malformed record: " + record + ")");
        run.openerArguments = lines;
    }
    return run;
}
} // namespace

TEST(WebLauncher, TheCommandLineReachesTheOpenerAsOneAddress)
{
    // The part before the padding has 24 characters, so this address has exactly 259, the most the
    // launcher takes.
    const std::string longest = "https://example.invalid/" + std::string(259 - 24, 'a');
    const struct
    {
        std::vector<std::string> arguments;
        std::string address;
    } cases[] = {
        {{"https://example.invalid/a", "b"}, "https://example.invalid/a b"},
        {{"https://example.invalid/a b"}, "https://example.invalid/a b"},
        {{}, defaultAddress},
        {{" \t  "}, defaultAddress},
        {{"", ""}, defaultAddress},
        {{"\t https://example.invalid/x ", "y "}, "https://example.invalid/x  y "},
        {{"HTTPS://EXAMPLE.INVALID/"}, "HTTPS://EXAMPLE.INVALID/"},
        {{"http://example.invalid/"}, "http://example.invalid/"},
        // No shell sees the address: its quotes and substitutions arrive as they stand.
        {{"https://example.invalid/?q=$(touch pwned)&r=`touch pwned`;'\"|x"},
         "https://example.invalid/?q=$(touch pwned)&r=`touch pwned`;'\"|x"},
        {{longest}, longest},
    };
    for (const auto& c : cases)
    {
        const LauncherRun run = runLauncher(c.arguments);
        SCOPED_TRACE(c.address);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "");
        ASSERT_TRUE(run.openerArguments);
        // Comparing the whole list also proves that the address came as a single argument.
        EXPECT_EQ(*run.openerArguments, std::vector<std::string>{c.address});
    }
    EXPECT_FALSE(std::filesystem::exists(testsupport::workDir() / "pwned"));
}

TEST(WebLauncher, AnAddressTheOpenerRejectsIsReportedInTheFailureBox)
{
    const LauncherRun run = runLauncher({"https://example.invalid/a", "b"}, 4);
    // The opener's code 4 is not passed on; the launcher answers any failure with 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, failureBox("https://example.invalid/a b"));
    ASSERT_TRUE(run.openerArguments);
    EXPECT_EQ(*run.openerArguments, std::vector<std::string>{"https://example.invalid/a b"});
}

TEST(WebLauncher, NoOpenerOnThePathIsAFailure)
{
    const std::filesystem::path empty = testsupport::testRoot() / "empty-bin";
    std::filesystem::create_directories(empty);
    // With no argument given, the box must name the default address, not an empty one.
    const LauncherRun run = runLauncher({}, 0, empty);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, failureBox(defaultAddress));
}

TEST(WebLauncher, AnythingButAWebAddressIsRefusedWithoutStartingTheOpener)
{
    // 300 characters in all, 41 over the limit, with a scheme that would otherwise be taken.
    const std::string tooLong = "https://example.invalid/" + std::string(300 - 24, 'a');
    // Besides other schemes the list has words an opener could read as options, a bare path, and
    // web schemes with one slash or none after the colon.
    for (const std::string address : {"file:///x.html", "-x", "--help", "javascript:alert(1)", "ftp://example.invalid/",
                                      "/usr/bin/xterm", "https:/example.invalid/", "http:example.invalid"})
    {
        const LauncherRun run = runLauncher({address});
        SCOPED_TRACE(address);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, failureBox(address));
        // No record was written, so the refusal came before the opener was started.
        EXPECT_FALSE(run.openerArguments);
    }

    // An address longer than 259 characters: the box holds its first 259.
    const LauncherRun run = runLauncher({tooLong});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, failureBox(tooLong.substr(0, 259)));
    // 17 characters before the address, 259 of it and 43 after it make 319; the one added gives
    // 320.
    EXPECT_EQ(failureText(tooLong.substr(0, 259)).size() + 1, 320u);
    EXPECT_FALSE(run.openerArguments);
}

TEST(WebLauncher, TheDesktopEntryStartsTheLauncherWithTheIconBesideIt)
{
    const std::filesystem::path folder = testsupport::sourceDir() / "weblaunch";
    const std::string entry = testsupport::readFile(folder / "weblaunch.desktop");
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
    // The newlines on both sides make this match a whole line. %u hands the launcher at most one
    // address.
    EXPECT_NE(entry.find("\nExec=weblaunch %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=weblaunch\n"), std::string::npos) << entry;
    // The eight bytes every PNG file starts with.
    EXPECT_TRUE(testsupport::readFile(folder / "weblaunch.png").starts_with("\x89PNG\r\n\x1a\n"));
}
