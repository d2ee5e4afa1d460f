#pragma once

// CtlIntrusiveCountedPtr: shared ownership of an object that carries its own use count.
// T provides the two operations on it, wherever and under whatever name it keeps the count:
//     void addReference();              // one more reference
//     std::uint32_t removeReference();  // one less; returns the count left
// The release that leaves 0 deletes the object through its virtual destructor.
// Access is unchecked: test isSet first.

#include "containers/impl/elements.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <type_traits>
#include <utility>

template <typename T>
class CtlIntrusiveCountedPtr
{
public:
    CtlIntrusiveCountedPtr() noexcept = default;
    CtlIntrusiveCountedPtr(std::nullptr_t) noexcept {}
    explicit CtlIntrusiveCountedPtr(T* pObject) noexcept : pObject_(pObject) { addReference(); }
    CtlIntrusiveCountedPtr(const CtlIntrusiveCountedPtr& other) noexcept : pObject_(other.pObject_) { addReference(); }
    CtlIntrusiveCountedPtr(CtlIntrusiveCountedPtr&& other) noexcept : pObject_(std::exchange(other.pObject_, nullptr)) {}
    CtlIntrusiveCountedPtr& operator=(const CtlIntrusiveCountedPtr& other) noexcept
    {
        if (other.pObject_ != pObject_)
        {
            release();
            pObject_ = other.pObject_;
            addReference();
        }
        return *this;
    }
    CtlIntrusiveCountedPtr& operator=(CtlIntrusiveCountedPtr&& other) noexcept
    {
        if (this != &other)
        {
            release();
            pObject_ = std::exchange(other.pObject_, nullptr);
        }
        return *this;
    }
    ~CtlIntrusiveCountedPtr() { release(); }

    bool isSet() const noexcept { return pObject_ != nullptr; }
    void reset() noexcept
    {
        release();
        pObject_ = nullptr;
    }
    T* get() const noexcept { return pObject_; }
    T* operator->() const noexcept { return pObject_; }
    T& operator*() const noexcept { return *pObject_; }

    static const char* perClassName() noexcept { return "CtlIntrusiveCountedPtr"; }
    const char* perMostDerivedClassName() const noexcept { return perClassName(); }
    const void* perMostDerivedAddress() const noexcept { return this; }

    friend std::ostream& operator<<(std::ostream& out, const CtlIntrusiveCountedPtr& pointer)
    {
        ctl_impl::printFrame(out, "CtlIntrusiveCountedPtr", &pointer, "start");
        out << "object 0x" << std::hex << reinterpret_cast<std::uintptr_t>(pointer.pObject_) << std::dec << '\n';
        ctl_impl::printFrame(out, "CtlIntrusiveCountedPtr", &pointer, "end");
        return out;
    }

private:
    void addReference() noexcept
    {
        if (pObject_)
            pObject_->addReference();
    }
    void release() noexcept
    {
        static_assert(std::has_virtual_destructor_v<T> || std::is_final_v<T>,
                      "an intrusively counted class is deleted through its virtual destructor");
        if (pObject_ && pObject_->removeReference() == 0)
            delete pObject_;
    }

    T* pObject_ = nullptr;
};
