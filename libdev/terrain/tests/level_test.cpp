// The level: the demo planet's domains, portals, tiles and queries; the level description's
// header and tile lines; the pre-processed file written, read back, rebuilt and kept.

#include "terrainfixture.hpp"

#include "terrain/impl/terrainimpl.hpp"
#include "terrain/tile.hpp"
#include "terrain/tiledata.hpp"

#include "base/allocator.hpp"
#include "maths/eulerangles.hpp"
#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/domain.hpp"
#include "world/light.hpp"
#include "world/portal.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/shadow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace
{
// A domain's list also holds portals that lead from its neighbours, so one portal can turn up in
// two lists. Collecting the pointers in a set counts it once: the four inner edges of a 2 by 2
// level give 4.
std::size_t portalCount(const LevelInGame& level)
{
    std::set<const W4dPortal*> portals;
    for (std::uint32_t r = 0; r < level.rows(); ++r)
        for (std::uint32_t c = 0; c < level.columns(); ++c)
            for (const W4dPortal* pPortal : level.domain(int(c), int(r))->portals())
                portals.insert(pPortal);
    return portals.size();
}

std::string nameOf(const W4dEntity& entity)
{
    return entity.name().text().c_str();
}

// A level description of one row of flat tiles in the demo planet's folder.
void writePlanet(const std::string& name, const std::string& text)
{
    // The file goes beside the demo planet's own description in the work folder, so that a model
    // path such as tiles\flat.lod finds the copied tiles.
    testsupport::writeFile(testsupport::workDir() / "models/planets/greenvale" / name, text);
}

// The header up to its fourth line. Optional header lines, where a test has them, go between this
// and the first tile.
const char* const HEADER_1x1 = "TILES 1 1\nTILE_SIZE 10\nCELLS 10 10\nEXTENT -5 -5 5 5\n";
// Flat at 4, a height that differs from the 0 of a tile without a model, so one height query tells
// whether these lines were read in their places.
const char* const FLAT_TILE = "ROTATION 0\nHEIGHT 4\nMODEL tiles\\flat.lod\n";
} // namespace

class LevelTest : public TerrainFixture
{
};

