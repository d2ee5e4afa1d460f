/*
 * Exercises a cache that holds one parsed mesh file, the nested scopes that override axis
 * conventions, and the reordering of triangles for a vertex cache. The cache test writes its own
 * small mesh files and counts parses by the "Finished" texts among the collected reports, so a
 * cache hit shows as a count that stays put. The cache, the conventions and the import scale are
 * shared by the whole program, so the steps within a test build on each other and can't be
 * reordered freely.
 */
#include "render/importconventions.hpp"
#include "render/meshfilecache.hpp"
#include "render/meshimportscale.hpp"
#include "render/tqmfile.hpp"
#include "render/vertexcacheorder.hpp"

#include "maths/coordsystem.hpp"
#include "render/tests/reportcollector.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each character of names becomes one mesh of that one-letter name, so "ab" gives a file with the
// meshes a and b. They have a transform and a material but no geometry.
std::string meshFile(const std::string& names)
{
    std::string text = ".tqm 1.0\nheader { copyright (\"c\"), author (\"a\"), axis set { forward (+y), up (+z), "
                       "<left_handed> } }\n";
    for (char name : names)
        text += std::string("mesh \"") + name + "\" { transform { translation (0,0,0), rotation (0, (0,0,1)), "
                "scale (1,1,1) } materials { 1 \"m\", ambient (1,1,1), diffuse (1,1,1), specular (0,0,0), illum (0), "
                "opacity (1), fog (1), <single_sided>, <coplanar_not>, <sort_depth>; } }\n";
    return text;
}

int parses(const std::string& reports)
{
    int n = 0;
    for (std::size_t at = reports.find("Finished"); at != std::string::npos; at = reports.find("Finished", at + 1))
        ++n;
    return n;
}
} // namespace

TEST(RenMeshFileCache, ParsesAFileOnceAndKeepsNothingOfAFailure)
{
    testsupport::writeFile("first.tqm", meshFile("ab"));
    testsupport::writeFile("second.tqm", meshFile("c"));
    // The surplus closing brace after an otherwise complete file makes the read fail, so not even
    // mesh d is found.
    testsupport::writeFile("broken.tqm", meshFile("d") + "}");
    RenMeshFileCache& cache = RenMeshFileCache::instance();
    ReportCollector reports;

    const TqmMesh* pB = cache.findMesh(SysPathName("first.tqm"), "b");
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->name(), "b");
    // Paths match without regard to case, mesh names only in the exact case.
    EXPECT_EQ(cache.findMesh(SysPathName("FIRST.TQM"), "a")->name(), "a");
    EXPECT_EQ(cache.findMesh(SysPathName("first.tqm"), "A"), nullptr);
    EXPECT_EQ(parses(reports.texts), 1);
    // Axes count from 1, so forward +y and up +z in the header give 2 and 3, and <left_handed>
    // gives the last 1.
    EXPECT_EQ(cache.file()->conventions(), MexAxisConventions(2, 3, 1));

    cache.load(SysPathName("second.tqm"));
    cache.load(SysPathName("first.tqm"));
    // One parse from before, one for second.tqm, and one more because first.tqm was displaced by
    // it.
    EXPECT_EQ(parses(reports.texts), 3);

    // A failed read empties the cache: the previous file is read again.
    EXPECT_EQ(cache.findMesh(SysPathName("broken.tqm"), "d"), nullptr);
    EXPECT_EQ(cache.file(), nullptr);
    EXPECT_FALSE(cache.path().isSet());
    EXPECT_NE(cache.findMesh(SysPathName("first.tqm"), "a"), nullptr);
    EXPECT_EQ(cache.findMesh(SysPathName("absent.tqm"), "a"), nullptr);
}

TEST(RenImportConventions, ScopesNestAndRestore)
{
    const MexAxisConventions program = MexCoordSystem::instance().conventions();
    EXPECT_EQ(renImportConventionsCurrent(), program);
    EXPECT_FALSE(renImportConventionsOverridden());
    {
        RenImportConventionsScope outer;
        // A scope overrides nothing until set is called on it.
        EXPECT_FALSE(renImportConventionsOverridden());
        outer.set(MexAxisConventions(-2, 3, 0));
        // A second set replaces the first, and this one must come back when the inner scope ends.
        outer.set(MexAxisConventions(2, 3, 0));
        {
            RenImportConventionsScope inner;
            inner.set(MexAxisConventions(1, 2, 1));
            EXPECT_EQ(renImportConventionsCurrent(), MexAxisConventions(1, 2, 1));
        }
        EXPECT_TRUE(renImportConventionsOverridden());
        EXPECT_EQ(renImportConventionsCurrent(), MexAxisConventions(2, 3, 0));
    }
    EXPECT_FALSE(renImportConventionsOverridden());
    EXPECT_EQ(renImportConventionsCurrent(), program);

    RenMeshImportScale& scale = RenMeshImportScale::instance();
    EXPECT_FALSE(scale.isSet());
    scale.set(2.5);
    scale.clear();
    EXPECT_FALSE(scale.isSet());
    // Clearing only takes away the mark that a scale is set; the number itself stays readable.
    EXPECT_EQ(scale.value(), 2.5);
}

TEST(RenVertexCacheOrder, TakesTheTriangleWithMostCachedCorners)
{
    const ctl_vector<std::uint16_t> triangles{0, 1, 2, 0, 1, 3, 2, 4, 5};
    struct Case
    {
        std::size_t cacheSize;
        ctl_vector<std::uint16_t> expected;
    };
    // After 0 1 2, a cache of 16 holds two corners of 0 1 3 and one of 2 4 5, so the order stays.
    // A cache of one holds just corner 2, which favours 2 4 5. With no cache the triangles tie and
    // keep their input order.
    const Case cases[] = {
        // Two corners cached beat one.
        {16, triangles},
        // In a cache of one only the last corner stays.
        {1, {0, 1, 2, 2, 4, 5, 0, 1, 3}},
        {0, triangles},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cacheSize);
        EXPECT_EQ(renOrderForVertexCache(triangles, c.cacheSize), c.expected);
    }
}
