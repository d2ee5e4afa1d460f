// Mesh objects: levels chosen by squared distance, the level table's distances, volumes, copies.
#include "world/tests/worldfixture.hpp"

#include "render/tests/meshfixture.hpp"

#include "maths/point2d.hpp"
#include "persistence/persistence.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/persistentclasses.hpp"
#include "render/scale.hpp"
#include "world/entity.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/persistentclasses.hpp"

#include <sstream>

#include <gtest/gtest.h>

using w4dtest::at;

namespace
{
// A box mesh from (-1, -2, -3) to (1, 2, 3), as two triangles spanning its corners.
RenFixedMeshInstance* boxInstance()
{
    // The first two vertices are opposite corners and fix the box by themselves, with half sizes
    // of 1, 2 and 3 that the scaling test multiplies. There is one material, so one entry in an
    // override vector covers the mesh.
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    const RenMaterial material;
    const RenMeshVertex a = mesh->addVertex(MexPoint3d(-1, -2, -3), MexPoint2d(0, 0));
    const RenMeshVertex b = mesh->addVertex(MexPoint3d(1, 2, 3), MexPoint2d(1, 1));
    const RenMeshVertex c = mesh->addVertex(MexPoint3d(1, -2, 3), MexPoint2d(1, 0));
    mesh->addTriangle(a, b, c, material);
    return new RenFixedMeshInstance(mesh);
}

// Makes one level per distance, each with a mesh of its own. A distance is where its level ends:
// table({10, 40}) draws level 0 below 10 and level 1 from 10 up to 40.
W4dMeshObject::LODTablePtr table(std::initializer_list<float> distances)
{
    ctl_vector<RenMeshInstance*> instances;
    ctl_vector<float> values;
    for (float d : distances)
    {
        instances.push_back(boxInstance());
        values.push_back(d);
    }
    return W4dMeshObject::LODTablePtr(new W4dMeshLODTable(instances, values));
}
} // namespace

TEST(W4dMeshObject, LevelsAreChosenBySquaredDistance)
{
    W4dMeshObject object(table({10.0f, 40.0f}));
    struct Case
    {
        float squared;
        bool drawn;
        std::uint32_t level;
    };
    // The limits count as squares, 10 x 10 = 100 and 40 x 40 = 1600, so no root is needed. A limit
    // belongs to what follows it: 100.0 is already level 1, and at 1600.0 nothing is drawn.
    for (const Case& c : {Case{99.9f, true, 0}, Case{100.0f, true, 1}, Case{1599.0f, true, 1}, Case{1600.0f, false, 0}})
    {
        // Starts at a number that no level has, so a call that returns true without setting it is
        // caught.
        std::uint32_t level = 99;
        EXPECT_EQ(object.levelForDistance(c.squared, level), c.drawn) << "squared distance " << c.squared;
        if (c.drawn)
        {
            EXPECT_EQ(level, c.level) << "squared distance " << c.squared;
        }
    }
    EXPECT_FLOAT_EQ(object.maxVisibleDistance(), 40.0f);
    EXPECT_EQ(object.meshKind(1), W4dPhysicalObject::FIXED_MESH);
    EXPECT_EQ(object.meshKind(2), W4dPhysicalObject::NO_MESH);
}

TEST(W4dMeshLODTable, FewerDistancesDropLevelsAndExtraOnesAreIgnored)
{
    W4dMeshObject::LODTablePtr levels = table({1.0f, 2.0f, 3.0f});
    ctl_vector<float> four;
    for (float d : {5.0f, 6.0f, 7.0f, 8.0f})
        four.push_back(d);
    // Three meshes can use three distances: the fourth, 8, is ignored and the last level ends at
    // 7.
    levels->distances(four);
    EXPECT_EQ(levels->nLevels(), 3u);
    EXPECT_FLOAT_EQ(levels->distance(2), 7.0f);
    ctl_vector<float> two;
    two.push_back(9.0f);
    two.push_back(10.0f);
    // Two distances for three meshes drop the last level, and the new values replace the old ones.
    levels->distances(two);
    EXPECT_EQ(levels->nLevels(), 2u);
    EXPECT_FLOAT_EQ(levels->distance(1), 10.0f);
}

