#pragma once
// Reading a ctl_pvector whose elements its holder owns (a bank's talismans, a spell book's
// banks): the saved form is the ctl_pvector's own ("ctl_pvector" in place, a raw count, each
// element through a pointer), but every element must come with its pointer, so no two holders
// can own one object. A missing element fails the stream; what was read is appended, also from
// a failed read, so the holder deletes it.

#include "containers/pvector.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

// The vector reserves at least minimumReserve. With pExpectedCount, any other count fails the
// stream with countText before anything is reserved.
template <class T>
void vlLogReadOwnedPvector(PerIstream& in, ctl_pvector<T>& vector, std::uint32_t minimumReserve,
                           std::string_view missingText, const std::uint32_t* pExpectedCount = nullptr,
                           std::string_view countText = {})
{
    using Vector = ctl_pvector<T>;
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &vector, Vector::perClassName(), perTypeKey<Vector>());
    const std::uint32_t count = persistence.readCount(in, perimpl::minimumElementBytes<T*>(),
                                                      perimpl::MAX_ELEMENTS, "vector size");
    if (!in.failed() && pExpectedCount && count != *pExpectedCount)
        in.fail(countText);
    if (!in.failed())
        vector.setPendingReserve(std::max(count, minimumReserve));
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        T* pElement = nullptr;
        perReadOwnedPointer(in, pElement);
        if (pElement)
            vector.push_back(pElement);
        else if (!in.failed())
            in.fail(missingText);
    }
    persistence.readObjectPost(in, &vector, Vector::perClassName());
}
