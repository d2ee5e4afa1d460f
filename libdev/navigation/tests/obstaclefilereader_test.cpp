// The level navigation file: the demo level's file, and what each kind of item puts into the space.

#include "navigation/tests/routefixture.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilereader.hpp"
#include "navigation/obstacleshapes.hpp"
#include "navigation/routesearch.hpp"
#include "navigation/spacebody.hpp"

#include "base/usererror.hpp"
#include "maths/circle2d.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The bit that the word water in a level file sets. The tests compare whole masks with it, so a
// stray extra bit would fail them too.
constexpr std::uint32_t kWater = 1u << 10;

// Gives each test a fresh space of 100 by 100 and a way to feed it level text. Reading adds to the
// space, so several reads within one test build on one another.
class NavObstacleFileReaderTest : public testing::Test
{
protected:
    // Goes through a real file because the reader takes a path. Returns the reader's verdict and
    // leaves its messages in errors_, replacing those of the previous call.
    bool read(const std::string& text)
    {
        testsupport::writeFile("level.nav", text);
        // The capture has to be ended before another can begin, so the reader's result is kept and
        // returned after the output has been fetched.
        testing::internal::CaptureStderr();
        const bool ok = NavObstacleFileReader().read(SysPathName("level.nav"), *pSpace_);
        errors_ = testing::internal::GetCapturedStderr();
        return ok;
    }

    // The ordinary obstacles of the whole space.
    ctl_pvector<NavObstacle> obstacles() const
    {
        ctl_pvector<NavObstacle> found;
        // The corners are about 71 from the middle, so a radius of 200 covers the whole space.
        // Interior and disabled obstacles are left out of such a query.
        pSpace_->obstaclesInCircle(MexCircle2d(MexPoint2d(50, 50), 200.0f), nullptr, found);
        return found;
    }
    // Looked up at each call, since a test may replace pSpace_; a reference kept from before would
    // dangle.
    NavBeaconGraph& ground() { return pSpace_->impl().groundGraph(); }
    NavBeaconGraph& flying() { return pSpace_->impl().flyingGraph(); }

    // Before the space, which looks the interior bit up when it is made.
    bool defined_ = navtest::defineDemoAttributes();
    // Ground at 0.1 x + 10.
    std::unique_ptr<NavManager> pSpace_ = std::make_unique<NavManager>(
        new navtest::PlaneTerrain(MexAlignedBox2d(0.0f, 0.0f, 100.0f, 100.0f), 10.0f), new navtest::SeeAll, 10.0f,
        false);
    // Streamed into the assertions, so a level text that fails to parse shows the reader's own
    // message.
    std::string errors_;
};
} // namespace

TEST_F(NavObstacleFileReaderTest, TheDemoLevelHasItsYardPondHallAndBothGraphs)
{
    // The level's 20 x 20, on ground at 0.1 x, below the roof.
    pSpace_ = navtest::makeSpace(20.0f, 20.0f);
    // Taken before the read, so that any warning raised while loading the level shows up as a
    // difference.
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    const SysPathName path(
        (testsupport::demoDir() / "models" / "planets" / "greenvale" / "greenvale.nav").string());
    ASSERT_TRUE(NavObstacleFileReader().read(path, *pSpace_));
    // Every beacon lies on the level.
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings);
    EXPECT_FALSE(pSpace_->isInteriorLevel());
    // Five walls, the pond and two posts; the roof is seen only by the cover test.
    const auto found = obstacles();
    EXPECT_EQ(found.size(), 8u);
    std::size_t water = 0;
    std::size_t large = 0;
    for (const NavObstacle* pObstacle : found)
    {
        // Compares the whole mask, so an obstacle with water and some further bit would not be
        // counted.
        water += pObstacle->body()->attributes() == kWater ? 1 : 0;
        large += pObstacle->body()->large() ? 1 : 0;
    }
    EXPECT_EQ(water, 1u);
    EXPECT_EQ(large, 6u);
    EXPECT_EQ(ground().beacons().size(), 10u);
    EXPECT_EQ(ground().arcs().size(), 11u);
    EXPECT_EQ(flying().beacons().size(), 5u);
    EXPECT_EQ(flying().arcs().size(), 6u);

    // The hall's beacon is under its roof.
    pSpace_->update();
    // Compares two truth values, so it checks both ways: the beacon at (5, 15) must be covered and
    // the others must not. The flags are brought up to date by the update above.
    for (const NavBeacon* pBeacon : ground().beacons())
        EXPECT_EQ(pBeacon->covered, pBeacon->x() == 5.0f && pBeacon->y() == 15.0f) << *pBeacon;

    // The yard is reached through the gap in its wall.
    NavRouteSearch search(&ground(), ground().beacons()[0], ground().beacons()[8], 0.5f);
    search.run(10.0);
    EXPECT_EQ(search.state(), NavRouteSearch::REACHED);
    // Guards the subtractions below: size() is unsigned, and with fewer than three beacons size()
    // - 3 would wrap round to a huge index.
    ASSERT_GE(search.path().size(), 3u);
    // Read from the goal backwards, the route must come through beacons 6 and 7 in that order,
    // whichever way it took before them.
    EXPECT_EQ(search.path()[search.path().size() - 2], ground().beacons()[7]);
    EXPECT_EQ(search.path()[search.path().size() - 3], ground().beacons()[6]);
}