// Meshes keep their vertices on the device.
using W4dMeshObjectOnDevice = RenMeshFixture;

TEST_F(W4dMeshObjectOnDevice, TheMeshsVolumeIsSharedUntilTheEntityIsScaled)
{
    W4dEntity entity;
    W4dMeshObject* pObject = new W4dMeshObject(table({100.0f}));
    entity.physicalObject(pObject);
    // True goes with the shared path, where the object refers to the mesh's own volume, and false
    // with the scaled path, where it keeps a separate one. The address check below tells a shared
    // volume from one that is merely equal.
    EXPECT_TRUE(pObject->updateBoundingVolume());
    EXPECT_TRUE(pObject->volumeIsShared());
    EXPECT_EQ(&pObject->boundingVolume(), &pObject->meshInstance(0).boundingVolume());

    // A unit scale object still takes the scaled path.
    entity.keepUnscaledPosition(false);
    EXPECT_FALSE(pObject->updateBoundingVolume());
    EXPECT_FALSE(pObject->volumeIsShared());

    RenScale stretch;
    stretch.x(1.0f);
    stretch.y(2.0f);
    stretch.z(3.0f);
    // The axes were set one at a time, so the flags are brought up to date before the entity uses
    // the scale.
    stretch.recomputeFlags();
    entity.scale(stretch, false);
    // The mesh's own volume stays unscaled, which makes it the measure for the scaled one.
    const float radius = pObject->meshInstance(0).boundingVolume().sphere().radius();
    ASSERT_GT(radius, 0.0f);
    EXPECT_FALSE(pObject->updateBoundingVolume());
    // A sphere cannot stretch, so its radius takes the largest factor, 3. The box is scaled axis
    // by axis: 2 x 2 = 4 in y and -3 x 3 = -9 in z.
    EXPECT_FLOAT_EQ(pObject->boundingVolume().sphere().radius(), 3.0f * radius);
    EXPECT_FLOAT_EQ(pObject->boundingVolume().box().maxCorner().y(), 4.0f);
    EXPECT_FLOAT_EQ(pObject->boundingVolume().box().minCorner().z(), -9.0f);
}

TEST(W4dMeshObject, ACopySharesNothing)
{
    W4dMeshObject object(table({10.0f, 20.0f}));
    // The copy has mesh instances of its own, so an override set on it does not show in the
    // original. The caller owns the result and deletes it at the end.
    W4dPhysicalObject* pCopy = object.clone(nullptr);
    ASSERT_EQ(pCopy->nLevels(), 2u);
    EXPECT_NE(&pCopy->meshInstance(0), &object.meshInstance(0));
    CtlCountedPtr<RenMaterialVec> override(new RenMaterialVec(1));
    pCopy->overrideMaterials(0, override);
    EXPECT_TRUE(pCopy->meshInstance(0).materialOverride().isSet());
    EXPECT_FALSE(object.meshInstance(0).materialOverride().isSet());
    delete pCopy;
}

