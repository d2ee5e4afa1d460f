/*
 * Checks the font manager singleton: its table of named colours, and its fonts, which are kept per
 * path. The font test writes a small font file into the test work folder, loads it through the
 * manager and reads the glyph metrics back. It counts the manager's fonts, so it needs a manager
 * that holds none when it starts, and it clears the manager at its end.
 */
#include "gui/font.hpp"
#include "gui/fontmanager.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

namespace
{
SysPathName writeFont(const std::string& name, const std::string& text)
{
    const auto path = testsupport::workDir() / name;
    testsupport::writeFile(path, text);
    return SysPathName(path.string());
}
} // namespace

TEST(GuiFontManagerTest, BuiltInColoursStayAndNewNamesAreAdded)
{
    GuiFontManager& manager = GuiFontManager::instance();
    for (const char* name : {"black", "white", "red", "green", "blue", "yellow", "magenta", "cyan"})
        EXPECT_TRUE(manager.hasColour(name)) << name;
    // An existing name keeps its colour: red is still (1, 0, 0) afterwards, not the blue passed
    // here.
    manager.addColour("red", RenColour(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(manager.colour("red").r(), 1.0f);
    EXPECT_FLOAT_EQ(manager.colour("red").b(), 0.0f);
    EXPECT_FALSE(manager.hasColour("r1"));
    // Names are case-sensitive.
    EXPECT_FALSE(manager.hasColour("Red"));
    manager.addColour("r1", RenColour(0.5f, 0, 0, 1));
    EXPECT_FLOAT_EQ(manager.colour("r1").r(), 0.5f);
}

TEST(GuiFontManagerTest, FontsAreReadOncePerPathAndGlyphsFollowTheirBlocks)
{
    SysMetaFile::setUseMetaFile(false);
    const SysPathName path = writeFont("small.fnt", "general_info\n{\nfont_height 16\nspace_width 6\nspacing 100\n}\n"
                                                    "character V\n{\nwidth 20\nheight 16\nspacing A 5\n}\n"
                                                    "character W\n{\ndisplay_width 7\nwidth 20\nheight_offset 2\n}\n"
                                                    "other\ncharacter X\n{\nwidth 3\ndisplay_width 9\n}\n");
    GuiFontManager& manager = GuiFontManager::instance();
    GuiFont* pFont = manager.font(path);
    ASSERT_NE(pFont, nullptr);
    // The same path gives the same object, so the count below stays at 1.
    EXPECT_EQ(manager.font(path), pFont);
    EXPECT_EQ(manager.nFonts(), 1u);
    EXPECT_EQ(pFont->fontHeight(), 16);
    EXPECT_EQ(pFont->spaceWidth(), 6);
    const GuiFontCharacter* pV = pFont->character('V');
    ASSERT_NE(pV, nullptr);
    // V has no display_width, so its width of 20 stands in; W's display_width of 7 wins over its
    // width of 20.
    EXPECT_EQ(pV->displayWidth(), 20);
    EXPECT_EQ(pV->displayHeight(), 16);
    EXPECT_EQ(pV->spacingAfter('A'), 5);
    // V lists a spacing only for A; B falls back to the general spacing of 100.
    EXPECT_EQ(pV->spacingAfter('B'), 100);
    EXPECT_EQ(&pV->material(), &pFont->mainMaterial());
    EXPECT_EQ(pFont->character('W')->displayWidth(), 7);
    EXPECT_EQ(pFont->character('W')->heightOffset(), 2);
    EXPECT_EQ(pFont->character('X')->displayWidth(), 9);
    EXPECT_FALSE(pFont->hasCharacter('A'));

    // Another spelling of the path is another font; a missing file gives a font without glyphs.
    GuiFont* pMissing = manager.font(SysPathName("no/such.fnt"));
    EXPECT_NE(pMissing, pFont);
    EXPECT_FALSE(pMissing->hasCharacter('V'));
    manager.clear();
    EXPECT_EQ(manager.nFonts(), 0u);
}
