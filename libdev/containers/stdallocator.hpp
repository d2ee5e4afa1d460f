#pragma once

// A standard allocator over the shared allocator of its value type, so that the standard
// list, deque and map behind the container templates carry one pointer to the shared
// allocator object of their node (or element) type, attached for as long as they live.

#include "containers/sharedallocator.hpp"

#include <cstddef>
#include <type_traits>

template <typename T>
class CtlStdAllocator
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    CtlStdAllocator() : pAllocator_(CtlSharedAllocator::attach<T>()) {}
    CtlStdAllocator(const CtlStdAllocator&) : CtlStdAllocator() {}
    template <typename U>
    CtlStdAllocator(const CtlStdAllocator<U>&) : CtlStdAllocator()
    {
    }
    // Every allocator of one type holds the same object.
    CtlStdAllocator& operator=(const CtlStdAllocator&) noexcept { return *this; }
    ~CtlStdAllocator() { CtlSharedAllocator::detach<T>(pAllocator_); }

    T* allocate(size_type n) { return static_cast<T*>(pAllocator_->allocate(n)); }
    void deallocate(T* p, size_type) noexcept { pAllocator_->deallocate(p); }
    size_type max_size() const noexcept { return pAllocator_->maxCount(); }

    const CtlSharedAllocator* sharedAllocator() const noexcept { return pAllocator_; }

    template <typename U>
    bool operator==(const CtlStdAllocator<U>&) const noexcept
    {
        return true;
    }

private:
    CtlSharedAllocator* pAllocator_;
};
