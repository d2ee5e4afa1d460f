/*
 * Answers size and name questions about formats and vertex layouts, and supplies the matrix
 * arithmetic and stream output for the records. The size functions return 0 for what they do not
 * handle, so callers have to test for that before dividing or stepping by the result.
 */
#include "platform/gfx/types.hpp"

#include <cstring>

namespace platform::gfx
{

std::uint32_t bitsPerPixel(Format format)
{
    switch (format)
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
    case Format::q8w8v8u8:
    case Format::v16u16:
    case Format::w11v11u10:
    case Format::d32:
    case Format::d24s8:
    case Format::d24x8:
    case Format::d24x4s4:
    case Format::index32:
        return 32;
    // Compressed and packed video formats land here along with unknown and vertexData. The
    // compressed ones store blocks of 4 by 4 texels, so a per-texel step would not address them.
    default:
        return 0;
    }
}

const char* formatName(Format format)
{
    switch (format)
    {
    case Format::unknown: return "unknown";
    case Format::r8g8b8: return "R8G8B8";
    case Format::a8r8g8b8: return "A8R8G8B8";
    case Format::x8r8g8b8: return "X8R8G8B8";
    case Format::r5g6b5: return "R5G6B5";
    case Format::x1r5g5b5: return "X1R5G5B5";
    case Format::a1r5g5b5: return "A1R5G5B5";
    case Format::a4r4g4b4: return "A4R4G4B4";
    case Format::r3g3b2: return "R3G3B2";
    case Format::a8: return "A8";
    case Format::a8r3g3b2: return "A8R3G3B2";
    case Format::x4r4g4b4: return "X4R4G4B4";
    case Format::l8: return "L8";
    case Format::d16: return "D16";
    case Format::index16: return "INDEX16";
    case Format::index32: return "INDEX32";
    default: return "other";
    }
}

std::uint32_t vertexSize(std::uint32_t f)
{
    // A bit outside the known set would add data this sum does not count, and a size that is too
    // small would misplace each vertex after the first, so the whole format is refused.
    if (f & ~std::uint32_t(fvf::positionMask | fvf::normal | fvf::pointSize | fvf::diffuse | fvf::specular |
                           fvf::texCountMask))
        return 0;
    std::uint32_t size = 0;
    switch (f & fvf::positionMask)
    {
    case 0: return 0;
    case fvf::xyz: size = 12; break;
    case fvf::xyzRhw: size = 16; break;
    // The position codes after xyzRhw go up in steps of 2, one more blend weight each. For xyzB1,
    // (6 - 4) / 2 = 1 weight gives 16 bytes; for xyzB5, (14 - 4) / 2 = 5 weights give 32.
    default: size = 12 + 4 * (((f & fvf::positionMask) - fvf::xyzRhw) / 2); break;
    }
    if (f & fvf::normal)
        size += 12;
    if (f & fvf::pointSize)
        size += 4;
    if (f & fvf::diffuse)
        size += 4;
    if (f & fvf::specular)
        size += 4;
    const std::uint32_t sets = (f & fvf::texCountMask) >> fvf::texCountShift;
    if (sets > 8)
        return 0;
    // For example 0x112 (xyz, normal, one set) is 12 + 12 + 8 = 32 bytes.
    return size + 8 * sets;
}

Matrix Matrix::identity()
{
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

bool Matrix::operator==(const Matrix& other) const
{
    // Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals one with the
    // same bits.
    return std::memcmp(m, other.m, sizeof m) == 0;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

std::ostream& operator<<(std::ostream& out, const Matrix& matrix)
{
    out << "[";
    for (int i = 0; i < 4; ++i)
    {
        out << (i ? "; " : "");
        for (int j = 0; j < 4; ++j)
            out << (j ? " " : "") << matrix.m[i][j];
    }
    return out << "]";
}

std::ostream& operator<<(std::ostream& out, const Viewport& v)
{
    return out << "Viewport(" << v.x << ", " << v.y << ", " << v.width << ", " << v.height << ", " << v.minZ << ", "
               << v.maxZ << ")";
}

std::ostream& operator<<(std::ostream& out, const Caps& c)
{
    // The stream is set back to decimal at the end, or the caller's later numbers would print in
    // hex.
    return out << "Caps(stages=" << c.maxTextureBlendStages << " textures=" << c.maxSimultaneousTextures
               << " lights=" << c.maxActiveLights << " maxTexture=" << c.maxTextureWidth << "x" << c.maxTextureHeight
               << " raster=0x" << std::hex << c.rasterCaps << " textureOps=0x" << c.textureOpCaps << std::dec << ")";
}

} // namespace platform::gfx