TEST_F(LevelTest, TheDemoPlanetHasFourDomainsJoinedByFourPortals)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    ASSERT_TRUE(level.hasTerrain());
    EXPECT_EQ(level.columns(), 2u);
    EXPECT_EQ(level.rows(), 2u);
    EXPECT_EQ(level.cellColumns(), 11);
    EXPECT_DOUBLE_EQ(level.xLength(), 20.0);
    EXPECT_FLOAT_EQ(level.minimumHeight(), -1.0f);
    EXPECT_EQ(portalCount(level), 4u);
    // The first digit of a name is the column and the second the row, while this table is indexed
    // by row first.
    const char* names[2][2] = {{"domain00", "domain10"}, {"domain01", "domain11"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
        {
            W4dDomain* pDomain = level.domain(c, r);
            EXPECT_EQ(nameOf(*pDomain), names[r][c]);
            EXPECT_EQ(pDomain->pParent(), &sceneRoot());
            EXPECT_EQ(level.tile(c, r)->pParent(), pDomain);
            // The point is off the tile's centre, 3 along x and 7 along y, so a mix-up of the two
            // axes or of row and column has a chance to show.
            EXPECT_EQ(level.domainAt(MexPoint3d(c * 10.0f + 3.0f, r * 10.0f + 7.0f, 0.0f)), pDomain);
        }
    EXPECT_EQ(level.terrainRoot().pFirstChild(), nullptr) << "the level's own root keeps nothing";
    EXPECT_EQ(scene().domainFinder(), level.domainFinder());
    // The portal from the raised grass to the turned slope stands on the grass's edge, at 2.
    for (const W4dPortal* pPortal : level.domain(0, 1)->portals())
    {
        // The list also holds portals that start in a neighbour; the height is checked just for
        // those that start here.
        if (pPortal->fromDomain() == level.domain(0, 1))
        {
            EXPECT_FLOAT_EQ(pPortal->aperture().vertex(0).z(), 2.0f);
        }
    }
    EXPECT_TRUE(fs::exists(PERSISTED)) << "reading the text writes the pre-processed file";
    ASSERT_EQ(level.artifactFiles().size(), 1u);
    // The folder steps stay in the path as they were joined; nothing shortens them.
    EXPECT_EQ(std::string(level.artifactFiles()[0].pathname().c_str()), "models\\planets\\greenvale\\..\\..\\props.enf");
}

TEST_F(LevelTest, HeightsOfGrassSlopeAndTheClampedEdges)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    struct Probe
    {
        float x, y, height;
    };
    const Probe probes[] = {
        {5, 5, 0},        // grass
        {5, 15, 2},       // grass at offset 2
        {12.5f, 5, 0.75f}, // the slope rises 0.3 a unit along x
        {19, 3, 2.7f},
        {12.5f, 15, 2.25f}, // turned half round, it falls along x
        {-3, 5, 0},       // clamped onto the level
        {20, 5, 3},       // x at the width is kept and falls into the last column
        {25, 5, 3},
    };
    for (const Probe& p : probes)
        EXPECT_NEAR(level.terrainHeight(p.x, p.y), p.height, 1e-4) << p.x << ", " << p.y;
    // Columns are clamped like heights: 20 / 10 would be column 2, which does not exist, so the
    // right edge belongs to column 1, and -3 belongs to column 0.
    EXPECT_EQ(level.tileColumn(MexPoint3d(20, 0, 0)), 1);
    EXPECT_EQ(level.tileColumn(MexPoint3d(-3, 0, 0)), 0);
    MexVec3 normal;
    level.terrainHeight(12.5f, 5.0f, &normal);
    // The slope is the plane z = 0.3x, whose upward normal is (-0.3, 0, 1) divided by its length,
    // the root of 1 + 0.09.
    EXPECT_NEAR(normal.x(), -0.3f / std::sqrt(1.09f), 1e-4);
    EXPECT_NEAR(normal.y(), 0.0f, 1e-4);
    EXPECT_NEAR(normal.z(), 1.0f / std::sqrt(1.09f), 1e-4);
    // The level's bounds have a tolerance of just under 0.0001: a point 0.00009 outside still
    // counts as inside, one 0.0001 outside does not.
    EXPECT_FALSE(level.contains(MexPoint3d(-0.0001f, 5, 0)));
    EXPECT_TRUE(level.contains(MexPoint3d(-0.00009f, 5, 0)));
    EXPECT_TRUE(level.contains(MexPoint3d(20.00009f, 19, 0)));

    // A line straight down onto the slope, and one across the level above everything.
    float distance = 0.0f;
    // The distance is measured from the line's first point: from z = 10 down to the slope's 0.75
    // it is 9.25.
    ASSERT_TRUE(level.intersectsTerrain(MexLine3d(MexPoint3d(12.5f, 5, 10), MexPoint3d(12.5f, 5, -10)), &distance));
    EXPECT_NEAR(distance, 10.0f - 0.75f, 1e-3);
    // At 5 the line passes over the highest ground, which is 3, from corner to corner of the
    // level.
    EXPECT_FALSE(level.intersectsTerrain(MexLine3d(MexPoint3d(1, 1, 5), MexPoint3d(19, 19, 5)), &distance));
    // Rising from the grass into the slope.
    ASSERT_TRUE(level.intersectsTerrain(MexLine3d(MexPoint3d(5, 5, 1.5f), MexPoint3d(19, 5, 1.5f)), &distance));
    EXPECT_NEAR(distance, 10.0f, 1e-3) << "the slope reaches 1.5 at x = 15";
}

