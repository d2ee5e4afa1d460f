/*
 * Converts single texels between their stored layouts and 0xAARRGGBB, and tells how each layout is
 * handed to OpenGL. readArgb and writeArgb are counterparts built on expand and narrow, which
 * scale a channel between its stored width and 8 bits. Where OpenGL gets no direct layout,
 * glUploadOf asks for a conversion to 32-bit texels first. A new format has to be added to
 * isStorableFormat and to both converters together, since they ignore formats they don't know.
 */
#include "platform/gfx/impl/pixels.hpp"

#include "platform/gfx/impl/gl.hpp"

#include <cstring>

namespace platform::gfx
{

namespace
{
// Scales so that the largest stored value becomes 255, rounding to nearest: 16 in 5 bits gives
// (4080 + 15) / 31 = 132. bits must be at least 1, or the division is by zero.
std::uint32_t expand(std::uint32_t value, int bits)
{
    const std::uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

// The reverse of expand, also rounding: 132 to 5 bits gives (4092 + 127) / 255 = 16. A value that
// came from expand at the same width returns unchanged.
std::uint32_t narrow(std::uint32_t value, int bits)
{
    const std::uint32_t max = (1u << bits) - 1;
    return (value * max + 127) / 255;
}

// Built from bytes, so the texel needs no alignment and the host's byte order doesn't matter.
std::uint16_t load16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
void store16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
} // namespace

bool isStorableFormat(Format format)
{
    switch (format)
    {
    case Format::r8g8b8:
    case Format::a8r8g8b8:
    case Format::x8r8g8b8:
    case Format::r5g6b5:
    case Format::x1r5g5b5:
    case Format::a1r5g5b5:
    case Format::a4r4g4b4:
    case Format::x4r4g4b4:
    case Format::r3g3b2:
    case Format::a8r3g3b2:
    case Format::a8:
    case Format::l8:
        return true;
    default:
        return false;
    }
}

// Reads one to four bytes at p, depending on the format. Unknown formats give 0, transparent
// black.
std::uint32_t readArgb(Format format, const std::uint8_t* p)
{
    switch (format)
    {
    case Format::a8r8g8b8:
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    case Format::x8r8g8b8:
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | 0xFF000000u;
    case Format::r8g8b8:
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | 0xFF000000u;
    case Format::r5g6b5:
    {
        // The 0xF800 word, for example, has only red bits set and gives 0xFFFF0000.
        const std::uint32_t v = load16(p);
        return argb(255, expand(v >> 11, 5), expand((v >> 5) & 0x3F, 6), expand(v & 0x1F, 5));
    }
    case Format::x1r5g5b5:
    case Format::a1r5g5b5:
    {
        const std::uint32_t v = load16(p);
        // The single alpha bit means fully opaque or fully transparent; the x form ignores it.
        const std::uint32_t a = format == Format::x1r5g5b5 || (v & 0x8000) ? 255 : 0;
        return argb(a, expand((v >> 10) & 0x1F, 5), expand((v >> 5) & 0x1F, 5), expand(v & 0x1F, 5));
    }
    case Format::a4r4g4b4:
    case Format::x4r4g4b4:
    {
        const std::uint32_t v = load16(p);
        const std::uint32_t a = format == Format::x4r4g4b4 ? 255 : expand(v >> 12, 4);
        return argb(a, expand((v >> 8) & 0xF, 4), expand((v >> 4) & 0xF, 4), expand(v & 0xF, 4));
    }
    case Format::a8r3g3b2:
    case Format::r3g3b2:
    {
        // Both share the colour byte; a8r3g3b2 adds alpha in a second, higher byte. The colour
        // byte 0xE3 has full red, no green and full blue.
        const std::uint32_t v = format == Format::r3g3b2 ? p[0] : load16(p);
        const std::uint32_t a = format == Format::r3g3b2 ? 255 : (v >> 8);
        return argb(a, expand((v >> 5) & 0x7, 3), expand((v >> 2) & 0x7, 3), expand(v & 0x3, 2));
    }
    case Format::a8:
        // There is no colour to read, so it comes out black.
        return argb(p[0], 0, 0, 0);
    case Format::l8:
        return argb(255, p[0], p[0], p[0]);
    default:
        return 0;
    }
}

// Writes as many bytes as readArgb reads for the format, and none for unknown formats. Unused bits
// of the x formats are set to ones, so the texel is opaque even if read as the format with alpha.
void writeArgb(Format format, std::uint32_t c, std::uint8_t* p)
{
    const std::uint32_t a = c >> 24;
    const std::uint32_t r = (c >> 16) & 0xFF;
    const std::uint32_t g = (c >> 8) & 0xFF;
    const std::uint32_t b = c & 0xFF;
    switch (format)
    {
    case Format::a8r8g8b8:
    case Format::x8r8g8b8:
        p[0] = std::uint8_t(b);
        p[1] = std::uint8_t(g);
        p[2] = std::uint8_t(r);
        p[3] = std::uint8_t(format == Format::x8r8g8b8 ? 0xFF : a);
        break;
    case Format::r8g8b8:
        p[0] = std::uint8_t(b);
        p[1] = std::uint8_t(g);
        p[2] = std::uint8_t(r);
        break;
    case Format::r5g6b5:
        store16(p, narrow(r, 5) << 11 | narrow(g, 6) << 5 | narrow(b, 5));
        break;
    case Format::x1r5g5b5:
    case Format::a1r5g5b5:
        // Alpha is cut at the middle: 128 sets the bit, 127 clears it.
        store16(p, (format == Format::x1r5g5b5 || a >= 128 ? 0x8000u : 0u) | narrow(r, 5) << 10 | narrow(g, 5) << 5 |
                       narrow(b, 5));
        break;
    case Format::a4r4g4b4:
    case Format::x4r4g4b4:
        store16(p, (format == Format::x4r4g4b4 ? 0xFu : narrow(a, 4)) << 12 | narrow(r, 4) << 8 | narrow(g, 4) << 4 |
                       narrow(b, 4));
        break;
    case Format::a8r3g3b2:
        store16(p, a << 8 | narrow(r, 3) << 5 | narrow(g, 3) << 2 | narrow(b, 2));
        break;
    case Format::r3g3b2:
        p[0] = std::uint8_t(narrow(r, 3) << 5 | narrow(g, 3) << 2 | narrow(b, 2));
        break;
    case Format::a8:
        p[0] = std::uint8_t(a);
        break;
    case Format::l8:
        // The weights add up to 256, so white stays 255; pure red becomes (19635 + 128) >> 8 = 77.
        p[0] = std::uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
        break;
    default:
        break;
    }
}

// An answer here doesn't mean that a format is storable, as unknown ones also get the default.
GlUpload glUploadOf(Format format)
{
    GlUpload u;
    switch (format)
    {
    case Format::r5g6b5:
        u = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false};
        break;
    case Format::x1r5g5b5:
        // With GL_BGRA, the _REV types put blue in the lowest bits and alpha in the highest, as
        // load16 words have them. The x formats upload their unused bits as alpha too, hence the
        // request to sample it as 1.
        u = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, false};
        break;
    case Format::a1r5g5b5:
        u = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false};
        break;
    case Format::x4r4g4b4:
        u = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true, false};
        break;
    case Format::a4r4g4b4:
        u = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false};
        break;
    case Format::x8r8g8b8:
        u = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true, false};
        break;
    case Format::a8r8g8b8:
        u = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, false};
        break;
    case Format::r8g8b8:
        u = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false, false};
        break;
    case Format::r3g3b2:
        u = {GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, false, false};
        break;
    default:
        // a8, l8 and a8r3g3b2 end up here: an l8 texel of 0x80 is uploaded as 0xFF808080.
        u = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, true};
        break;
    }
    return u;
}

} // namespace platform::gfx
