#pragma once
// The "ctl_pvector" block of a vector that owns its objects: the count, then each object by
// pointer. Reading takes each pointer as an owner, so no two entries can share one object.

#include "containers/pvector.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"

namespace w4dimpl
{
template <class T>
void writeOwnedPVector(PerOstream& out, const ctl_pvector<T>& vector)
{
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &vector, "ctl_pvector");
    perWriteCount(out, static_cast<std::uint32_t>(vector.size()));
    for (const T* pEntry : vector)
        out << pEntry;
    persistence.writeObjectPost(out, &vector, "ctl_pvector");
}

// Appends to the vector; entries that could not be read are not appended.
template <class T>
void readOwnedPVector(PerIstream& in, ctl_pvector<T>& vector)
{
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &vector, "ctl_pvector", perTypeKey<ctl_pvector<T>>());
    const std::uint32_t count = perimpl::readElementCount<T*>(in, "vector size");
    vector.setPendingReserve(count);
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        T* pEntry = nullptr;
        perReadOwnedPointer(in, pEntry);
        if (pEntry != nullptr)
            vector.push_back(pEntry);
    }
    persistence.readObjectPost(in, &vector, "ctl_pvector");
}

template <class T>
void deleteAll(ctl_pvector<T>& vector)
{
    for (T* pEntry : vector)
        delete pEntry;
    vector.clear();
}
} // namespace w4dimpl
