// The multi-texture (.mtd) reader: the input is a technique file, read by name for the device,
// whose best technique is then taken (its textures come from the demo textures).

#include "render/multitexture.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    RenDevice& device = renderfuzz::device();
    const std::string name = fuzzsupport::writeInput("technique.mtd", pData, size);
    const RenMultiTexture::Ptr pChosen = RenMultiTexture::fromFile(SysPathName(name), &device);
    if (pChosen.isSet())
        (void)pChosen->canRender(&device, true);
    return 0;
}
