// The attribute list reader: the input is an attribute list file, read by name into a fresh set.

#include "system/pathname.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/attributemasksetparser.hpp"

#include "includes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::readFromDisk();
    const std::string name = fuzzsupport::writeInput("attributes.lst", pData, size);
    UtlAttributeMaskSet set;
    UtlAttributeMaskSetParser parser;
    if (parser.parse(SysPathName(name), set))
        for (std::size_t i = 0; i < UtlAttributeMaskSet::maxAttributes(); ++i)
            (void)set.isIndexUsed(i);
    return 0;
}
