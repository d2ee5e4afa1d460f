/*
 * Rasterises one font face with FreeType into a single-channel atlas and draws text from it as
 * textured quads. Loading picks the pixel size from the requested height, then renders the
 * characters of the Windows-1252 code page into the atlas. GlyphSource stops there and hands out
 * coverage bitmaps without needing OpenGL, while Font goes on to upload the atlas and build a
 * small shader program. Measuring and drawing share one layout routine, so the size reported and
 * the place of the glyphs follow the same rules.
 */
#include "platform/gfx/font.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/impl/deviceimpl.hpp"
#include "platform/gfx/impl/gl.hpp"
#include "platform/gfx/trace.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform::gfx
{

namespace
{
const char* const fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
const std::uint16_t cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only 0x80 to 0x9F need the table, since elsewhere the byte equals its Unicode value: 0x80
// becomes 0x20AC, 0xE9 stays 0xE9. A result of 0 tells buildAtlas to skip the character.
std::uint32_t unicodeOf(std::uint8_t c)
{
    if (c >= 0x80 && c < 0xA0)
        return cp1252High[c - 0x80];
    return c;
}

// Initialised once even with several threads, then shared by every face and not freed here. A
// failed start is not tried again: it stays null, and load reports it.
FT_Library library()
{
    static FT_Library s_library = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&s_library) != 0)
            s_library = nullptr;
    });
    return s_library;
}

// Measures are in whole pixels. An entry that is not present keeps its zeros, and advanceOf then
// substitutes the average width.
struct Glyph
{
    bool present = false;
    int x = 0; // place in the atlas
    int y = 0;
    int width = 0;
    int height = 0;
    int left = 0; // from the pen to the bitmap's left edge
    int top = 0;  // from the baseline up to the bitmap's top edge
    int advance = 0;
};

// Maps target pixels with y downwards to clip space. With scale 2/640 in x, pixel 0 goes to -1 and
// 640 to 1; y is flipped so that 0 is the top.
const char* const fontVertex = "#version 120\nuniform vec2 scale;\n"
                               "void main()\n{\n"
                               "    gl_Position = vec4(gl_Vertex.x * scale.x - 1.0, 1.0 - gl_Vertex.y * scale.y, 0.0, 1.0);\n"
                               "    gl_TexCoord[0] = gl_MultiTexCoord0;\n}\n";
// The atlas holds coverage in its red channel, which scales the alpha while the colour stays
// constant across the glyph.
const char* const fontFragment = "#version 120\nuniform sampler2D atlas;\nuniform vec4 colour;\n"
                                 "void main()\n{\n"
                                 "    gl_FragColor = vec4(colour.rgb, colour.a * texture2D(atlas, gl_TexCoord[0].st).r);\n}\n";
} // namespace

class FontImpl
{
public:
    ~FontImpl()
    {
        if (face_)
            FT_Done_Face(face_);
    }