TEST_F(NavObstacleFileReaderTest, OnlyTheInteriorDeclarationMakesTheLevelAnInterior)
{
    EXPECT_TRUE(read("beacongraph ground\n{\nbeacon 1 at (10, 10) radius 1\n}\n"));
    EXPECT_FALSE(pSpace_->isInteriorLevel());
    // A second file read into the same space: it holds nothing but the declaration, and the beacon
    // of the first file stays.
    EXPECT_TRUE(read("interior_level\n"));
    EXPECT_TRUE(pSpace_->isInteriorLevel());
    EXPECT_EQ(ground().beacons().size(), 1u);
    EXPECT_TRUE(obstacles().empty());
    // Its beacons count as covered from the next update.
    pSpace_->update();
    EXPECT_TRUE(ground().beacons()[0]->covered);
}

TEST_F(NavObstacleFileReaderTest, ObstaclesTakeTheirShapeHeightsAttributesAndImportance)
{
    // One item of each kind, with minor and major set against what the size alone would give.
    ASSERT_TRUE(read("obstacles\n{\n"
                     // Ground 10 at x = 0: from 2 to 5 above it.
                     "circle\n{\ncentre (0, 50)\nradius 1\nheight 12 to 15\n}\n"
                     // Above the threshold of 3 but minor: not large; unmarked: large.
                     "circle\n{\ncentre (20, 20)\nradius 5\nheight 0 to 13\nminor\n}\n"
                     "circle\n{\ncentre (20, 80)\nradius 5\nheight 0 to 13\n}\n"
                     "circle\n{\ncentre (80, 80)\nradius 1\nheight 0 to 13\nmajor\n}\n"
                     "barrier\n{\nfrom (40, 40) to (40, 60)\nopen left\nheight 0 to 20\nminor\n}\n"
                     "polygon\n{\ncentre (60, 50)\nheight 5 to 20\nattributes water\nmajor\n"
                     "vertices\n{\nvertex a (0, 0)\nvertex b (4, 0)\nvertex c (4, 4)\nvertex d (0, 4)\n}\n"
                     "sub_polygons\n{\nconvex_polygon lower ( 0 1 2 )\nconvex_polygon upper ( 0 2 3 )\n}\n}\n"
                     "}\n"))
        << errors_;
    const auto found = obstacles();
    // Four circles, one barrier and two obstacles from the polygon, which makes one for each of
    // its sub-polygons.
    ASSERT_EQ(found.size(), 7u);
    // Finds a body by place, since the query's order is not relied on. The small radius gives the
    // probe some width, and the result is null where nothing stands.
    const auto at = [&found](float x, float y) -> const NavObstacleBody* {
        for (const NavObstacle* pObstacle : found)
            if (pObstacle->body()->overlapsCircle(MexCircle2d(MexPoint2d(x, y), 0.01f)))
                return pObstacle->body();
        return nullptr;
    };
    ASSERT_TRUE(at(0, 50));
    // Heights in the file are absolute: 12 - 10 = 2 and 15 - 10 = 5 above the ground of 10.
    EXPECT_FLOAT_EQ(at(0, 50)->bottomAboveGround(), 2.0f);
    EXPECT_FLOAT_EQ(at(0, 50)->topAboveGround(), 5.0f);
    EXPECT_FALSE(at(20, 20)->large());
    EXPECT_TRUE(at(20, 80)->large());
    // The radius of 1 is below the threshold, so this comes from the word major.
    EXPECT_TRUE(at(80, 80)->large());
    // Its length of 20 would make it large; minor takes that back.
    EXPECT_FALSE(at(40, 50)->large());
    // The cast holds because only the barrier stands at (40, 50). Open left in the file becomes
    // side 1.
    EXPECT_EQ(static_cast<const NavBarrierObstacleBody*>(at(40, 50))->side(), 1);

    // The two halves of the square, each moved by the centre, with the item's heights and bits.
    const NavObstacleBody* pLower = at(63, 51);
    const NavObstacleBody* pUpper = at(61, 53);
    ASSERT_TRUE(pLower && pUpper);
    EXPECT_NE(pLower, pUpper);
    for (const NavObstacleBody* pHalf : {pLower, pUpper})
    {
        EXPECT_EQ(pHalf->attributes(), kWater);
        EXPECT_TRUE(pHalf->large());
        // From 5 to 20 makes 15, and both halves have the item's full height.
        EXPECT_FLOAT_EQ(pHalf->top() - pHalf->bottom(), 15.0f);
        // The reader hands its handles to the bodies, so they are deleted along with the space and
        // no test has to do it.
        EXPECT_TRUE(pHalf->ownsHandle());
    }
    EXPECT_EQ(static_cast<const NavPolygonObstacleBody*>(pLower)->polygon().nVertices(), 3u);
}

