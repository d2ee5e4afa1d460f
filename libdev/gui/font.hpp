#pragma once
// A bitmap font: each character a rectangle of a texture, with its drawn size, vertical offset
// and the spacing after the character before it. Read from a font file (tokens as written):
//     general_info
//     {
//     texture gui/fonts/main.tga
//     font_height 16
//     space_width 6
//     spacing 100
//     }
//     character A
//     {
//     x 0
//     y 0
//     width 10
//     height 16
//     }
// Lines outside "general_info" and "character" blocks are skipped, unknown keywords ignored; a
// missing file gives a font without glyphs. Spacings are in hundredths of a font unit.

#include "render/colour.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>

class GuiFont;
class GuiFontImpl;
class GuiFontCharacterImpl;
class RenMaterial;

class GuiFontCharacter
{
public:
    explicit GuiFontCharacter(GuiFont* pFont, std::int32_t defaultSpacing);
    ~GuiFontCharacter();
    GuiFontCharacter(const GuiFontCharacter&) = delete;
    GuiFontCharacter& operator=(const GuiFontCharacter&) = delete;

    // Its own material, else the font's main material.
    const RenMaterial& material() const;
    // The kerning entry for the previous character, else the default spacing.
    std::int32_t spacingAfter(unsigned char previous) const;
    std::int32_t width() const;
    std::int32_t height() const;
    std::int32_t displayWidth() const;
    std::int32_t displayHeight() const;
    std::int32_t heightOffset() const;
    std::int32_t x() const;
    std::int32_t y() const;

private:
    friend class GuiFontImpl;
    GuiFontCharacterImpl* pImpl_;
};

class GuiFont
{
public:
    explicit GuiFont(const SysPathName& path);
    ~GuiFont();
    GuiFont(const GuiFont&) = delete;
    GuiFont& operator=(const GuiFont&) = delete;

    std::int32_t fontHeight() const;
    std::int32_t spaceWidth() const;
    bool hasCharacter(unsigned char code) const;
    // Null when absent.
    const GuiFontCharacter* character(unsigned char code) const;
    const RenMaterial& mainMaterial() const;

    friend std::ostream& operator<<(std::ostream& out, const GuiFont& font);

private:
    friend class GuiFontCharacter;
    GuiFontImpl* pImpl_;
};
