#pragma once
// A headless 64 by 48 device owned by a scene manager that the world manager renders through,
// one scene over a root with a perspective camera at the origin looking along x (up z), frames
// read back; glowing cubes as mesh objects, and a visual that records how it was drawn.

#include "../../render/tests/readback.hpp"

#include "containers/vector.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/camera.hpp"
#include "world/manager.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace w4dtest
{
inline RenMaterial glowing(const RenColour& colour)
{
    RenMaterial material(RenColour(0, 0, 0));
    material.setEmissive(colour);
    return material;
}

// A cube of the given size about the origin in one material, wound to be seen from outside.
inline CtlCountedPtr<RenMesh> cube(float size, const RenMaterial& material)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    const MexVec3 normals[6] = {MexVec3(1, 0, 0),  MexVec3(-1, 0, 0), MexVec3(0, 1, 0),
                                MexVec3(0, -1, 0), MexVec3(0, 0, 1),  MexVec3(0, 0, -1)};
    const float h = size * 0.5f;
    for (const MexVec3& n : normals)
    {
        const MexVec3 a = std::fabs(n.x()) > 0 ? MexVec3(0, 1, 0) : MexVec3(1, 0, 0);
        MexVec3 b;
        MexVec3::crossProduct(n, a, b);
        const auto corner = [&](float s, float t) {
            return MexPoint3d((n.x() + a.x() * s + b.x() * t) * h, (n.y() + a.y() * s + b.y() * t) * h,
                              (n.z() + a.z() * s + b.z() * t) * h);
        };
        const RenMeshVertex v0 = mesh->addVertex(corner(-1, -1), n, MexPoint2d(0, 0));
        const RenMeshVertex v1 = mesh->addVertex(corner(1, -1), n, MexPoint2d(1, 0));
        const RenMeshVertex v2 = mesh->addVertex(corner(1, 1), n, MexPoint2d(1, 1));
        const RenMeshVertex v3 = mesh->addVertex(corner(-1, 1), n, MexPoint2d(0, 1));
        mesh->addTriangle(v0, v2, v1, material);
        mesh->addTriangle(v0, v3, v2, material);
    }
    return mesh;
}

// A mesh object of one level: the cube seen up to the distance.
inline W4dMeshObject* cubeObject(float size, const RenMaterial& material, float distance = 1000.0f)
{
    W4dMeshObject::LODTablePtr table(new W4dMeshLODTable(new RenFixedMeshInstance(cube(size, material)), distance));
    return new W4dMeshObject(table);
}

struct Draw
{
    const W4dEntity* pEntity;
    std::uint32_t externalId;
    bool lighting;
    float squaredDistance;
};

// A visual with a unit box that records each draw: its entity, the device's lighting state.
class RecordingObject : public W4dPhysicalObject
{
public:
    explicit RecordingObject(std::vector<Draw>* pLog) : W4dPhysicalObject(0, true), pLog_(pLog)
    {
        volume_.setBox(MexAlignedBox3d(-1, -1, -1, 1, 1, 1));
        volume_.setSphere(MexSphere3d(MexPoint3d(0, 0, 0), 1.7320508f));
    }
    W4dPhysicalObject* clone(W4dEntity*) const override { return new RecordingObject(pLog_); }
    std::uint32_t nLevels() const override { return 1; }
    void overrideMaterials(std::uint32_t, const CtlCountedPtr<RenMaterialVec>&) override {}
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t) const override { return {}; }
    float maxVisibleDistance() const override { return 1000.0f; }
    Kind kind() const override { return MESH_OBJECT; }
    void boundingVolume(RenBoundingVolume*) override {}
    const RenBoundingVolume& boundingVolume() const override { return volume_; }
    bool updateBoundingVolume() override { return true; }
    void render(const W4dCamera&, float squaredDistance, W4dEntity& entity) override
    {
        pLog_->push_back(Draw{&entity, entity.externalId(), RenDevice::current()->isLightingEnabled(), squaredDistance});
    }
    void renderAtLevel(const W4dCamera& camera, std::uint32_t, W4dEntity& entity) override { render(camera, 0, entity); }
    bool levelForDistance(float, std::uint32_t& level) const override
    {
        level = 0;
        return true;
    }
    const char* perMostDerivedClassName() const override { return "RecordingObject"; }
    const void* perMostDerivedAddress() const override { return this; }
    void finishCopy() override {}

private:
    std::vector<Draw>* pLog_;
    RenBasicBoundingVolume volume_;
};

class SceneTest : public ::testing::Test
{
protected:
    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 48;

    void SetUp() override
    {
        pManager_ = new W4dSceneManager(new RenDevice(nullptr, true, WIDTH, HEIGHT));
        W4dManager::instance().sceneManager(pManager_);
        pManager_->backgroundColour(RenColour(0, 0, 0));
        pRoot_ = new W4dRoot(1);
        pScene_ = new W4dScene(pRoot_);
        pCamera_ = new W4dPerspectiveCamera(pManager_, pRoot_, MexTransform3d());
        pScene_->camera(pCamera_);
        pManager_->addScene(0, pScene_);
    }

    void TearDown() override
    {
        pManager_->removeScene(pScene_);
        delete pScene_;
        delete pRoot_;
        W4dManager::instance().sceneManager(nullptr);
        delete pManager_;
    }

    RenDevice& device() { return *pManager_->pDevice(); }

    // One frame through the world manager, read back before it is shown.
    rentest::Frame frame()
    {
        EXPECT_TRUE(device().startFrame());
        W4dManager::instance().render();
        rentest::Frame result = rentest::readBack();
        device().endFrame();
        return result;
    }

    // Pixels within 2 of the colour.
    static int count(const rentest::Frame& f, int r, int g, int b)
    {
        return f.count(0, 0, f.width, f.height, [=](std::uint32_t p) { return rentest::near(p, r, g, b); });
    }

    W4dSceneManager* pManager_ = nullptr;
    W4dRoot* pRoot_ = nullptr;
    W4dScene* pScene_ = nullptr;
    W4dPerspectiveCamera* pCamera_ = nullptr;
};
} // namespace w4dtest
