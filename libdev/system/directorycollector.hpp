/*
 * Stores a SysFileInfo for each file a walk reports, for callers that want a list rather than a
 * callback; it stays empty until the inherited find() has run.
 */
#pragma once
// The directory walker that keeps what it finds, in the order found.

#include "system/directorywalker.hpp"
#include "system/fileinfo.hpp"

#include <iosfwd>
#include "containers/vector.hpp"

class SysDirectoryCollector : public SysDirectoryWalker
{
public:
    using Entries = ctl_vector<SysFileInfo>;

    SysDirectoryCollector(const SysPathName& directory, const SysPathName& filePattern);
    ~SysDirectoryCollector() override;

    // Refers to the live list, so a later find() on this object changes what the caller sees.
    const Entries& entries() const;

    friend std::ostream& operator<<(std::ostream& out, const SysDirectoryCollector& collector);

protected:
    ProcessFileResult processFile(const SysFileInfo& info) override;

private:
    Entries entries_;
};
