// Time points: the calendar made from file times, the current time and a file's last write both
// in local time, ordering, and the saved form.

#include "game/screens/core/timepoint.hpp"

#include "system/pathname.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
VLGuiTimePoint pointAt(std::uint64_t ticks)
{
    VLGuiTimePoint point;
    point.setFileTime({static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)});
    return point;
}

std::uint64_t ticksOf(const VLGuiTimePoint& point)
{
    return std::uint64_t(point.fileTime().high) << 32 | point.fileTime().low;
}

std::string text(const VLGuiTimePoint::Calendar& c)
{
    std::ostringstream out;
    out << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second << "."
        << c.milliseconds << " day " << c.dayOfWeek;
    return out.str();
}

// A zone three hours east of UTC, with no summer time: local and UTC times differ.
class LocalZone
{
public:
    LocalZone()
    {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (old)
            oldZone_ = old;
        setenv("TZ", "VLT-3", 1);
        tzset();
    }
    ~LocalZone()
    {
        if (hadZone_)
            setenv("TZ", oldZone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool hadZone_ = false;
    std::string oldZone_;
};

constexpr std::uint64_t ticksPerSecond = 10000000;
// 1970-01-01 00:00 in ticks from 1601-01-01.
constexpr std::uint64_t unixEpoch = 116444736000000000ull;
} // namespace

TEST(TimePoint, TheCalendarOfFileTimes)
{
    struct Case
    {
        std::uint64_t ticks;
        const char* calendar;
    };
    const std::vector<Case> cases = {
        {0, "1601-1-1 0:0:0.0 day 1"},
        {unixEpoch, "1970-1-1 0:0:0.0 day 4"},
        // 2000-02-29 23:59:59.999, a leap day of a century divisible by 400.
        {unixEpoch + (951868799ull * 1000 + 999) * 10000, "2000-2-29 23:59:59.999 day 2"},
        // 2100-03-01: 2100 has no 29 February.
        {unixEpoch + 4107542400ull * ticksPerSecond, "2100-3-1 0:0:0.0 day 1"},
        {unixEpoch + 1709647629ull * ticksPerSecond + 1234567, "2024-3-5 14:7:9.123 day 2"},
        // The largest file time that converts, and one beyond the signed range.
        {0x7FFFFFFFFFFFFFFFull, "30828-9-14 2:48:5.477 day 4"},
        {0x8000000000000000ull, "0-0-0 0:0:0.0 day 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(pointAt(c.ticks).systemTime()), c.calendar) << c.ticks;
}

TEST(TimePoint, ANewOneIsNotSetAndNowIsTheLocalTime)
{
    const LocalZone zone;
    VLGuiTimePoint point;
    EXPECT_FALSE(point.isSet());
    EXPECT_EQ(point.year(), 0);

    // Read the local time around setToNow until both readings fall in one second.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // The clock setToNow reads: time() reads a coarser one, which can still be in the second before.
        const auto seconds = [] {
            struct timespec now = {};
            clock_gettime(CLOCK_REALTIME, &now);
            return now.tv_sec;
        };
        const time_t before = seconds();
        point.setToNow();
        const time_t after = seconds();
        if (before != after)
            continue;
        struct tm local = {};
        localtime_r(&before, &local);
        ASSERT_TRUE(point.isSet());
        EXPECT_EQ(point.year(), local.tm_year + 1900);
        EXPECT_EQ(point.month(), local.tm_mon + 1);
        EXPECT_EQ(point.day(), local.tm_mday);
        EXPECT_EQ(point.dayOfWeek(), local.tm_wday);
        EXPECT_EQ(point.hour(), local.tm_hour);
        EXPECT_EQ(point.minute(), local.tm_min);
        EXPECT_EQ(point.second(), local.tm_sec);
        // The file time is the calendar's, to the millisecond.
        EXPECT_EQ(text(pointAt(ticksOf(point)).systemTime()), text(point.systemTime()));
        EXPECT_EQ(ticksOf(point) % 10000, 0u);
        EXPECT_EQ(ticksOf(point) / ticksPerSecond, (unixEpoch / ticksPerSecond) + std::uint64_t(before) + 3 * 3600);
        return;
    }
    FAIL() << "the clock never held still for a second";
}

TEST(TimePoint, AFilesLastWriteIsItsLocalTimeAsTheCurrentTimeIs)
{
    const LocalZone zone;
    testsupport::writeFile("touched.sav", "x");
    struct tm local = {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const struct timespec times[2] = {{mktime(&local), 500000000}, {mktime(&local), 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, "touched.sav", times, 0), 0);

    VLGuiTimePoint written;
    written.setToLastWriteTime(SysPathName("TOUCHED.SAV"));
    EXPECT_EQ(text(written.systemTime()), "2024-3-5 14:7:9.500 day 2");

    // A save written now and the time stamp taken now agree, whatever the zone.
    testsupport::writeFile("now.sav", "x");
    VLGuiTimePoint now;
    now.setToNow();
    VLGuiTimePoint fileNow;
    fileNow.setToLastWriteTime(SysPathName("now.sav"));
    const std::int64_t apart = std::int64_t(ticksOf(now)) - std::int64_t(ticksOf(fileNow));
    EXPECT_LT(std::llabs(apart), std::int64_t(5 * ticksPerSecond)) << text(now.systemTime()) << " and "
                                                                     << text(fileNow.systemTime());

    // No such file: unchanged.
    VLGuiTimePoint missing = written;
    missing.setToLastWriteTime(SysPathName("none.sav"));
    EXPECT_TRUE(missing == written);
}

TEST(TimePoint, OrderAndEquality)
{
    const VLGuiTimePoint earlier = pointAt(unixEpoch);
    const VLGuiTimePoint later = pointAt(unixEpoch + 1);
    EXPECT_TRUE(later > earlier);
    EXPECT_TRUE(earlier < later);
    EXPECT_FALSE(earlier > later);
    const VLGuiTimePoint same = pointAt(unixEpoch);
    EXPECT_TRUE(same == earlier);
    EXPECT_FALSE(same < earlier);
    EXPECT_FALSE(same > earlier);
    // The low half counts unsigned, the high half signed.
    EXPECT_TRUE(pointAt(0x00000000FFFFFFFFull) < pointAt(0x0000000100000000ull));
    EXPECT_TRUE(pointAt(0x8000000000000000ull) < pointAt(0));
    // A high half alone sets a time point.
    EXPECT_TRUE(pointAt(0x0000000100000000ull).isSet());

    VLGuiTimePoint copied(later);
    EXPECT_TRUE(copied == later);
    EXPECT_EQ(text(copied.systemTime()), text(later.systemTime()));
    VLGuiTimePoint assigned;
    assigned = earlier;
    assigned = assigned;
    EXPECT_TRUE(assigned == earlier);
    EXPECT_EQ(assigned.systemTime().year, 1970);
}

TEST(TimePoint, TheSavedFormIsTheFileTimeInEightLittleEndianBytes)
{
    const VLGuiTimePoint written = pointAt(0x0807060504030201ull);
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << written;
    }
    const std::string bytes = target.str();
    EXPECT_NE(bytes.find(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)), std::string::npos);

    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    VLGuiTimePoint read;
    in >> read;
    ASSERT_FALSE(in.failed()) << in.errorText();
    EXPECT_TRUE(read == written);
    EXPECT_EQ(text(read.systemTime()), text(written.systemTime()));

    // Through pointers: one read not yet made starts from file time 0 and reads in place.
    std::ostringstream pointerTarget(std::ios::binary);
    {
        PerOstream out(pointerTarget);
        const VLGuiTimePoint* pWritten = &written;
        out << pWritten;
    }
    std::istringstream pointerSource(pointerTarget.str(), std::ios::binary);
    PerIstream pointerIn(pointerSource);
    VLGuiTimePoint* pRead = nullptr;
    pointerIn >> pRead;
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(*pRead == written);
    delete pRead;
}
