/*
 * Reads a bitmap font file into a table of 256 glyph slots and answers questions about the glyphs
 * from it. The constructor does all the reading: read() finds the blocks and passes their lines to
 * readGeneralInfo or readCharacterLine. Glyphs take their default spacing and shared materials
 * from what the font has read so far, so the general block has to come before the characters that
 * rely on it. The font owns its glyphs and the shared materials, and glyphs point back to it.
 */
#include "gui/font.hpp"

#include "base/debugprint.hpp"
#include "render/material.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"

#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace
{
// from_chars leaves the value untouched on failure, so a token without a leading number, or with
// one out of range, gives 0. Text after the number is ignored: "12px" gives 12, while "+5" gives 0
// because a plus sign is not accepted.
std::int32_t intValue(const string& token)
{
    std::int32_t value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

float floatValue(const string& token)
{
    float value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

// Gives the same settings as the main material gets from a "texture" line. The font's "colour" is
// not applied, so the emissive colour stays white.
std::unique_ptr<RenMaterial> texturedMaterial(const string& textureName)
{
    auto pMaterial = std::make_unique<RenMaterial>();
    pMaterial->setEmissive(RenColour::white());
    pMaterial->setTexture(RenTexManager::instance().createTexture(std::string_view(textureName.c_str())));
    pMaterial->setDiffuse(RenColour::black());
    pMaterial->setSortPriority(-1);
    return pMaterial;
}
} // namespace

class GuiFontCharacterImpl
{
public:
    GuiFont* pFont = nullptr;
    // Null means the font's main material. Otherwise it points to pOwnMaterial or to a material in
    // the font's alternativeTextures, which the glyph does not own.
    const RenMaterial* pMaterial = nullptr;
    std::unique_ptr<RenMaterial> pOwnMaterial;
    // Keyed by the preceding character and allocated only once a glyph has a kerning line.
    std::unique_ptr<std::map<unsigned char, std::int32_t>> pKerning;
    std::int32_t defaultSpacing = 0;
    std::int32_t width = 0, height = 0, displayWidth = 0, displayHeight = 0, heightOffset = 0, x = 0, y = 0;
};

class GuiFontImpl
{
public:
    // The font is still being constructed at this point, so its address is only stored.
    explicit GuiFontImpl(GuiFont* pFont) : pFont_(pFont)
    {
        mainMaterial.setEmissive(RenColour::white());
    }

    void read(const SysPathName& path);

    std::array<std::unique_ptr<GuiFontCharacter>, 256> characters;
    RenMaterial mainMaterial;
    std::map<std::string, std::unique_ptr<RenMaterial>, std::less<>> alternativeTextures;
    std::int32_t spaceWidth = 0;
    std::int32_t fontHeight = 0;
    std::int32_t spacing = 0;

private:
    void readGeneralInfo(const UtlLineTokeniser::Tokens& tokens);
    void readCharacterLine(GuiFontCharacterImpl& glyph, const UtlLineTokeniser::Tokens& tokens);
    GuiFont* pFont_;
};

void GuiFontImpl::read(const SysPathName& path)
{
    const auto pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::NO_CASE_CONVERSION);
    while (!tokeniser.finished())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const bool general = tokens[0] == "general_info";
        // Only the first byte of the name counts, so "character AB" defines the glyph for A.
        const bool glyphBlock = tokens[0] == "character" && tokens.size() >= 2 && !tokens[1].empty();
        if (!general && !glyphBlock)
        {
            tokeniser.parseNextLine();
            continue;
        }
        GuiFontCharacterImpl* pGlyph = nullptr;
        if (glyphBlock)
        {
            const auto code = static_cast<unsigned char>(tokens[1][0]);
            // The spacing is taken as it stands now: after "spacing 100" the glyph starts with
            // 100, before it with 0. A second block for the same character replaces the first
            // glyph entirely.
            characters[code] = std::make_unique<GuiFontCharacter>(pFont_, spacing);
            pGlyph = characters[code]->pImpl_;
        }
        tokeniser.parseNextLine();
        // A block ends at a line starting with "}" or at the end of the file. If the brace is
        // missing, a following "character B" line is taken as an unknown keyword of the current
        // block, and the lines after it go to the current glyph.
        for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
        {
            if (tokeniser.tokens()[0] == "{")
                continue;
            if (pGlyph)
                readCharacterLine(*pGlyph, tokeniser.tokens());
            else
                readGeneralInfo(tokeniser.tokens());
        }
        // Steps past the closing brace so that the outer loop starts on a new line.
        if (!tokeniser.finished())
            tokeniser.parseNextLine();
    }
}

void GuiFontImpl::readGeneralInfo(const UtlLineTokeniser::Tokens& tokens)
{
    const string& keyword = tokens[0];
    if (keyword == "texture" && tokens.size() >= 2)
    {
        mainMaterial.setTexture(RenTexManager::instance().createTexture(std::string_view(tokens[1].c_str())));
        mainMaterial.setDiffuse(RenColour::black());
        mainMaterial.setSortPriority(-1);
    }
    else if (keyword == "alternative_texture" && tokens.size() >= 3)
    {
        // The first definition of a key stays. Looking it up beforehand avoids creating a texture
        // for a repeated key.
        const std::string key(tokens[1].c_str());
        if (alternativeTextures.find(key) == alternativeTextures.end())
            alternativeTextures.emplace(key, texturedMaterial(tokens[2]));
    }
    else if (keyword == "colour" && tokens.size() >= 4)
        mainMaterial.setEmissive(RenColour(floatValue(tokens[1]), floatValue(tokens[2]), floatValue(tokens[3]), 1.0f));
    else if (keyword == "font_height" && tokens.size() >= 2)
        fontHeight = intValue(tokens[1]);
    else if (keyword == "spacing" && tokens.size() >= 2)
        spacing = intValue(tokens[1]);
    else if (keyword == "space_width" && tokens.size() >= 2)
        spaceWidth = intValue(tokens[1]);
}

