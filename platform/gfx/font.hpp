#pragma once
// Text drawing with a TrueType face through FreeType. Every face name gives DejaVu Sans
// (/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, loaded by path). Text is Windows-1252.
// Layout: "\n" breaks lines, a tab advances to the next multiple of 8 average character widths
// (with textFormat::expandTabs), no word wrap, top-left aligned, clipped to the rectangle
// unless noClip. Drawing blends with the text colour's alpha and leaves the device's states as
// they were.

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx
{

class Device;
class FontImpl;

namespace textFormat
{
enum : std::uint32_t { top = 0x0, left = 0x0, singleLine = 0x20, expandTabs = 0x40, noClip = 0x100, calcRect = 0x400 };
}

struct FontDesc
{
    std::string face;
    // As a GDI font's height: positive is the cell height (ascent plus descent) in pixels,
    // negative the character (em) height.
    std::int32_t height = 0;
};

class Font : public Unknown
{
public:
    Result begin();
    // Returns the height of the text drawn in pixels (0 on failure). With calcRect the
    // rectangle's right and bottom are set to the text's extent and nothing is drawn.
    std::int32_t drawText(std::string_view text, Rect* pRect, std::uint32_t format, Colour colour);
    Result end();

    // Layout figures, in pixels.
    std::int32_t lineHeight() const;
    std::int32_t averageCharWidth() const;
    std::int32_t textWidth(std::string_view line) const;

private:
    friend Result createFont(Device* pDevice, const FontDesc& desc, Font** ppFont);
    Font(Device* pDevice, std::unique_ptr<FontImpl> pImpl);
    ~Font() override;

    Device* pDevice_;
    std::unique_ptr<FontImpl> pImpl_;
};

Result createFont(Device* pDevice, const FontDesc& desc, Font** ppFont);

// One Windows-1252 character of the face as FreeType renders it: coverage bytes, rows top to bottom.
struct GlyphBitmap
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t left = 0;    // from the pen to the bitmap's left edge
    std::int32_t top = 0;     // from the baseline up to the bitmap's top edge
    std::int32_t advance = 0; // to the next pen position
    std::vector<std::uint8_t> coverage;
};

// The face laid out as createFont lays it out, without a device: for tools that make bitmap fonts.
class GlyphSource
{
public:
    // Null with the reason when the face cannot be read.
    static std::unique_ptr<GlyphSource> open(const FontDesc& desc, std::string* pError);
    ~GlyphSource();
    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;

    // From the top of a line to its baseline, and from line to line, in pixels.
    std::int32_t ascent() const;
    std::int32_t lineHeight() const;
    // False for a character the code page or the face lacks.
    bool glyph(std::uint8_t character, GlyphBitmap* pGlyph) const;

private:
    explicit GlyphSource(std::unique_ptr<FontImpl> pImpl);
    std::unique_ptr<FontImpl> pImpl_;
};

// The font file used for every face.
std::string fontFilePath(std::string_view face);

} // namespace platform::gfx
