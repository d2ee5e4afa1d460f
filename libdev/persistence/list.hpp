#pragma once
// The persistent form of ctl_list: "ctl_list" with the element count, then each element from
// first to last.

#include "containers/list.hpp"
#include "persistence/impl/elements.hpp"

template <class T>
void perWrite(PerOstream& out, const ctl_list<T>& list)
{
    perimpl::writeElements(out, list);
}

template <class T>
void perRead(PerIstream& in, ctl_list<T>& list)
{
    list.clear();
    const std::uint32_t count = perimpl::readElementCount<T>(in, "list size");
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        perimpl::emplaceAndRead<T>(in, list);
}
