#pragma once

// The one field of CtlCountedPtr and CtlConstCountedPtr, the shared holder, and the counting
// both share.

#include "containers/countholder.hpp"
#include "containers/impl/elements.hpp"

#include <cstddef>
#include <ostream>
#include <utility>

namespace ctl_impl
{
template <typename T>
class CountedPtrBody
{
public:
    using Holder = CtlCountHolder<T>;

    // True when a holder is held and it holds an object.
    bool isSet() const noexcept { return pHolder_ && pHolder_->object(); }
    // Releases the holder (deleting object and holder with the last reference).
    void reset() noexcept
    {
        release();
        pHolder_ = nullptr;
    }

    // The shared holder, or null. For the persistent form, which writes and reads holders.
    Holder* holder() const noexcept { return pHolder_; }
    // Releases the current holder and shares pHolder (null: none), counting one reference.
    void shareHolder(Holder* pHolder) noexcept
    {
        if (pHolder == pHolder_)
            return;
        release();
        pHolder_ = pHolder;
        if (pHolder_)
            pHolder_->addReference();
    }

protected:
    CountedPtrBody() noexcept = default;
    explicit CountedPtrBody(T* pObject) : pHolder_(pObject ? new Holder(pObject) : nullptr)
    {
        if (pHolder_)
            pHolder_->addReference();
    }
    CountedPtrBody(const CountedPtrBody& other) noexcept : pHolder_(other.pHolder_)
    {
        if (pHolder_)
            pHolder_->addReference();
    }
    CountedPtrBody(CountedPtrBody&& other) noexcept : pHolder_(std::exchange(other.pHolder_, nullptr)) {}
    CountedPtrBody& operator=(const CountedPtrBody& other) noexcept
    {
        shareHolder(other.pHolder_);
        return *this;
    }
    CountedPtrBody& operator=(CountedPtrBody&& other) noexcept
    {
        if (this != &other)
        {
            release();
            pHolder_ = std::exchange(other.pHolder_, nullptr);
        }
        return *this;
    }
    ~CountedPtrBody() { release(); }

    T* object() const noexcept { return pHolder_->object(); }

    void print(std::ostream& out, const char* name) const
    {
        printFrame(out, name, this, "start");
        out << "holder 0x" << std::hex << reinterpret_cast<std::uintptr_t>(pHolder_) << std::dec;
        if (pHolder_)
            out << " object 0x" << std::hex << reinterpret_cast<std::uintptr_t>(pHolder_->object()) << std::dec
                << " count " << pHolder_->count();
        out << '\n';
        printFrame(out, name, this, "end");
    }

private:
    void release() noexcept
    {
        if (pHolder_ && pHolder_->removeReference() == 0)
        {
            delete pHolder_->object();
            delete pHolder_;
        }
    }

    Holder* pHolder_ = nullptr;
};
} // namespace ctl_impl
