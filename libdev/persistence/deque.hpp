#pragma once
// The persistent form of ctl_deque: "ctl_deque" with the element count, then each element from
// front to back. Appending at the back keeps the elements read so far where they are.

#include "containers/deque.hpp"
#include "persistence/impl/elements.hpp"

template <class T>
void perWrite(PerOstream& out, const ctl_deque<T>& deque)
{
    perimpl::writeElements(out, deque);
}

template <class T>
void perRead(PerIstream& in, ctl_deque<T>& deque)
{
    deque.clear();
    const std::uint32_t count = perimpl::readElementCount<T>(in, "deque size");
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        perimpl::emplaceAndRead<T>(in, deque);
}