void GuiFontImpl::readCharacterLine(GuiFontCharacterImpl& glyph, const UtlLineTokeniser::Tokens& tokens)
{
    const string& keyword = tokens[0];
    if (tokens.size() < 2)
        return;
    // Kerning and texture lines have a character or name here, and their branches do not use this
    // value.
    const std::int32_t value = intValue(tokens[1]);
    if (keyword == "x")
        glyph.x = value;
    else if (keyword == "y")
        glyph.y = value;
    else if (keyword == "width")
    {
        glyph.width = value;
        // The drawn size follows the texture size unless a non-zero one was already given, so the
        // order of the lines does not matter for those. "width 10" alone draws 10 wide; with
        // "display_width 8" before or after it, 8.
        if (glyph.displayWidth == 0)
            glyph.displayWidth = value;
    }
    else if (keyword == "height")
    {
        glyph.height = value;
        if (glyph.displayHeight == 0)
            glyph.displayHeight = value;
    }
    else if (keyword == "display_width")
        glyph.displayWidth = value;
    else if (keyword == "display_height")
        glyph.displayHeight = value;
    else if (keyword == "height_offset")
        glyph.heightOffset = value;
    else if (keyword == "default_spacing")
        glyph.defaultSpacing = value;
    else if (keyword == "texture" && glyph.pMaterial == nullptr)
    {
        // The name is tried as an alternative texture key first and as a texture name second, so
        // the key must have been defined earlier in the file. Only the glyph's first texture line
        // gets this far.
        const auto it = alternativeTextures.find(std::string_view(tokens[1].c_str()));
        if (it != alternativeTextures.end())
            glyph.pMaterial = it->second.get();
        else
        {
            glyph.pOwnMaterial = texturedMaterial(tokens[1]);
            glyph.pMaterial = glyph.pOwnMaterial.get();
        }
    }
    else if (keyword == "spacing" && tokens.size() >= 3 && !tokens[1].empty())
    {
        if (!glyph.pKerning)
            glyph.pKerning = std::make_unique<std::map<unsigned char, std::int32_t>>();
        // The first entry for a preceding character stays. "spacing V 60" in the block of A means
        // 60 when A follows V.
        glyph.pKerning->emplace(static_cast<unsigned char>(tokens[1][0]), intValue(tokens[2]));
    }
}

GuiFontCharacter::GuiFontCharacter(GuiFont* pFont, std::int32_t defaultSpacing) : pImpl_(new GuiFontCharacterImpl)
{
    pImpl_->pFont = pFont;
    pImpl_->defaultSpacing = defaultSpacing;
}

GuiFontCharacter::~GuiFontCharacter()
{
    delete pImpl_;
}

const RenMaterial& GuiFontCharacter::material() const
{
    return pImpl_->pMaterial ? *pImpl_->pMaterial : pImpl_->pFont->mainMaterial();
}

std::int32_t GuiFontCharacter::spacingAfter(unsigned char previous) const
{
    // With a default of 100 and an entry of 60 for V, the result is 60 after V and 100 after any
    // other character.
    if (pImpl_->pKerning)
    {
        const auto it = pImpl_->pKerning->find(previous);
        if (it != pImpl_->pKerning->end())
            return it->second;
    }
    return pImpl_->defaultSpacing;
}

std::int32_t GuiFontCharacter::width() const { return pImpl_->width; }
std::int32_t GuiFontCharacter::height() const { return pImpl_->height; }
std::int32_t GuiFontCharacter::displayWidth() const { return pImpl_->displayWidth; }
std::int32_t GuiFontCharacter::displayHeight() const { return pImpl_->displayHeight; }
std::int32_t GuiFontCharacter::heightOffset() const { return pImpl_->heightOffset; }
std::int32_t GuiFontCharacter::x() const { return pImpl_->x; }
std::int32_t GuiFontCharacter::y() const { return pImpl_->y; }

GuiFont::GuiFont(const SysPathName& path) : pImpl_(new GuiFontImpl(this))
{
    pImpl_->read(path);
}

GuiFont::~GuiFont()
{
    delete pImpl_;
}

std::int32_t GuiFont::fontHeight() const { return pImpl_->fontHeight; }
std::int32_t GuiFont::spaceWidth() const { return pImpl_->spaceWidth; }

bool GuiFont::hasCharacter(unsigned char code) const
{
    // An unsigned char cannot exceed 255, so each code has a slot and no range check is needed.
    return pImpl_->characters[code] != nullptr;
}

const GuiFontCharacter* GuiFont::character(unsigned char code) const
{
    return pImpl_->characters[code].get();
}

const RenMaterial& GuiFont::mainMaterial() const
{
    return pImpl_->mainMaterial;
}

std::ostream& operator<<(std::ostream& out, const GuiFont& font)
{
    baseWriteDebugStart(out, "GuiFont", &font);
    out << "fontHeight " << font.fontHeight() << " spaceWidth " << font.spaceWidth() << std::endl;
    baseWriteDebugEnd(out, "GuiFont", &font);
    return out;
}
