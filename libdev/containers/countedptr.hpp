#pragma once

// CtlCountedPtr: shared ownership of any object through a holder outside it. The object lives
// while at least one counted pointer refers to its holder; the last one deletes it (through
// its destructor, virtual for polymorphic classes) and the holder.
// Hand a raw pointer to a counted pointer once only: a second holder would delete it twice.
// Access is unchecked: test isSet first. Cycles of counted pointers are never deleted.

#include "containers/impl/countedptrbody.hpp"

#include <cstddef>
#include <ostream>

template <typename T>
class CtlCountedPtr : public ctl_impl::CountedPtrBody<T>
{
    using Body = ctl_impl::CountedPtrBody<T>;

public:
    CtlCountedPtr() noexcept = default;
    CtlCountedPtr(std::nullptr_t) noexcept {}
    explicit CtlCountedPtr(T* pObject) : Body(pObject) {}

    T* operator->() const noexcept { return this->object(); }
    T& operator*() const noexcept { return *this->object(); }

    static const char* perClassName() noexcept { return "CtlCountedPtr"; }
    const char* perMostDerivedClassName() const noexcept { return perClassName(); }
    const void* perMostDerivedAddress() const noexcept { return this; }

    friend std::ostream& operator<<(std::ostream& out, const CtlCountedPtr& pointer)
    {
        pointer.print(out, "CtlCountedPtr");
        return out;
    }
};
