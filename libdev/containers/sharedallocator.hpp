#pragma once

// One allocator object per element type, shared by every container of that type: made by the
// first container that attaches and deleted when the last one detaches. It fixes the storage
// rules the containers share: storage from the global allocation operators, a first vector
// growth of 4,096 bytes' worth of elements, later growth by doubling.

#include "containers/impl/printframe.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>

class CtlSharedAllocator
{
public:
    using size_type = std::size_t;
    // The unit of allocateWords: one pointer-sized word (the block table of a deque).
    static constexpr size_type wordSize = sizeof(void*);

    virtual ~CtlSharedAllocator() = default;

    // Storage for n elements.
    virtual void* allocate(size_type n) = 0;
    // Storage for n words.
    virtual void* allocateWords(size_type n) = 0;
    virtual void deallocate(void* p) = 0;
    virtual void deallocateWords(void* p) = 0;
    // Elements in a vector's first growth: max(1, 4,096 / element size).
    virtual size_type initialCount() const = 0;
    virtual size_type initialWordCount() const = 0;
    // The most elements a container of the type may hold: 0xFFFFFFFF / element size, at least 1.
    virtual size_type maxCount() const = 0;
    virtual void onAttach() {}
    virtual void onDetach() {}

    // A container of T attaches for its whole life and keeps the pointer returned.
    template <typename T>
    static CtlSharedAllocator* attach();
    template <typename T>
    static void detach(CtlSharedAllocator* pAllocator) noexcept;

    // The allocator object of T while containers of T exist, else null; and their number.
    template <typename T>
    static const CtlSharedAllocator* current() noexcept;
    template <typename T>
    static std::uint32_t attachedCount() noexcept;

protected:
    CtlSharedAllocator() = default;
    CtlSharedAllocator(const CtlSharedAllocator&) = delete;
    CtlSharedAllocator& operator=(const CtlSharedAllocator&) = delete;

private:
    // The process-wide pair of one element type.
    template <typename T>
    struct Slot
    {
        static inline CtlSharedAllocator* pAllocator_ = nullptr;
        static inline std::uint32_t count_ = 0;
    };
};

// The allocator object of element type T.
template <typename T>
class CtlTypedSharedAllocator final : public CtlSharedAllocator
{
public:
    static constexpr size_type elementSize = sizeof(T);
    static constexpr bool overAligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

    void* allocate(size_type n) override
    {
        if constexpr (overAligned)
            return ::operator new(n * elementSize, std::align_val_t(alignof(T)));
        else
            return ::operator new(n * elementSize);
    }
    void* allocateWords(size_type n) override { return ::operator new(n * wordSize); }
    void deallocate(void* p) override
    {
        if constexpr (overAligned)
            ::operator delete(p, std::align_val_t(alignof(T)));
        else
            ::operator delete(p);
    }
    void deallocateWords(void* p) override { ::operator delete(p); }
    size_type initialCount() const override { return elementSize > 4096 ? 1 : 4096 / elementSize; }
    size_type initialWordCount() const override { return 1024; }
    size_type maxCount() const override { return elementSize > 0xFFFFFFFFu ? 1 : 0xFFFFFFFFu / elementSize; }
};

template <typename T>
CtlSharedAllocator* CtlSharedAllocator::attach()
{
    CtlSharedAllocator*& pAllocator = Slot<T>::pAllocator_;
    if (!pAllocator)
        pAllocator = new CtlTypedSharedAllocator<T>;
    ++Slot<T>::count_;
    pAllocator->onAttach();
    return pAllocator;
}

template <typename T>
void CtlSharedAllocator::detach(CtlSharedAllocator* pAllocator) noexcept
{
    pAllocator->onDetach();
    if (--Slot<T>::count_ == 0)
    {
        delete pAllocator;
        Slot<T>::pAllocator_ = nullptr;
    }
}

template <typename T>
const CtlSharedAllocator* CtlSharedAllocator::current() noexcept
{
    return Slot<T>::pAllocator_;
}

template <typename T>
std::uint32_t CtlSharedAllocator::attachedCount() noexcept
{
    return Slot<T>::count_;
}

inline std::ostream& operator<<(std::ostream& out, const CtlSharedAllocator& allocator)
{
    ctl_impl::printFrame(out, "CtlSharedAllocator", &allocator, "start");
    out << "initialCount " << allocator.initialCount() << " initialWordCount " << allocator.initialWordCount()
        << " maxCount " << allocator.maxCount() << '\n';
    ctl_impl::printFrame(out, "CtlSharedAllocator", &allocator, "end");
    return out;
}
