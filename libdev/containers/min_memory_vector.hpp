#pragma once

// ctl_min_memory_vector: a vector without slack, for large numbers of small, rarely changed
// lists. Inserting into a full vector takes exactly the new size; reserve, copy and
// assignment take exactly what is asked. It carries no allocator pointer and no pending
// reserve: its storage comes from one allocator object per element type, made on first use.

#include "containers/impl/vectorbody.hpp"

#include <ostream>

template <typename T>
class ctl_min_memory_vector : public ctl_impl::VectorBody<T, ctl_impl::PermanentSource<T>>
{
    using Body = ctl_impl::VectorBody<T, ctl_impl::PermanentSource<T>>;

public:
    using Body::Body;
    ctl_min_memory_vector() = default;
    ctl_min_memory_vector(const ctl_min_memory_vector&) = default;
    ctl_min_memory_vector(ctl_min_memory_vector&&) noexcept = default;
    ctl_min_memory_vector& operator=(const ctl_min_memory_vector&) = default;
    ctl_min_memory_vector& operator=(ctl_min_memory_vector&&) noexcept = default;
    virtual ~ctl_min_memory_vector() = default;

    static const char* perClassName() noexcept { return "ctl_min_memory_vector"; }
    virtual const char* perMostDerivedClassName() const noexcept { return "ctl_min_memory_vector"; }
    virtual const void* perMostDerivedAddress() const noexcept { return this; }
};

template <typename T>
void swap(ctl_min_memory_vector<T>& a, ctl_min_memory_vector<T>& b) noexcept
{
    a.swap(b);
}

template <typename T>
std::ostream& operator<<(std::ostream& out, const ctl_min_memory_vector<T>& vector)
{
    ctl_impl::printContainer(out, "ctl_min_memory_vector", vector);
    return out;
}
