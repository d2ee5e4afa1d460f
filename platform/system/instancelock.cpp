#include "platform/system/instancelock.hpp"

#include "platform/system/runtimefolder.hpp"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform::system
{
bool holdInstanceLock(std::string_view name)
{
    const std::filesystem::path folder = runtimeFolder();
    if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos)
        return false;
    const std::filesystem::path path = folder / std::string(name);
    // O_NOFOLLOW: a link planted in the folder cannot send the lock file elsewhere.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return false;
    }
    return true; // the descriptor stays open: the lock lives as long as the process
}
} // namespace platform::system
