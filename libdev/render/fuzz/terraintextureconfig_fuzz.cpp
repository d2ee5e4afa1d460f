// The terrain texture configuration reader: the input is the configuration, read by name, and
// the rules it gives are asked for a few texture paths.

#include "render/terraintextureconfig.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    renderfuzz::useDiskFiles();
    const std::string name = fuzzsupport::writeInput("TerrainTextureConfig.dat", pData, size);
    const RenTerrainTextureConfig config{SysPathName(name)};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (const char* path : {"models/terrain/ground.tga", "models/terrain/keep/a.tga", "gui/a.tga", ""})
    {
        (void)config.matches(path);
        config.sizeFor(path, &width, &height);
    }
    return 0;
}
