/*
 * Fills a SysFileInfo from stat or from values the caller supplies, and prints the three types for
 * debugging. The path constructor converts the modification time to local time and splits it into
 * a SysFileDate and a SysFileTime. Default-built dates and times are marked not valid.
 */
#include "system/fileinfo.hpp"

#include "base/debugprint.hpp"

#include <ctime>
#include <iomanip>
#include <ostream>
#include <sys/stat.h>

SysFileDate::SysFileDate() = default;

// The parts are stored unchecked: valid_ says that a date was given, not that it exists in the
// calendar.
SysFileDate::SysFileDate(int year, int month, int day)
    : year_(year)
    , month_(month)
    , day_(day)
    , valid_(true)
{
}

std::ostream& operator<<(std::ostream& out, const SysFileDate& date)
{
    baseWriteDebugStart(out, "SysFileDate", &date);
    out << date.year_ << "-" << date.month_ << "-" << date.day_ << (date.valid_ ? "" : " (not valid)") << std::endl;
    baseWriteDebugEnd(out, "SysFileDate", &date);
    return out;
}

SysFileTime::SysFileTime() = default;

SysFileTime::SysFileTime(int hour, int minute, int second)
    : hour_(hour)
    , minute_(minute)
    , second_(second)
    , valid_(true)
{
}

std::ostream& operator<<(std::ostream& out, const SysFileTime& time)
{
    baseWriteDebugStart(out, "SysFileTime", &time);
    out << time.hour_ << ":" << time.minute_ << ":" << time.second_ << (time.valid_ ? "" : " (not valid)")
        << std::endl;
    baseWriteDebugEnd(out, "SysFileTime", &time);
    return out;
}

SysFileInfo::SysFileInfo() = default;

SysFileInfo::SysFileInfo(const SysPathName& path)
    : pathname_(path)
{
    struct stat info;
    // On failure pathname_ is already set, while size_ stays 0 and the date and time stay not
    // valid, which tells a missing file from an empty one.
    if (::stat(path.realPath().c_str(), &info) != 0)
        return;
    // A file of 4 GiB plus 10 bytes gives 10 here.
    size_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size) & 0xffffffffu);
    std::tm local{};
    const std::time_t written = info.st_mtim.tv_sec;
    if (::localtime_r(&written, &local))
    {
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
        date_ = SysFileDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        time_ = SysFileTime(local.tm_hour, local.tm_min, local.tm_sec);
    }
}

SysFileInfo::SysFileInfo(const SysPathName& path, std::uint32_t size, const SysFileDate& date,
                         const SysFileTime& time)
    : size_(size)
    , date_(date)
    , time_(time)
    , pathname_(path)
{
}

std::ostream& operator<<(std::ostream& out, const SysFileInfo& info)
{
    baseWriteDebugStart(out, "SysFileInfo", &info);
    out << "size_ " << info.size_ << std::endl;
    out << info.date_ << info.time_;
    out << "pathname_ " << info.pathname_ << std::endl;
    baseWriteDebugEnd(out, "SysFileInfo", &info);
    return out;
}
