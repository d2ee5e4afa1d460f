#pragma once
// Child processes of a test: a program started with extra environment variables and its output
// kept, and tests of the same test program run in a fresh process (for singletons that live once
// per process: the application, the GUI managers, a device on a window).

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{
// Starts argv[0] (a path, or a name found on the PATH) with the test's environment and the given
// "NAME=value" entries (which replace the test's own of those names), and waits. Returns its exit code, or -1 when it could not be started or did
// not end normally. Its standard output and error go to *pOutput when given, else to stderr.
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
               std::string* pOutput = nullptr);

// True in a process started by passesInChild.
bool inTestChild();
// Runs the tests of this program that the gtest filter selects in a child process; true when they passed.
bool passesInChild(const std::string& filter);

// Files in the test folder by which a test and the processes it started meet ("sync-<name>").
std::filesystem::path meetingFile(const std::string& name);
void signalMeeting(const std::string& name);
bool hasMeeting(const std::string& name);
// Waits for the file, at most limit; false when it did not come.
bool waitForMeeting(const std::string& name, std::chrono::milliseconds limit);
} // namespace testsupport
