#pragma once
// One file found by the directory walker: its size (the low 32 bits), the date and time of its
// last write in local time, and its full path.

#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>

class SysFileDate
{
public:
    SysFileDate();
    SysFileDate(int year, int month, int day);

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    bool isValid() const { return valid_; }

    friend std::ostream& operator<<(std::ostream& out, const SysFileDate& date);

private:
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
    bool valid_ = false;
};

class SysFileTime
{
public:
    SysFileTime();
    SysFileTime(int hour, int minute, int second);

    int hour() const { return hour_; }
    int minute() const { return minute_; }
    int second() const { return second_; }
    bool isValid() const { return valid_; }

    friend std::ostream& operator<<(std::ostream& out, const SysFileTime& time);

private:
    int hour_ = 0;
    int minute_ = 0;
    int second_ = 0;
    bool valid_ = false;
};

class SysFileInfo
{
public:
    SysFileInfo();
    // Queries the size and last write of an existing file; an empty info when it does not exist.
    explicit SysFileInfo(const SysPathName& path);
    SysFileInfo(const SysPathName& path, std::uint32_t size, const SysFileDate& date, const SysFileTime& time);

    std::uint32_t size() const { return size_; }
    const SysFileDate& date() const { return date_; }
    const SysFileTime& time() const { return time_; }
    const SysPathName& pathname() const { return pathname_; }

    friend std::ostream& operator<<(std::ostream& out, const SysFileInfo& info);

private:
    std::uint32_t size_ = 0;
    SysFileDate date_;
    SysFileTime time_;
    SysPathName pathname_;
};
