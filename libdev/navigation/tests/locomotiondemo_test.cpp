// The demo's walking and flying models as their locomotion animators find them: the goblin's five
// walk and turn animations, and the bat's take-off, flight and landing with its bank and hip.
#include "navigation/flyinganimator.hpp"
#include "navigation/walkanimator.hpp"

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/pooledstring.hpp"
#include "render/persistentclasses.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/loading/modelfilereader.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"

#include <gtest/gtest.h>

namespace
{
class NavLocomotionDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        // Set before a test reads its model, so the name "fly" already stands for bit 0 when the
        // file is loaded.
        W4dManager::instance().attributeMaskSet().define("fly", 0);
    }
    void TearDown() override
    {
        // The model goes before the meshes are cleared, and before the root, which is a member and
        // outlives TearDown. The pointer is null in a test that never calls read(), and deleting
        // null does nothing.
        delete pModel;
        RenMeshManager::clear();
    }

    // Keeps only the latest model for TearDown to delete, so call it once per test. A failed read
    // is reported, but the entity is still returned.
    W4dEntity& read(const char* name)
    {
        pModel = new W4dEntity(&root, MexTransform3d());
        const SysPathName path((testsupport::demoDir() / "models" / name).string());
        EXPECT_TRUE(W4dModelFileReader().read(pModel, path, string())) << name;
        return *pModel;
    }

    W4dRoot root{1};
    W4dEntity* pModel = nullptr;
};
} // namespace

TEST_F(NavLocomotionDemoTest, TheGoblinHasItsFiveWalkingAnimations)
{
    NavWalkAnimator animator(&read("goblin.edf"), 1.2f);
    EXPECT_TRUE(animator.valid());
}

TEST_F(NavLocomotionDemoTest, TheBatTakesOffFliesAndLandsAndBanksItsWings)
{
    // The time differs from the 2.0 of the repository test, yet both expect a lift of 0.6: the
    // result must not depend on the clock.
    W4dManager::instance().setTime(5.0);
    NavFlyingAnimator animator(&read("bat.edf"));
    EXPECT_TRUE(animator.hasFlight());
    ASSERT_NE(animator.bankJoint(), nullptr);
    EXPECT_EQ(animator.bankJoint()->name().text(), "bank");
    EXPECT_NEAR(animator.takeoffLift(), 0.6f, 1e-4f) << "the hip ends the take-off at 1.6 and flies at 1.0";
}

TEST_F(NavLocomotionDemoTest, TheGameFindsBothInTheCreaturesFile)
{
    // Both sets of classes are registered before the repository loads the file that holds their
    // objects.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.load(SysPathName((testsupport::demoDir() / "models/creatures.enf").string()), true);
    CtlCountedPtr<W4dEntity> goblin;
    CtlCountedPtr<W4dEntity> bat;
    repository.prototypeEntity(&goblin, "goblin");
    repository.prototypeEntity(&bat, "bat");
    // An ASSERT, because both pointers are dereferenced below.
    ASSERT_TRUE(goblin.isSet() && bat.isSet());
    EXPECT_TRUE(NavWalkAnimator(&*goblin, 1.2f).valid());
    W4dManager::instance().setTime(2.0);
    const NavFlyingAnimator flight(&*bat);
    EXPECT_TRUE(flight.hasFlight());
    EXPECT_NE(flight.bankJoint(), nullptr);
    EXPECT_NEAR(flight.takeoffLift(), 0.6f, 1e-4f);
}
