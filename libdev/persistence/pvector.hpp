#pragma once
// The persistent form of ctl_pvector: "ctl_pvector" with the element count, then each element
// as a pointer. It reads back with a capacity of exactly its count.

#include "containers/pvector.hpp"
#include "persistence/impl/elements.hpp"

template <class T>
void perWrite(PerOstream& out, const ctl_pvector<T>& vector)
{
    perimpl::writeElements(out, vector);
}

template <class T>
void perRead(PerIstream& in, ctl_pvector<T>& vector)
{
    vector.clear();
    const std::uint32_t count = perimpl::readElementCount<T*>(in, "vector size");
    vector.setPendingReserve(count);
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        perimpl::emplaceAndRead<T*>(in, vector);
}