TEST_F(LevelTest, HeightDomainAndExtentQueriesAllocateNothing)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    // One query is made before the arena is set, so that whatever a first call may set up is not
    // counted against the loop.
    level.terrainHeight(1, 1);
    BaseAllocationArena arena(4096, 4096);
    baseSetAllocationArena(&arena);
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        // x runs from -1 to 20.6 and y from -1 to 21, so the points also fall outside the level on
        // each side and take the clamped path. 37 and 41 share no factor, so the 1000 pairs are
        // all different.
        const float x = float(i % 37) * 0.6f - 1.0f;
        const float y = float(i % 41) * 0.55f - 1.0f;
        MexVec3 normal;
        sum += level.terrainHeight(x, y, &normal) + normal.z();
        sum += level.domainAt(MexPoint3d(x, y, 0)) ? 1.0f : 0.0f;
        sum += float(level.xLength() + level.yLength()) + (level.contains(MexPoint3d(x, y, 0)) ? 1.0f : 0.0f);
    }
    // The arena is a local object, so it has to be taken back before the test returns; its counts
    // are read afterwards.
    baseTakeAllocationArena();
    EXPECT_EQ(arena.blocksInUse(), 0u);
    EXPECT_EQ(arena.wordsInUse(), 0u);
    // Using the sum keeps the results of the queries needed, so the loop cannot be dropped as dead
    // code.
    EXPECT_GT(sum, 0.0f);
}

// The model stands at 2.5 in a domain that starts at x = 10, so its shadow falls on the slope at x
// = 12.5, where the ground is 0.75. The offset of 0.05 goes along the slope's normal and not
// straight up, which moves the shadow slightly towards lower x as well.
TEST_F(LevelTest, AShadowProjectedOnTheTerrainLiesJustAboveTheSlope)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    LevelInGameTerrainQuery query(&level);
    sceneRoot().terrainQuery(&query);
    W4dEntity* pModel = new W4dEntity(level.domain(1, 0), MexTransform3d(MexPoint3d(2.5f, 5.0f, 4.0f)));
    W4dShadowTerrainProjected* pShadow = new W4dShadowTerrainProjected(pModel, 0.05f);
    pShadow->update();
    const MexPoint3d at = pShadow->globalTransform().position();
    const float n = std::sqrt(1.09f);
    EXPECT_NEAR(at.x(), 12.5f - 0.05f * 0.3f / n, 1e-4);
    EXPECT_NEAR(at.y(), 5.0f, 1e-4);
    EXPECT_NEAR(at.z(), 0.75f + 0.05f / n, 1e-4);
    // The root outlives this test's body but the query does not, so the root must let go of it
    // here.
    sceneRoot().clearTerrainQuery();
}

// The small light reaches from 3 to 7 on both axes and stays within its tile. The large one at (8,
// 8) with range 6 crosses both inner edges at 10 and also the corner, about 2.83 away, so it marks
// the three other domains. Its own domain is not among the marked ones.
TEST_F(LevelTest, ABoundedLightMarksTheOtherDomainsItsSphereReaches)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    W4dPointLight* pSmall = new W4dPointLight(level.domain(0, 0), MexPoint3d(5, 5, 1), RenColour(1, 1, 1), 2.0f);
    level.domainFinder()->assign(&sceneRoot(), pSmall);
    EXPECT_FALSE(pSmall->hasIntersectingDomains());
    W4dPointLight* pLarge = new W4dPointLight(level.domain(0, 0), MexPoint3d(8, 8, 1), RenColour(1, 1, 1), 6.0f);
    level.domainFinder()->assign(&sceneRoot(), pLarge);
    EXPECT_EQ(pLarge->intersectingDomains().size(), 3u);
    EXPECT_FALSE(pLarge->isIntersecting(level.domain(0, 0)));
    EXPECT_TRUE(pLarge->isIntersecting(level.domain(1, 1)));
}

