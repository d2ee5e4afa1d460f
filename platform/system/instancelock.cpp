#include "platform/system/instancelock.hpp"

#include "platform/system/runtimefolder.hpp"

#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::system
{
namespace
{
// The descriptors of the locks this process holds, by name.
std::map<std::string, int, std::less<>>& heldLocks()
{
    static std::map<std::string, int, std::less<>> locks;
    return locks;
}

std::filesystem::path lockPath(std::string_view name)
{
    const std::filesystem::path folder = runtimeFolder();
    if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos)
        return {};
    return folder / std::string(name);
}
} // namespace

bool holdInstanceLock(std::string_view name)
{
    const std::filesystem::path path = lockPath(name);
    if (path.empty())
        return false;
    // A holder that ends cleanly removes the file after this process opened it; the lock taken on
    // a removed file guards nothing, so the file is opened again.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        // O_NOFOLLOW: a link planted in the folder cannot send the lock file elsewhere.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            close(fd);
            return false;
        }
        struct stat held{};
        struct stat named{};
        if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
        {
            heldLocks().insert_or_assign(std::string(name), fd);
            return true; // the descriptor stays open: the lock lives as long as the process
        }
        close(fd);
    }
    return false;
}

void releaseInstanceLock(std::string_view name)
{
    const auto held = heldLocks().find(name);
    if (held == heldLocks().end())
        return;
    // Removed while still locked: whoever opened it meanwhile sees it gone once the lock is free.
    const std::filesystem::path path = lockPath(name);
    if (!path.empty())
        unlink(path.c_str());
    close(held->second);
    heldLocks().erase(held);
}
} // namespace platform::system
