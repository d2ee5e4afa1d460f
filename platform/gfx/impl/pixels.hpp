#pragma once
// Texel layouts of the formats the layer stores, and their OpenGL upload forms.

#include "platform/gfx/types.hpp"

#include <cstdint>

namespace platform::gfx
{

// Formats textures, image surfaces and back buffers can have here.
bool isStorableFormat(Format format);

// One texel to and from 0xAARRGGBB (formats without alpha read as opaque; narrowing rounds).
std::uint32_t readArgb(Format format, const std::uint8_t* pTexel);
void writeArgb(Format format, std::uint32_t argb, std::uint8_t* pTexel);

struct GlUpload
{
    unsigned internalFormat = 0;
    unsigned format = 0;
    unsigned type = 0;
    bool alphaOne = false;  // sample alpha as 1
    bool viaArgb = false;   // converted to A8R8G8B8 on the processor first
};
GlUpload glUploadOf(Format format);

} // namespace platform::gfx
