/*
 * Lays out marked text as textured rectangles in the 3D world. setText has the markup parsed into
 * plain characters plus colour and flash changes keyed by position. build then walks those
 * characters with a pen and gathers neighbouring glyphs of the same material and blinking into one
 * entity. The other setters only mark the layout as dirty, and the meshes change at the next
 * buildMeshes or setText. measure repeats the width rules of build without making entities; right
 * and centred alignment depend on the two agreeing.
 */
#include "gui/w4dtext.hpp"

#include "gui/font.hpp"
#include "gui/fontmanager.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "render/camera.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/texture.hpp"
#include "render/ttfpolygon.hpp"
#include "render/viewportstate.hpp"
#include "system/helpers.hpp"
#include "world/camera.hpp"
#include "world/entityplan.hpp"
#include "world/scene.hpp"
#include "world/specialentities.hpp"
#include "world/visibilityplan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace
{
constexpr float LOD_DISTANCE = 2000.0f;
constexpr std::uint32_t ENDLESS = 4294967295u;
constexpr char CARET = '|';

// With set false a glyph keeps the material of its font, which is how "colour:off" ends an earlier
// colour.
struct ColourState
{
    RenColour colour;
    bool set = false;
};

// The marked text with its markup taken out.
struct ParsedText
{
    std::string plain;
    // Keyed by index into plain; an entry holds from that character until the next entry. If the
    // font manager knows the colour red, "a<colour:red>b" gives the plain text "ab" and an entry
    // at 1.
    std::map<std::size_t, ColourState> colours;
    std::map<std::size_t, bool> flashes;
    bool hasCaret = false;
    // -1 equals no character index, so isCaret is false throughout a text without a caret.
    std::ptrdiff_t caretPosition = -1;

    void clear() { *this = ParsedText(); }

    // The rules in order; false when none accepts the tag.
    bool acceptTag(std::string_view tag)
    {
        // The index that the next character will take. A second change of the same kind at the
        // same place overwrites the first.
        const std::size_t at = plain.size();
        constexpr std::string_view colourTag = "colour:";
        constexpr std::string_view flashTag = "flash:";
        // substr shortens its count at the end of the tag, so a tag shorter than the prefix just
        // compares unequal.
        if (tag.substr(0, colourTag.size()) == colourTag)
        {
            const std::string_view name = tag.substr(colourTag.size());
            if (name == "off")
            {
                colours[at] = ColourState{};
                return true;
            }
            const GuiFontManager& fonts = GuiFontManager::instance();
            // An unknown colour name falls through to the false at the end, and the tag then shows
            // up in the text as typed.
            if (fonts.hasColour(name))
            {
                colours[at] = ColourState{fonts.colour(name), true};
                return true;
            }
        }
        if (tag == std::string_view("flash:on") || tag == std::string_view("flash:off"))
        {
            flashes[at] = tag.substr(flashTag.size()) == "on";
            return true;
        }
        // Only the first caret tag is taken; a later one is refused and shows as text. The caret
        // becomes a character of plain so that build draws it like a glyph, while measure passes
        // over it.
        if (tag == "caret" && !hasCaret)
        {
            hasCaret = true;
            caretPosition = static_cast<std::ptrdiff_t>(at);
            plain.push_back(CARET);
            return true;
        }
        return false;
    }

    void parse(std::string_view marked)
    {
        clear();
        constexpr char BEGIN = GuiW4dText::PLAIN_BEGIN;
        constexpr char END = GuiW4dText::PLAIN_END;
        // The zero ends the array as a C string for find_first_of and is not itself searched for.
        constexpr char MARKS[] = {'<', BEGIN, END, '\0'};
        std::size_t from = 0;
        while (from < marked.size())
        {
            const std::size_t at = marked.find_first_of(MARKS, from);
            if (at == std::string_view::npos)
            {
                plain.append(marked.substr(from));
                return;
            }
            plain.append(marked.substr(from, at - from));
            if (marked[at] == BEGIN)
            {
                from = appendPlainPart(marked, at + 1);
                continue;
            }
            if (marked[at] == END)
            {
                // The end of a plain part whose beginning was cut off.
                from = at + 1;
                continue;
            }
            // A tag ends before the next plain part, so that no typed ">" closes it.
            const std::size_t close = marked.find('>', at + 1);
            // Without a further plain part this is npos, larger than any position, so the test
            // below then depends on close alone.
            const std::size_t part = marked.find(BEGIN, at + 1);
            if (close == std::string_view::npos || close > part)
            {
                plain.push_back('<');
                from = at + 1;
                continue;
            }
            if (acceptTag(marked.substr(at + 1, close - at - 1)))
                from = close + 1;
            else
            {
                // Only the "<" becomes text and scanning resumes right behind it, so a tag inside
                // a refused one still counts: "<<caret>" gives a "<" followed by the caret.
                plain.push_back('<');
                from = at + 1;
            }
        }
    }

    // The characters of a plain part as they stand, up to its end mark; returns the position after it.
    std::size_t appendPlainPart(std::string_view marked, std::size_t from)
    {
        // A missing end mark gives npos, which min cuts to the size, so the part then runs to the
        // end of the text. Tags inside the part are not looked for.
        const std::size_t end = std::min(marked.find(GuiW4dText::PLAIN_END, from), marked.size());
        for (std::size_t i = from; i < end; ++i)
            if (marked[i] != GuiW4dText::PLAIN_BEGIN)
                plain.push_back(marked[i]);
        return end == marked.size() ? end : end + 1;
    }

    bool isCaret(std::size_t i) const { return static_cast<std::ptrdiff_t>(i) == caretPosition; }
};

// The axis is used as given, so the distance counts in lengths of the axis: one of length 2
// doubles every step.
MexPoint3d along(const MexPoint3d& point, const MexVec3& axis, double distance)
{
    return MexPoint3d(float(point.x() + axis.x() * distance), float(point.y() + axis.y() * distance),
                      float(point.z() + axis.z() * distance));
}

bool sameMaterial(const RenMaterial& a, const RenMaterial& b)
{
    return a.texture() == b.texture() && a.sameColours(b);
}
} // namespace

