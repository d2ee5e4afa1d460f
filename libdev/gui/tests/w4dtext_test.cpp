// Text in the 3D world: markup, plain parts, measuring, runs of glyphs on their entities, alignment, blinking and
// when the entities are rebuilt, with the demo's fonts (no device: the glyphs' materials have no
// texture here).

#include "gui/font.hpp"
#include "gui/fontmanager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/stringtable.hpp"
#include "gui/w4dtext.hpp"

#include "maths/point2d.hpp"
#include "render/mesh.hpp"
#include "render/ttfpolygon.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"
#include "world/root.hpp"
#include "world/specialentities.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Loads a font from the demo's fonts folder through the shared font manager and hands out a
// reference to it. The reference holds only until TearDown clears the manager, so no test may keep
// one for the next.
GuiFont& demoFont(const char* name)
{
    SysMetaFile::setUseMetaFile(false);
    return *GuiFontManager::instance().font(SysPathName((testsupport::demoDir() / "gui" / "fonts" / name).string()));
}

GuiFont& smallFont()
{
    return demoFont("small.fnt");
}

// Advance along x, lines down y, from the origin.
struct TextOnRoot
{
    // The text gets the address of root, its parent, so root has to be constructed by then.
    // Members are built in order of declaration, whatever the order written here.
    explicit TextOnRoot(GuiFont& font) : text(&font, &root, MexPoint3d(0, 0, 0), MexVec3(1, 0, 0), MexVec3(0, 1, 0)) {}

    W4dCustom& entity(std::size_t i) const { return *text.entities()[i]; }
    // A run's first mesh is named after the characters it shows, which lets the tests check how a
    // text was split without looking at glyphs.
    std::string runName(std::size_t i) const { return entity(i).mesh(0).name().c_str(); }
    float x(std::size_t i) const { return entity(i).localTransform().position().x(); }
    float y(std::size_t i) const { return entity(i).localTransform().position().y(); }

    // Declared before the text, so it is constructed first and destroyed last: the text's entities
    // never outlive their parent.
    W4dRoot root{3};
    GuiW4dText text;
};

// The entity's visibility at a world time, read in a new world frame.
bool visibleAt(const W4dEntity& entity, double time)
{
    // The time has to be set before the frame is rendered, and the flag read after it. The manager
    // is shared, so the time set here stays for later calls.
    W4dManager& world = W4dManager::instance();
    world.setTime(time);
    world.render();
    return entity.visible();
}

// The fonts go before the texture manager does at exit, as the game's shutdown clears them.
class GuiW4dTextTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GuiFontManager::instance().clear();
        // The world manager outlives each test, so a time left by a blink check would otherwise
        // carry over into the next one.
        W4dManager::instance().setTime(0);
    }
};

// Sums bare display widths, with no spacing between characters, so it equals a measured width only
// for a font that adds none. The cast keeps characters from 128 up from becoming negative codes
// where char is signed. Each character must exist in the font, as the result is dereferenced.
double glyphWidths(const GuiFont& font, std::string_view characters)
{
    double width = 0;
    for (const char c : characters)
        width += font.character(static_cast<unsigned char>(c))->displayWidth();
    return width;
}
} // namespace

TEST_F(GuiW4dTextTest, MeasuresLinesWithKerningBlanksAndTheCaretSkipped)
{
    // small.fnt: A 10 and B 9 wide, height 16, space 6, spacing 100 (one font unit).
    TextOnRoot t(smallFont());
    struct Case
    {
        const char* text;
        double width, height;
    };
    // Spacing counts between neighbouring glyphs only: AB is 10 + 1 + 9 = 20, while a blank takes
    // its place in "A B", 10 + 6 + 9 = 25. The widest line gives the width, AAB being 10 + 1 + 10
    // + 1 + 9 = 31. A final line break still opens a second line, an empty text is one line high,
    // and the x adds nothing.
    for (const Case& c : {Case{"AB", 20, 16}, Case{"A B", 25, 16}, Case{"AB\n", 20, 32}, Case{"", 0, 16},
                          Case{"A<caret>B", 20, 16}, Case{"B\nAAB", 31, 32}, Case{"AxB", 20, 16}})
    {
        // Starting from -1 shows that measure writes both results, even where the answer is 0.
        double width = -1, height = -1;
        t.text.measure(c.text, &width, &height);
        EXPECT_DOUBLE_EQ(width, c.width) << c.text;
        EXPECT_DOUBLE_EQ(height, c.height) << c.text;
    }
    double width = 0, height = 0;
    // The scale applies to both results: 20 becomes 10, and two lines of 16 become 16.
    t.text.setScale(0.5);
    t.text.measure("AB\nA", &width, &height);
    EXPECT_DOUBLE_EQ(width, 10);
    EXPECT_DOUBLE_EQ(height, 16);
    EXPECT_TRUE(t.text.entities().empty()) << "measuring builds nothing";
    EXPECT_EQ(t.text.text(), string());
}

