#pragma once
// The persistent form of ctl_min_memory_vector: "ctl_min_memory_vector" with the element count,
// then each element; reading reserves exactly the count first.

#include "containers/min_memory_vector.hpp"
#include "persistence/impl/elements.hpp"

template <class T>
void perWrite(PerOstream& out, const ctl_min_memory_vector<T>& vector)
{
    perimpl::writeElements(out, vector);
}

template <class T>
void perRead(PerIstream& in, ctl_min_memory_vector<T>& vector)
{
    vector.clear();
    const std::uint32_t count = perimpl::readElementCount<T>(in, "vector size");
    vector.reserve(count);
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        perimpl::emplaceAndRead<T>(in, vector);
}
