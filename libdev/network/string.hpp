#pragma once
// NetString: the text of multiplayer messages. On the wire its characters and one 0 byte, with no
// length in front.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class NetString
{
public:
    NetString() = default; // empty, with no buffer
    NetString(const char* pText); // a null pointer gives the empty text
    NetString(const std::string& text); // no characters give the empty text
    NetString(const NetString& other);
    NetString& operator=(const NetString& other);
    ~NetString();

    std::uint32_t length() const { return length_; }
    operator std::string() const;

    // Writes the characters and a 0 byte at position; answers the position after them. When they do
    // not fit in capacity, writes nothing and answers position.
    std::size_t write(std::uint8_t* pBuffer, std::size_t capacity, std::size_t position) const;
    // Takes the 0-terminated text at position of a message of length bytes; answers the position
    // after its 0 byte. With no 0 byte before the end, the text stays as it was and the answer is
    // position.
    std::size_t read(const std::uint8_t* pMessage, std::size_t length, std::size_t position);

    friend std::ostream& operator<<(std::ostream& out, const NetString& text);

private:
    void assign(const char* pText, std::size_t length);

    std::uint32_t length_ = 0;
    std::unique_ptr<char[]> pData_; // length_ + 1 bytes, the last 0
};
