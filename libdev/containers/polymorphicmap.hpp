#pragma once

// A standard map with a virtual table, for maps deleted through a base pointer (registries,
// id maps, stream tables). Its nodes come from the shared allocator of the node type.

#include "containers/impl/elements.hpp"
#include "containers/stdallocator.hpp"

#include <functional>
#include <map>
#include <ostream>
#include <utility>

template <typename Key, typename Value, typename Compare = std::less<Key>>
class CtlPolymorphicMap : public std::map<Key, Value, Compare, CtlStdAllocator<std::pair<const Key, Value>>>
{
    using Base = std::map<Key, Value, Compare, CtlStdAllocator<std::pair<const Key, Value>>>;

public:
    using Base::Base;
    CtlPolymorphicMap() = default;
    CtlPolymorphicMap(const CtlPolymorphicMap&) = default;
    CtlPolymorphicMap(CtlPolymorphicMap&&) = default;
    CtlPolymorphicMap& operator=(const CtlPolymorphicMap&) = default;
    CtlPolymorphicMap& operator=(CtlPolymorphicMap&&) = default;
    virtual ~CtlPolymorphicMap() = default;

    // A value-initialised mapped value (0, or an empty string).
    virtual Value defaultValue() const { return Value(); }
};

template <typename Key, typename Value, typename Compare>
std::ostream& operator<<(std::ostream& out, const CtlPolymorphicMap<Key, Value, Compare>& map)
{
    ctl_impl::printFrame(out, "CtlPolymorphicMap", &map, "start");
    out << "size " << map.size() << '\n';
    if constexpr (requires(std::ostream& o, const Key& k, const Value& v) { o << k << v; })
    {
        for (const auto& [key, value] : map)
            out << key << ' ' << value << '\n';
    }
    ctl_impl::printFrame(out, "CtlPolymorphicMap", &map, "end");
    return out;
}
