// Fuzz harness of the string ids reader ("data/strings.dat").

#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/stringidtable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    const VLPhysStringIdTable table(*path);
    // The names cover lower and upper case, an empty name and a bare prefix; an id is asked for
    // only when the table contains the name.
    for (const char* name : {"ids_spell_description_none", "IDS_QUIT", "", "ids_"})
        if (table.contains(name))
            (void)table.id(name);
    return 0;
}
