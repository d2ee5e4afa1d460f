#pragma once
// Text composed in a fixed buffer and written with write(2): safe inside a signal handler
// (no allocation, no lock, no stream). Text beyond the buffer is written in several pieces.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

class BaseSafeWriter
{
public:
    explicit BaseSafeWriter(int fd) : fd_(fd) {}
    ~BaseSafeWriter() { flush(); }
    BaseSafeWriter(const BaseSafeWriter&) = delete;
    BaseSafeWriter& operator=(const BaseSafeWriter&) = delete;

    BaseSafeWriter& text(std::string_view text);
    BaseSafeWriter& decimal(long long value);
    // "0x" and digits hexadecimal digits in upper case.
    BaseSafeWriter& hex(std::uint64_t value, int digits = 16);
    // The 24-character date text of ctime (without its newline) for a local time.
    BaseSafeWriter& date(std::time_t when);
    void flush();

private:
    int fd_;
    std::size_t used_ = 0;
    char buffer_[512];
};

// Seconds east of UTC in force; taken outside signal handlers (localtime_r is not signal-safe)
// and used by BaseSafeWriter::date.
void baseSafeWriterRefreshTimeZone();
