#pragma once
// The persistent form of ctl_vector: "ctl_vector" with the element count, the pending reserve
// and the capacity as raw 4-byte numbers, then each element. A vector read back regains its
// capacity through the pending reserve; its elements are made in place before they are read,
// with the whole capacity taken first, so that nothing moves while the item is read.

#include "containers/vector.hpp"
#include "persistence/impl/elements.hpp"

template <class T>
void perWrite(PerOstream& out, const ctl_vector<T>& vector)
{
    perWriteCount(out, static_cast<std::uint32_t>(vector.size()));
    perWriteCount(out, static_cast<std::uint32_t>(vector.pendingReserve()));
    perWriteCount(out, static_cast<std::uint32_t>(vector.capacity()));
    for (const T& element : vector)
        out << element;
}

template <class T>
void perRead(PerIstream& in, ctl_vector<T>& vector)
{
    vector.clear();
    const std::uint32_t count = perimpl::readElementCount<T>(in, "vector size");
    std::uint32_t pendingReserve = 0;
    std::uint32_t capacity = 0;
    perReadRaw(in, pendingReserve);
    perReadRaw(in, capacity);
    if (in.failed())
        return;
    pendingReserve = perimpl::checkedCapacity(pendingReserve, count);
    capacity = perimpl::checkedCapacity(capacity, count);
    if (count == 0)
    {
        vector.setPendingReserve(pendingReserve);
        return;
    }
    vector.setPendingReserve(std::max(count, capacity));
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        perimpl::emplaceAndRead<T>(in, vector);
}
