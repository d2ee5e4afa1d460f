// Mesh identities: the name split at the first upper-case X, equality on every part, and an
// order the cache's map can rely on.

#include "render/meshid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(RenMeshId, NameSplitsAtTheFirstUpperCaseX)
{
    // The key is the sub-name if there is one, otherwise the name: "boxXaXb" gives aXb, plain
    // "box" gives box.
    struct Case
    {
        const char* meshName;
        const char* name;
        const char* subName;
        const char* key;
    };
    const Case cases[] = {
        {"tankXturret", "tank", "turret", "turret"},
        {"boxXaXb", "box", "aXb", "aXb"},
        {"box", "box", "", "box"},
        {"boxxlid", "boxxlid", "", "boxxlid"},
        {"", "", "", ""},
        {"Xlid", "", "lid", "lid"},
    };
    for (const Case& c : cases)
    {
        const RenMeshId id(SysPathName("models/a.tqm"), c.meshName, 1.0);
        EXPECT_EQ(id.name(), c.name) << c.meshName;
        EXPECT_EQ(id.subName(), c.subName) << c.meshName;
        EXPECT_EQ(id.keyText(), c.key) << c.meshName;
        // The full name comes back unchanged, even with an X in front as in "Xlid".
        EXPECT_EQ(id.fullMeshName(), c.meshName);
    }
}

TEST(RenMeshId, EqualOnlyWhenPathNamesAndScaleAgree)
{
    const RenMeshId base(SysPathName("models/a.tqm"), "tankXturret", 1.0);
    // Only the case of the path differs, and that doesn't make another mesh.
    EXPECT_EQ(base, RenMeshId(SysPathName("MODELS/A.TQM"), "tankXturret", 1.0));
    // The same sub-name in another file or under another name is another mesh.
    const RenMeshId others[] = {
        RenMeshId(SysPathName("models/b.tqm"), "tankXturret", 1.0),
        RenMeshId(SysPathName("models/a.tqm"), "truckXturret", 1.0),
        RenMeshId(SysPathName("models/a.tqm"), "tank", 1.0),
        RenMeshId(SysPathName("models/a.tqm"), "turret", 1.0),
        RenMeshId(SysPathName("models/a.tqm"), "tankXturret", 2.0),
    };
    for (const RenMeshId& other : others)
    {
        EXPECT_NE(base, other) << other;
        EXPECT_NE(other, base) << other;
        // Exactly one of the two must be smaller. If neither were, a map would treat two different
        // meshes as one key.
        EXPECT_TRUE((base < other) != (other < base)) << other;
    }
}

TEST(RenMeshId, OrderIsStrictAndWeak)
{
    // Two paths, five names and two scales give 20 ids. "lid", "boxXlid" and "lidXlid" share the
    // key text lid, so an order that looked at the key alone would fail below.
    std::vector<RenMeshId> ids;
    for (const char* path : {"a.tqm", "b.tqm"})
        for (const char* name : {"lid", "boxXlid", "lidXlid", "box", "tankXturret"})
            for (double scale : {1.0, 2.0})
                ids.emplace_back(SysPathName(path), name, scale);
    for (const RenMeshId& a : ids)
    {
        EXPECT_FALSE(a < a);
        for (const RenMeshId& b : ids)
        {
            // Neither being smaller has to mean the same as being equal, or a map lookup would
            // find the wrong mesh.
            const bool equivalent = !(a < b) && !(b < a);
            EXPECT_EQ(equivalent, a == b) << a << b;
            if (a < b)
            {
                EXPECT_FALSE(b < a);
            }
            for (const RenMeshId& c : ids)
            {
                // With a, b and c each running over the whole list, every chain of three is tried
                // for transitivity.
                if (a < b && b < c)
                {
                    EXPECT_TRUE(a < c) << a << b << c;
                }
            }
        }
    }
    // Smaller scales first.
    EXPECT_TRUE(RenMeshId(SysPathName("z.tqm"), "z", 1.0) < RenMeshId(SysPathName("a.tqm"), "a", 2.0));
}
