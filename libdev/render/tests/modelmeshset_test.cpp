/*
 * Builds trees of model meshes from small mesh files and compares them with a text of the expected
 * shape. fileOf writes meshes that name their parents, the shared mesh file cache reads the file
 * and fills a RenModelMeshSet, and shape prints the set from the root down. Names that repeat,
 * form a cycle or belong to no mesh are covered too, where the tree must stay finite. The entries
 * are also checked for their transforms, before and after a change of axis conventions.
 */
#include "render/modelmeshset.hpp"

#include "maths/conventionsconverter.hpp"
#include "render/meshfilecache.hpp"
#include "render/meshid.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Meshes given as name and parent ("" for none), with a translation of (i, 0, 0) for the i-th.
std::string fileOf(const std::vector<std::pair<std::string, std::string>>& meshes)
{
    std::string text = ".tqm 1.0\nheader { copyright (\"c\"), author (\"a\"), axis set { forward (+x), up (+z), "
                       "<left_handed> } }\n";
    int i = 0;
    for (const auto& [name, parent] : meshes)
    {
        // A mesh without a parent gets no ": name" part. The quarter turn about z arrives in the
        // entry's transform, the scale of 3 does not.
        text += "mesh \"" + name + "\"" + (parent.empty() ? "" : " : \"" + parent + "\"") +
                " { transform { translation (" + std::to_string(i++) +
                ",0,0), rotation (1.5707963, (0,0,1)), scale (3,3,3) } materials { 1 \"m\", ambient (1,1,1), "
                "diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1), fog (1), <single_sided>, "
                "<coplanar_not>, <sort_depth>; } }\n";
    }
    return text;
}

// The tree as "name(expected children)[children...]", root first.
std::string shape(const RenModelMeshEntry& entry)
{
    std::string text = entry.isRoot() ? "root" : entry.meshName().c_str();
    // The expected count is printed beside the real children, so a difference between the two
    // shows in the text.
    text += "(" + std::to_string(entry.expectedChildren()) + ")";
    if (!entry.children().empty())
    {
        text += "[";
        // The recursion ends only because the set is a true tree; an entry below itself would
        // never return.
        for (const RenModelMeshEntry* pChild : entry.children())
            text += shape(*pChild) + (pChild == entry.children().back() ? "" : " ");
        text += "]";
    }
    return text;
}

// Each file has a name of its own: the cache keeps the last file of a path.
std::string buildShape(const std::vector<std::pair<std::string, std::string>>& meshes)
{
    // The count runs on over all calls in the process, giving model1.tqm, model2.tqm and so on.
    static int files = 0;
    const std::string name = "model" + std::to_string(++files) + ".tqm";
    testsupport::writeFile(name, fileOf(meshes));
    RenModelMeshSet set;
    RenMeshFileCache::instance().buildModel(SysPathName(name), set);
    return shape(set.root());
}
} // namespace

TEST(RenModelMeshSet, BuildsTheTreeOfAFile)
{
    // The number after a name is how many children the entry expects; the root shows 0 even when
    // it has some. In the cycle of names the second a ends up below b and doesn't take b again. Of
    // two parents named p, the first gets the child and the second stays at 0.
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> meshes;
        std::string shape;
    } cases[] = {
        {"a chain", {{"a", ""}, {"b", "a"}, {"c", "b"}}, "root(0)[a(1)[b(1)[c(0)]]]"},
        {"siblings after a complete subtree", {{"a", ""}, {"b", "a"}, {"c", "a"}, {"d", ""}},
         "root(0)[a(2)[b(0) c(0)] d(0)]"},
        {"children listed before their parent", {{"c", "b"}, {"b", "a"}, {"a", ""}}, "root(0)[a(1)[b(1)[c(0)]]]"},
        {"an unknown parent drops its subtree", {{"a", ""}, {"b", "x"}, {"c", "b"}}, "root(0)[a(0)]"},
        // Mended: these would descend forever or copy subtrees.
        {"a mesh naming its own name", {{"a", ""}, {"a", "a"}}, "root(0)[a(1)[a(0)]]"},
        {"a cycle of names", {{"a", ""}, {"b", "a"}, {"a", "b"}}, "root(0)[a(1)[b(1)[a(0)]]]"},
        {"two parents of one name", {{"p", ""}, {"p", ""}, {"c", "p"}}, "root(0)[p(1)[c(0)] p(0)]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildShape(c.meshes), c.shape);
    }
}

TEST(RenModelMeshSet, EntriesCarryTheirMeshAndTransform)
{
    // The name has no number, so it can't meet a file that buildShape left in the cache.
    testsupport::writeFile("model.tqm", fileOf({{"torso", ""}, {"headXhelmet", "torso"}}));
    RenModelMeshSet set;
    RenMeshFileCache::instance().buildModel(SysPathName("model.tqm"), set);
    EXPECT_EQ(set.current(), &set.root());
    const RenModelMeshEntry& torso = *set.root().children()[0];
    EXPECT_EQ(torso.parent(), &set.root());
    // One child is expected, the head, and it is there.
    EXPECT_TRUE(torso.isComplete());
    EXPECT_EQ(torso.meshPath(), SysPathName("model.tqm"));
    EXPECT_EQ(torso.scale(), 1.0);
    const RenModelMeshEntry& head = *torso.children()[0];
    EXPECT_EQ(head.meshName(), "headXhelmet");
    EXPECT_EQ(head.baseName(), "head");
    // The translation and the rotation; the scale triple of the file plays no part.
    EXPECT_EQ(head.transform().position(), MexPoint3d(1, 0, 0));
    MexVec3 xAxis;
    // The quarter turn carries the x axis onto y, and a length of 1 rather than 3 shows that no
    // scale came along.
    head.transform().xBasis(xAxis);
    EXPECT_NEAR(xAxis.y(), 1.0f, 1e-6f);
    EXPECT_NEAR(xAxis.length(), 1.0f, 1e-6f);

    // Forward goes from +x to -y while up stays +z, so the head's (1,0,0), one unit forward,
    // becomes (0,-1,0). The entries are changed in place, which is why the earlier reference still
    // serves.
    set.convertConventions(MexConventionsConverter(MexAxisConventions(1, 3, 1), MexAxisConventions(-2, 3, 0)));
    EXPECT_EQ(head.transform().position(), MexPoint3d(0, -1, 0));
    EXPECT_EQ(set.root().transform().position(), MexPoint3d(0, 0, 0));

    RenModelMeshSet empty;
    // A file that can't be read leaves the set with a bare root.
    RenMeshFileCache::instance().buildModel(SysPathName("absent.tqm"), empty);
    EXPECT_TRUE(empty.root().children().empty());
}
