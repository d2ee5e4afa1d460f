/*
 * Spawns a program, blocks until it ends and turns its wait status into one number; the same path
 * reruns chosen tests of the running executable. Captured output passes through a temporary file
 * in the test folder, read back after the wait. Processes meet through files there: one side
 * creates a file, the other polls for it.
 */
#include "testsupport/child.hpp"

#include "testsupport/testfolder.hpp"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport
{
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* pOutput)
{
    // The spawn call wants writable char pointers, hence the copy; argp points into these strings,
    // so args must not change once argp is filled.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);
    // A given entry replaces the test's own entry of that name.
    const auto given = [&environment](std::string_view entry) {
        // The name keeps its '=', so a given "PATH=x" replaces "PATH=/bin" but leaves "PATHEXT=y"
        // alone.
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& e : environment)
            if (std::string_view(e).starts_with(name))
                return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
        if (!given(*p))
            env.emplace_back(*p);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The process id and this counter together keep the output files of overlapping calls apart.
    static std::atomic<int> serial{0};
    const std::string outputPath =
        (testRoot() / ("child-output-" + std::to_string(getpid()) + "-" + std::to_string(serial++))).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pOutput)
    {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Duplicated from the file just opened, not opened again: both streams then share one
        // offset and do not overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    else
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = argv[0].find('/') != std::string::npos
                            ? posix_spawn(&child, argp[0], &actions, nullptr, argp.data(), envp.data())
                            : posix_spawnp(&child, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    const bool waited = waitpid(child, &status, 0) == child;
    if (pOutput)
    {
        *pOutput = readFile(outputPath);
        unlink(outputPath.c_str());
    }
    // A child ended by a signal has no exit code and gives -1.
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool inTestChild()
{
    const char* flag = std::getenv("VL2_TEST_CHILD");
    return flag && *flag;
}

bool passesInChild(const std::string& filter)
{
    return runProgram({"/proc/self/exe", "--gtest_filter=" + filter}, {"VL2_TEST_CHILD=1"}) == 0;
}

// Nothing here removes the file, so a meeting stays signalled and a reused name is met at once.
std::filesystem::path meetingFile(const std::string& name) { return testRoot() / ("sync-" + name); }

void signalMeeting(const std::string& name) { writeFile(meetingFile(name), "1"); }

bool hasMeeting(const std::string& name) { return std::filesystem::exists(meetingFile(name)); }

// The file is looked for before the clock, so even a zero limit checks once. With a limit of 50 ms
// the checks fall at about 0, 20, 40 and 60 ms, and the last one gives up.
bool waitForMeeting(const std::string& name, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!hasMeeting(name))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
} // namespace testsupport