TEST_F(GuiW4dTextTest, MarkupThatNoRuleAcceptsShowsAsWritten)
{
    GuiFont& font = demoFont("dejavu16.fnt");
    TextOnRoot t(font);
    struct Case
    {
        const char* marked;
        const char* shown;
    };
    // A tag needs a known name in lower case, a known value and its closing bracket, or it stays
    // text. In "a<<flash:on>b" the first bracket is shown and the second still opens a valid tag.
    // Only the first caret tag counts; a second one is shown as written.
    for (const Case& c : {Case{"<nosuch>", "<nosuch>"}, Case{"A<B", "A<B"}, Case{"A<caret", "A<caret"},
                          Case{"<colour:nosuch>A", "<colour:nosuch>A"}, Case{"<flash:maybe>A", "<flash:maybe>A"},
                          Case{"<Colour:red>A", "<Colour:red>A"}, Case{"a<<flash:on>b", "a<b"},
                          Case{"x<caret>y<caret>z", "xy<caret>z"}})
    {
        double width = 0, height = 0;
        t.text.measure(c.marked, &width, &height);
        EXPECT_DOUBLE_EQ(width, glyphWidths(font, c.shown)) << c.marked;
    }
    t.text.setText("<nosuch>");
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_EQ(t.runName(0), "<nosuch>");
    // One polygon for each of the eight characters, brackets included.
    EXPECT_EQ(t.entity(0).mesh(0).nTTFs(), 8u);
}

TEST_F(GuiW4dTextTest, PlainPartsShowWhatWasTypedWithoutMarkupOrControlCharacters)
{
    GuiFont& font = demoFont("dejavu16.fnt");
    TextOnRoot t(font);
    const auto plain = [](const char* typed) { return std::string(GuiW4dText::plain(typed)); };
    struct Case
    {
        std::string marked;
        const char* shown;
    };
    // The cases cover tags inside a plain part, dropped control characters, a real caret tag
    // between two plain parts, and a tag opened outside that a plain part's bracket cannot close.
    // In the last two, an opening byte 14 without its end keeps the rest plain, and a lone byte 15
    // shows nothing.
    for (const Case& c : {Case{plain("<colour:red>a<caret>"), "<colour:red>a<caret>"},
                          Case{plain("a\x1b" "1\x1b\tb\r\n\x7f"), "a1b"},
                          Case{plain("a") + "<caret>" + plain("b"), "ab"},
                          Case{"<colour:red" + plain(">x"), "<colour:red>x"},
                          Case{"\x0e<flash:on>x", "<flash:on>x"}, Case{"a\x0f" "b", "ab"}})
    {
        double width = 0, height = 0;
        t.text.measure(c.marked, &width, &height);
        EXPECT_DOUBLE_EQ(width, glyphWidths(font, c.shown)) << c.marked;
    }
    // Plain text is enclosed in bytes 14 and 15 with its own control characters removed. The
    // literals are split because a hex escape takes in every hex digit that follows, so the 1 or
    // the a would become part of it.
    EXPECT_EQ(GuiW4dText::plain("a\x1b" "1\x1b"), string("\x0e" "a1\x0f"));

    // Typed tags are glyphs in the text's own colour; a caret tag between plain parts is the caret.
    t.text.setText(plain("<colour:red>a"));
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_EQ(t.runName(0), "<colour:red>a");
    // Full green tells the text's own colour from red, whose green is 0.
    EXPECT_EQ(t.entity(0).mesh(0).ttf(0).material().emissive().g(), 1.0f);
    t.text.setText(plain("a") + "<caret>" + plain("b"));
    ASSERT_EQ(t.text.entities().size(), 3u);
    EXPECT_EQ(t.runName(1), "|");
    // Positions are kept from the text with plain parts and compared with the same text written
    // directly, so the enclosing bytes must take no room.
    const float caretX = t.x(1), bX = t.x(2);
    t.text.setText("a<caret>b");
    EXPECT_FLOAT_EQ(t.x(1), caretX);
    EXPECT_FLOAT_EQ(t.x(2), bX);

    // A plain argument put into a string-table text keeps the table's markup around it, none of
    // its own, and none of the table's argument markers (byte 27) that it carried.
    testsupport::writeFile("vl2strings.txt", "7\t<colour:red>%1% joined\n");
    GuiStringTable table(SysPathName("vl2strings.dll"));
    // The installed table is a local object, so it is removed again before it goes out of scope.
    // The joined text is read only after that.
    installGuiStringTable(&table);
    const GuiResourceString joined(7, GuiW4dText::plain("<flash:on>Bo\x1b" "1\x1b"));
    removeGuiStringTable();
    t.text.setText(joined.text().view());
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_EQ(t.runName(0), "<flash:on>Bo1 joined") << "the marker's digit a typed character";
    EXPECT_EQ(t.entity(0).mesh(0).ttf(0).material().emissive().g(), 0.0f) << "the table's red";
    // At 0.6 s a flashing run is hidden, so being visible here proves that the typed flash tag had
    // no effect.
    EXPECT_TRUE(visibleAt(t.entity(0), 0.6)) << "not flashing";
}

