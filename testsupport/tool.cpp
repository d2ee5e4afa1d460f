/*
 * Starts a program directly, waits for it and reduces its outcome to true or false; movies are
 * made through the same path.
 */
#include "testsupport/tool.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport
{
bool runTool(const std::vector<std::string>& argv)
{
    // The spawn call wants writable char pointers; they point into this copy, which must stay
    // unchanged until it returns.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& arg : copy)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    // A child ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makeMovie(const std::string& path, const std::string& filterGraph)
{
    // The graph color=red:s=33x18 is passed on as color=red:s=33x18,format=bgr0.
    return runTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", filterGraph + ",format=bgr0",
                    "-c:v", "ffv1", "-pix_fmt", "bgr0", path});
}
} // namespace testsupport
