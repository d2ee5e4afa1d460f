/*
 * Starts this same test program again with a gtest filter and a prepared environment, waits for it
 * to end, and turns its wait status into a ChildResult. The environment carries the test root and
 * the role to the child, where isChild compares the role.
 */
#include "base/tests/childprocess.hpp"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace basetest
{
ChildResult runChild(const std::string& filter, const std::vector<std::string>& variables,
                     const std::filesystem::path& root)
{
    std::filesystem::create_directories(root);
    std::vector<std::string> environment(variables);
    environment.push_back("VL2_TEST_ROOT=" + root.string());
    // An inherited test root is dropped, because the child's own is already in the list.
    for (char** pEntry = environ; *pEntry; ++pEntry)
        if (std::strncmp(*pEntry, "VL2_TEST_ROOT=", 14) != 0)
            environment.emplace_back(*pEntry);
    // The pointers are taken when the list is complete: another push_back could move the strings
    // they point into.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {const_cast<char*>("child"), filterArgument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::filesystem::path stdoutFile = root / "stdout.txt";
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    ChildResult result;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return result;
    // An exit with code 1 gives exited and 1; an abort gives signalled, SIGABRT and exitCode -1.
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signalled = WIFSIGNALED(status);
    result.signal = result.signalled ? WTERMSIG(status) : 0;
    return result;
}

bool isChild(const char* role)
{
    const char* value = std::getenv("VL2_CHILD");
    return value && std::strcmp(value, role) == 0;
}
} // namespace basetest
