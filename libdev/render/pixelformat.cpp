/*
 * Answers questions about a surface format through three switches over its code: alpha bits, bits
 * per pixel and Direct3D name. The code comes from the caller or from a texture's first surface
 * level. A code the switches do not list gives 0 or the invalid name rather than an error, so an
 * unset format can be asked too.
 */
#include "render/pixelformat.hpp"

#include "render/d3dchecker.hpp"

#include "platform/gfx/surface.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/unknown.hpp"

#include <ostream>

using Format = platform::gfx::Format;

RenPixelFormat::RenPixelFormat(platform::gfx::Texture* pTexture)
{
    platform::gfx::Ref<platform::gfx::Surface> surf;
    // code_ keeps its notSet default when either this call or getDesc fails, so isSet tells the
    // caller whether the texture answered.
    if (!renD3DChecker().checkResult(pTexture->getSurfaceLevel(0, surf.address()),
                                     "PixelFmt:40 tex->GetSurfaceLevel(0, surf.address())"))
        return;
    platform::gfx::SurfaceDesc desc;
    if (renD3DChecker().checkResult(surf->getDesc(&desc), "PixelFmt:43 surf->GetDesc(&desc)"))
        code_ = static_cast<std::uint32_t>(desc.format);
}

// Formats with an x in place of alpha, such as x8r8g8b8, fall to 0 because those bits carry
// nothing. The dxt formats are not listed and give 0 as well, so 0 does not prove that a texture
// has no alpha.
std::uint32_t RenPixelFormat::alphaBits() const noexcept
{
    switch (format())
    {
    case Format::a8r8g8b8:
    case Format::a8:
    case Format::a8r3g3b2:
    case Format::a8p8:
    case Format::a8l8:
        return 8;
    case Format::a1r5g5b5:
        return 1;
    case Format::a4r4g4b4:
    case Format::a4l4:
        return 4;
    default:
        return 0;
    }
}

// Counts the bits a pixel takes in memory, unused ones included: x8r8g8b8 gives 32, and a8r3g3b2
// gives 8 + 3 + 3 + 2 = 16. Formats stored in blocks or pixel pairs, such as dxt1 and yuy2, give
// 0, so a caller must not divide by the result or size memory with it unchecked.
std::uint32_t RenPixelFormat::bitsPerPixel() const noexcept
{
    switch (format())
    {
    case Format::r3g3b2:
    case Format::a8:
    case Format::p8:
    case Format::l8:
    case Format::a4l4:
        return 8;
    case Format::r5g6b5:
    case Format::x1r5g5b5:
    case Format::a1r5g5b5:
    case Format::a4r4g4b4:
    case Format::a8r3g3b2:
    case Format::x4r4g4b4:
    case Format::a8p8:
    case Format::a8l8:
    case Format::v8u8:
    case Format::l6v5u5:
    case Format::d16Lockable:
    case Format::d15s1:
    case Format::d16:
    case Format::index16:
        return 16;
    case Format::r8g8b8:
        return 24;
    case Format::a8r8g8b8:
    case Format::x8r8g8b8:
    case Format::x8l8v8u8:
    case Format::d32:
    case Format::d24s8:
    case Format::d24x8:
    case Format::d24x4s4:
    case Format::index32:
        return 32;
    default:
        return 0;
    }
}

// Returns string literals, so the pointer stays valid and is never null. Format::unknown has a
// name of its own, while an unset format ends in the default text.
const char* RenPixelFormat::name() const noexcept
{
    switch (format())
    {
    case Format::unknown: return "D3DFMT_UNKNOWN";
    case Format::r8g8b8: return "D3DFMT_R8G8B8";
    case Format::a8r8g8b8: return "D3DFMT_A8R8G8B8";
    case Format::x8r8g8b8: return "D3DFMT_X8R8G8B8";
    case Format::r5g6b5: return "D3DFMT_R5G6B5";
    case Format::x1r5g5b5: return "D3DFMT_X1R5G5B5";
    case Format::a1r5g5b5: return "D3DFMT_A1R5G5B5";
    case Format::a4r4g4b4: return "D3DFMT_A4R4G4B4";
    case Format::r3g3b2: return "D3DFMT_R3G3B2";
    case Format::a8: return "D3DFMT_A8";
    case Format::a8r3g3b2: return "D3DFMT_A8R3G3B2";
    case Format::x4r4g4b4: return "D3DFMT_X4R4G4B4";
    case Format::a8p8: return "D3DFMT_A8P8";
    case Format::p8: return "D3DFMT_P8";
    case Format::l8: return "D3DFMT_L8";
    case Format::a8l8: return "D3DFMT_A8L8";
    case Format::a4l4: return "D3DFMT_A4L4";
    case Format::v8u8: return "D3DFMT_V8U8";
    case Format::l6v5u5: return "D3DFMT_L6V5U5";
    case Format::x8l8v8u8: return "D3DFMT_X8L8V8U8";
    case Format::d16Lockable: return "D3DFMT_D16_LOCKABLE";
    case Format::d32: return "D3DFMT_D32";
    case Format::d15s1: return "D3DFMT_D15S1";
    case Format::d24s8: return "D3DFMT_D24S8";
    case Format::d24x8: return "D3DFMT_D24X8";
    case Format::d24x4s4: return "D3DFMT_D24X4S4";
    case Format::d16: return "D3DFMT_D16";
    case Format::vertexData: return "D3DFMT_VERTEXDATA";
    case Format::index16: return "D3DFMT_INDEX16";
    case Format::index32: return "D3DFMT_INDEX32";
    case Format::dxt1: return "D3DFMT_DXT1";
    case Format::dxt2: return "D3DFMT_DXT2";
    case Format::dxt3: return "D3DFMT_DXT3";
    case Format::dxt4: return "D3DFMT_DXT4";
    case Format::dxt5: return "D3DFMT_DXT5";
    case Format::yuy2: return "D3DFMT_YUY2";
    case Format::uyvy: return "D3DFMT_UYVY";
    default: return "invalid surface format";
    }
}

std::ostream& operator<<(std::ostream& out, const RenPixelFormat& format)
{
    return out << format.name();
}
