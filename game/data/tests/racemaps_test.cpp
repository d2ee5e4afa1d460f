// The race maps file: the race variants of a name by its ending, and the rows of the demo's file.
#include "game/data/racemaps.hpp"
#include "game/data/tests/datafixture.hpp"
#include "game/data/tests/modelfixture.hpp"

#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include <gtest/gtest.h>

using gdtest::DataTest;

TEST(VLPhysRaceMaps, TheRaceDigitStandsBeforeTheFirstEndingThatMatches)
{
    // The race digit takes the place of the one character before the ending, whatever it is:
    // banner3.bmp becomes banner1.bmp, and x_ba1.tga loses its x. A name with no known ending is
    // dropped, and the digit stands alone.
    const struct
    {
        const char* name;
        const char* first;
        const char* last;
    } cases[] = {
        {"orc1_b.bmp", "orc1_b.bmp", "orc8_b.bmp"},
        {"banner3.bmp", "banner1.bmp", "banner8.bmp"},
        {"flag2_bt.bmp", "flag1_bt.bmp", "flag8_bt.bmp"},
        {"roof1_bc.bmp", "roof1_bc.bmp", "roof8_bc.bmp"},
        {"x_ba1.tga", "1_ba1.tga", "8_ba1.tga"}, // "_ba1.tga", not "_a1.tga"
        {"cloak5_ba.tga", "cloak1_ba.tga", "cloak8_ba.tga"},
        {"cape1_a1.tga", "cape1_a1.tga", "cape8_a1.tga"},
        {"cape1_a.tga", "cape1_a.tga", "cape8_a.tga"},
        {"shield1.tga", "shield1.tga", "shield8.tga"},
        {"notexture", "1", "8"},
        {"_b.bmp", "_1.bmp", "_8.bmp"}, // no race digit before "_b.bmp": ".bmp" counts
        {"", "1", "8"},
    };
    for (const auto& c : cases)
    {
        const auto names = vlPhysRaceTextureNames(c.name);
        // Index 0 is race 1 and index 7 is race 8.
        EXPECT_EQ(names[0], c.first) << c.name;
        EXPECT_EQ(names[7], c.last) << c.name;
    }
    EXPECT_EQ(vlPhysRaceTextureNames("orc1_b.bmp")[3], "orc4_b.bmp");
}

TEST_F(DataTest, TheDemoRaceMapGivesTheGoblinsEightVariants)
{
    // Declared before the rows so that it is there when their textures are made and outlives them.
    gdtest::HeadlessDevice device;
    const std::vector<VLPhysRaceMapRow> rows = vlPhysReadRaceMaps(gdtest::demoData("data/racemaps.dat"));
    ASSERT_EQ(rows.size(), 1u);
    for (int race = 0; race < 8; ++race)
    {
        EXPECT_FALSE(rows[0][race].isNull()) << race;
        EXPECT_EQ(rows[0][race], RenTexManager::instance().createTexture("goblin" + std::to_string(race + 1) + ".tga"));
    }
    // Without this the loop would also pass if every name gave one and the same texture.
    EXPECT_NE(rows[0][0], rows[0][1]);

    // The comment and the blank line give no row. The first name matches the demo's row once in
    // lower case.
    const auto path = gdtest::writeData("maps.dat", "// none\nGoblin1.TGA extra words\n\nstone_b.tga\n");
    const std::vector<VLPhysRaceMapRow> two = vlPhysReadRaceMaps(path);
    ASSERT_EQ(two.size(), 2u) << "one row a line, first token only, in lower case";
    EXPECT_EQ(two[0][4], rows[0][4]);
    EXPECT_TRUE(vlPhysReadRaceMaps(gdtest::writeData("empty.dat", "")).empty());
    // A missing file gives no rows, just like an empty one.
    EXPECT_TRUE(vlPhysReadRaceMaps(SysPathName("no/such/file.dat")).empty());
}
