/*
 * Maps save numbers and stored texts to files in one folder, and replaces such files as a whole. A
 * stored text is never opened as it stands: saveNumber reduces it to a number, and fileOfNumber
 * builds a path afresh from that. Number 0 and an empty path both mean that there is no file.
 * Writing runs from makeTemporary through writeAll to either finish or abandon, and each of these
 * two closes the descriptor it is given.
 */
#include "game/screens/frontend/savedgamefiles.hpp"

#include "system/pathname.hpp"
#include "system/pathresolver.hpp"

#include "platform/system/userfolders.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::string_view folderName = "savedgames";

// Folds only the first argument, and only the letters A to Z, so the second must already be in
// lower case: ("SAV", "sav") is equal, ("sav", "SAV") is not.
bool equalFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const char ca = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (ca != b[i])
            return false;
    }
    return true;
}

std::string errorText(const char* what, const std::filesystem::path& file, int error)
{
    char buffer[256];
    // This form of strerror_r returns the text and may leave the buffer unused, so the returned
    // pointer is read, not the buffer.
    const char* reason = strerror_r(error, buffer, sizeof buffer);
    return std::string(what) + " " + file.string() + ": " + reason;
}

// A write may take fewer bytes than asked: if 4 of 10 go out, the loop goes on with the other 6.
// On failure errno is still that of the write, which abandon reports.
bool writeAll(int fd, const char* pBytes, std::size_t n)
{
    while (n > 0)
    {
        const ssize_t written = ::write(fd, pBytes, n);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        pBytes += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

// A temporary file beside the target, named so that no scan for saves takes it.
int makeTemporary(const std::filesystem::path& target, std::string* pName)
{
    *pName = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X letters in place, so pName then holds the real name. The file sits in
    // the target's folder because rename cannot cross file systems.
    return ::mkstemp(pName->data());
}

// Syncs, closes and renames the temporary file over the target; the folder is synced too, so
// that the new name survives a crash.
bool finish(int fd, const std::string& temporary, const std::filesystem::path& target, std::string* pError)
{
    // The bytes must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (::fsync(fd) != 0)
    {
        // Kept first, because close and unlink may change errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        if (pError)
            *pError = errorText("cannot sync", temporary, error);
        return false;
    }
    // A failed close skips the rename, so the earlier target stays.
    if (::close(fd) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        if (pError)
            *pError = errorText("cannot write", target, error);
        return false;
    }
    // The target is already in place by now, so a folder that cannot be opened or synced does not
    // turn the write into a failure.
    const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Takes the reason from errno, so it must be called straight after the failed write.
void abandon(int fd, const std::string& temporary, const std::filesystem::path& target, std::string* pError)
{
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    if (pError)
        *pError = errorText("cannot write", target, error);
}
} // namespace

std::filesystem::path VLGuiSavedGameFiles::folder()
{
    const std::filesystem::path data = platform::system::dataFolder();
    return data.empty() ? data : data / folderName;
}

bool VLGuiSavedGameFiles::makeFolder()
{
    const std::filesystem::path path = folder();
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // create_directories returns false for a folder that already exists, so its result cannot tell
    // success; this test can.
    return std::filesystem::is_directory(path, error);
}

std::filesystem::path VLGuiSavedGameFiles::indexFile(std::string_view name)
{
    const std::filesystem::path path = folder();
    return path.empty() ? path : path / name;
}

unsigned VLGuiSavedGameFiles::saveNumber(std::string_view storedPath)
{
    // "savedgames" + separator + "sav" + five digits + ".cpn"
    if (storedPath.size() != folderName.size() + 1 + 3 + 5 + 4)
        return 0;
    // The length is now known to be 10 + 1 + 3 + 5 + 4 = 23, so the fixed offsets here and below
    // lie inside the text.
    const char separator = storedPath[folderName.size()];
    if (!equalFolded(storedPath.substr(0, folderName.size()), folderName) || (separator != '/' && separator != '\\'))
        return 0;
    const std::string_view file = storedPath.substr(folderName.size() + 1);
    if (!equalFolded(file.substr(0, 3), "sav") || !equalFolded(file.substr(8), ".cpn"))
        return 0;
    unsigned number = 0;
    for (const char digit : file.substr(3, 5))
    {
        if (digit < '0' || digit > '9')
            return 0;
        number = number * 10 + unsigned(digit - '0');
    }
    // "savedgames/sav10001.cpn" gives 10001, while "savedgames/sav00042.cpn" gives 42, which is
    // below the first number and becomes 0. No valid number is 0, so it can stand for failure.
    return number >= firstSaveNumber && number <= lastSaveNumber ? number : 0;
}

string VLGuiSavedGameFiles::storedPath(unsigned number)
{
    char text[64];
    // The number is not padded. Those in the accepted range have five digits, so saveNumber reads
    // back what is written here.
    std::snprintf(text, sizeof text, "%s/%s%u.%s", "savedgames", "sav", number, "cpn");
    return string(text);
}

std::filesystem::path VLGuiSavedGameFiles::fileOf(const SysPathName& path)
{
    if (!path.isSet())
        return {};
    const unsigned number = saveNumber(path.pathname().view());
    return number == 0 ? std::filesystem::path() : fileOfNumber(number);
}

std::filesystem::path VLGuiSavedGameFiles::fileOfNumber(unsigned number)
{
    const std::filesystem::path path = folder();
    if (path.empty() || number < firstSaveNumber || number > lastSaveNumber)
        return {};
    const std::string name = "sav" + std::to_string(number) + ".cpn";
    return SysPathResolver::instance().resolve((path / name).string());
}

bool VLGuiSavedGameFiles::isFile(const std::filesystem::path& file)
{
    std::error_code error;
    // A file that cannot be examined counts as absent, since the error is dropped and the test is
    // false.
    return !file.empty() && std::filesystem::is_regular_file(file, error);
}

bool VLGuiSavedGameFiles::writeFile(const std::filesystem::path& target, std::string_view bytes, std::string* pError)
{
    std::string temporary;
    const int fd = makeTemporary(target, &temporary);
    if (fd < 0)
    {
        if (pError)
            *pError = errorText("cannot create a file beside", target, errno);
        return false;
    }
    if (!writeAll(fd, bytes.data(), bytes.size()))
    {
        abandon(fd, temporary, target, pError);
        return false;
    }
    return finish(fd, temporary, target, pError);
}

void VLGuiSavedGameFiles::removeFile(const std::filesystem::path& file)
{
    if (!file.empty())
        ::unlink(file.c_str());
}
