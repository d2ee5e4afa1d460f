// Stored scene trees: a root with domains, a portal, a camera, lights and a mesh object written
// and read back.

#include "scenefixture.hpp"

#include "maths/quad3d.hpp"
#include "persistence/persistence.hpp"
#include "render/light.hpp"
#include "render/persistentclasses.hpp"
#include "world/domain.hpp"
#include "world/portal.hpp"
#include "world/impl/sceneimpl.hpp"
#include "world/light.hpp"
#include "world/persistentclasses.hpp"

#include <memory>
#include <sstream>
#include <string>

using namespace w4dtest;

// Builds a tree under its own root by hand, streams it into a string and reads it back through a
// base pointer, then checks structure and values before drawing it. Creation order matters,
// because the checks find children by position, newest first. The last part borrows the fixture's
// manager and camera, so the fixture's scene goes out before the read tree is drawn and comes back
// afterwards for TearDown.
TEST_F(SceneTest, ARootWithDomainsPortalsCamerasLightsAndMeshesRoundTrips)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    auto pSaved = std::make_unique<W4dRoot>(3);
    W4dDomain* pA = new W4dDomain(pSaved.get(), MexTransform3d());
    W4dDomain* pB = new W4dDomain(pSaved.get(), MexTransform3d(MexPoint3d(10, 0, 0)));
    const MexQuad3d quad(MexPoint3d(10, -1, -1), MexPoint3d(10, 1, -1), MexPoint3d(10, 1, 1), MexPoint3d(10, -1, 1));
    // Closed from B's side alone, so a reader that swapped or dropped the two sides would fail the
    // checks below.
    pA->addPortalTo(pB, quad, MexTransform3d())->openFrom(pB, false);
    new W4dPerspectiveCamera(pManager_, pA, MexTransform3d(MexPoint3d(1, 0, 0)));
    (new W4dDirectionalLight(pSaved.get(), MexVec3(0, 0, -1)))->colour(RenColour(0.5f, 0.25f, 1));
    W4dPointLight* pLamp = new W4dPointLight(pB, MexPoint3d(2, 0, 0), RenColour(1, 1, 1), 7);
    // Sets the lamp apart from the directional light: lights() counts both, dynamicLights() just
    // this one.
    pLamp->scope(W4dLight::DYNAMIC);
    ctl_vector<RenMeshInstance*> instances;
    // Level 0 is the red cube, used up to distance 10; level 1 is the smaller green one, up to 40.
    // The colours tell the levels apart in the frame.
    instances.push_back(new RenFixedMeshInstance(cube(2, glowing(RenColour(1, 0, 0)))));
    instances.push_back(new RenFixedMeshInstance(cube(1, glowing(RenColour(0, 1, 0)))));
    ctl_vector<float> distances;
    distances.push_back(10);
    distances.push_back(40);
    W4dEntity* pModel = new W4dEntity(pB, MexTransform3d(MexPoint3d(5, 0, 0)));
    pModel->physicalObject(new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(instances, distances))));
    EXPECT_EQ(pSaved->lights().size(), 2u);

    std::ostringstream target(std::ios::binary);
    {
        // The inner scope destroys the writer before target.str() is taken, so the string is
        // complete by then.
        PerOstream out(target);
        out << static_cast<const W4dEntity*>(pSaved.get());
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    W4dEntity* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pRead, nullptr);
    // Owns the tree from here on, so a failed ASSERT, which returns early, still deletes it.
    std::unique_ptr<W4dEntity> owner(pRead);
    // The downcast on the next line relies on this name.
    ASSERT_STREQ(pRead->perMostDerivedClassName(), "W4dRoot");
    W4dRoot& root = static_cast<W4dRoot&>(*pRead);
    EXPECT_EQ(root.id(), 3);
    EXPECT_EQ(root.domainCount(), 2u);
    ASSERT_EQ(root.lights().size(), 2u);
    EXPECT_EQ(root.dynamicLights().size(), 1u);

    // Children run newest first: the light, then domain B, then domain A.
    std::vector<W4dEntity*> children;
    for (W4dEntity* pChild = root.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        children.push_back(pChild);
    ASSERT_EQ(children.size(), 3u);
    ASSERT_TRUE(children[1]->isDomain() && children[2]->isDomain());
    auto& b = static_cast<W4dDomain&>(*children[1]);
    auto& a = static_cast<W4dDomain&>(*children[2]);
    ASSERT_EQ(a.portals().size(), 1u);
    ASSERT_EQ(b.portals().size(), 1u);
    W4dPortal& portal = *a.portals().front();
    // Both domains must list the same portal object, not one copy each.
    EXPECT_EQ(&portal, b.portals().front());
    EXPECT_EQ(portal.otherSide(&a), &b);
    EXPECT_TRUE(portal.isOpenFrom(&a));
    EXPECT_FALSE(portal.isOpenFrom(&b));
    EXPECT_TRUE(portal.worldAperture().vertex(2) == MexPoint3d(10, 1, 1));

    ASSERT_NE(a.pFirstChild(), nullptr);
    EXPECT_STREQ(a.pFirstChild()->perMostDerivedClassName(), "W4dCamera");
    EXPECT_TRUE(a.pFirstChild()->localTransform().position() == MexPoint3d(1, 0, 0));

    auto& directional = static_cast<W4dDirectionalLight&>(*children[0]);
    EXPECT_TRUE(directional.renLight().colour().isNearlyEqual(RenColour(0.5f, 0.25f, 1)));
    EXPECT_FALSE(directional.renLight().isOn());
    // No scope was set on this light before writing, so GLOBAL is its initial value surviving the
    // trip.
    EXPECT_EQ(directional.scope(), W4dLight::GLOBAL);

    // Domain B holds the model (newest first) and the lamp.
    W4dEntity* pReadModel = b.pFirstChild();
    ASSERT_NE(pReadModel, nullptr);
    ASSERT_TRUE(pReadModel->hasPhysicalObject());
    auto& mesh = static_cast<W4dMeshObject&>(*pReadModel->physicalObject());
    ASSERT_EQ(mesh.nLevels(), 2u);
    EXPECT_FLOAT_EQ(mesh.lodTable()->distance(1), 40.0f);
    EXPECT_FLOAT_EQ(mesh.maxVisibleDistance(), 40.0f);
    // The lamp was created before the model, so it follows as the next sibling.
    auto& lamp = static_cast<W4dPointLight&>(*pReadModel->pNextSibling());
    EXPECT_EQ(lamp.scope(), W4dLight::DYNAMIC);
    EXPECT_FLOAT_EQ(lamp.renPointLight().range(), 7.0f);
    EXPECT_TRUE(lamp.isBounded());

    // The tree read back draws through its portal: the model 15 away shows its second level.
    pCamera_->attachTo(&a, MexTransform3d());
    pManager_->removeScene(pScene_);
    W4dScene scene(&root);
    // Seen from A's origin the model is at 10 + 5 = 15, past level 0's limit of 10 and within 40,
    // so the centre pixel is green.
    W4dPerspectiveCamera* pViewer = new W4dPerspectiveCamera(pManager_, &a, MexTransform3d());
    scene.camera(pViewer);
    pManager_->addScene(0, &scene);
    const rentest::Frame f = frame();
    EXPECT_TRUE(rentest::near(f.at(32, 24), 0, 255, 0)) << std::hex << f.at(32, 24);
    // A, where the viewer stands, and B, reached through the portal that is open from A.
    EXPECT_EQ(scene.impl().domainsTraversed_, 2u);
    pManager_->removeScene(&scene);
    pManager_->addScene(0, pScene_);
    // Moves the fixture's camera out of the read tree before owner deletes that tree.
    pCamera_->attachTo(pRoot_, MexTransform3d());
}
