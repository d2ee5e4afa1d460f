#pragma once
// The persistent form of ctl_nb_vector: "ctl_nb_vector" with the element count, then the
// elements as one block of count x s bytes. s is the element's size in the file: a fundamental
// type of a fixed width, or a class that states it as perRawBytes and whose layout has no
// padding or pointers (checked against sizeof here; its owner asserts the offsets).

#include "containers/nb_vector.hpp"
#include "persistence/impl/elements.hpp"

#include <type_traits>

namespace perimpl
{
template <class T>
constexpr std::uint32_t rawElementBytes()
{
    if constexpr (std::is_arithmetic_v<T>)
    {
        static_assert(!std::is_same_v<T, long> && !std::is_same_v<T, unsigned long> && !std::is_same_v<T, long double>,
                      "a raw block holds fixed-width values only");
        return sizeof(T);
    }
    else
    {
        static_assert(T::perRawBytes == sizeof(T), "the element's size must be its size in the file");
        return T::perRawBytes;
    }
}
} // namespace perimpl

template <class T>
void perWrite(PerOstream& out, const ctl_nb_vector<T>& vector)
{
    const auto count = static_cast<std::uint32_t>(vector.size());
    perWriteCount(out, count);
    if (count != 0)
        Persistence::instance().writeRaw(out, vector.data(), count * perimpl::rawElementBytes<T>());
}

template <class T>
void perRead(PerIstream& in, ctl_nb_vector<T>& vector)
{
    vector.clear();
    constexpr std::uint32_t s = perimpl::rawElementBytes<T>();
    const std::uint32_t count = Persistence::instance().readCount(in, s, perimpl::MAX_ELEMENTS, "vector size");
    if (count == 0)
        return;
    vector.resize(count);
    Persistence::instance().readRaw(in, vector.data(), count * s);
}
