// The libFuzzer entry of the persistence reader (built with clang only).

#include "persistence/fuzz/fuzzgraph.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    perFuzzRead(pData, size);
    return 0;
}