// Keeps the parsed form beside the marked text, so that a new scale, font or position needs a
// rebuild but no second parse. The font and the parent are only pointed to.
class GuiW4dTextImpl
{
public:
    GuiW4dTextImpl(GuiFont* pFont, W4dEntity* pParent, const MexPoint3d& origin, const MexVec3& advanceAxis,
                   const MexVec3& lineAxis)
        : pFont(pFont), pParent(pParent), origin(origin), advanceAxis(advanceAxis), lineAxis(lineAxis)
    {
    }

    // Width and height of the plain characters [begin, end), the caret skipped.
    void measure(const ParsedText& parsed, std::size_t begin, std::size_t end, double* pWidth, double* pHeight) const;
    double lineWidth(std::size_t lineStart) const;
    void build();
    void deleteEntities();

    double scale = 1.0;
    GuiFont* pFont;
    W4dEntity* pParent;
    MexPoint3d origin;
    string text;
    MexVec3 advanceAxis;
    MexVec3 lineAxis;
    // One entity for each run of glyphs; all of them are deleted and made again by each build.
    ctl_pvector<W4dCustom> entities;
    int alignment = GuiW4dText::LEFT;
    bool solid = false;
    bool dirty = true;
    ParsedText parsed;
};

// Adds up spaces, kerning and glyph widths along each line and reports the widest. The height is
// one font height for each line, the last included: with a font height of 10, a scale of 2 and one
// newline it is 40. It works on the text passed in, not on the parsed member, so other strings can
// be measured too.
void GuiW4dTextImpl::measure(const ParsedText& text, std::size_t begin, std::size_t end, double* pWidth,
                             double* pHeight) const
{
    const GuiFont& font = *pFont;
    double width = 0.0;
    double height = 0.0;
    double line = 0.0;
    bool kerning = false;
    unsigned char previous = 0;
    for (std::size_t i = begin; i < end; ++i)
    {
        if (text.isCaret(i))
            continue;
        const auto c = static_cast<unsigned char>(text.plain[i]);
        if (c == '\n')
        {
            height += font.fontHeight() * scale;
            line = 0.0;
            kerning = false;
        }
        else if (c == ' ')
        {
            line += font.spaceWidth() * scale;
            width = std::max(width, line);
            kerning = false;
        }
        else
        {
            if (const GuiFontCharacter* pGlyph = font.character(c))
            {
                if (kerning)
                {
                    // The spacing is in hundredths: a value of 50 moves the line by 0.5 times the
                    // scale. The first glyph after a space or a newline gets none.
                    line += pGlyph->spacingAfter(previous) / 100.0 * scale;
                    width = std::max(width, line);
                }
                line += pGlyph->displayWidth() * scale;
                width = std::max(width, line);
            }
            // Set for a character without a glyph as well, so the next glyph is spaced against it;
            // build does the same.
            kerning = true;
            previous = c;
        }
    }
    *pWidth = width;
    *pHeight = height + font.fontHeight() * scale;
}

