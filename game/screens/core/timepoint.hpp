#pragma once
// VLGuiTimePoint: a moment of local calendar time, the time stamp of saved games. It keeps the
// moment as a file time (100-nanosecond ticks since 1 January 1601, of local time, as two 32-bit
// halves), which is what is compared and saved, and as the calendar fields made from it, which
// the screens show. It formats nothing.
//
// Both the current time and a file's last write are taken as local time (no zone shift between
// them), so that time points of either kind order alike. The calendar conversion runs after
// every change of the file time, except in setToNow, which fills the calendar first; a file time
// beyond the signed 64-bit range gives a calendar of zeros.
//
// Persistent under "VLGuiTimePoint": in place, 8 raw bytes, the low then the high half, each
// little-endian; the calendar is made again on reading.

#include "persistence/persistence.hpp"

#include <cstdint>

class SysPathName;

class VLGuiTimePoint
{
public:
    struct FileTime
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
    };

    // Day of week 0 is Sunday; months and days count from 1.
    struct Calendar
    {
        std::uint16_t year = 0;
        std::uint16_t month = 0;
        std::uint16_t dayOfWeek = 0;
        std::uint16_t day = 0;
        std::uint16_t hour = 0;
        std::uint16_t minute = 0;
        std::uint16_t second = 0;
        std::uint16_t milliseconds = 0;
    };

    // Not set: a file time of 0.
    VLGuiTimePoint();
    // Copies the file time and converts it.
    VLGuiTimePoint(const VLGuiTimePoint& other);
    // Both copy the two fields as they are.
    VLGuiTimePoint& operator=(const VLGuiTimePoint& other);
    void copy(const VLGuiTimePoint& other);
    ~VLGuiTimePoint() = default;

    // The local time, to the millisecond.
    void setToNow();
    void setFileTime(const FileTime& fileTime);
    // The local time of the file's (or folder's) last write; nothing changes when there is none.
    void setToLastWriteTime(const SysPathName& path);

    bool isSet() const;
    const FileTime& fileTime() const { return fileTime_; }
    const Calendar& systemTime() const { return calendar_; }
    std::uint16_t year() const { return calendar_.year; }
    std::uint16_t month() const { return calendar_.month; }
    std::uint16_t dayOfWeek() const { return calendar_.dayOfWeek; }
    std::uint16_t day() const { return calendar_.day; }
    std::uint16_t hour() const { return calendar_.hour; }
    std::uint16_t minute() const { return calendar_.minute; }
    std::uint16_t second() const { return calendar_.second; }
    std::uint16_t milliseconds() const { return calendar_.milliseconds; }

    // Both halves equal.
    bool operator==(const VLGuiTimePoint& other) const;
    // The file times as signed 64-bit numbers.
    bool operator<(const VLGuiTimePoint& other) const;
    bool operator>(const VLGuiTimePoint& other) const;

    static const char* perClassName() { return "VLGuiTimePoint"; }
    friend void perWrite(PerOstream& out, const VLGuiTimePoint& timePoint);
    friend void perRead(PerIstream& in, VLGuiTimePoint& timePoint);

private:
    void updateCalendar();

    FileTime fileTime_;
    Calendar calendar_;
};
