/*
 * Turns 100-nanosecond tick counts into calendar fields and back with integer arithmetic alone.
 * The file time is the leading value: setting, reading and copy construction make the calendar
 * from it, while setToNow fills both from the system's broken-down local time. That function and
 * setToLastWriteTime both go through secondsOf, which takes the local fields as they stand, so
 * their results can be compared. The two fields must change together, since the getters read the
 * calendar and the comparisons read the file time.
 */
#include "game/screens/core/timepoint.hpp"

#include "system/pathname.hpp"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>

namespace
{
constexpr std::int64_t ticksPerSecond = 10000000;
constexpr std::int64_t ticksPerMillisecond = 10000;
constexpr std::int64_t secondsPerDay = 86400;

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day is the last day of its year.
    year -= month <= 2 ? 1 : 0;
    // Division in C++ rounds towards zero; taking off 399 first makes it round down for negative
    // years, so that year -1 falls in era -1 and yearOfEra stays within 0 to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Months from March on follow a pattern of 153 days in five months. April is month 1 there,
    // and (153 + 2) / 5 gives the 31 days of March before it.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. For 1601-01-01 the era is 4 and the day of the era 306, which gives 584388 + 306
    // - 719468 = -134774.
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(std::int64_t days, std::int64_t* pYear, std::int64_t* pMonth, std::int64_t* pDay)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // The corrections take out the leap days before dividing by 365, so a leap day does not spill
    // into the next year. Day 1460 gives (1460 - 1) / 365 = 3; its day of the year is then 365 and
    // its month index 11, which is 29 February.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    *pDay = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    *pMonth = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    *pYear = yearOfEra + era * 400 + (*pMonth <= 2 ? 1 : 0);
}

// The days from 1601-01-01 (a Monday) to 1970-01-01.
const std::int64_t epochDays = -daysFromCivil(1601, 1, 1);

// A high half of 0x80000000 or more comes out negative: it sorts before all other times and has no
// calendar.
std::int64_t ticksOf(const VLGuiTimePoint::FileTime& fileTime)
{
    return static_cast<std::int64_t>(std::uint64_t(fileTime.high) << 32 | fileTime.low);
}

VLGuiTimePoint::FileTime fileTimeOfTicks(std::int64_t ticks)
{
    const auto bits = static_cast<std::uint64_t>(ticks);
    return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
}

VLGuiTimePoint::Calendar calendarOf(const VLGuiTimePoint::FileTime& fileTime)
{
    const std::int64_t ticks = ticksOf(fileTime);
    if (ticks < 0)
        return {};
    const std::int64_t days = ticks / (secondsPerDay * ticksPerSecond);
    const std::int64_t ticksOfDay = ticks % (secondsPerDay * ticksPerSecond);
    std::int64_t year = 0, month = 0, day = 0;
    civilFromDays(days - epochDays, &year, &month, &day);
    const std::int64_t secondOfDay = ticksOfDay / ticksPerSecond;
    VLGuiTimePoint::Calendar calendar;
    calendar.year = static_cast<std::uint16_t>(year);
    calendar.month = static_cast<std::uint16_t>(month);
    // Day 0 is a Monday, and the added 1 makes Sunday 0.
    calendar.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);
    calendar.day = static_cast<std::uint16_t>(day);
    calendar.hour = static_cast<std::uint16_t>(secondOfDay / 3600);
    calendar.minute = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
    calendar.second = static_cast<std::uint16_t>(secondOfDay % 60);
    // What is less than a millisecond is dropped here but stays in the file time.
    calendar.milliseconds = static_cast<std::uint16_t>(ticksOfDay % ticksPerSecond / ticksPerMillisecond);
    return calendar;
}

// The seconds from 1601-01-01 00:00 to the broken-down time, taken as it stands (no zone shift).
std::int64_t secondsOf(const struct tm& time)
{
    // tm counts years from 1900 and months from 0. Adding epochDays moves the start from 1970 to
    // 1601.
    const std::int64_t days = daysFromCivil(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday) + epochDays;
    // A leap second counts as the last second of its minute.
    const int second = std::min(time.tm_sec, 59);
    return days * secondsPerDay + time.tm_hour * 3600 + time.tm_min * 60 + second;
}
} // namespace

