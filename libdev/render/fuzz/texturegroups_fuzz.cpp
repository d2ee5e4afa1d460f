// The texture group reader: the input is the group file, opened as the game opens it and read
// into the groups of a texture set manager of its own.

#include "render/texturegroups.hpp"
#include "render/texturesetmanager.hpp"

#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    renderfuzz::useDiskFiles();
    const std::string name = fuzzsupport::writeInput("data/TextureGroups.dat", pData, size);
    RenTextureSetManager sets;
    RenTextureGroups groups(sets);
    const std::unique_ptr<std::istream> pIn = sysOpenDataFile(SysPathName(name));
    UtlLineTokeniser tokeniser(*pIn, SysPathName(name));
    if (groups.read(tokeniser))
    {
        (void)groups.contains("Menu");
        (void)groups.groupCount();
        (void)groups.undefinedDirectoryCount();
    }
    return 0;
}