TEST_F(LevelTest, TheOptionalHeaderLinesAreTriedInTheirOrder)
{
    struct Case
    {
        const char* optional;
        float height;
        const char* why;
    };
    const Case cases[] = {
        {"", 4.0f, "the first tile right after line 4"},
        {"GRAVITY 9.81\n", 4.0f, "the gravity line skipped"},
        {"BACKGROUND_FILE sky.tga\nGRAVITY 9.81\nMIN_MACHINE_HEIGHT -3\n", 4.0f, "all three"},
        // Out of order the background line is read as the tile's first line: the height comes from
        // "ROTATION 0" and the model from "HEIGHT 4", which names no file.
        {"GRAVITY 9.81\nBACKGROUND_FILE 7\n", 0.0f, "gravity before the background"},
    };
    for (const Case& c : cases)
    {
        // Each round overwrites the same file, which is why the level is loaded from the text: a
        // pre-processed file kept from the round before would answer with the old contents.
        writePlanet("case.psf", std::string(HEADER_1x1) + c.optional + FLAT_TILE);
        LevelInGame& level = load(TERRAIN_PARSE_TEXT, "models\\planets\\greenvale\\case.psf");
        EXPECT_FLOAT_EQ(level.terrainHeight(5, 5), c.height) << c.why;
        // A tile whose model cannot be found still exists but has no triangles, and of these cases
        // that is the one with height 0.
        EXPECT_EQ(level.tile(0, 0)->data().triangles().empty(), c.height == 0.0f) << c.why;
    }
    // Read from the last case, which has no minimum height line, so the marker for a missing
    // minimum is expected. The reference in the loop is out of scope by now, hence the fixture's
    // pointer.
    EXPECT_FLOAT_EQ(pLevel_->minimumHeight(), TerrainImpl::NO_MINIMUM_HEIGHT);
}

// A name's digits are made by adding the number to the character '0'. Column 10 therefore gives
// ':' and column 11 gives ';', the characters that follow '9', and the names stay eight characters
// long.
TEST_F(LevelTest, QuarterTurnsAndDomainNamesBeyondNine)
{
    std::string text = "TILES 12 1\nTILE_SIZE 10\nCELLS 2 2\nEXTENT -5 -5 5 5\n";
    for (int c = 0; c < 12; ++c)
        text += "ROTATION " + std::to_string(c % 3) + "\nHEIGHT 0\nMODEL tiles\\slope.edf\n";
    writePlanet("wide.psf", text);
    LevelInGame& level = load(TERRAIN_PARSE_TEXT, "models\\planets\\greenvale\\wide.psf");
    EXPECT_EQ(nameOf(*level.domain(9, 0)), "domain90");
    EXPECT_EQ(nameOf(*level.domain(10, 0)), std::string("domain:0"));
    EXPECT_EQ(nameOf(*level.domain(11, 0)), std::string("domain;0"));
    for (int c = 0; c < 3; ++c)
    {
        MexEulerAngles angles;
        level.tile(c, 0)->localTransform().rotation(angles);
        // A rotation of c turns the tile by c quarter turns in the negative direction. The
        // remainder drops whole turns, because a half turn may come back as pi or as -pi.
        EXPECT_NEAR(std::remainder(angles.azimuth() - c * -1.57079632675f, 6.2831853f), 0.0f, 1e-5) << c;
    }
}

