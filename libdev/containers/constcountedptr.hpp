#pragma once

// CtlConstCountedPtr: a CtlCountedPtr that gives access to a const T only. Its holder is a
// CtlCountHolder like any other.

#include "containers/impl/countedptrbody.hpp"

#include <cstddef>
#include <ostream>

template <typename T>
class CtlConstCountedPtr : public ctl_impl::CountedPtrBody<T>
{
    using Body = ctl_impl::CountedPtrBody<T>;

public:
    CtlConstCountedPtr() noexcept = default;
    CtlConstCountedPtr(std::nullptr_t) noexcept {}
    explicit CtlConstCountedPtr(T* pObject) : Body(pObject) {}

    const T* operator->() const noexcept { return this->object(); }
    const T& operator*() const noexcept { return *this->object(); }

    static const char* perClassName() noexcept { return "CtlConstCountedPtr"; }
    const char* perMostDerivedClassName() const noexcept { return perClassName(); }
    const void* perMostDerivedAddress() const noexcept { return this; }

    friend std::ostream& operator<<(std::ostream& out, const CtlConstCountedPtr& pointer)
    {
        pointer.print(out, "CtlConstCountedPtr");
        return out;
    }
};
