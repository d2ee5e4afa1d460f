#pragma once
// The "ctl_pvector" block of a vector that owns its objects: the count, then each object by
// pointer, each taken as an owner, so that no two holders of an item own one object. Entries
// that could not be read are not appended; what was read is, also from a failed read, so that the
// holder deletes it.

#include "containers/pvector.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"

namespace simimpl
{
template <class T>
void readOwnedPvector(PerIstream& in, ctl_pvector<T>& vector)
{
    using Vector = ctl_pvector<T>;
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &vector, Vector::perClassName(), perTypeKey<Vector>());
    const std::uint32_t count = perimpl::readElementCount<T*>(in, "vector size");
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        T* pEntry = nullptr;
        perReadOwnedPointer(in, pEntry);
        if (pEntry)
            vector.push_back(pEntry);
    }
    persistence.readObjectPost(in, &vector, Vector::perClassName());
}
} // namespace simimpl