    // Sets the size and the line metrics before buildAtlas, which renders at the size set on the
    // face. It uses no OpenGL.
    bool load(const FontDesc& desc, std::string* pError)
    {
        if (!library() || FT_New_Face(library(), fontFilePath(desc.face).c_str(), 0, &face_) != 0)
        {
            *pError = "cannot read the font " + fontFilePath(desc.face);
            return false;
        }
        // A font without this table falls back to the face's own ascender and descender. FreeType
        // gives the descender as negative below the baseline, hence the minus sign.
        const TT_OS2* pOs2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const double unitsPerEm = face_->units_per_EM;
        const double ascent = pOs2 ? pOs2->usWinAscent : face_->ascender;
        const double descent = pOs2 ? pOs2->usWinDescent : -face_->descender;
        // A positive height is the whole line, a negative one the em itself, and 0 gives 14. With
        // 1000 units per em, ascent 900 and descent 300, height 24 gives 24 * 1000 / 1200 = 20,
        // and -16 gives 16.
        double em = 14.0;
        if (desc.height > 0)
            em = desc.height * unitsPerEm / (ascent + descent);
        else if (desc.height < 0)
            em = -desc.height;
        const FT_UInt pixels = FT_UInt(std::max(1.0, std::round(em)));
        FT_Set_Pixel_Sizes(face_, 0, pixels);
        ascent_ = int(std::lround(ascent * pixels / unitsPerEm));
        // A positive height is kept exactly, since rounding the em can shift the total. With the
        // metrics above, height 21 gives an em of 17.5, rounded to 18, whose line would come to
        // 22.
        lineHeight_ = desc.height > 0 ? desc.height : int(std::lround((ascent + descent) * pixels / unitsPerEm));
        averageWidth_ = pOs2 ? int(std::lround(pOs2->xAvgCharWidth * pixels / unitsPerEm)) : int(pixels / 2);
        // The layout divides by a tab width of eight times this value, so it must not be 0.
        averageWidth_ = std::max(1, averageWidth_);
        return buildAtlas();
    }

