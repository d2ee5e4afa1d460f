#pragma once

// Light indices: dense from 0, the most recently freed reused first.

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class RenLightIndexPool
{
public:
    RenLightIndexPool();

    std::uint32_t allocate();
    void free(std::uint32_t index);

    friend std::ostream& operator<<(std::ostream& out, const RenLightIndexPool& pool);

private:
    ctl_vector<std::uint32_t> freeIndices_;
    std::uint32_t next_ = 0;
};