VLGuiTimePoint::VLGuiTimePoint() = default;

VLGuiTimePoint::VLGuiTimePoint(const VLGuiTimePoint& other) : fileTime_(other.fileTime_)
{
    // The calendar is converted, not copied: a file time of 0 reads as 1 January 1601 here, while
    // a default-made point has zeros.
    updateCalendar();
}

VLGuiTimePoint& VLGuiTimePoint::operator=(const VLGuiTimePoint& other)
{
    if (this != &other)
        copy(other);
    return *this;
}

void VLGuiTimePoint::copy(const VLGuiTimePoint& other)
{
    fileTime_ = other.fileTime_;
    calendar_ = other.calendar_;
}

void VLGuiTimePoint::setToNow()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local = {};
    if (!::localtime_r(&now.tv_sec, &local))
        return;
    // These milliseconds go into the file time below, so both fields hold the same moment. The
    // limit of 59 seconds matches the one in secondsOf.
    calendar_.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    calendar_.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    calendar_.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    calendar_.day = static_cast<std::uint16_t>(local.tm_mday);
    calendar_.hour = static_cast<std::uint16_t>(local.tm_hour);
    calendar_.minute = static_cast<std::uint16_t>(local.tm_min);
    calendar_.second = static_cast<std::uint16_t>(std::min(local.tm_sec, 59));
    calendar_.milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    fileTime_ = fileTimeOfTicks(secondsOf(local) * ticksPerSecond + calendar_.milliseconds * ticksPerMillisecond);
}

void VLGuiTimePoint::setFileTime(const FileTime& fileTime)
{
    fileTime_ = fileTime;
    updateCalendar();
}

void VLGuiTimePoint::setToLastWriteTime(const SysPathName& path)
{
    struct stat info = {};
    if (!path.isSet() || ::stat(path.realPath().c_str(), &info) != 0)
        return;
    struct tm local = {};
    if (!::localtime_r(&info.st_mtim.tv_sec, &local))
        return;
    // A moment before 1601 would give negative ticks, so the old value is kept.
    const std::int64_t seconds = secondsOf(local);
    if (seconds < 0)
        return;
    // Keeps the write time to the full tick, finer than the milliseconds of setToNow.
    setFileTime(fileTimeOfTicks(seconds * ticksPerSecond + info.st_mtim.tv_nsec / 100));
}

bool VLGuiTimePoint::isSet() const
{
    return fileTime_.low != 0 || fileTime_.high != 0;
}

bool VLGuiTimePoint::operator==(const VLGuiTimePoint& other) const
{
    return fileTime_.low == other.fileTime_.low && fileTime_.high == other.fileTime_.high;
}

bool VLGuiTimePoint::operator<(const VLGuiTimePoint& other) const
{
    return ticksOf(fileTime_) < ticksOf(other.fileTime_);
}

bool VLGuiTimePoint::operator>(const VLGuiTimePoint& other) const
{
    return other < *this;
}

void VLGuiTimePoint::updateCalendar()
{
    calendar_ = calendarOf(fileTime_);
}

void perWrite(PerOstream& out, const VLGuiTimePoint& timePoint)
{
    unsigned char bytes[8];
    for (int i = 0; i < 4; ++i)
    {
        // Shifting fixes the byte order whatever the machine's own is: a low half of 0x01020304 is
        // written as 04 03 02 01.
        bytes[i] = static_cast<unsigned char>(timePoint.fileTime_.low >> (8 * i));
        bytes[4 + i] = static_cast<unsigned char>(timePoint.fileTime_.high >> (8 * i));
    }
    Persistence::instance().writeRaw(out, bytes, sizeof bytes);
}

void perRead(PerIstream& in, VLGuiTimePoint& timePoint)
{
    unsigned char bytes[8] = {};
    Persistence::instance().readRaw(in, bytes, sizeof bytes);
    // Both halves start at 0, which the |= below relies on.
    VLGuiTimePoint::FileTime fileTime;
    for (int i = 0; i < 4; ++i)
    {
        fileTime.low |= std::uint32_t(bytes[i]) << (8 * i);
        fileTime.high |= std::uint32_t(bytes[4 + i]) << (8 * i);
    }
    timePoint.setFileTime(fileTime);
}
