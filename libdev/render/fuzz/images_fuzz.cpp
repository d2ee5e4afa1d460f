// The image readers: the input (after one byte that picks the size asked for and a colour key)
// is an image file, probed for its size, read by the renderer's image buffer, and loaded as a
// texture of the device as the texture manager loads one.

#include "render/imagebuffer.hpp"
#include "render/imagefileinfo.hpp"
#include "render/impl/devicei.hpp"

#include "platform/gfx/texture.hpp"
#include "platform/gfx/texturefile.hpp"

#include "renderfuzz.hpp"

namespace gfx = platform::gfx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    if (size == 0)
        return 0;
    RenDevice& device = renderfuzz::device();
    const std::string name = fuzzsupport::writeInput("image.tga", pData + 1, size - 1);
    const RenImageFileInfo info(name);
    (void)info.isValid();
    RenImageBuffer buffer;
    (void)buffer.readFile(name);
    const std::uint32_t side = (pData[0] & 1) ? 6 : 0;
    const std::uint32_t levels = (pData[0] & 2) ? 1 : 0;
    const gfx::Colour key = (pData[0] & 4) ? 0xFFFF00FFu : 0;
    gfx::ImageInfo image;
    gfx::Texture* pTexture = nullptr;
    if (gfx::createTextureFromFile(device.impl().d3dDevice(), name, side, side, levels, 0, gfx::Format::unknown,
                                   gfx::Pool::managed, gfx::imageFilter::box, gfx::imageFilter::box, key, &image,
                                   &pTexture) == gfx::ok &&
        pTexture)
        pTexture->release();
    return 0;
}
