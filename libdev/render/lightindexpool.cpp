/*
 * Hands out light indices, taking the most recently freed one before a new one from the counter.
 */
#include "render/lightindexpool.hpp"

#include <ostream>

RenLightIndexPool::RenLightIndexPool()
{
    freeIndices_.setPendingReserve(16);
}

std::uint32_t RenLightIndexPool::allocate()
{
    if (freeIndices_.empty())
        return next_++;
    // After 3 and then 5 are freed, the next calls give 5, then 3.
    const std::uint32_t index = freeIndices_.back();
    freeIndices_.pop_back();
    return index;
}

void RenLightIndexPool::free(std::uint32_t index)
{
    // Freeing an index twice would hand it to two lights.
    freeIndices_.push_back(index);
}

std::ostream& operator<<(std::ostream& out, const RenLightIndexPool& pool)
{
    return out << "RenLightIndexPool next=" << pool.next_ << " free=" << pool.freeIndices_.size();
}