TEST_F(W4dMeshObjectOnDevice, AnObjectGivenItsOwnMeshEditsItAloneAndKeepsItsLook)
{
    // Two objects on one table, as copies of one prototype share a mesh.
    const W4dMeshObject::LODTablePtr shared = table({100.0f, 200.0f});
    W4dEntity entity;
    W4dMeshObject* pObject = new W4dMeshObject(shared);
    entity.physicalObject(pObject);
    W4dMeshObject other(shared);
    // The cast holds because boxInstance() makes fixed mesh instances. The reference is taken
    // before useOwnMesh() so that the mesh can be compared afterwards.
    const RenMesh& sharedMesh = static_cast<const RenFixedMeshInstance&>(other.meshInstance(0)).mesh();
    CtlCountedPtr<RenMaterialVec> override(new RenMaterialVec(1));
    override->push_back(RenMaterial(RenColour::red()));
    pObject->overrideMaterials(0, override);
    // Both objects still use one table here, so this alpha reaches the other object as well.
    pObject->meshInstance(0).setAlpha(0.5f);

    // The object leaves the shared table for one of its own, with a new mesh on level 0. Level
    // count, distances and alpha carry over, and the override is the very same vector, not a copy
    // of it.
    RenMesh* pOwn = pObject->useOwnMesh(0);
    ASSERT_NE(pOwn, nullptr);
    const auto& own = static_cast<const RenFixedMeshInstance&>(pObject->meshInstance(0));
    EXPECT_EQ(&own.mesh(), pOwn);
    EXPECT_NE(pOwn, &sharedMesh);
    EXPECT_EQ(&static_cast<const RenFixedMeshInstance&>(other.meshInstance(0)).mesh(), &sharedMesh);
    EXPECT_EQ(pObject->nLevels(), 2u);
    EXPECT_FLOAT_EQ(pObject->maxVisibleDistance(), 200.0f);
    EXPECT_FLOAT_EQ(own.alpha(), 0.5f);
    EXPECT_EQ(own.materialOverride().operator->(), override.operator->());
    // After the split a change stays with this object; the other keeps the 0.5 it received through
    // the shared table.
    pObject->meshInstance(0).setAlpha(0.25f);
    EXPECT_FLOAT_EQ(other.meshInstance(0).alpha(), 0.5f) << "the table is the object's own";

    // The volume follows the own mesh only.
    pOwn->vertex(1).setPosition(MexPoint3d(1, 2, 30));
    // Vertex 1, the upper corner, has just moved from z = 3 to 30, and updating the volume picks
    // that up. The other object's mesh still ends at 3.
    EXPECT_TRUE(pObject->updateBoundingVolume());
    EXPECT_FLOAT_EQ(pObject->boundingVolume().box().maxCorner().z(), 30.0f);
    EXPECT_TRUE(other.updateBoundingVolume());
    EXPECT_FLOAT_EQ(other.boundingVolume().box().maxCorner().z(), 3.0f);

    EXPECT_EQ(pObject->useOwnMesh(2), nullptr) << "no such level";
}

TEST_F(W4dMeshObjectOnDevice, AnEntityWithAMeshObjectRoundTrips)
{
    // Reading makes objects from their stored classes, so the classes of both libraries are
    // registered beforehand.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntity* pRoot = new W4dEntity();
    W4dEntity* pModel = new W4dEntity(pRoot, w4dtest::at(1, 0, 0));
    pModel->physicalObject(new W4dMeshObject(table({10.0f, 40.0f})));
    pModel->physicalObject()->notSolid(1);
    const std::string bytes = w4dtest::stored(pRoot);
    // Deleted before reading, so the restored tree can rest on nothing but the bytes.
    delete pRoot;
    std::string error;
    W4dEntity* const pRead = w4dtest::restored(bytes, &error);
    ASSERT_NE(pRead, nullptr) << error;
    W4dEntity* pReadModel = pRead->pFirstChild();
    ASSERT_TRUE(pReadModel && pReadModel->hasPhysicalObject());
    W4dPhysicalObject& object = *pReadModel->physicalObject();
    EXPECT_STREQ(object.perMostDerivedClassName(), "W4dMeshObject");
    EXPECT_EQ(object.nLevels(), 2u);
    EXPECT_FLOAT_EQ(object.maxVisibleDistance(), 40.0f);
    EXPECT_EQ(object.notSolid(), 1u);
    // The object has to refer to the plan of the entity it was read with; the old entity no longer
    // exists.
    EXPECT_EQ(object.entityPlan(), &pReadModel->entityPlanForEdit());
    EXPECT_GT(object.boundingVolume().sphere().radius(), 0.0f);
    delete pRead;
}