TEST_F(NavObstacleFileReaderTest, BeaconsGoToTheGraphTheirSectionNamesAndArcsCountFromItsFirstBeacon)
{
    // Section names are matched with their case: Flying with a capital is not the flying graph,
    // and its beacons go to the ground graph, as those of the section called more do.
    ASSERT_TRUE(read("beacongraph Flying\n{\nbeacon 1 at (10, 10) radius 1\nbeacon 2 at (20, 10) radius 1\n"
                     "arc 1 2 one-way\n}\n"
                     "beacongraph flying\n{\nbeacon 1 at (10, 50) radius 3\nbeacon 2 at (50, 50) radius 3\n"
                     "arc 2 1\n}\n"
                     // A second ground section: its arc joins the ground graph's first two beacons.
                     "beacongraph more\n{\nbeacon 1 at (10, 90) radius 1\nbeacon 2 at (20, 90) radius 1\n"
                     "arc 1 2\n}\n"))
        << errors_;
    // Two beacons from Flying and two from more.
    ASSERT_EQ(ground().beacons().size(), 4u);
    ASSERT_EQ(flying().beacons().size(), 2u);
    ASSERT_EQ(ground().arcs().size(), 2u);
    for (const NavBeaconArc* pArc : ground().arcs())
    {
        // Arc numbers are not relative to their section. The arc in more says 1 2 and joins the
        // first two beacons of the graph, not the two just added.
        EXPECT_EQ(pArc->first(), ground().beacons()[0]);
        EXPECT_EQ(pArc->second(), ground().beacons()[1]);
    }
    ASSERT_EQ(flying().arcs().size(), 1u);
    // Arc 2 1 keeps its written direction, so its first end is the second beacon.
    EXPECT_EQ(flying().arcs()[0]->first(), flying().beacons()[1]);

    // One-way arcs are used both ways.
    NavRouteSearch back(&ground(), ground().beacons()[1], ground().beacons()[0], 0.5f);
    back.run(10.0);
    EXPECT_EQ(back.state(), NavRouteSearch::REACHED);
}

TEST_F(NavObstacleFileReaderTest, WhatCameBeforeAnErrorStaysAndAMissingFileAddsNothing)
{
    // Beacon numbers must run on without a gap: after 1 the reader expects 2 and stops at 3.
    EXPECT_FALSE(read("beacongraph ground\n{\nbeacon 1 at (10, 10) radius 1\nbeacon 3 at (20, 10) radius 1\n}\n"));
    EXPECT_NE(errors_.find("Beacon index out of sequence"), std::string::npos) << errors_;
    // Nothing is rolled back: beacon 1 stays, and the one with the wrong number is not added.
    EXPECT_EQ(ground().beacons().size(), 1u);
    // The read fails before anything is added, so the counts are those left by the read above.
    EXPECT_FALSE(NavObstacleFileReader().read(SysPathName("no/such/level.nav"), *pSpace_));
    EXPECT_EQ(ground().beacons().size(), 1u);
    EXPECT_TRUE(obstacles().empty());
}

// A polygon that cannot be used costs a warning, not the file: the read still succeeds and the
// next sub-polygon is made.
TEST_F(NavObstacleFileReaderTest, ANonConvexPolygonMakesNoObstacleAndIsReported)
{
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    // Both sub-polygons pick from one vertex list. The first takes all five, with the dent at (15,
    // 12); the second skips that vertex and gets a plain square, listed clockwise.
    EXPECT_TRUE(read("obstacles\n{\npolygon\n{\nheight 0 to 20\n"
                     "vertices\n{\nvertex a (10, 10)\nvertex b (20, 10)\nvertex c (15, 12)\nvertex d (20, 20)\n"
                     "vertex e (10, 20)\n}\n"
                     "sub_polygons\n{\nconvex_polygon dent ( 0 1 2 3 4 )\nconvex_polygon cw ( 4 3 1 0 )\n}\n}\n}\n"));
    // One warning, for the dented outline; the reversed winding raises none.
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
    // The clockwise one is turned round.
    EXPECT_EQ(obstacles().size(), 1u);
}
