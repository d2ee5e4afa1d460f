#pragma once
// The "ctl_pvector" block of a vector whose pointers are read in one mode: the count, then each
// object by pointer. Owned entries take their objects as owners, so that no two holders of an item
// own one object; counted ones take objects that pointers of the item created already, never one
// read later. Entries that could not be read are not appended; what was read is, also from a failed
// read, so that the holder lets go of it.

#include "containers/pvector.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"

namespace simimpl
{
template <class T>
void readPvector(PerIstream& in, ctl_pvector<T>& vector, PerPointerMode mode)
{
    using Vector = ctl_pvector<T>;
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &vector, Vector::perClassName(), perTypeKey<Vector>());
    const std::uint32_t count = perimpl::readElementCount<T*>(in, "vector size");
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        T* pEntry = nullptr;
        in >> PerModePointerRef<T>{pEntry, mode};
        if (pEntry)
            vector.push_back(pEntry);
    }
    persistence.readObjectPost(in, &vector, Vector::perClassName());
}

template <class T>
void readOwnedPvector(PerIstream& in, ctl_pvector<T>& vector)
{
    readPvector(in, vector, PerPointerMode::OWNED);
}
} // namespace simimpl
