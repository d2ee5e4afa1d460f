/*
 * Collects text in a heap buffer that grows as needed. The put pointer of the streambuf marks the
 * end of the text, so length() and str() depend on it, and both write paths call makeRoom() before
 * storing. Growth moves the buffer, so a pointer from data() may not outlast a later write.
 */
#include "base/stringostream.hpp"

#include <cstring>

namespace
{
constexpr std::size_t kStep = 1000;
}

StringOStreamBuf::StringOStreamBuf() : pBuffer_(new char[kStep]), capacity_(kStep)
{
    setp(pBuffer_, pBuffer_ + capacity_);
}

StringOStreamBuf::~StringOStreamBuf()
{
    delete[] pBuffer_;
}

void StringOStreamBuf::clear()
{
    readOffset_ = 0;
    setp(pBuffer_, pBuffer_ + capacity_);
}

std::size_t StringOStreamBuf::length() const
{
    return static_cast<std::size_t>(pptr() - pBuffer_);
}

// The text has no terminating zero; use it with length().
const char* StringOStreamBuf::data() const
{
    return pBuffer_;
}

void StringOStreamBuf::writeContents(std::ostream& out) const
{
    out.write(pBuffer_ + readOffset_, static_cast<std::streamsize>(length() - readOffset_));
}

void StringOStreamBuf::makeRoom(std::size_t count)
{
    const std::size_t used = length();
    if (used + count <= capacity_)
        return;
    // A write of 50 bytes at 990 of 1,000 gives 1,000 + 50 + 1,000 = 2,050, which leaves space for
    // small writes to come.
    const std::size_t capacity = capacity_ + count + kStep;
    char* pBuffer = new char[capacity];
    std::memcpy(pBuffer, pBuffer_, used);
    delete[] pBuffer_;
    pBuffer_ = pBuffer;
    capacity_ = capacity;
    // setp puts the write position back at the start, so it has to be moved past the copied text
    // afterwards.
    setp(pBuffer_, pBuffer_ + capacity_);
    pbump(static_cast<int>(used));
}

StringOStreamBuf::int_type StringOStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    makeRoom(1);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StringOStreamBuf::xsputn(const char* pText, std::streamsize count)
{
    if (count <= 0)
        return 0;
    const auto size = static_cast<std::size_t>(count);
    makeRoom(size);
    std::memcpy(pptr(), pText, size);
    // pbump takes an int: move in steps for very long writes.
    for (std::size_t left = size; left > 0;)
    {
        const int step = left > 0x40000000u ? 0x40000000 : static_cast<int>(left);
        pbump(step);
        left -= static_cast<std::size_t>(step);
    }
    return count;
}

StringOStream::StringOStream() : std::ostream(nullptr)
{
    rdbuf(&buffer_);
}

StringOStream::~StringOStream() = default;

string StringOStream::str() const
{
    return string(buffer_.data(), buffer_.length());
}

// Hides the clear() of std::ostream: it empties the text and leaves the stream's error flags as
// they are.
void StringOStream::clear()
{
    buffer_.clear();
}
