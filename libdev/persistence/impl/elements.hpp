#pragma once
// What the persistent container forms share: the smallest encoded size of an element (for
// checking counts against the bytes left), making an element in its place before reading it,
// and the checked count and capacity of a read vector.

#include "persistence/persistence.hpp"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace perimpl
{
// No container of any file of the program holds more; a greater count is damage.
inline constexpr std::uint32_t MAX_ELEMENTS = 0x4000000;
// A stored capacity above the greater of this and the count is read as the count.
inline constexpr std::uint32_t MAX_SLACK_CAPACITY = 65536;

// A pointer takes a tag and an id; anything else at least a tag.
template <class T>
constexpr std::uint32_t minimumElementBytes()
{
    return std::is_pointer_v<T> ? 5 : 1;
}

template <class T>
std::uint32_t readElementCount(PerIstream& in, const char* what)
{
    return Persistence::instance().readCount(in, minimumElementBytes<T>(), MAX_ELEMENTS, what);
}

inline std::uint32_t checkedCapacity(std::uint32_t stored, std::uint32_t count)
{
    return stored > std::max(count, MAX_SLACK_CAPACITY) ? count : stored;
}

// Appends an element made as reading makes objects, then reads it where it lies: ids and
// fix-ups then point into the container, not at a temporary.
template <class T, class Container>
void emplaceAndRead(PerIstream& in, Container& container)
{
    if constexpr (std::is_pointer_v<T>)
        container.emplace_back(nullptr);
    else if constexpr (std::is_constructible_v<T, PerConstructor>)
        container.emplace_back(PerConstructor{});
    else
        container.emplace_back();
    in >> container.back();
}

template <class Container>
void writeElements(PerOstream& out, const Container& container)
{
    perWriteCount(out, static_cast<std::uint32_t>(container.size()));
    for (const auto& element : container)
        out << element;
}
} // namespace perimpl
