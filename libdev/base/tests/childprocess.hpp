#pragma once
// Runs one test of this test program in a child process (posix_spawn of /proc/self/exe), for
// behaviour that ends the process or needs a fresh one.

#include <filesystem>
#include <string>
#include <vector>

namespace basetest
{
struct ChildResult
{
    bool exited = false;
    int exitCode = -1;
    bool signalled = false;
    int signal = 0;
};

// The child runs the test named by filter with the extra "NAME=value" variables. Its test folder is
// root (made when missing): it works in root/"work" with its registry in root/"config". Its
// standard output goes to root/"stdout.txt".
ChildResult runChild(const std::string& filter, const std::vector<std::string>& variables,
                     const std::filesystem::path& root);

// Whether this process is a child started for the named role ($VL2_CHILD).
bool isChild(const char* role);
} // namespace basetest
