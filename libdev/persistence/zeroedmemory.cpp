/*
 * Hands out zero-filled blocks, from the heap below 2 MiB and from anonymous memory mappings from
 * that size on. No block carries a header: freeing and growing choose the method by the byte count
 * alone, so a caller must pass back the block's current size.
 */
#include "persistence/impl/zeroedmemory.hpp"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace
{
constexpr std::size_t MAPPED_BYTES = std::size_t(2) << 20;
} // namespace

namespace perimpl
{
void* allocateZeroed(std::size_t bytes)
{
    if (bytes >= MAPPED_BYTES)
    {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);
        return p;
    }
    void* p = ::operator new(bytes);
    std::memset(p, 0, bytes);
    return p;
}

void freeZeroed(void* p, std::size_t bytes)
{
    if (!p)
        return;
    if (bytes >= MAPPED_BYTES)
        munmap(p, bytes);
    else
        ::operator delete(p);
}
void* growZeroed(void* p, std::size_t bytes, std::size_t newBytes)
{
    if (p && bytes >= MAPPED_BYTES)
    {
        void* q = mremap(p, bytes, newBytes, MREMAP_MAYMOVE);
        if (q == MAP_FAILED)
            throw std::bad_alloc();
        madvise(q, newBytes, MADV_HUGEPAGE);
        return q;
    }
    // A small or null block moves by copying, so newBytes must be at least bytes.
    void* q = allocateZeroed(newBytes);
    if (p)
    {
        std::memcpy(q, p, bytes);
        freeZeroed(p, bytes);
    }
    return q;
}
} // namespace perimpl
