// Sphere slices, the shape table and the place-of-power shapes file.

#include "navigation/tests/navfixture.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/shapefilereader.hpp"
#include "navigation/shapetable.hpp"
#include "navigation/sphereslice.hpp"

#include "maths/point3d.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The ground rises by 0.1 per unit of x, and the slice is the cap of a sphere set on a base height
// of its own. Inside the circle the cap replaces the ground's height and normal; outside it the
// ground is unchanged.
TEST(NavSphereSliceTest, TheSliceRaisesTheGroundInsideItsCircle)
{
    const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
    NavTerrain& terrain = pSpace->terrain();
    // Base 2 above the ground's 4.0 at x = 40.
    const NavSphereSlice slice(*pSpace, MexPoint3d(40.0f, 40.0f, 6.0f), 1.0f, 3.0f);
    // The sphere follows from the cap's height 1 and radius 3: (3 * 3 + 1 * 1) / (2 * 1) = 5. Its
    // centre thus lies 4 below the base.
    EXPECT_FLOAT_EQ(slice.sphereRadius(), 5.0f);
    MexVec3 normal;
    EXPECT_FLOAT_EQ(terrain.height(40.0f, 40.0f, &normal), 7.0f);
    EXPECT_EQ(normal, MexVec3(0.0f, 0.0f, 1.0f));
    // At the rim, 3 from the centre, the cap is back at its base height: sqrt(25 - 9) - 4 + 6 = 6.
    EXPECT_NEAR(terrain.height(40.0f, 43.0f, &normal), 6.0f, 1e-5);
    // At the rim the sphere's normal: (0, 3, 4) / 5.
    EXPECT_NEAR(normal.y(), 0.6f, 1e-6);
    EXPECT_NEAR(normal.z(), 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(terrain.height(43.1f, 40.0f), 4.31f);
    // Half way out: sqrt(25 - 2.25) - 4 + 6.
    EXPECT_NEAR(terrain.height(41.5f, 40.0f), std::sqrt(22.75f) + 2.0f, 1e-5);
    float height = 0.0f;
    EXPECT_FALSE(slice.heightAt(40.0f, 43.01f, &height, nullptr));
    // Either result may be left out by passing null; the return value still tells whether the
    // point is inside the circle.
    EXPECT_TRUE(slice.heightAt(40.0f, 40.0f, nullptr, nullptr));
}

// A slice enters itself in the grid when it is made and takes itself out when it is deleted, so
// height queries cannot meet one that is gone.
TEST(NavSphereSliceTest, ASliceIsFiledInTheCellsUnderItsCircleUntilDeleted)
{
    const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
    const NavSpaceGrid& grid = pSpace->impl().grid();
    // Cells of 6.25: a circle of radius 3 at (10, 10) covers columns and rows 1 and 2.
    auto pSlice = std::make_unique<NavSphereSlice>(*pSpace, MexPoint3d(10.0f, 10.0f, 0.0f), 1.0f, 3.0f);
    int filed = 0;
    for (int row = 0; row < grid.side(); ++row)
        for (int column = 0; column < grid.side(); ++column)
        {
            const NavGridCell& cell = grid.finestLevel().cell(column, row);
            // A cell without slices may have no list at all, so the pointer is tested before the
            // list is.
            if (cell.bumps() && !cell.bumps()->empty())
            {
                ++filed;
                // The circle spans 7 to 13 on both axes; 7 / 6.25 is 1.12 and 13 / 6.25 is 2.08,
                // which gives cells 1 and 2.
                EXPECT_TRUE(column >= 1 && column <= 2 && row >= 1 && row <= 2) << column << ", " << row;
            }
        }
    EXPECT_EQ(filed, 4);
    EXPECT_EQ(pSpace->impl().heightRegions().size(), 1u);
    pSlice.reset();
    // After the deletion the cell keeps its list, now empty, so it can be read here without a test
    // for null.
    EXPECT_TRUE(grid.cellAt(10.0f, 10.0f)->bumps()->empty());
    EXPECT_TRUE(pSpace->impl().heightRegions().empty());
    EXPECT_FLOAT_EQ(pSpace->terrain().height(10.0f, 10.0f), 1.0f);
}

// Names are compared with their case, so "hill" and "Hill" are different shapes. A second "hill"
// is accepted by the table but does not replace the first.
TEST(NavShapeTableTest, MakeTakesTheFirstShapeOfTheNameAndNothingForAnUnknownOne)
{
    const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
    NavShapeTable table;
    table.add("hill", 1.0f, 3.0f);
    table.add("Hill", 4.0f, 8.0f);
    table.add("hill", 2.0f, 5.0f);
    EXPECT_TRUE(table.contains("hill"));
    EXPECT_TRUE(table.contains("Hill"));
    EXPECT_FALSE(table.contains("HILL"));
    // make returns a plain pointer that the caller has to own. The height of 1 and radius of 3
    // show that the first entry was used, not the later one with 2 and 5.
    const std::unique_ptr<NavSphereSlice> pSlice(table.make("hill", *pSpace, MexPoint3d(50.0f, 50.0f, 5.0f)));
    ASSERT_NE(pSlice, nullptr);
    EXPECT_FLOAT_EQ(pSlice->height(), 1.0f);
    EXPECT_FLOAT_EQ(pSlice->sliceRadius(), 3.0f);
    EXPECT_FLOAT_EQ(pSlice->centre().z(), 5.0f);
    // An unknown name gives null and must not leave a slice in the space, which the count of one
    // region confirms.
    EXPECT_EQ(table.make("dune", *pSpace, MexPoint3d(50.0f, 50.0f, 5.0f)), nullptr);
    EXPECT_EQ(pSpace->impl().heightRegions().size(), 1u);
}

namespace
{
struct ShapeRead
{
    bool ok;
    std::string errors;
};

// Puts the text in a file and reads it into the caller's table, which keeps whatever was added
// before an error. The reader reports on the error stream, so that is captured around the read and
// returned with the result.
ShapeRead readShapes(const std::string& text, NavShapeTable& table)
{
    // Makes the reader take the plain file that is written next.
    SysMetaFile::setUseMetaFile(false);
    testsupport::writeFile("popshapes.dat", text);
    NavShapeFileReader reader;
    testing::internal::CaptureStderr();
    const bool ok = reader.read(SysPathName("popshapes.dat"), table);
    return {ok, testing::internal::GetCapturedStderr()};
}
} // namespace

TEST(NavShapeFileReaderTest, TheDemoFileGivesItsShapesInOrder)
{
    SysMetaFile::setUseMetaFile(false);
    NavShapeTable table;
    NavShapeFileReader reader;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(reader.read(SysPathName((testsupport::demoDir() / "data" / "popshapes.dat").string()), table));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(table.shapes().size(), 3u);
    EXPECT_EQ(table.shapes()[0].name, string("knoll"));
    EXPECT_FLOAT_EQ(table.shapes()[0].height, 1.0f);
    EXPECT_FLOAT_EQ(table.shapes()[0].radius, 3.0f);
    EXPECT_EQ(table.shapes()[2].name, string("barrow"));
    EXPECT_FLOAT_EQ(table.shapes()[2].height, 0.75f);
    EXPECT_FLOAT_EQ(table.shapes()[2].radius, 9.0f);
}

// Height is given twice, first 1 and then 2, and the second value stays. The shape's name is kept
// as written, although the keywords match in any mixture of cases.
TEST(NavShapeFileReaderTest, KeywordsIgnoreCaseNamesKeepItAndALaterLineWins)
{
    NavShapeTable table;
    const ShapeRead read = readShapes("SPHERE_Slice Crown\n{\n Height 1\n RADIUS 4\n height 2\n}\n", table);
    EXPECT_TRUE(read.ok) << read.errors;
    ASSERT_EQ(table.shapes().size(), 1u);
    EXPECT_EQ(table.shapes()[0].name, string("Crown"));
    EXPECT_FLOAT_EQ(table.shapes()[0].height, 2.0f);
    EXPECT_FLOAT_EQ(table.shapes()[0].radius, 4.0f);
}

// Each bad block stands between two good ones. The first must be in the table afterwards and the
// last must not, which shows that reading stops at the error instead of skipping the block.
TEST(NavShapeFileReaderTest, TheFirstBadBlockStopsTheFileAndEarlierShapesStay)
{
    const std::string good = "sphere_slice first\n{\nheight 1\nradius 3\n}\n";
    const std::string after = "sphere_slice never\n{\nheight 1\nradius 3\n}\n";
    // A missing height or radius fails like one of 0, and so does a word in place of the number.
    // The radius must exceed the height, so 2 and 2 are refused. A line with too many or too few
    // items is caught before its value matters.
    const struct
    {
        const char* pBlock;
        const char* pMessage;
    } cases[] = {
        {"sphere_slice flat\n{\nheight 2\nradius 2\n}\n", "Radius greater than height required"},
        {"sphere_slice flat\n{\nradius 2\n}\n", "Height greater than zero required"},
        {"sphere_slice flat\n{\nheight 0\nradius 2\n}\n", "Height greater than zero required"},
        {"sphere_slice flat\n{\nheight 1\n}\n", "Radius greater than height required"},
        {"sphere_slice flat\n{\nheight one\nradius 2\n}\n", "Height greater than zero required"},
        {"sphere_slice flat\n{\nwidth 1\n}\n", "Unrecognised keyword\n"},
        {"sphere_slice flat\n{\nheight 1 2\n}\n", "2 items expected"},
        {"sphere_slice\n{\nheight 1\nradius 2\n}\n", "2 items expected"},
        {"sphere_slice flat\nheight 1\n", "Line containing only '{' expected"},
        // Unclosed, the block runs into the next one.
        {"sphere_slice flat\n{\nheight 1\nradius 3\n", "Unrecognised keyword\n"},
        {"cone flat\n", "Unrecognised keyword: cone"},
    };
    for (const auto& c : cases)
    {
        NavShapeTable table;
        const ShapeRead read = readShapes(good + c.pBlock + after, table);
        EXPECT_FALSE(read.ok) << c.pBlock;
        // Looks for a part of the output, since the reader may print more around the message.
        EXPECT_NE(read.errors.find(c.pMessage), std::string::npos) << c.pBlock << ": " << read.errors;
        ASSERT_EQ(table.shapes().size(), 1u) << c.pBlock;
        EXPECT_EQ(table.shapes()[0].name, string("first"));
    }
}

// A file that cannot be opened is reported by the return value alone, so a caller that needs a
// message has to give its own.
TEST(NavShapeFileReaderTest, AMissingFileFailsWithoutMessages)
{
    SysMetaFile::setUseMetaFile(false);
    NavShapeTable table;
    NavShapeFileReader reader;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.read(SysPathName("no/popshapes.dat"), table));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(table.shapes().empty());
    // An empty file is read whole; one that ends inside a block is not.
    EXPECT_TRUE(readShapes("", table).ok);
    // Here nothing follows the open block, so the end of the file is met where '}' is due. With
    // another block behind it, that block's first line would be taken for an unknown keyword
    // instead.
    const ShapeRead unclosed = readShapes("sphere_slice open\n{\nheight 1\nradius 3\n", table);
    EXPECT_FALSE(unclosed.ok);
    EXPECT_NE(unclosed.errors.find("Line containing only '}' expected"), std::string::npos) << unclosed.errors;
    // The open block had a valid height and radius, yet nothing was added: a shape enters the
    // table only once its block is closed.
    EXPECT_TRUE(table.shapes().empty());
}
