#pragma once

// ctl_deque: the deque with a virtual table; its blocks and its block table come from the
// shared allocator of the element type.

#include "containers/impl/dequebody.hpp"
#include "containers/impl/elements.hpp"

#include <ostream>

template <typename T>
class ctl_deque : public ctl_impl::DequeBody<T>
{
    using Base = ctl_impl::DequeBody<T>;

public:
    using Base::Base;
    ctl_deque() = default;
    ctl_deque(const ctl_deque&) = default;
    ctl_deque(ctl_deque&&) noexcept = default;
    ctl_deque& operator=(const ctl_deque&) = default;
    ctl_deque& operator=(ctl_deque&&) noexcept = default;
    virtual ~ctl_deque() = default;

    static const char* perClassName() noexcept { return "ctl_deque"; }
    virtual const char* perMostDerivedClassName() const noexcept { return "ctl_deque"; }
    virtual const void* perMostDerivedAddress() const noexcept { return this; }
};

template <typename T>
void swap(ctl_deque<T>& a, ctl_deque<T>& b) noexcept
{
    a.swap(b);
}

template <typename T>
std::ostream& operator<<(std::ostream& out, const ctl_deque<T>& deque)
{
    ctl_impl::printContainer(out, "ctl_deque", deque);
    return out;
}