TEST_F(LevelTest, AHeaderWithoutTilesIsRefusedNamingTheFile)
{
    // Besides missing, zero and non-finite values there are two cases whose numbers are fine one
    // by one: an extent from -3e38 to 3e38, whose width of 6e38 is more than a float can hold, and
    // 100000 by 100000 tiles, whose count of 10000000000 does not fit in 32 bits.
    for (const char* text : {"", "TILES 0 2\nTILE_SIZE 10\nCELLS 10 10\nEXTENT -5 -5 5 5\n",
                             "TILES 2 2\nTILE_SIZE 10\nCELLS 0 10\nEXTENT -5 -5 5 5\n",
                             "TILES 2 2\nTILE_SIZE 0\nCELLS 10 10\nEXTENT -5 -5 5 5\n",
                             "TILES 2 2\nTILE_SIZE nan\nCELLS 10 10\nEXTENT -5 -5 5 5\n",
                             "TILES 2 2\nTILE_SIZE inf\nCELLS 10 10\nEXTENT -5 -5 5 5\n",
                             "TILES 2 2\nTILE_SIZE 10\nCELLS 10 10\nEXTENT -5 -5 inf 5\n",
                             "TILES 2 2\nTILE_SIZE 10\nCELLS 10 10\nEXTENT -5 nan 5 5\n",
                             "TILES 2 2\nTILE_SIZE 10\nCELLS 10 10\nEXTENT -3e38 -5 3e38 5\n",
                             "TILES 100000 100000\nTILE_SIZE 10\nCELLS 10 10\nEXTENT -5 -5 5 5\n"})
    {
        // Cleared for each round, or the message of an earlier text would satisfy the check for
        // this one.
        errors_.texts.clear();
        writePlanet("empty.psf", text);
        LevelInGame& level = load(TERRAIN_PARSE_TEXT, "models\\planets\\greenvale\\empty.psf");
        EXPECT_FALSE(level.hasTerrain()) << text;
        EXPECT_TRUE(errors_.heard("empty.psf")) << text;
        // A refused level can still be queried: it answers height 0, no domain and no hit.
        EXPECT_FLOAT_EQ(level.terrainHeight(5, 5), 0.0f);
        EXPECT_EQ(level.domainAt(MexPoint3d(5, 5, 0)), nullptr);
        float distance = 0.0f;
        EXPECT_FALSE(level.intersectsTerrain(MexLine3d(MexPoint3d(5, 5, 5), MexPoint3d(5, 5, -5)), &distance));
        EXPECT_FALSE(fs::exists("pdata/empty.mesh_set_low.psb")) << "an empty level is not kept";
    }
}

TEST_F(LevelTest, ATileTurnOrHeightBeyondAnyNumberIsReadAsZeroNamingTheFile)
{
    // As a damaged description gave it: a rotation of 1.1e91 (infinite as a float).
    writePlanet("far.psf", std::string(HEADER_1x1) + "ROTATION 1" + std::string(90, '1') + "\nHEIGHT 4\nMODEL tiles\\flat.lod\n");
    LevelInGame& level = load(TERRAIN_PARSE_TEXT, "models\\planets\\greenvale\\far.psf");
    EXPECT_TRUE(errors_.heard("far.psf")) << ::testing::PrintToString(errors_.texts);
    // Just the unreadable number is replaced; the tile's height and model after it still count.
    EXPECT_FLOAT_EQ(level.terrainHeight(5, 5), 4.0f);
    writePlanet("far.psf", std::string(HEADER_1x1) + "ROTATION 0\nHEIGHT -inf\nMODEL tiles\\flat.lod\n");
    errors_.texts.clear();
    // This load destroys the level that the first reference names, so the new one gets a reference
    // of its own.
    LevelInGame& low = load(TERRAIN_PARSE_TEXT, "models\\planets\\greenvale\\far.psf");
    EXPECT_TRUE(errors_.heard("far.psf"));
    EXPECT_FLOAT_EQ(low.terrainHeight(5, 5), 0.0f);
}

TEST_F(LevelTest, TheSecondRunReadsThePreProcessedFileAndAnswersAlike)
{
    LevelInGame& built = load(TERRAIN_USE_PERSISTED);
    // Asked for the pre-processed file but finding none, the level falls back to the text and
    // writes the file that the second load reads.
    EXPECT_TRUE(built.parseText()) << "no pre-processed file yet";
    ASSERT_TRUE(fs::exists(PERSISTED));
    // A fixed seed repeats the same points on each run. The range goes one unit past the level on
    // both sides, so clamped queries are compared too.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 21.0f);
    std::vector<MexPoint3d> points;
    std::vector<float> heights;
    std::vector<MexVec3> normals;
    for (int i = 0; i < 1000; ++i)
    {
        points.emplace_back(coordinate(random), coordinate(random), 0.0f);
        MexVec3 normal;
        heights.push_back(built.terrainHeight(points.back().x(), points.back().y(), &normal));
        normals.push_back(normal);
    }
    // The next load replaces the built level.
    const std::size_t builtDirectories = built.textureDirectories().size();

    LevelInGame& read = load(TERRAIN_USE_PERSISTED);
    EXPECT_FALSE(read.parseText()) << ::testing::PrintToString(errors_.texts);
    EXPECT_TRUE(errors_.heard("Terrain persisted read (actual filename) pdata\\greenvale.mesh_set_low.psb"));
    EXPECT_EQ(read.levelDescriptionPath().pathname(), PLANET) << "the stored path comes back";
    EXPECT_EQ(TerrainTile::prototypeCount(), 0u) << "the file's tiles need no prototypes";
    EXPECT_EQ(portalCount(read), 4u);
    EXPECT_EQ(nameOf(*read.domain(1, 1)), "domain11");
    EXPECT_EQ(read.domain(1, 1)->pParent(), &sceneRoot());
    for (int i = 0; i < 1000; ++i)
    {
        MexVec3 normal;
        // Compared exactly and not within a tolerance: stored heights and normals must come back
        // to the last bit.
        ASSERT_EQ(read.terrainHeight(points[i].x(), points[i].y(), &normal), heights[i]) << i;
        ASSERT_EQ(normal, normals[i]) << i;
    }
    EXPECT_EQ(read.textureDirectories().size(), builtDirectories);
}

