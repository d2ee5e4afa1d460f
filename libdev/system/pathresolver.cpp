/*
 * Turns a path text into one the file system accepts by walking it one component at a time. A
 * component that exists as written needs one stat; otherwise its folder's listing is searched by
 * lower-case name. Listings sit in one map behind a mutex and are checked against the folder's
 * modification time at each search. The public class forwards to this walk, and its methods that
 * open files or create folders resolve first and then act on the result.
 */
#include "system/pathresolver.hpp"

#include "base/debugprint.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace
{
// Folds ASCII letters only; other bytes, such as those of accented letters in UTF-8, must match
// exactly.
std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Components of a data path, with "." and empty ones dropped.
std::vector<std::string> splitComponents(std::string_view text)
{
    std::vector<std::string> parts;
    std::string current;
    for (const char c : text)
    {
        if (c == '\\' || c == '/')
        {
            if (!current.empty() && current != ".")
                parts.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    // The last component has no separator after it, so the loop leaves it over.
    if (!current.empty() && current != ".")
        parts.push_back(current);
    return parts;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// File system time stamps advance in coarse steps; a listing taken within this margin of the
// folder's last change may miss an entry made in the same step.
constexpr std::time_t kRacyMarginSeconds = 2;
} // namespace

class SysPathResolverImpl
{
public:
    // modified is the folder's time as seen before its entries were read, and readAt the clock
    // when that reading began; lookUp compares the two to judge a miss.
    struct Listing
    {
        timespec modified{};
        std::time_t readAt = 0;
        std::unordered_map<std::string, std::string> byLowerName;
    };

    // Device and inode identify a folder whatever path led to it, so "data" and "data/../data"
    // share one listing.
    struct FolderId
    {
        dev_t device;
        ino_t inode;
        bool operator<(const FolderId& other) const
        {
            return device != other.device ? device < other.device : inode < other.inode;
        }
    };

    // With "data/strings.dat" on disk, "Data\Strings.dat" goes like this: "Data" fails stat and is
    // found as "data", then "data/Strings.dat" fails and becomes "data/strings.dat". A drive such
    // as "C:" is looked up like any other component.
    std::filesystem::path resolve(std::string_view text)
    {
        const bool absolute = !text.empty() && (text[0] == '\\' || text[0] == '/');
        std::string path = absolute ? "/" : "";
        const std::vector<std::string> parts = splitComponents(text);
        std::size_t i = 0;
        for (; i < parts.size(); ++i)
        {
            const std::string& part = parts[i];
            // stat and opendir fail on an empty name, so the current folder needs a name of its
            // own.
            const std::string folder = path.empty() ? "." : path;
            std::string candidate = joined(path, part);
            struct stat info;
            // ".." is taken untested, since listings leave it out and a lookup would find nothing.
            if (part == ".." || ::stat(candidate.c_str(), &info) == 0)
            {
                path = std::move(candidate);
                continue;
            }
            const std::string real = lookUp(folder, part);
            if (real.empty())
                break;
            path = joined(path, real);
        }
        // After a component without a match there is no folder left to search, so the rest is
        // added as it stands.
        for (; i < parts.size(); ++i)
            path = joined(path, parts[i]);
        return path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listings_.clear();
    }

    // Takes the lock itself, so it must not be called with mutex_ held: std::mutex is not
    // recursive.
    std::size_t nListings()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return listings_.size();
    }

private:
    static std::string joined(const std::string& path, const std::string& part)
    {
        std::string result;
        result.reserve(path.size() + part.size() + 1);
        result.append(path);
        if (!result.empty() && result.back() != '/')
            result.push_back('/');
        result.append(part);
        return result;
    }

    // The real name in folder that equals name without regard to case; empty when none does.
    std::string lookUp(const std::string& folder, const std::string& name)
    {
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        const FolderId id{info.st_dev, info.st_ino};
        const std::string key = lowerCase(name);

        // Held while a folder is read, so two threads cannot fill the same listing at once, and
        // until the returned name has been copied out of the map.
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = listings_.find(id);
        // A change of time in either direction replaces the listing, as the test is for equality.
        if (found == listings_.end() || !sameTime(found->second.modified, info.st_mtim))
            found = listings_.insert_or_assign(id, readListing(folder, info.st_mtim)).first;
        auto entry = found->second.byLowerName.find(key);
        // Only a miss is doubted. For a folder changed at second 100 and a listing read at 101,
        // the difference of 1 is below 2 and the folder is read again; had it been read at 105,
        // the miss would stand.
        if (entry == found->second.byLowerName.end() &&
            found->second.readAt - info.st_mtim.tv_sec < kRacyMarginSeconds)
        {
            found->second = readListing(folder, info.st_mtim);
            entry = found->second.byLowerName.find(key);
        }
        return entry == found->second.byLowerName.end() ? std::string() : entry->second;
    }

    static Listing readListing(const std::string& folder, const timespec& modified)
    {
        Listing listing;
        listing.modified = modified;
        // Taken before the entries are read, so a slow read cannot make the listing seem newer
        // than it is.
        listing.readAt = std::time(nullptr);
        DIR* pDir = ::opendir(folder.c_str());
        // A folder that cannot be opened gives an empty listing, which is cached like any other.
        if (!pDir)
            return listing;
        while (const dirent* pEntry = ::readdir(pDir))
        {
            const std::string name = pEntry->d_name;
            if (name == "." || name == "..")
                continue;
            // readdir promises no order, so the smaller name is kept to make the choice
            // repeatable: of "data" and "Data", "Data" wins, as 'D' is below 'd'.
            auto [slot, inserted] = listing.byLowerName.try_emplace(lowerCase(name), name);
            if (!inserted && name < slot->second)
                slot->second = name;
        }
        ::closedir(pDir);
        return listing;
    }

    std::mutex mutex_;
    std::map<FolderId, Listing> listings_;
};

SysPathResolver& SysPathResolver::instance()
{
    // Never destroyed: objects destroyed at exit may still open files.
    static SysPathResolver* pInstance = new SysPathResolver;
    return *pInstance;
}

SysPathResolver::SysPathResolver()
    : pImpl_(std::make_unique<SysPathResolverImpl>())
{
}

SysPathResolver::~SysPathResolver() = default;

std::filesystem::path SysPathResolver::resolve(std::string_view pathText) const
{
    return pImpl_->resolve(pathText);
}

bool SysPathResolver::open(std::ifstream& stream, std::string_view pathText, std::ios::openmode mode) const
{
    stream.open(resolve(pathText), mode);
    return stream.is_open();
}

// Output is resolved too, so "SAVE.DAT" opens an existing "Save.dat" instead of making a second
// file beside it.
bool SysPathResolver::open(std::ofstream& stream, std::string_view pathText, std::ios::openmode mode) const
{
    stream.open(resolve(pathText), mode);
    return stream.is_open();
}

bool SysPathResolver::createDirectories(std::string_view pathText) const
{
    // Resolving first reuses every existing folder of another case; only the rest is made.
    const std::filesystem::path real = resolve(pathText);
    std::error_code error;
    // The return value is passed over because it is false also for a folder that existed before;
    // the test below decides. With "pdata" on disk, "PData\New" makes "pdata/New".
    std::filesystem::create_directories(real, error);
    return std::filesystem::is_directory(real, error);
}

void SysPathResolver::clearCache() const
{
    pImpl_->clear();
}

std::ostream& operator<<(std::ostream& out, const SysPathResolver& resolver)
{
    baseWriteDebugStart(out, "SysPathResolver", &resolver);
    out << "pImpl_ " << static_cast<const void*>(resolver.pImpl_.get()) << " cached folders "
        << resolver.pImpl_->nListings() << std::endl;
    baseWriteDebugEnd(out, "SysPathResolver", &resolver);
    return out;
}
