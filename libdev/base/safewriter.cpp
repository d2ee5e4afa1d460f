/*
 * Composes text in the writer's fixed buffer and sends it out with write(2). decimal(), hex() and
 * date() all go through text(), which flushes when the buffer is full; what remains goes out on
 * flush() or in the destructor. date() uses only arithmetic and the stored UTC offset, so
 * baseSafeWriterRefreshTimeZone() must run beforehand, or the date is in UTC.
 */
#include "base/impl/safewriter.hpp"

#include <atomic>
#include <unistd.h>

namespace
{
std::atomic<long> gUtcOffset{0};
}

void baseSafeWriterRefreshTimeZone()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (localtime_r(&now, &local))
        gUtcOffset = local.tm_gmtoff;
}

BaseSafeWriter& BaseSafeWriter::text(std::string_view text)
{
    for (char c : text)
    {
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = c;
    }
    return *this;
}

BaseSafeWriter& BaseSafeWriter::decimal(long long value)
{
    char digits[24];
    int count = 0;
    // Negated as unsigned, since the lowest long long has no positive counterpart in its own type.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    do
    {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        text("-");
    while (count > 0)
        text(std::string_view(&digits[--count], 1));
    return *this;
}

// Writes the lowest hexadecimal digits, highest first: 0x1234 with digits 2 gives "0x34". digits
// must not exceed 16, or the first shift would reach the width of value.
BaseSafeWriter& BaseSafeWriter::hex(std::uint64_t value, int digits)
{
    text("0x");
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text(std::string_view(&"0123456789ABCDEF"[(value >> shift) & 0xF], 1));
    return *this;
}

BaseSafeWriter& BaseSafeWriter::date(std::time_t when)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long long local = static_cast<long long>(when) + gUtcOffset.load();
    long long days = local / 86400;
    long long seconds = local % 86400;
    // Division rounds toward zero, so a time before 1970 needs a borrow: -1 gives day 0 and second
    // -1, which become day -1 and second 86399.
    if (seconds < 0)
    {
        seconds += 86400;
        --days;
    }
    const int weekday = static_cast<int>(((days % 7) + 11) % 7); // 1 Jan 1970 was a Thursday
    // Civil date from a day count (proleptic Gregorian calendar).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months from March, which puts the leap day at the end of the year; January and
    // February (10 and 11) therefore belong to the next civil year. Day 0 gives dayOfYear 306 and
    // mp 10, hence 1 January 1970.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    auto two = [this](long long value, char pad) {
        const char pair[2] = {value < 10 ? pad : static_cast<char>('0' + value / 10),
                              static_cast<char>('0' + value % 10)};
        text(std::string_view(pair, 2));
    };
    text(kDays[weekday]).text(" ").text(kMonths[month - 1]).text(" ");
    two(day, ' ');
    text(" ");
    two(seconds / 3600, '0');
    text(":");
    two(seconds / 60 % 60, '0');
    text(":");
    two(seconds % 60, '0');
    text(" ").decimal(year);
    return *this;
}

void BaseSafeWriter::flush()
{
    std::size_t done = 0;
    while (done < used_)
    {
        const ssize_t written = ::write(fd_, buffer_ + done, used_ - done);
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    // Emptied even after a failed write, dropping the rest: text() stores its next character right
    // after flush() and relies on the room.
    used_ = 0;
}
