// The mesh cache: one mesh per identity, nulls cached like meshes, emptied by clear.

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"

#include "platform/gfx/faults.hpp"
#include "platform/registry/registry.hpp"
#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/meshinstance.hpp"
#include "render/viewportstate.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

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

TEST(RenMeshManager, AProgramEndsCleanlyWithMeshesStillCached)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("RenMeshManager.AProgramEndsCleanlyWithMeshesStillCached"));
        return;
    }
    // The child draws a mesh of a mesh file once, deletes its device and ends with the mesh
    // still cached by name: the device's shutdown lets go of the cache while it can.
    platform::registry::setString(platform::registry::Hive::currentUser, "SOFTWARE\\Orvane\\Velmora 2\\Metafile",
                                  "use metafile", "off");
    platform::gfx::Faults::instance().reset();
    const SysPathName path((testsupport::demoDir() / "models" / "cube").string());
    {
        RenDevice device(nullptr, true, 16, 16);
        CtlCountedPtr<RenMesh> mesh;
        RenMeshManager::loadMesh(mesh, path, "cube", 1.0);
        ASSERT_TRUE(mesh.isSet());
        {
            RenFixedMeshInstance instance(mesh);
            RenPerspectiveCamera camera;
            RenViewportState state;
            ASSERT_TRUE(device.startFrame());
            device.startViewport(state, camera);
            instance.render(MexTransform3d(MexPoint3d(10, 0, 0)));
            device.endViewport(state, camera);
            device.endFrame();
        }
        EXPECT_GE(RenMeshManager::instance().nEntries(), 1u);
    }
    EXPECT_EQ(RenMeshManager::instance().nEntries(), 0u);
}
