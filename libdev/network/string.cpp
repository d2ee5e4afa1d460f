/*
 * Keeps text in an owned buffer one byte longer than its length, and moves it to and from message
 * bytes. Constructors, assignment and read fill that buffer through assign, which replaces it
 * whole. Both write and read answer the next position, so calls can be chained along a message; an
 * unchanged position means that nothing was written or taken.
 */
#include "network/string.hpp"

#include <cstring>
#include <ostream>

NetString::NetString(const char* pText)
{
    if (pText)
        assign(pText, std::strlen(pText));
}

NetString::NetString(const std::string& text)
{
    if (!text.empty())
        assign(text.data(), text.size());
}

NetString::NetString(const NetString& other)
{
    if (other.pData_)
        assign(other.pData_.get(), other.length_);
}

NetString& NetString::operator=(const NetString& other)
{
    if (this != &other)
    {
        if (other.pData_)
            assign(other.pData_.get(), other.length_);
        else
        {
            pData_.reset();
            length_ = 0;
        }
    }
    return *this;
}

NetString::~NetString() = default;

void NetString::assign(const char* pText, std::size_t length)
{
    // The new buffer is filled before the old one goes, so a failed allocation leaves the text
    // unchanged.
    auto pData = std::make_unique<char[]>(length + 1);
    std::memcpy(pData.get(), pText, length);
    pData[length] = 0;
    pData_ = std::move(pData);
    length_ = static_cast<std::uint32_t>(length);
}

NetString::operator std::string() const { return pData_ ? std::string(pData_.get(), length_) : std::string(); }

std::size_t NetString::write(std::uint8_t* pBuffer, std::size_t capacity, std::size_t position) const
{
    // Testing position first keeps the subtraction from wrapping. With "wizzy" at position 3,
    // capacity 8 leaves 5 bytes where 6 are needed.
    if (position > capacity || capacity - position < std::size_t(length_) + 1)
        return position;
    if (length_ > 0)
        std::memcpy(pBuffer + position, pData_.get(), length_);
    pBuffer[position + length_] = 0;
    return position + length_ + 1;
}

std::size_t NetString::read(const std::uint8_t* pMessage, std::size_t length, std::size_t position)
{
    if (!pMessage || position >= length)
        return position;
    const void* pEnd = std::memchr(pMessage + position, 0, length - position);
    if (!pEnd)
        return position;
    const auto count = static_cast<std::size_t>(static_cast<const std::uint8_t*>(pEnd) - (pMessage + position));
    assign(reinterpret_cast<const char*>(pMessage + position), count);
    return position + count + 1;
}

std::ostream& operator<<(std::ostream& out, const NetString& text)
{
    out << "NetString: length " << text.length_ << " data:";
    // A text read from a lone 0 byte has a buffer of length 0 and prints "data::" instead.
    if (text.pData_)
        out.write(text.pData_.get(), text.length_) << ":";
    else
        out << "[Null Buffer]:";
    return out;
}
