#pragma once
// Textures from image files and empty textures.
//
// Files: PNG (libpng), JPEG (libjpeg), TGA and BMP (stb_image; 16-bit TGA by a reader of our own
// that keeps the alpha bit), told apart by their contents.
// Sizes are checked from the header before anything is allocated (at most 8192 by 8192).
// - width or height 0 or useDefault: the file's own size; another size resamples with a box
//   filter. The size is kept as it is (no rounding to powers of two).
// - levels 0 or useDefault: the whole chain down to 1 by 1, each level a 2 by 2 box of the last.
// - format unknown: the file's own kind: alpha in the file (32-bit TGA or BMP, PNG with alpha)
//   gives A8R8G8B8, 16-bit TGA A1R5G5B5, everything else X8R8G8B8.
// - colourKey: texels equal to it (as A8R8G8B8, before resampling) become 0x00000000;
//   0 means no key.
// pInfo (may be null) gets the file's own size and format.

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <string_view>

namespace platform::gfx
{

class Device;
class Texture;

namespace imageFilter { enum : std::uint32_t { none = 1, point = 2, linear = 3, triangle = 4, box = 5 }; }

enum class ImageFileFormat : std::uint32_t
{
    bmp = 0,
    jpg = 1,
    tga = 2,
    png = 3
};

struct ImageInfo
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 1;
    std::uint32_t mipLevels = 1;
    Format format = Format::unknown;
    ResourceType resourceType = ResourceType::texture;
    ImageFileFormat imageFileFormat = ImageFileFormat::bmp;
};

// err::notFound when the file cannot be read, err::invalidData when it is no image this reads.
Result createTextureFromFile(Device* pDevice, std::string_view path, std::uint32_t width, std::uint32_t height,
                             std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                             std::uint32_t filter, std::uint32_t mipFilter, Colour colourKey, ImageInfo* pInfo,
                             Texture** ppTexture);

// An empty texture; format unknown gives A8R8G8B8, levels 0 the whole chain.
Result createTexture(Device* pDevice, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                     std::uint32_t usage, Format format, Pool pool, Texture** ppTexture);

} // namespace platform::gfx
