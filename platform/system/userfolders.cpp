/*
 * Chooses a per-user folder and makes it. The two public functions differ only in the names they
 * hand to userFolder, which takes the first source that applies and has ensureFolder create the
 * path. If that fails the result is empty; the next source is not tried.
 */
#include "platform/system/userfolders.hpp"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::system
{
namespace
{
// Each missing component made with 0700; true when the whole path is a folder in the end.
bool ensureFolder(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const std::filesystem::path& component : folder)
    {
        // /a/b is walked as /, /a and /a/b; those already there answer EEXIST and are passed over.
        partial /= component;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    std::error_code error;
    // EEXIST also comes back for a plain file, so the finished path is checked once more.
    return std::filesystem::is_directory(folder, error);
}

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // Without a usable HOME, the user's password entry names the home.
    if (const passwd* pEntry = getpwuid(getuid()); pEntry && pEntry->pw_dir && *pEntry->pw_dir)
        return pEntry->pw_dir;
    return {};
}

std::filesystem::path userFolder(const char* ownVariable, const char* xdgVariable, const char* homeRelative)
{
    std::filesystem::path folder;
    if (const char* given = std::getenv(ownVariable); given && *given)
        folder = given;
    else if (const char* xdg = std::getenv(xdgVariable); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        folder = std::filesystem::path(xdg) / "velmora2";
    else if (const std::filesystem::path home = homeFolder(); !home.empty())
        folder = home / homeRelative / "velmora2";
    if (folder.empty() || !ensureFolder(folder))
        return {};
    return folder;
}
} // namespace

std::filesystem::path dataFolder()
{
    return userFolder("VELMORA2_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

std::filesystem::path cacheFolder()
{
    return userFolder("VELMORA2_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}
} // namespace platform::system