double GuiW4dTextImpl::lineWidth(std::size_t lineStart) const
{
    // Stops before the newline, so that only this line is measured. After a trailing newline
    // lineStart equals the size, the range is empty and the width is 0.
    std::size_t lineEnd = parsed.plain.find('\n', lineStart);
    if (lineEnd == std::string::npos)
        lineEnd = parsed.plain.size();
    double width = 0.0;
    double height = 0.0;
    measure(parsed, lineStart, lineEnd, &width, &height);
    return width;
}

void GuiW4dTextImpl::deleteEntities()
{
    // Deleting an entity takes it out of its parent.
    for (W4dCustom* pEntity : entities)
        delete pEntity;
    entities.clear();
}

void GuiW4dTextImpl::build()
{
    dirty = false;
    const double blinkTime = sysCaretBlinkTime();
    deleteEntities();
    const GuiFont& font = *pFont;

    // The start of the current line before alignment. Only the pen is shifted by align, so one
    // line's shift does not carry over to the next.
    MexPoint3d lineStart = origin;
    MexPoint3d pen = origin;
    // Moves the pen back so that the line ends at its start point or is centred on it: a width of
    // 30 moves it by 30 or by 15.
    const auto align = [&](std::size_t from) {
        if (alignment == GuiW4dText::RIGHT)
            pen = along(pen, advanceAxis, -lineWidth(from));
        else if (alignment == GuiW4dText::CENTRED)
            pen = along(pen, advanceAxis, -lineWidth(from) / 2.0);
    };
    align(0);

    ColourState colour;
    bool flash = false;
    unsigned char previous = 0;
    bool kerning = false;
    bool firstGlyph = true;
    W4dCustom* pRun = nullptr;
    RenMaterial runMaterial;
    bool runBlinks = false;
    string runName;
    // Closes the run, after which the next glyph makes a new entity. Without an open run it
    // returns before clearing the name, so spaces at the start of a line go into the name of the
    // run that follows.
    const auto finishRun = [&] {
        if (!pRun)
            return;
        pRun->mesh(0).setName(runName);
        pRun = nullptr;
        runName.clear();
    };

    const std::string& plain = parsed.plain;
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        // Changes are applied before the character is looked at, so one recorded at a space or
        // newline is not missed. Colour and flash last across line ends.
        if (const auto it = parsed.colours.find(i); it != parsed.colours.end())
            colour = it->second;
        if (const auto it = parsed.flashes.find(i); it != parsed.flashes.end())
            flash = it->second;
        const auto c = static_cast<unsigned char>(plain[i]);
        if (c == '\n')
        {
            lineStart = along(lineStart, lineAxis, font.fontHeight() * scale);
            pen = lineStart;
            align(i + 1);
            kerning = false;
            // Each line gets its own entities, even when the material goes on unchanged.
            finishRun();
            continue;
        }
        if (c == ' ')
        {
            pen = along(pen, advanceAxis, font.spaceWidth() * scale);
            kerning = false;
            // A space makes no rectangle and leaves the run open, so words of one material share
            // an entity.
            runName.push_back(' ');
            continue;
        }
        const GuiFontCharacter* pGlyph = font.character(c);
        if (!pGlyph)
        {
            // As in measure, a character without a glyph takes no width but counts as the previous
            // one for kerning.
            kerning = true;
            previous = c;
            continue;
        }
        // The caret takes no kerning and never moves the pen, so the text around it stays where it
        // would be without it.
        const bool caret = parsed.isCaret(i);
        if (!caret && kerning)
            pen = along(pen, advanceAxis, pGlyph->spacingAfter(previous) / 100.0 * scale);

        RenMaterial material = pGlyph->material();
        if (colour.set)
        {
            material.makeUnique();
            material.setEmissive(colour.colour);
        }

        // Texel centres a tenth in from the glyph's corner; a texture without size gives 0.
        const RenTexture& texture = material.texture();
        const double textureWidth = texture.isNull() ? 0.0 : double(texture.width());
        const double textureHeight = texture.isNull() ? 0.0 : double(texture.height());
        float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
        if (textureWidth > 0.0 && textureHeight > 0.0)
        {
            // The far corner is reckoned from the near one. A glyph at x 10 and 8 wide in a
            // texture 100 wide gives s0 = 0.101 and s1 = 0.101 + 0.081 = 0.182.
            s0 = float((pGlyph->x() + 0.1) / textureWidth);
            t0 = float((pGlyph->y() + 0.1) / textureHeight);
            s1 = float(s0 + (pGlyph->width() + 0.1) / textureWidth);
            t1 = float(t0 + (pGlyph->height() + 0.1) / textureHeight);
        }

        const double displayWidth = pGlyph->displayWidth() * scale;
        const double displayHeight = pGlyph->displayHeight() * scale;
        // Rectangles are placed by their centre, so the pen moves half a width before and half
        // after. The caret is centred on the pen itself, on the border between its neighbours.
        if (!caret)
            pen = along(pen, advanceAxis, displayWidth / 2.0);
        // A glyph without height has no offset.
        const double heightOffset = pGlyph->height() == 0
                                        ? 0.0
                                        : double(pGlyph->heightOffset()) * pGlyph->displayHeight() / pGlyph->height();
        // The offset has been converted to display size: 3 in a glyph 12 high with a display
        // height of 8 gives 2, which is then scaled.
        const MexPoint3d centre = along(pen, lineAxis, displayHeight / 2.0 + heightOffset * scale);

        const bool blinks = flash || caret;
        // The visibility plan belongs to a whole entity, so blinking and steady glyphs cannot
        // share one. A caret in steady text therefore splits the run around it.
        if (!firstGlyph && (blinks != runBlinks || !sameMaterial(material, runMaterial)))
            finishRun();
        firstGlyph = false;
        runMaterial = material;
        runBlinks = blinks;

        if (!pRun)
        {
            // The entity stands at the centre of its first glyph; the rectangles are placed
            // relative to that point.
            pRun = new W4dCustom(pParent, MexTransform3d(centre), !solid, LOD_DISTANCE);
            pRun->doNotLight(true);
            // Listed at once, as deleteEntities finds only what is in this list.
            entities.push_back(pRun);
            if (blinks)
            {
                CtlCountedPtr<W4dVisibilityPlan> plan(new W4dVisibilityPlan(true));
                plan->add(false, blinkTime);
                plan->add(true, 2.0 * blinkTime);
                pRun->entityPlanForEdit().visibilityPlan(plan, 0.0, ENDLESS);
            }
        }

        RenTTFRectangle rectangle;
        rectangle.setWidth(float(displayWidth));
        rectangle.setHeight(float(displayHeight));
        rectangle.setMaterial(material);
        rectangle.setVertexUV(0, MexPoint2d(s0, t1));
        rectangle.setVertexUV(1, MexPoint2d(s0, t0));
        rectangle.setVertexUV(2, MexPoint2d(s1, t0));
        rectangle.setVertexUV(3, MexPoint2d(s1, t1));
        // Turns the centre into an offset from the entity: the first glyph of a run gets 0, 0, 0,
        // and one centred 5 further along x gets 5, 0, 0.
        const MexPoint3d runAt = pRun->localTransform().position();
        rectangle.setPosition(
            MexPoint3d(centre.x() - runAt.x(), centre.y() - runAt.y(), centre.z() - runAt.z()));
        pRun->mesh(0).addTTF(rectangle);
        runName.push_back(char(c));

        // The caret leaves kerning and previous alone as well, so the glyph behind it is spaced
        // against the character before it.
        if (!caret)
        {
            pen = along(pen, advanceAxis, displayWidth / 2.0);
            kerning = true;
            previous = c;
        }
    }
    finishRun();
    // The visuals' volumes take in the rectangles added since they were made.
    for (W4dCustom* pEntity : entities)
        pEntity->updateBoundingVolume();
}

