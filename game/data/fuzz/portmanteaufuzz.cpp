// Fuzz harness of the portmanteau contents reader ("data/portmanteau.dat").

#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/portmanteaudata.hpp"
#include "game/data/portmanteaudatarepository.hpp"

#include <ostream>
#include <streambuf>

namespace
{
// Swallows the debug print, which visits every entry.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    const VLPhysPortmanteauDataRepository repository(*path);
    NullBuffer buffer;
    std::ostream out(&buffer);
    out << repository;
    if (const VLPhysPortmanteauData* pData = repository.data("start"))
        out << pData->anyBankNotFull();
    return 0;
}
