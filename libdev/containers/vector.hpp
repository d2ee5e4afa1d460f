#pragma once

// ctl_vector: the engine's vector, with a virtual table (so that it can be written and read
// through a pointer) and a pending reserve: a capacity taken only at the next insertion.
// Storage comes from the element type's shared allocator; growth follows the house rules.

#include "containers/impl/vectorbody.hpp"

#include <cstdint>
#include <ostream>

template <typename T>
class ctl_vector : public ctl_impl::VectorBody<T, ctl_impl::SharedSource<T>>
{
    using Body = ctl_impl::VectorBody<T, ctl_impl::SharedSource<T>>;

public:
    using typename Body::size_type;

    using Body::Body;
    ctl_vector() = default;
    ctl_vector(const ctl_vector&) = default;
    ctl_vector(ctl_vector&&) noexcept = default;
    ctl_vector& operator=(const ctl_vector&) = default;
    ctl_vector& operator=(ctl_vector&&) noexcept = default;
    virtual ~ctl_vector() = default;

    static const char* perClassName() noexcept { return "ctl_vector"; }
    virtual const char* perMostDerivedClassName() const noexcept { return "ctl_vector"; }
    virtual const void* perMostDerivedAddress() const noexcept { return this; }

    // The capacity to take at the next insertion (0: none). A pending reserve below the
    // capacity at that time only resets to 0.
    void setPendingReserve(size_type n) noexcept { this->pendingReserve_ = static_cast<std::uint32_t>(n); }
    size_type pendingReserve() const noexcept { return this->pendingReserve_; }
};

template <typename T>
void swap(ctl_vector<T>& a, ctl_vector<T>& b) noexcept
{
    a.swap(b);
}

template <typename T>
std::ostream& operator<<(std::ostream& out, const ctl_vector<T>& vector)
{
    ctl_impl::printContainer(out, "ctl_vector", vector);
    return out;
}
