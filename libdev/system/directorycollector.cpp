#include "system/directorycollector.hpp"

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
    out << "SysDirectoryCollector " << static_cast<const void*>(&collector) << " start" << std::endl;
    out << static_cast<const SysDirectoryWalker&>(collector);
    for (const SysFileInfo& info : collector.entries_)
        out << info.pathname() << std::endl;
    out << "SysDirectoryCollector " << static_cast<const void*>(&collector) << " end" << std::endl;
    return out;
}