// Wraps typed text in the plain marks, so that parse takes something like "<caret>" as characters
// and not as a tag.
string GuiW4dText::plain(std::string_view typed)
{
    string result;
    result.reserve(typed.size() + 2);
    result.push_back(PLAIN_BEGIN);
    // Control characters, line ends among them, are dropped. The cast keeps bytes of 128 and
    // above, which would be negative and fail the test where char is signed.
    for (const char c : typed)
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            result.push_back(c);
    result.push_back(PLAIN_END);
    return result;
}

// Makes no entities yet; the first ones come with setText or buildMeshes.
GuiW4dText::GuiW4dText(GuiFont* pFont, W4dEntity* pParent, const MexPoint3d& origin, const MexVec3& advanceAxis,
                       const MexVec3& lineAxis)
    : pImpl_(std::make_unique<GuiW4dTextImpl>(pFont, pParent, origin, advanceAxis, lineAxis))
{
}

GuiW4dText::~GuiW4dText()
{
    // Deleting the entities takes them out of the parent, so the parent must still exist here.
    pImpl_->deleteEntities();
}

void GuiW4dText::setText(std::string_view markedText)
{
    GuiW4dTextImpl& impl = *pImpl_;
    // Compares the marked text, so setting the same string again costs neither a parse nor a
    // rebuild.
    if (std::string_view(impl.text.c_str(), impl.text.size()) != markedText)
    {
        impl.text = string(markedText);
        impl.parsed.parse(markedText);
        impl.dirty = true;
    }
    // Called even for an unchanged text, so that a font, scale or position set since the last
    // build takes effect.
    buildMeshes();
}

