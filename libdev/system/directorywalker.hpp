#pragma once
// Enumerates the files of a folder that match a file pattern ("*.psf"; "*.*" matches every name;
// letters match without regard to case), optionally descending into subfolders. A folder's own
// files come first, in name order without regard to case, then its subfolders, depth first in
// the same order; subfolders whose lower-cased name is excluded ("cvs" from the start) are
// skipped. Folders themselves are never reported.

#include "system/fileinfo.hpp"
#include "system/pathname.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include "containers/vector.hpp"

class SysDirectoryWalkerImpl;

class SysDirectoryWalker
{
public:
    using Names = ctl_vector<string>;

    SysDirectoryWalker(const SysPathName& directory, const SysPathName& filePattern);
    virtual ~SysDirectoryWalker();

    void setRecursive(bool recursive);
    // Replaces the excluded folder names; each is kept lower-cased and once.
    void setExcludedDirectories(const Names& names);
    const Names& excludedDirectories() const;

    // Walks the folder, calling processFile for every file found; always runs to its end.
    void find();

    friend std::ostream& operator<<(std::ostream& out, const SysDirectoryWalker& walker);

    SysDirectoryWalker(const SysDirectoryWalker&) = delete;
    SysDirectoryWalker& operator=(const SysDirectoryWalker&) = delete;

protected:
    enum ProcessFileResult
    {
        CONTINUE,
        STOP
    };
    // The answer is not consulted: a walk always runs to its end.
    virtual ProcessFileResult processFile(const SysFileInfo& info) = 0;

private:
    friend class SysDirectoryWalkerImpl;
    std::unique_ptr<SysDirectoryWalkerImpl> pImpl_;
};
