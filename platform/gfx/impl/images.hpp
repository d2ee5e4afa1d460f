#pragma once
// Image file decoding into 0xAARRGGBB texels, rows top to bottom. Sizes are checked from
// the header before the texels are allocated.

#include "platform/gfx/texturefile.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx
{

inline constexpr std::uint32_t maxImageSide = 8192;

struct DecodedImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> texels;
    ImageFileFormat fileFormat = ImageFileFormat::bmp;
    // The texture format that keeps what the file holds.
    Format naturalFormat = Format::x8r8g8b8;
};

// False with a message when the bytes are no image this reads (or too large).
bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage* pImage, std::string* pError);

// Box-filtered resampling to another size.
std::vector<std::uint32_t> resampleBox(const std::vector<std::uint32_t>& texels, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t newWidth, std::uint32_t newHeight);

} // namespace platform::gfx
