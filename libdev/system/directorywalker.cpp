/*
 * Lists a folder through opendir and stat and passes each matching file to the virtual
 * processFile. find() starts walk() with an empty set of visited folders; walk() sorts the names
 * of one folder, reports its files and then calls itself for the subfolders it gathered. The
 * settings live in SysDirectoryWalkerImpl and are read as the walk goes on, so they have to be set
 * before find().
 */
#include "system/directorywalker.hpp"

#include "base/debugprint.hpp"

#include "system/pathresolver.hpp"

#include "base/progressreporter.hpp"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace
{
// Changes only the ASCII letters A to Z, so the result does not depend on the locale; all other
// bytes stay as they are.
string lowerCase(std::string_view text)
{
    string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Name order without regard to case, then by bytes, so that walks give the same order on
// every machine.
bool nameBefore(const std::string& a, const std::string& b)
{
    const string la = lowerCase(a);
    const string lb = lowerCase(b);
    // Names that differ only in case fall back to byte order: "A.txt" comes before "a.txt",
    // whatever order readdir gave them.
    return la != lb ? la < lb : a < b;
}

// Keeps a progress display alive during long walks.
void reportProgress()
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().report(0.0f, 1.0f);
}

// "*.*" is every name, as on Windows, where it also matches names without a dot.
bool matches(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Without FNM_PERIOD a wildcard also matches a leading dot, so "*.txt" finds ".txt" too.
    // Brackets in the pattern have their shell meaning.
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}
} // namespace

class SysDirectoryWalkerImpl
{
public:
    SysPathName directory_;
    SysPathName filePattern_;
    bool recursive_ = false;
    SysDirectoryWalker::Names excluded_{string("cvs")};

    // Handles one folder per call. The whole recursion shares visited, whose device and inode
    // pairs identify a folder whatever path led to it; this also ends the recursion when a link
    // points back to a parent.
    void walk(SysDirectoryWalker& walker, const SysPathName& directory, std::set<std::pair<dev_t, ino_t>>& visited)
    {
        const std::filesystem::path real = directory.realPath();
        struct stat info;
        // A folder reached twice (through a link) is walked once.
        if (::stat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            !visited.emplace(info.st_dev, info.st_ino).second)
            return;

        // All names are read and the handle is closed before the walk reports or descends, so a
        // deep tree does not hold one open handle per level. A folder that cannot be opened gives
        // an empty list.
        std::vector<std::string> names;
        if (DIR* pDir = ::opendir(real.c_str()))
        {
            while (const dirent* pEntry = ::readdir(pDir))
            {
                const std::string name = pEntry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(pDir);
        }
        std::sort(names.begin(), names.end(), nameBefore);

        const std::string pattern(filePattern_.pathname().view());
        std::vector<SysPathName> subdirectories;
        for (const std::string& name : names)
        {
            SysPathName full = directory;
            full.combine(SysPathName(std::string_view(name)));
            struct stat entry;
            // stat follows links, so a link to a folder counts as a folder. An entry that stat
            // cannot read counts as a file and is still reported when its name matches.
            const bool isDirectory = ::stat((real / name).c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
            if (matches(pattern, name))
            {
                if (!isDirectory)
                    walker.processFile(SysFileInfo(full));
                reportProgress();
            }
            // The file pattern has no bearing on which subfolders are entered.
            if (recursive_)
            {
                if (isDirectory && !isExcluded(name))
                    subdirectories.push_back(full);
                reportProgress();
            }
        }
        for (const SysPathName& subdirectory : subdirectories)
            walk(walker, subdirectory, visited);
    }

    // Compares the bare name, not the path, so an excluded name is skipped at every depth. The
    // folder the walk starts from is not tested.
    bool isExcluded(const std::string& name) const
    {
        const string lower = lowerCase(name);
        return std::find(excluded_.begin(), excluded_.end(), lower) != excluded_.end();
    }
};

SysDirectoryWalker::SysDirectoryWalker(const SysPathName& directory, const SysPathName& filePattern)
    : pImpl_(std::make_unique<SysDirectoryWalkerImpl>())
{
    pImpl_->directory_ = directory;
    pImpl_->filePattern_ = filePattern;
}

SysDirectoryWalker::~SysDirectoryWalker() = default;

void SysDirectoryWalker::setRecursive(bool recursive)
{
    pImpl_->recursive_ = recursive;
}

void SysDirectoryWalker::setExcludedDirectories(const Names& names)
{
    // This drops the initial "cvs" as well; a caller that still wants it skipped has to pass it
    // again.
    pImpl_->excluded_.clear();
    for (const string& name : names)
    {
        string lower = lowerCase(name.view());
        if (std::find(pImpl_->excluded_.begin(), pImpl_->excluded_.end(), lower) == pImpl_->excluded_.end())
            pImpl_->excluded_.push_back(std::move(lower));
    }
}

const SysDirectoryWalker::Names& SysDirectoryWalker::excludedDirectories() const
{
    return pImpl_->excluded_;
}

void SysDirectoryWalker::find()
{
    std::set<std::pair<dev_t, ino_t>> visited;
    pImpl_->walk(*this, pImpl_->directory_, visited);
}

std::ostream& operator<<(std::ostream& out, const SysDirectoryWalker& walker)
{
    const SysDirectoryWalkerImpl& impl = *walker.pImpl_;
    baseWriteDebugStart(out, "SysDirectoryWalker", &walker);
    out << "directory_ " << impl.directory_ << std::endl;
    out << "filePattern_ " << impl.filePattern_ << std::endl;
    out << "recursive_ " << impl.recursive_ << std::endl;
    out << "excluded_";
    for (const string& name : impl.excluded_)
        out << " " << name;
    out << std::endl;
    baseWriteDebugEnd(out, "SysDirectoryWalker", &walker);
    return out;
}