const string& GuiW4dText::text() const
{
    return pImpl_->text;
}

void GuiW4dText::buildMeshes()
{
    if (pImpl_->dirty)
        pImpl_->build();
}

void GuiW4dText::measure(std::string_view markedText, double* pWidth, double* pHeight) const
{
    // A local parse leaves the displayed text alone. The font and scale are the current ones, even
    // if the meshes have not been rebuilt with them.
    ParsedText parsed;
    parsed.parse(markedText);
    pImpl_->measure(parsed, 0, parsed.plain.size(), pWidth, pHeight);
}

void GuiW4dText::setFont(GuiFont* pFont)
{
    if (pFont != pImpl_->pFont)
    {
        pImpl_->pFont = pFont;
        pImpl_->dirty = true;
    }
}

void GuiW4dText::setScale(double scale)
{
    if (scale != pImpl_->scale)
    {
        pImpl_->scale = scale;
        pImpl_->dirty = true;
    }
}

void GuiW4dText::setPosition(const MexPoint3d& origin)
{
    const MexPoint3d& current = pImpl_->origin;
    constexpr float EPSILON = 0.0001f;
    // A move below the limit on all three axes is ignored and not stored. The comparison stays
    // with the last accepted origin, so small steps in one direction add up until they count.
    if (std::fabs(origin.x() - current.x()) >= EPSILON || std::fabs(origin.y() - current.y()) >= EPSILON ||
        std::fabs(origin.z() - current.z()) >= EPSILON)
    {
        pImpl_->origin = origin;
        pImpl_->dirty = true;
    }
}

void GuiW4dText::setAlignment(int alignment)
{
    if (alignment != pImpl_->alignment)
    {
        pImpl_->alignment = alignment;
        pImpl_->dirty = true;
    }
}

void GuiW4dText::setSolid(bool solid)
{
    if (solid != pImpl_->solid)
    {
        pImpl_->solid = solid;
        pImpl_->dirty = true;
    }
}

// Takes twice the view extent as the height of the view in world units and divides it by the
// viewport's pixels. An extent of 5, a height of 500 and a pixel size of 1 give a scale of 0.02.
// It has to be called again when the extent or the viewport changes.
void GuiW4dText::setPixelScale(const W4dScene& scene, double pixelSize)
{
    const W4dCamera* pCamera = scene.pCamera();
    const int viewportHeight = scene.viewportState().viewportHeight();
    // Without a camera or a viewport height the old scale stays, which also avoids a division by
    // zero.
    if (!pCamera || viewportHeight <= 0)
        return;
    setScale(2.0 * pCamera->pRenCamera().viewExtent() / viewportHeight * pixelSize);
}

int GuiW4dText::alignment() const
{
    return pImpl_->alignment;
}

bool GuiW4dText::solid() const
{
    return pImpl_->solid;
}

double GuiW4dText::scale() const
{
    return pImpl_->scale;
}

// Pointers taken from this list last only until the next build, which deletes the entities.
const ctl_pvector<W4dCustom>& GuiW4dText::entities() const
{
    return pImpl_->entities;
}
