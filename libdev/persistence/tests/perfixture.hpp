#pragma once
// Helpers of the persistence tests (and of the modules that test their stored forms): write items
// into memory, read them back, show bytes.

#include "persistence/persistence.hpp"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pertest
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline std::string stringOf(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// The bytes in hexadecimal, two digits each, with a space between ("03 00 64").
inline std::string hex(std::string_view bytes)
{
    std::string text;
    char piece[4];
    for (const char c : bytes)
    {
        std::snprintf(piece, sizeof piece, "%02x ", static_cast<unsigned char>(c));
        text += piece;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

inline std::string hex(const Bytes& bytes)
{
    return hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A plain persistent item holding one number.
struct Leaf
{
    Leaf() = default;
    explicit Leaf(int v) : value(v) {}
    static const char* perClassName() { return "Leaf"; }
    friend void perWrite(PerOstream& out, const Leaf& leaf) { out << leaf.value; }
    friend void perRead(PerIstream& in, Leaf& leaf) { in >> leaf.value; }
    int value = 0;
};

// Writes what the function puts on a persistence stream and returns the bytes.
template <class F>
Bytes written(F&& write)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        write(out);
    }
    return bytesOf(target.str());
}

// Reads one item into object; false, with the message, when reading failed.
template <class T>
bool readInto(const Bytes& bytes, T& object, std::string* pMessage = nullptr)
{
    std::istringstream source(stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    in >> object;
    if (pMessage)
        *pMessage = in.errorText();
    return !in.failed();
}
} // namespace pertest
