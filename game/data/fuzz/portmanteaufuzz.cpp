// Fuzz harness of the portmanteau contents reader ("data/portmanteau.dat").

#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/portmanteaudata.hpp"
#include "game/data/portmanteaudatarepository.hpp"

#include <ostream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    const VLPhysPortmanteauDataRepository repository(*path);
    std::ostream& out = gdFuzzNullStream();
    out << repository;
    // The pointer declared here hides the parameter of the same name; the input bytes are no
    // longer needed, as the repository has already read them from the file.
    if (const VLPhysPortmanteauData* pData = repository.data("start"))
        out << pData->anyBankNotFull();
    return 0;
}
