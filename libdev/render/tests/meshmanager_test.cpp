// The mesh cache: one mesh per identity, nulls cached like meshes, emptied by clear.

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"

#include "platform/gfx/faults.hpp"
#include "render/device.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Makes an empty mesh named after the id for every name but "missing".
class RenCountingMeshManager : public RenMeshManager
{
public:
    CtlCountedPtr<RenMesh> create(const RenMeshId& id) override
    {
        made_.push_back(id);
        CtlCountedPtr<RenMesh> mesh;
        if (id.fullMeshName() == "missing")
            return mesh;
        RenMesh::create(mesh);
        mesh->setName(id.fullMeshName());
        return mesh;
    }
    std::vector<RenMeshId> made_;
};
} // namespace

TEST(RenMeshManager, OneMeshPerIdentityAndNullsAreKept)
{
    platform::gfx::Faults::instance().reset();
    RenDevice device(nullptr, true, 16, 16);
    RenCountingMeshManager manager;
    const SysPathName a("models/a.tqm");
    const SysPathName b("models/b.tqm");

    const CtlCountedPtr<RenMesh> first = manager.get(RenMeshId(a, "tankXturret", 1.0));
    EXPECT_EQ(&*manager.get(RenMeshId(SysPathName("MODELS/A.TQM"), "tankXturret", 1.0)), &*first);
    const CtlCountedPtr<RenMesh> twice = manager.get(RenMeshId(a, "tankXturret", 2.0));
    EXPECT_NE(&*twice, &*first);
    // The same sub-name in another file, or with another name, is another mesh.
    EXPECT_NE(&*manager.get(RenMeshId(b, "tankXturret", 1.0)), &*first);
    EXPECT_NE(&*manager.get(RenMeshId(a, "truckXturret", 1.0)), &*first);
    EXPECT_NE(&*manager.get(RenMeshId(a, "tank", 1.0)), &*first);
    EXPECT_EQ(manager.made_.size(), 5u);

    EXPECT_FALSE(manager.get(RenMeshId(a, "missing", 1.0)).isSet());
    EXPECT_FALSE(manager.get(RenMeshId(a, "missing", 1.0)).isSet());
    EXPECT_EQ(manager.made_.size(), 6u);
    EXPECT_EQ(manager.nEntries(), 6u);

    // After clearing, meshes held elsewhere live on and the next request makes a new one.
    manager.eraseAll();
    EXPECT_EQ(first->name(), "tankXturret");
    const CtlCountedPtr<RenMesh> again = manager.get(RenMeshId(a, "tankXturret", 1.0));
    EXPECT_NE(&*again, &*first);
    EXPECT_EQ(manager.made_.size(), 7u);
    EXPECT_EQ(manager.made_.back().fullMeshName(), "tankXturret");
}

TEST(RenMeshManager, MissingFilesAreCachedAsNull)
{
    platform::gfx::Faults::instance().reset();
    RenDevice device(nullptr, true, 16, 16);
    CtlCountedPtr<RenMesh> mesh;
    RenMeshManager::loadMesh(mesh, SysPathName("no/such/file"), "box", 1.0);
    EXPECT_FALSE(mesh.isSet());
    const std::size_t entries = RenMeshManager::instance().nEntries();
    RenMeshManager::loadMesh(mesh, SysPathName("no/such/file.tqm"), "box", 1.0);
    EXPECT_EQ(RenMeshManager::instance().nEntries(), entries + 1);
    RenMeshManager::clear();
    EXPECT_EQ(RenMeshManager::instance().nEntries(), 0u);
}
