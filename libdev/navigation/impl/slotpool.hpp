#pragma once
// NavSlotPool: storage for the small objects one planner makes and drops step after step, kept
// side by side in blocks that live as long as the pool, so that a planner's own objects share
// cache lines and their making and dropping takes no call to the heap. A freed slot is the next
// one handed out. Objects keep their address until destroyed; the pool must outlive them.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <typename T, std::size_t SlotsPerBlock = 32>
class NavSlotPool
{
public:
    NavSlotPool() = default;
    NavSlotPool(const NavSlotPool&) = delete;
    NavSlotPool& operator=(const NavSlotPool&) = delete;

    // Raw room for one T.
    void* allocate()
    {
        if (!free_.empty())
        {
            void* pSlot = free_.back();
            free_.pop_back();
            return pSlot;
        }
        if (blocks_.empty() || used_ == SlotsPerBlock)
        {
            blocks_.push_back(std::make_unique<Block>());
            used_ = 0;
        }
        return &blocks_.back()->slots[used_++];
    }

    void release(void* pSlot) { free_.push_back(pSlot); }

    template <typename... Args>
    T* make(Args&&... args)
    {
        void* pSlot = allocate();
        try
        {
            return ::new (pSlot) T(std::forward<Args>(args)...);
        }
        catch (...)
        {
            release(pSlot);
            throw;
        }
    }

    void destroy(T* pObject)
    {
        pObject->~T();
        release(pObject);
    }

private:
    struct alignas(alignof(T)) Slot
    {
        std::byte bytes[sizeof(T)];
    };
    // On a cache line's start: objects of a line's multiple in size never straddle one more.
    struct alignas(64) Block
    {
        Slot slots[SlotsPerBlock];
    };

    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t used_ = 0;
    std::vector<void*> free_;
};
