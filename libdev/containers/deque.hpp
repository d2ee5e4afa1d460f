#pragma once

// ctl_deque: the standard deque with a virtual table; its blocks come from the shared
// allocator of the element type.

#include "containers/impl/elements.hpp"
#include "containers/stdallocator.hpp"

#include <deque>
#include <ostream>

template <typename T>
class ctl_deque : public std::deque<T, CtlStdAllocator<T>>
{
    using Base = std::deque<T, CtlStdAllocator<T>>;

public:
    using Base::Base;
    ctl_deque() = default;
    ctl_deque(const ctl_deque&) = default;
    ctl_deque(ctl_deque&&) = default;
    ctl_deque& operator=(const ctl_deque&) = default;
    ctl_deque& operator=(ctl_deque&&) = default;
    virtual ~ctl_deque() = default;

    static const char* perClassName() noexcept { return "ctl_deque"; }
    virtual const char* perMostDerivedClassName() const noexcept { return "ctl_deque"; }
    virtual const void* perMostDerivedAddress() const noexcept { return this; }
};

template <typename T>
std::ostream& operator<<(std::ostream& out, const ctl_deque<T>& deque)
{
    ctl_impl::printContainer(out, "ctl_deque", deque);
    return out;
}
