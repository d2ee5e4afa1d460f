// The fuzz entry of the persistence reader.

#include "persistence/fuzz/fuzzgraph.hpp"

#include "testsupport/fuzzsupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    perFuzzRead(pData, size);
    return 0;
}
