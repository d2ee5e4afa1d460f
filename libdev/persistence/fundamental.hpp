/*
 * Turns the listed fundamental types into stream bytes and back, driven by one trait that gives a
 * type its name and its wire type. A concept built on the trait limits the raw functions and the
 * stream operators to those types. A value operator puts the raw bytes between the Pre and Post
 * calls of Persistence, and a pointer operator wraps the value operator in the same way. Reading
 * has to mirror writing step for step, since raw bytes carry nothing that identifies them.
 */
#pragma once
// Persistent forms of the fundamental types: the value little-endian in its stated width,
// whatever the machine's own width ("signed long" and "unsigned long" take 4 bytes, "long double"
// is an 8-byte IEEE double). Other widths (long long) have no persistent form.

#include "persistence/persistence.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A type without a specialisation lands here, fails PerFundamentalType and so drops out of
// overload resolution for the templates below.
template <class T>
struct PerFundamental
{
    static constexpr bool isFundamental = false;
};

#define VL2_PER_FUNDAMENTAL(TYPE, NAME, WIRE)                                                                        \
    template <>                                                                                                      \
    struct PerFundamental<TYPE>                                                                                      \
    {                                                                                                                \
        static constexpr bool isFundamental = true;                                                                  \
        using Wire = WIRE;                                                                                           \
        static const char* perClassName() { return NAME; }                                                           \
    };

// char and unsigned char share a wire type; only the name handed to Persistence differs.
VL2_PER_FUNDAMENTAL(char, "char", std::uint8_t)
VL2_PER_FUNDAMENTAL(signed char, "signed char", std::int8_t)
VL2_PER_FUNDAMENTAL(unsigned char, "unsigned char", std::uint8_t)
VL2_PER_FUNDAMENTAL(signed short, "signed short", std::int16_t)
VL2_PER_FUNDAMENTAL(unsigned short, "unsigned short", std::uint16_t)
VL2_PER_FUNDAMENTAL(signed int, "signed int", std::int32_t)
VL2_PER_FUNDAMENTAL(unsigned int, "unsigned int", std::uint32_t)
VL2_PER_FUNDAMENTAL(signed long, "signed long", std::int32_t)
VL2_PER_FUNDAMENTAL(unsigned long, "unsigned long", std::uint32_t)
VL2_PER_FUNDAMENTAL(float, "float", float)
VL2_PER_FUNDAMENTAL(double, "double", double)
VL2_PER_FUNDAMENTAL(long double, "long double", double)
VL2_PER_FUNDAMENTAL(bool, "bool", std::uint8_t)

#undef VL2_PER_FUNDAMENTAL

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");
// The raw functions copy wire values between memory and stream without swapping bytes, so a
// big-endian build has to stop here.
static_assert(std::endian::native == std::endian::little, "the wire is little-endian, as this machine");

template <class T>
concept PerFundamentalType = PerFundamental<T>::isFundamental;

// The value alone: no tag, no id.
template <PerFundamentalType T>
void perWriteRaw(PerOstream& out, const T& value)
{
    using Wire = typename PerFundamental<T>::Wire;
    // Narrows where the machine's type is wider: with an 8-byte long, 4294967301 goes out as 5,
    // because only the low 32 bits fit the wire type.
    const Wire wire = static_cast<Wire>(value);
    out.write(&wire, sizeof wire);
}

template <PerFundamentalType T>
void perReadRaw(PerIstream& in, T& value)
{
    using Wire = typename PerFundamental<T>::Wire;
    // Starts at zero, so bytes that readBytes does not fill are not indeterminate.
    Wire wire{};
    in.readBytes(&wire, sizeof wire);
    // Any non-zero byte gives true, so 2 reads as true although writing produces only 0 or 1.
    if constexpr (std::is_same_v<T, bool>)
        value = wire != 0;
    else
        value = static_cast<T>(wire);
}

template <PerFundamentalType T>
PerOstream& operator<<(PerOstream& out, const T& value)
{
    Persistence& persistence = Persistence::instance();
    const char* name = PerFundamental<T>::perClassName();
    persistence.writeObjectPre(out, &value, name);
    perWriteRaw(out, value);
    persistence.writeObjectPost(out, &value, name);
    return out;
}

template <PerFundamentalType T>
PerIstream& operator>>(PerIstream& in, T& value)
{
    Persistence& persistence = Persistence::instance();
    const char* name = PerFundamental<T>::perClassName();
    // Persistence gets the address of the caller's own variable, so a value should be read where
    // it will stay; emplaceAndRead appends the element first for this reason.
    persistence.readObjectPre(in, &value, name, perTypeKey<T>());
    perReadRaw(in, value);
    persistence.readObjectPost(in, &value, name);
    return in;
}

template <PerFundamentalType T>
PerOstream& operator<<(PerOstream& out, const T* pointer)
{
    Persistence& persistence = Persistence::instance();
    const char* name = PerFundamental<T>::perClassName();
    // The value follows only when writePointerPre returns false. For a null pointer it has to
    // return true, because the next step dereferences the pointer.
    if (!persistence.writePointerPre(out, pointer, name, pointer, pointer ? name : nullptr))
        out << *pointer;
    persistence.writePointerPost(out, pointer, name, pointer);
    return out;
}

template <PerFundamentalType T>
PerIstream& operator>>(PerIstream& in, T*& pointer)
{
    Persistence& persistence = Persistence::instance();
    const char* name = PerFundamental<T>::perClassName();
    if (!persistence.readPointerPre(in, &pointer, name, perTypeKey<T>()))
    {
        // The new value is not assigned to pointer here. Its address reaches Persistence through
        // operator>>, and setting pointer is left to the calls that receive &pointer.
        T* pValue = new T();
        in >> *pValue;
    }
    persistence.readPointerPost(in, &pointer, name, perTypeKey<T>());
    return in;
}

// Counts and sizes of the persistent forms: raw 4-byte unsigned numbers.
inline void perWriteCount(PerOstream& out, std::uint32_t n)
{
    perWriteRaw(out, n);
}
