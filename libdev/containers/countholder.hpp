#pragma once

// CtlCountHolder: the record that all counted pointers to one object share: the object
// pointer (may be null) and the use count. A plain record with no virtual table; the counted
// pointers delete it, together with the object, when the count leaves 1.

#include "containers/impl/printframe.hpp"

#include <cstdint>
#include <ostream>

// GCC 12 follows the release that deletes a holder into the next pointer's release of the
// same holder, which cannot happen while that pointer still counts; it warns wrongly.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

template <typename T>
class CtlCountHolder
{
public:
    explicit CtlCountHolder(T* pObject = nullptr) noexcept : pObject_(pObject) {}

    T* object() const noexcept { return pObject_; }
    void setObject(T* pObject) noexcept { pObject_ = pObject; }
    std::uint32_t count() const noexcept { return count_; }
    void addReference() noexcept { ++count_; }
    // Returns the count left.
    std::uint32_t removeReference() noexcept { return --count_; }

    static const char* perClassName() noexcept { return "CtlCountHolder"; }
    const char* perMostDerivedClassName() const noexcept { return perClassName(); }
    const void* perMostDerivedAddress() const noexcept { return this; }

    friend std::ostream& operator<<(std::ostream& out, const CtlCountHolder& holder)
    {
        ctl_impl::printFrame(out, "CtlCountHolder", &holder, "start");
        out << "object 0x" << std::hex << reinterpret_cast<std::uintptr_t>(holder.pObject_) << std::dec << " count "
            << holder.count_ << '\n';
        ctl_impl::printFrame(out, "CtlCountHolder", &holder, "end");
        return out;
    }

private:
    T* pObject_;
    std::uint32_t count_ = 0;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