TEST_F(GuiW4dTextTest, ColourAndFlashTagsSplitRuns)
{
    TextOnRoot t(smallFont());
    t.text.setText("A<colour:red>B<colour:off>A");
    ASSERT_EQ(t.text.entities().size(), 3u);
    const RenColour& red = t.entity(1).mesh(0).ttf(0).material().emissive();
    EXPECT_EQ(red.r(), 1.0f);
    EXPECT_EQ(red.g(), 0.0f);
    EXPECT_EQ(t.entity(2).mesh(0).ttf(0).material().emissive().g(), 1.0f) << "its own colour again";
    EXPECT_EQ(t.text.text(), string("A<colour:red>B<colour:off>A"));

    // Two colour tags at one place: the last counts; an unchanged colour keeps the run.
    t.text.setText("A<colour:red><colour:off>B");
    // The colour in force at B equals that at A, so no new run starts although two tags lie
    // between them.
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_EQ(t.runName(0), "AB");

    t.text.setText("<flash:on>AB<flash:off>A");
    ASSERT_EQ(t.text.entities().size(), 2u);
    EXPECT_EQ(t.runName(0), "AB");
    EXPECT_EQ(t.entity(0).mesh(0).nTTFs(), 2u);
    EXPECT_EQ(t.runName(1), "A");
    // A flashing run is hidden at 0.6 s and shown again at 1.1 s, while the run after the closing
    // tag stays visible throughout.
    EXPECT_FALSE(visibleAt(t.entity(0), 0.6));
    EXPECT_TRUE(visibleAt(t.entity(1), 0.6)) << "steady";
    EXPECT_TRUE(visibleAt(t.entity(0), 1.1));

    // Blanks join the run's name; a line break ends the run.
    t.text.setText("A B\nB");
    ASSERT_EQ(t.text.entities().size(), 2u);
    EXPECT_EQ(t.runName(0), "A B");
    EXPECT_EQ(t.runName(1), "B");
    // One line height of 16 down, then 8 more to the middle of the glyph.
    EXPECT_FLOAT_EQ(t.y(1), 16 + 8);
}

TEST_F(GuiW4dTextTest, TheCaretBlinksInARunOfItsOwnCentredOnThePen)
{
    TextOnRoot t(smallFont());
    t.text.setText("A<caret>B");
    ASSERT_EQ(t.text.entities().size(), 3u);
    EXPECT_EQ(t.runName(0), "A");
    EXPECT_EQ(t.runName(1), "|");
    EXPECT_EQ(t.runName(2), "B");
    // An entity sits at the centre of its first glyph, so A, 10 wide, lies at 5.
    EXPECT_FLOAT_EQ(t.x(0), 5);
    EXPECT_FLOAT_EQ(t.x(1), 10) << "on the pen after A, taking no room";
    EXPECT_FLOAT_EQ(t.x(2), 10 + 1 + 4.5f) << "B after A's spacing, as without the caret";
    EXPECT_FLOAT_EQ(t.y(1), 8);
    // The caret blink time here is 0.53 s: shown for it, hidden for it, from world time 0.
    EXPECT_TRUE(visibleAt(t.entity(1), 0.0));
    EXPECT_FALSE(visibleAt(t.entity(1), 0.6));
    EXPECT_TRUE(visibleAt(t.entity(1), 1.1));
    // 1.66 s falls in the fourth stretch of 0.53 s, from 1.59 to 2.12, which is a hidden one.
    EXPECT_FALSE(visibleAt(t.entity(1), 1.06 + 0.6)) << "repeated";
    EXPECT_TRUE(visibleAt(t.entity(0), 0.6));
}

