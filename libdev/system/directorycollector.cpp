/*
 * Gathers the files of a walk into a list: the inherited find() calls processFile for each match,
 * which appends it to entries_, and entries() hands the list out afterwards. Nothing clears the
 * list, so a second find() appends its files after those of the first.
 */
#include "system/directorycollector.hpp"

#include "base/debugprint.hpp"

#include <ostream>

SysDirectoryCollector::SysDirectoryCollector(const SysPathName& directory, const SysPathName& filePattern)
    : SysDirectoryWalker(directory, filePattern)
{
}

SysDirectoryCollector::~SysDirectoryCollector() = default;

const SysDirectoryCollector::Entries& SysDirectoryCollector::entries() const
{
    return entries_;
}

SysDirectoryWalker::ProcessFileResult SysDirectoryCollector::processFile(const SysFileInfo& info)
{
    if (entries_.empty())
        entries_.reserve(512);
    entries_.push_back(info);
    return CONTINUE;
}

std::ostream& operator<<(std::ostream& out, const SysDirectoryCollector& collector)
{
    baseWriteDebugStart(out, "SysDirectoryCollector", &collector);
    out << static_cast<const SysDirectoryWalker&>(collector);
    for (const SysFileInfo& info : collector.entries_)
        out << info.pathname() << std::endl;
    baseWriteDebugEnd(out, "SysDirectoryCollector", &collector);
    return out;
}
