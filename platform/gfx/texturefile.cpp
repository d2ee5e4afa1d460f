/*
 * Loads an image file into a new texture with its mip chain, or makes an empty texture with
 * defaults filled in. The load runs in stages that can end it early: read the bytes, decode them
 * to 0xAARRGGBB texels, apply the colour key, settle size, format and level count, create the
 * texture, then fill its levels. The key goes before resampling because blending with neighbours
 * would change key texels so that they no longer match. Once the pointer arguments are accepted,
 * the outcome goes to Trace.
 */
#include "platform/gfx/texturefile.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/impl/images.hpp"
#include "platform/gfx/impl/pixels.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/trace.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace platform::gfx
{

namespace
{
// True only when the whole file was read. An empty file succeeds with no bytes and is left to
// decodeImage to judge.
bool readFile(std::string_view path, std::vector<std::uint8_t>* pBytes)
{
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in)
        return false;
    // The size comes from seeking to the end. tellg gives -1 on failure, which the test below
    // catches along with files over 1 GiB.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > (std::streamoff(1) << 30))
        return false;
    in.seekg(0);
    pBytes->resize(std::size_t(size));
    in.read(reinterpret_cast<char*>(pBytes->data()), size);
    return bool(in);
}

// Writes 0xAARRGGBB texels into a level in its format.
void fillLevel(Texture* pTexture, std::uint32_t level, const std::vector<std::uint32_t>& texels, std::uint32_t width,
               std::uint32_t height)
{
    LockedRect locked;
    if (failed(pTexture->lockRect(level, &locked, nullptr, 0)))
        return;
    const Format format = pTexture->format();
    const std::uint32_t bytes = bitsPerPixel(format) / 8;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        // Rows are found by the pitch the lock reports, so this does not depend on how the level
        // packs them.
        auto* pRow = static_cast<std::uint8_t*>(locked.bits) + std::size_t(y) * std::uint32_t(locked.pitch);
        for (std::uint32_t x = 0; x < width; ++x)
            writeArgb(format, texels[std::size_t(y) * width + x], pRow + x * bytes);
    }
    pTexture->unlockRect(level);
}
} // namespace

Result createTextureFromFile(Device* pDevice, std::string_view path, std::uint32_t width, std::uint32_t height,
                             std::uint32_t levels, std::uint32_t usage, Format format, Pool pool, std::uint32_t,
                             std::uint32_t, Colour colourKey, ImageInfo* pInfo, Texture** ppTexture)
{
    if (!pDevice || !ppTexture)
        return err::invalidCall;
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, &bytes))
    {
        Trace::instance().record("createTextureFromFile " + std::string(path) + " -> not found");
        return err::notFound;
    }
    DecodedImage image;
    std::string error;
    if (!decodeImage(bytes, &image, &error))
    {
        Trace::instance().record("createTextureFromFile " + std::string(path) + " -> " + error);
        return err::invalidData;
    }
    // Filled before the defaults below settle size and format, so it holds even if creating the
    // texture then fails.
    if (pInfo)
    {
        pInfo->width = image.width;
        pInfo->height = image.height;
        pInfo->depth = 1;
        pInfo->mipLevels = 1;
        pInfo->format = image.naturalFormat;
        pInfo->resourceType = ResourceType::texture;
        pInfo->imageFileFormat = image.fileFormat;
    }
    // The key must match in all 32 bits, alpha included: 0xFFFF00FF clears opaque magenta but not
    // 0x80FF00FF.
    if (colourKey)
        for (std::uint32_t& c : image.texels)
            if (c == colourKey)
                c = 0;
    // Width and height default separately: 128 by 0 for a 256 by 64 file gives 128 by 64.
    if (width == 0 || width == useDefault)
        width = image.width;
    if (height == 0 || height == useDefault)
        height = image.height;
    if (format == Format::unknown || !isStorableFormat(format))
        format = image.naturalFormat;
    if (levels == useDefault)
        levels = 0;

    Caps caps;
    pDevice->getDeviceCaps(&caps);
    // Each side is cut on its own, so the proportions can change: 4096 by 1024 under a limit of
    // 2048 becomes 2048 by 1024.
    width = std::min(width, caps.maxTextureWidth);
    height = std::min(height, caps.maxTextureHeight);
    Ref<Texture> texture;
    const Result r = pDevice->createTexture(width, height, levels, usage, format, pool, texture.address());
    Trace::instance().record("createTextureFromFile " + std::string(path) + " -> " + std::to_string(r));
    if (failed(r))
        return r;

    std::vector<std::uint32_t> level = (width == image.width && height == image.height)
                                           ? std::move(image.texels)
                                           : resampleBox(image.texels, image.width, image.height, width, height);
    std::uint32_t w = width;
    std::uint32_t h = height;
    for (std::uint32_t i = 0; i < texture->getLevelCount(); ++i)
    {
        fillLevel(texture.get(), i, level, w, h);
        // Halving rounds down and stops at 1, so 64 by 16 ends in 4 by 1, 2 by 1, 1 by 1. These
        // sizes must agree with the texture's own levels, since fillLevel writes w by h texels
        // into the locked memory.
        const std::uint32_t nw = std::max(1u, w / 2);
        const std::uint32_t nh = std::max(1u, h / 2);
        if (i + 1 < texture->getLevelCount())
            level = resampleBox(level, w, h, nw, nh);
        w = nw;
        h = nh;
    }
    *ppTexture = texture.get();
    // The local Ref drops its reference on return, so the caller is given one of its own to
    // release.
    texture.get()->addRef();
    return ok;
}

Result createTexture(Device* pDevice, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                     std::uint32_t usage, Format format, Pool pool, Texture** ppTexture)
{
    if (!pDevice)
        return err::invalidCall;
    if (format == Format::unknown)
        format = Format::a8r8g8b8;
    if (levels == useDefault)
        levels = 0;
    return pDevice->createTexture(std::max(1u, width), std::max(1u, height), levels, usage, format, pool, ppTexture);
}

} // namespace platform::gfx