TEST_F(GuiW4dTextTest, AlignmentMovesEachLineBackByItsOwnWidth)
{
    TextOnRoot t(smallFont());
    struct Case
    {
        int alignment;
        float first, second;
    };
    // "AB\nA": lines 20 and 10 wide; A's centre lies 5 after its line's pen.
    for (const Case& c : {Case{GuiW4dText::LEFT, 5, 5}, Case{GuiW4dText::CENTRED, -5, 0}, Case{GuiW4dText::RIGHT, -15, -5},
                          Case{7, 5, 5}})
    {
        t.text.setAlignment(c.alignment);
        t.text.setText("AB\nA");
        ASSERT_EQ(t.text.entities().size(), 2u);
        EXPECT_FLOAT_EQ(t.x(0), c.first) << c.alignment;
        EXPECT_FLOAT_EQ(t.x(1), c.second) << c.alignment;
        EXPECT_EQ(t.text.alignment(), c.alignment);
    }
}

TEST_F(GuiW4dTextTest, ASetterGivenTheCurrentValueDoesNotRebuild)
{
    GuiFont& font = smallFont();
    TextOnRoot t(font);
    t.text.setText("AB");
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_EQ(t.root.pFirstChild(), &t.entity(0));
    // Marks this entity. A rebuilt one starts with 0, which is a surer sign than its address,
    // since a new object may reuse the memory of the old.
    t.entity(0).clientData(99);
    t.text.setText("AB");
    t.text.setFont(&font);
    t.text.setScale(1.0);
    // A move of 0.00005 counts as no change, whereas the 0.0002 further down is enough to rebuild.
    t.text.setPosition(MexPoint3d(0.00005f, 0, 0));
    t.text.setAlignment(GuiW4dText::LEFT);
    t.text.setSolid(false);
    t.text.buildMeshes();
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_EQ(t.entity(0).clientData(), 99u) << "the same entity";

    t.text.setSolid(true);
    EXPECT_EQ(t.entity(0).clientData(), 99u) << "marked only, not yet rebuilt";
    t.text.buildMeshes();
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_EQ(t.entity(0).clientData(), 0u);
    EXPECT_TRUE(t.text.solid());
    EXPECT_EQ(t.entity(0).physicalObject()->notSolid(), 0u);
    EXPECT_TRUE(t.entity(0).doNotLight());

    t.text.setPosition(MexPoint3d(0, 0.0002f, 0));
    t.text.buildMeshes();
    EXPECT_FLOAT_EQ(t.y(0), 8.0002f);
    // The new entity is both first child and without a sibling, so the parent holds nothing else.
    EXPECT_EQ(t.root.pFirstChild(), &t.entity(0)) << "the old entities are gone from the parent";
    EXPECT_EQ(t.entity(0).pNextSibling(), nullptr);
}

TEST_F(GuiW4dTextTest, GlyphsWithoutHeightOrTextureGetZeroOffsetAndUVs)
{
    const auto path = testsupport::workDir() / "flat.fnt";
    // The character has a display height of 6 but no height entry, and the font names no texture.
    // The offset of 3 would move the centre from 3 to 6 if it were applied.
    testsupport::writeFile(path, "general_info\n{\nfont_height 16\nspacing 0\n}\n"
                                 "character A\n{\nx 4\ny 2\nwidth 10\nheight_offset 3\ndisplay_height 6\n}\n");
    SysMetaFile::setUseMetaFile(false);
    GuiFont& font = *GuiFontManager::instance().font(SysPathName(path.string()));
    TextOnRoot t(font);
    t.text.setText("A");
    ASSERT_EQ(t.text.entities().size(), 1u);
    EXPECT_FLOAT_EQ(t.y(0), 3) << "half the display height, no height offset";
    const RenTTFPolygon& rectangle = t.entity(0).mesh(0).ttf(0);
    // All four corners are at 0 although the character has x 4 and y 2, as there is no texture
    // size to relate them to.
    for (std::uint16_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rectangle.vertexUV(i).x(), 0.0f) << i;
        EXPECT_EQ(rectangle.vertexUV(i).y(), 0.0f) << i;
    }
    EXPECT_EQ(t.entity(0).physicalObject()->notSolid(), 1u) << "not solid: never picked";
}
