// The global texture (.gtd) reader: the input is a definition file, read by name and its
// validation textures loaded for the device, as the game's device does with its own.

#include "render/globaltexture.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    RenDevice& device = renderfuzz::device();
    const std::string name = fuzzsupport::writeInput("global.gtd", pData, size);
    RenGlobalTexture global{SysPathName(name)};
    global.loadValidationTextures(&device);
    (void)global.hasTexture();
    return 0;
}
