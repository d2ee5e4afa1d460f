/*
 * Checks the address's prefix, starts the desktop's opener with it and waits for the exit status.
 */
#include "platform/system/addressopener.hpp"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>

extern char** environ;

namespace platform::system
{
namespace
{
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool isWebAddress(std::string_view address)
{
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}
} // namespace

bool openAddress(std::string_view address)
{
    if (!isWebAddress(address))
        return false;
    std::string opener = "xdg-open";
    // The arguments must be writable and end in a zero, which a string_view does not promise,
    // hence the copies.
    std::string argument(address);
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    // The exit status has a meaning only after a normal exit, so that is tested first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace platform::system
