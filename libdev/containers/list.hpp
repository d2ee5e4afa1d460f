#pragma once

// ctl_list: the standard list with a virtual table; its nodes come from the shared
// allocator of the node type.

#include "containers/impl/elements.hpp"
#include "containers/stdallocator.hpp"

#include <list>
#include <ostream>

template <typename T>
class ctl_list : public std::list<T, CtlStdAllocator<T>>
{
    using Base = std::list<T, CtlStdAllocator<T>>;

public:
    using Base::Base;
    ctl_list() = default;
    ctl_list(const ctl_list&) = default;
    ctl_list(ctl_list&&) = default;
    ctl_list& operator=(const ctl_list&) = default;
    ctl_list& operator=(ctl_list&&) = default;
    virtual ~ctl_list() = default;

    static const char* perClassName() noexcept { return "ctl_list"; }
    virtual const char* perMostDerivedClassName() const noexcept { return "ctl_list"; }
    virtual const void* perMostDerivedAddress() const noexcept { return this; }
};

template <typename T>
std::ostream& operator<<(std::ostream& out, const ctl_list<T>& list)
{
    ctl_impl::printContainer(out, "ctl_list", list);
    return out;
}
