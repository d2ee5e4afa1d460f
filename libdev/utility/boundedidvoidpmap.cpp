/*
 * Holds a plain array of pointers indexed by id, with a range check before each access.
 */
#include "utility/boundedidvoidpmap.hpp"

#include "containers/impl/elements.hpp"

#include <ostream>

// A bound of 0 still allocates one slot, which no id can reach.
UtlBoundedIdVoidPMap::UtlBoundedIdVoidPMap(std::uint32_t bound) : bound_(bound), pSlots_(new void*[bound > 0 ? bound : 1]())
{
}

UtlBoundedIdVoidPMap::~UtlBoundedIdVoidPMap()
{
    // Only the array is freed; the objects pointed to are left alone.
    delete[] pSlots_;
}

void UtlBoundedIdVoidPMap::set(std::uint32_t id, void* pObject)
{
    if (id < bound_)
        pSlots_[id] = pObject;
}

void UtlBoundedIdVoidPMap::clear(std::uint32_t id)
{
    set(id, nullptr);
}

void* UtlBoundedIdVoidPMap::operator[](std::uint32_t id) const
{
    return id < bound_ ? pSlots_[id] : nullptr;
}

std::ostream& operator<<(std::ostream& o, const UtlBoundedIdVoidPMap& map)
{
    ctl_impl::printFrame(o, "UtlBoundedIdVoidPMap", &map, "start");
    ctl_impl::printFrame(o, "UtlBoundedIdVoidPMap", &map, "end");
    return o;
}