TEST_F(LevelTest, APreProcessedFileThatCannotBeReadIsRebuiltFromTheText)
{
    load(TERRAIN_PARSE_TEXT);
    // The level is dropped before its file is tampered with, so the damaged contents are met by a
    // fresh load.
    unload();
    const std::string whole = testsupport::readFile(PERSISTED);
    ASSERT_GT(whole.size(), 100u);
    std::string otherStamp = whole;
    // Changes the first byte alone, so the length and all the rest of the file are still as
    // written.
    otherStamp[0] = char(5);
    // Three kinds of damage: a file cut off in the middle, a complete one with a different
    // beginning, and one too short to hold anything useful.
    for (const std::string& broken : {whole.substr(0, whole.size() / 2), otherStamp, std::string("x")})
    {
        testsupport::writeFile(PERSISTED, broken);
        errors_.texts.clear();
        LevelInGame& level = load(TERRAIN_USE_PERSISTED);
        EXPECT_TRUE(level.parseText());
        EXPECT_TRUE(errors_.heard("Pre-processed terrain file pdata\\greenvale.mesh_set_low.psb"));
        EXPECT_NEAR(level.terrainHeight(12.5f, 5.0f), 0.75f, 1e-4);
        EXPECT_EQ(portalCount(level), 4u);
        // Written again, whole: the next run reads it.
        EXPECT_FALSE(load(TERRAIN_USE_PERSISTED).parseText());
        // Asked through the fixture's pointer, because the load just above has replaced the level
        // that the local reference named.
        EXPECT_NEAR(pLevel_->terrainHeight(12.5f, 5.0f), 0.75f, 1e-4);
    }
    // No temporary file may be left beside the finished one after the rewrites.
    EXPECT_FALSE(fs::exists(std::string(PERSISTED) + ".tmp"));
}

TEST_F(LevelTest, AStaleButValidPreProcessedFileIsKeptUntilTheTextIsAskedFor)
{
    load(TERRAIN_PARSE_TEXT);
    std::string text = testsupport::readFile(testsupport::workDir() / "models/planets/greenvale/greenvale.psf");
    const std::size_t raised = text.find("HEIGHT   2");
    // Must stop the test here: replacing at npos would throw.
    ASSERT_NE(raised, std::string::npos);
    // Both strings are 10 characters long, so the rest of the description keeps its place.
    text.replace(raised, 10, "HEIGHT   5");
    writePlanet("greenvale.psf", text);
    // The three loads show the rule: the old file still answers 2 although the text now says 5,
    // reading the text gives 5 and rewrites the file, and from then on the file answers 5 as well.
    EXPECT_FLOAT_EQ(load(TERRAIN_USE_PERSISTED).terrainHeight(5, 15), 2.0f);
    EXPECT_FLOAT_EQ(load(TERRAIN_PARSE_TEXT).terrainHeight(5, 15), 5.0f);
    EXPECT_FLOAT_EQ(load(TERRAIN_USE_PERSISTED).terrainHeight(5, 15), 5.0f);
}
