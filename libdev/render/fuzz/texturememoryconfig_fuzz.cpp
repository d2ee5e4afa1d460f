// The texture memory configuration reader: the input is the configuration, read by name for a
// computer of little memory, and the rules it gives are asked for a few texture paths.

#include "render/texturememoryconfig.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    renderfuzz::useDiskFiles();
    const std::string name = fuzzsupport::writeInput("SysMemConfig.dat", pData, size);
    const RenTextureMemoryConfig config(SysPathName(name), 0);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (const char* path : {"models/terrain/ground.tga", "gui/menu/panel.tga", ""})
        config.sizeFor(path, &width, &height);
    return 0;
}
