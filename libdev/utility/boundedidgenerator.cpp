/*
 * Hands out ids using one flag byte per id and a cursor at the last id given. Both searches move
 * the same cursor, so a call for a range also changes where the next plain call starts, and a
 * freed id is normally not given again until the cursor comes round to it.
 */
#include "utility/boundedidgenerator.hpp"

#include <algorithm>
#include <cstdio>
#include "containers/impl/elements.hpp"

#include <ostream>

// At least one byte is allocated, so flag 0 can be set even for a bound of 0.
UtlBoundedIdGenerator::UtlBoundedIdGenerator(std::uint32_t bound)
    : bound_(bound), lastId_(0), pUsed_(new std::uint8_t[bound > 0 ? bound : 1]())
{
    pUsed_[0] = 1;
}

UtlBoundedIdGenerator::~UtlBoundedIdGenerator()
{
    delete[] pUsed_;
}

std::uint32_t UtlBoundedIdGenerator::nextId()
{
    // One pass over the ids 1 .. bound - 1 at most.
    for (std::uint32_t tries = 1; tries < bound_; ++tries)
    {
        ++lastId_;
        if (lastId_ >= bound_)
            lastId_ = 1;
        if (!pUsed_[lastId_])
        {
            pUsed_[lastId_] = 1;
            return lastId_;
        }
    }
    return 0;
}

std::uint32_t UtlBoundedIdGenerator::nextIdInRange(std::uint32_t low, std::uint32_t high)
{
    high = std::min(high, bound_);
    if (low >= high)
        return 0;
    // With low 10, high 13, all three ids free and the cursor at 0, successive calls give 11, 12,
    // then 10.
    if (lastId_ < low)
        lastId_ = low;
    // Each id of the range comes up once within high - low + 1 steps.
    for (std::uint32_t tries = 0; tries <= high - low; ++tries)
    {
        ++lastId_;
        if (lastId_ >= high)
            lastId_ = low;
        if (!pUsed_[lastId_])
        {
            pUsed_[lastId_] = 1;
            return lastId_;
        }
    }
    return 0;
}

void UtlBoundedIdGenerator::markUsed(std::uint32_t id)
{
    if (id < bound_)
        pUsed_[id] = 1;
}

void UtlBoundedIdGenerator::freeId(std::uint32_t id)
{
    // Flag 0 stays set, which keeps a range starting at 0 from giving id 0.
    if (id < bound_ && id != 0)
        pUsed_[id] = 0;
}

bool UtlBoundedIdGenerator::isUsed(std::uint32_t id) const
{
    return id < bound_ && pUsed_[id];
}

std::ostream& operator<<(std::ostream& o, const UtlBoundedIdGenerator& generator)
{
    ctl_impl::printFrame(o, "UtlBoundedIdGenerator", &generator, "start");
    ctl_impl::printFrame(o, "UtlBoundedIdGenerator", &generator, "end");
    return o;
}