    bool buildAtlas()
    {
        // Glyphs of the code page, packed in rows.
        const int side = 512;
        // Everything starts without coverage, so the one-texel gaps left between glyphs stay
        // blank.
        atlas_.assign(std::size_t(side) * side, 0);
        atlasSize_ = side;
        int penX = 1;
        int penY = 1;
        int rowHeight = 0;
        // Control characters below 32 are left not present; line ends and expanded tabs are dealt
        // with in layout.
        for (int c = 32; c < 256; ++c)
        {
            const std::uint32_t code = unicodeOf(std::uint8_t(c));
            if (!code || FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = face_->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            Glyph& g = glyphs_[std::size_t(c)];
            g.present = true;
            g.width = int(bitmap.width);
            g.height = int(bitmap.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            // FreeType gives the advance in 64ths of a pixel, so 704 becomes 11.
            g.advance = int(slot->advance.x >> 6);
            // A glyph that would cross the right edge starts a new row below the tallest glyph of
            // the current one. At penX 505 a width of 8 needs 514 of 512 texels, so it moves to x
            // 1.
            if (penX + g.width + 1 > side)
            {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            // The atlas does not grow: when the rows run out, loading fails as a whole rather than
            // leaving characters out.
            if (penY + g.height + 1 > side)
                return false;
            g.x = penX;
            g.y = penY;
            // Source rows are pitch bytes apart, which can be more than the width, so the source
            // and the atlas each use their own row step.
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    atlas_[std::size_t(penY + y) * side + std::size_t(penX + x)] =
                        bitmap.buffer[std::size_t(y) * std::size_t(std::abs(bitmap.pitch)) + std::size_t(x)];
            penX += g.width + 1;
            rowHeight = std::max(rowHeight, g.height);
        }
        return true;
    }

    // Needs the device's context to be current. On failure the caller runs releaseGl to delete
    // what was made.
    bool makeGl(std::string* pError)
    {
        glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
        glTextureStorage2D(texture_, 1, GL_R8, atlasSize_, atlasSize_);
        // Unpack settings belong to the context and outlast each upload. A row length left by
        // another upload would make OpenGL read the atlas rows at the wrong step.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTextureSubImage2D(texture_, 0, 0, 0, atlasSize_, atlasSize_, GL_RED, GL_UNSIGNED_BYTE, atlas_.data());
        glTextureParameteri(texture_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(texture_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const unsigned vertex = compile(GL_VERTEX_SHADER, fontVertex, pError);
        const unsigned fragment = vertex ? compile(GL_FRAGMENT_SHADER, fontFragment, pError) : 0;
        if (!fragment)
            return false;
        program_ = glCreateProgram();
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        glLinkProgram(program_);
        // Deleting an attached shader only marks it, so both live on until the program is deleted.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            *pError = "the text program does not link";
            return false;
        }
        scale_ = glGetUniformLocation(program_, "scale");
        colour_ = glGetUniformLocation(program_, "colour");
        // A sampler uniform is set on the program in use. Unit 0 is where drawText binds the
        // atlas.
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "atlas"), 0);
        glUseProgram(0);
        return true;
    }

    // OpenGL ignores the name 0 in both calls, so this also works after a load or makeGl that
    // stopped early. The context must be current.
    void releaseGl()
    {
        glDeleteTextures(1, &texture_);
        glDeleteProgram(program_);
    }

    // Returns 0 on failure, which is never the name of a shader, so makeGl can test the result
    // directly.
    static unsigned compile(GLenum kind, const char* text, std::string* pError)
    {
        const unsigned shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled)
        {
            *pError = "the text shader does not compile";
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    int advanceOf(std::uint8_t c) const
    {
        const Glyph& g = glyphs_[c];
        return g.present ? g.advance : averageWidth_;
    }

    // Pen positions of a text: calls place(glyph, x, baselineY) for each glyph; returns
    // the widest line's width and the number of lines.
    template <class Place>
    void layout(std::string_view text, std::uint32_t format, Place place, int* pWidth, int* pLines) const
    {
        const int tab = 8 * averageWidth_;
        int x = 0;
        int line = 0;
        int widest = 0;
        for (const char ch : text)
        {
            const std::uint8_t c = std::uint8_t(ch);
            // With singleLine set the line feed reaches the next test instead, where it is dropped
            // without moving the pen.
            if (c == '\n' && !(format & textFormat::singleLine))
            {
                widest = std::max(widest, x);
                x = 0;
                ++line;
                continue;
            }
            if (c == '\r' || c == '\n')
                continue;
            if (c == '\t' && (format & textFormat::expandTabs))
            {
                // Moves to the next stop strictly after x. With an average width of 7 stops are 56
                // apart: x 60 goes to 112, and so does x 56, which is already on a stop.
                x = (x / tab + 1) * tab;
                continue;
            }
            // The callback gets the line's number, not a height in pixels; drawText multiplies it
            // by the line height. It runs for characters without a glyph too, so it has to check
            // for them.
            place(c, x, line);
            x += advanceOf(c);
        }
        // The last line has no line feed to close it, so its width is counted here. Text ending in
        // a line feed counts the empty line after it, so "ab\n" has 2 lines, while empty text has
        // 0.
        widest = std::max(widest, x);
        *pWidth = widest;
        *pLines = text.empty() ? 0 : line + 1;
    }

    FT_Face face_ = nullptr;
    std::array<Glyph, 256> glyphs_{};
    // Kept after the upload to the texture, because GlyphSource copies its bitmaps from here.
    std::vector<std::uint8_t> atlas_;
    int atlasSize_ = 0;
    int ascent_ = 0;
    int lineHeight_ = 0;
    int averageWidth_ = 1;
    unsigned texture_ = 0;
    unsigned program_ = 0;
    int scale_ = -1;
    int colour_ = -1;
};

// The face name is ignored, so every font description loads the same file and differs only by
// size.
std::string fontFilePath(std::string_view)
{
    return fontFile;
}

// An injected failure is taken only after the pointers are checked. *ppFont is written on success
// alone.
Result createFont(Device* pDevice, const FontDesc& desc, Font** ppFont)
{
    if (!pDevice || !ppFont)
        return err::invalidCall;
    Result fault = ok;
    if (Faults::instance().takeResourceCreationFailure(&fault))
        return fault;
    auto pImpl = std::make_unique<FontImpl>();
    std::string error;
    // Made current before loading, because makeGl, and releaseGl on the failure path, both act on
    // the current context.
    pDevice->impl().makeCurrent();
    if (!pImpl->load(desc, &error) || !pImpl->makeGl(&error))
    {
        std::fprintf(stderr, "graphics: %s\n", error.c_str());
        pImpl->releaseGl();
        return err::notAvailable;
    }
    *ppFont = new Font(pDevice, std::move(pImpl));
    return ok;
}

// Neither a device nor an injected failure is involved. load always writes through its error
// pointer when it cannot open the face, so a local string stands in for a null pError.
std::unique_ptr<GlyphSource> GlyphSource::open(const FontDesc& desc, std::string* pError)
{
    auto pImpl = std::make_unique<FontImpl>();
    std::string error;
    if (!pImpl->load(desc, &error))
    {
        if (pError)
            *pError = error;
        return nullptr;
    }
    return std::unique_ptr<GlyphSource>(new GlyphSource(std::move(pImpl)));
}

GlyphSource::GlyphSource(std::unique_ptr<FontImpl> pImpl) : pImpl_(std::move(pImpl)) {}

// Defined here because deleting the implementation needs its complete type, which exists only in
// this source.
GlyphSource::~GlyphSource() = default;

std::int32_t GlyphSource::ascent() const
{
    return pImpl_->ascent_;
}

std::int32_t GlyphSource::lineHeight() const
{
    return pImpl_->lineHeight_;
}

// Copies the glyph out of the atlas into rows of exactly its width, with no padding. Returns false
// and leaves *pGlyph untouched for a character without a glyph; one with no area succeeds with
// empty coverage.
bool GlyphSource::glyph(std::uint8_t character, GlyphBitmap* pGlyph) const
{
    const FontImpl& f = *pImpl_;
    const Glyph& g = f.glyphs_[character];
    if (!g.present)
        return false;
    pGlyph->width = g.width;
    pGlyph->height = g.height;
    pGlyph->left = g.left;
    pGlyph->top = g.top;
    pGlyph->advance = g.advance;
    pGlyph->coverage.resize(std::size_t(g.width) * std::size_t(g.height));
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            pGlyph->coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] =
                f.atlas_[std::size_t(g.y + y) * std::size_t(f.atlasSize_) + std::size_t(g.x + x)];
    return true;
}

Font::Font(Device* pDevice, std::unique_ptr<FontImpl> pImpl) : pDevice_(pDevice), pImpl_(std::move(pImpl))
{
    // The font holds a reference because its texture and program live in the device's context and
    // are deleted through it.
    pDevice_->addRef();
}

Font::~Font()
{
    // When the process is ending no OpenGL call is made. Otherwise the deletes come first and the
    // device is released last, since that release may destroy it.
    if (!GlContext::processEnding())
    {
        pDevice_->impl().makeCurrent();
        pImpl_->releaseGl();
    }
    pImpl_.reset();
    pDevice_->release();
}

// Nothing is batched: each drawText sets the states it needs and draws at once.
Result Font::begin()
{
    return ok;
}

Result Font::end()
{
    return ok;
}

std::int32_t Font::lineHeight() const
{
    return pImpl_->lineHeight_;
}

std::int32_t Font::averageCharWidth() const
{
    return pImpl_->averageWidth_;
}

// Tabs are always expanded here, so the width agrees with drawText only if that call passes
// expandTabs too. A text with line feeds gives its widest line.
std::int32_t Font::textWidth(std::string_view line) const
{
    int width = 0;
    int lines = 0;
    pImpl_->layout(line, textFormat::expandTabs, [](std::uint8_t, int, int) {}, &width, &lines);
    return width;
}

// Returns the height of the laid-out text, even if the device is lost and nothing is drawn, but 0
// for a null rectangle.
std::int32_t Font::drawText(std::string_view text, Rect* pRect, std::uint32_t format, Colour colour)
{
    if (!pRect)
        return 0;
    FontImpl& f = *pImpl_;
    int width = 0;
    int lines = 0;
    // The first pass only measures, with a callback that does nothing, since the height is needed
    // on each path below.
    f.layout(text, format, [](std::uint8_t, int, int) {}, &width, &lines);
    const int height = lines * f.lineHeight_;
    // Keeps the left and top edges, moves the other two to fit the text and draws nothing.
    if (format & textFormat::calcRect)
    {
        pRect->right = pRect->left + width;
        pRect->bottom = pRect->top + height;
        return height;
    }
    Trace::instance().record("drawText " + std::to_string(text.size()));
    DeviceImpl& device = pDevice_->impl();
    if (device.lost())
        return height;
    device.makeCurrent();
    device.bindTarget();
    const std::int32_t targetW = std::int32_t(device.targetWidth());
    const std::int32_t targetH = std::int32_t(device.targetHeight());
    // The shader works in pixels of the whole target, so the viewport has to cover all of it,
    // whatever viewport is set on the device.
    glViewport(0, 0, targetW, targetH);
    if (format & textFormat::noClip)
        glDisable(GL_SCISSOR_TEST);
    else
    {
        // Right and bottom are clamped from left and top upwards, so the size cannot go negative,
        // which glScissor rejects. On a target 640 wide, a rectangle from 600 to 700 keeps 40
        // pixels.
        const int left = std::clamp(pRect->left, 0, targetW);
        const int top = std::clamp(pRect->top, 0, targetH);
        const int right = std::clamp(pRect->right, left, targetW);
        const int bottom = std::clamp(pRect->bottom, top, targetH);
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts the scissor box from the bottom: top 10 and bottom 30 on a target 480 high
        // give y 450 and height 20.
        glScissor(left, targetH - bottom, right - left, bottom - top);
    }
    // Render states the device left in OpenGL would apply to the text as well, so those that could
    // hide or alter it are overridden.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_VERTEX_ARRAY);
    glUseProgram(f.program_);
    glUniform2f(f.scale_, 2.0f / float(targetW), 2.0f / float(targetH));
    // The colour is packed as alpha, red, green, blue from the high byte down, so 0x80FF0000 is
    // pure red at about half opacity.
    glUniform4f(f.colour_, float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    // A bound sampler object would override the atlas texture's own nearest filtering.
    glBindSampler(0, 0);
    glBindTextureUnit(0, f.texture_);
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    const float inv = 1.0f / float(f.atlasSize_);
    glBegin(GL_QUADS);
    // The second pass repeats the same text and format, so each glyph lands where the measuring
    // pass counted it.
    f.layout(
        text, format,
        [&](std::uint8_t c, int penX, int line) {
            const Glyph& g = f.glyphs_[c];
            // Blanks and characters without a glyph draw nothing; layout still moves the pen past
            // them.
            if (!g.present || g.width == 0 || g.height == 0)
                return;
            const float x0 = float(pRect->left + penX + g.left);
            const float y0 = float(pRect->top + line * f.lineHeight_ + f.ascent_ - g.top);
            const float x1 = x0 + float(g.width);
            const float y1 = y0 + float(g.height);
            // The quad is as large as the bitmap and its coordinates lie on texel edges, so each
            // pixel takes exactly one texel.
            const float u0 = float(g.x) * inv;
            const float v0 = float(g.y) * inv;
            const float u1 = float(g.x + g.width) * inv;
            const float v1 = float(g.y + g.height) * inv;
            // Each coordinate comes before its vertex, because glVertex2f picks up the current
            // one. The corners run around the quad, as GL_QUADS expects.
            glMultiTexCoord2f(GL_TEXTURE0, u0, v0);
            glVertex2f(x0, y0);
            glMultiTexCoord2f(GL_TEXTURE0, u1, v0);
            glVertex2f(x1, y0);
            glMultiTexCoord2f(GL_TEXTURE0, u1, v1);
            glVertex2f(x1, y1);
            glMultiTexCoord2f(GL_TEXTURE0, u0, v1);
            glVertex2f(x0, y1);
        },
        &width, &lines);
    glEnd();
    // The device sets its own states again at its next draw.
    device.invalidateGl();
    return height;
}

} // namespace platform::gfx
