// The fuzz entry of the persistence reader.

#include "persistence/fuzz/fuzzgraph.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    perFuzzRead(pData, size);
    return 0;
}
