/*
 * Picks the runtime folder: an override from the environment is returned at once, while the other
 * candidates must pass ensurePrivateFolder, which makes a missing folder or vets one already
 * there. A refusal leads on to the next candidate, and an empty path means the one under /tmp was
 * refused too.
 */
#include "platform/system/runtimefolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::system
{
namespace
{
// A folder of ours: made with 0700 when missing, then checked to be a private folder of this user.
bool ensurePrivateFolder(const std::filesystem::path& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info = {};
    // lstat looks at a link itself, so S_ISDIR below turns it down.
    if (lstat(folder.c_str(), &info) != 0)
        return false;
    // Mode 0755 fails: 0755 & 077 is 055.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}
} // namespace

std::filesystem::path runtimeFolder()
{
    if (const char* given = std::getenv("VELMORA2_RUNTIME_DIR"); given && *given)
    {
        std::error_code ignored;
        std::filesystem::create_directories(given, ignored);
        return given;
    }
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && std::filesystem::is_directory(xdg))
    {
        const std::filesystem::path folder = std::filesystem::path(xdg) / "velmora2";
        if (ensurePrivateFolder(folder))
            return folder;
    }
    const std::filesystem::path folder = "/tmp/velmora2-" + std::to_string(getuid());
    return ensurePrivateFolder(folder) ? folder : std::filesystem::path();
}
} // namespace platform::system
