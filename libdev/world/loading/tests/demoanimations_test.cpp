// The demo goblin's animations: its walk from the keyframe file beside it, and the sparks it
// throws from its head when struck.
#include "world/loading/tests/edfreads.hpp"

#include "world/animationtable.hpp"
#include "world/compositemotiondata.hpp"
#include "world/deletionqueue.hpp"
#include "world/particleemitters.hpp"

#include <gtest/gtest.h>

using w4dloadingtest::ModelFileTest;

TEST_F(ModelFileTest, TheDemoGoblinWalksAndThrowsSparksWhenStruck)
{
    ASSERT_TRUE(readFile(SysPathName((testsupport::demoDir() / "models/goblin.edf").string()))) << error;
    ASSERT_TRUE(entity().hasAnimations());
    W4dAnimationTable& table = **entity().animations();
    W4dEntityAnimation* pWalk = nullptr;
    ASSERT_TRUE(table.animation("walk", &pWalk));
    ASSERT_EQ(pWalk->nEntries(), 1u);
    const auto* pMotion = dynamic_cast<const W4dCompositeMotionData*>(&pWalk->entry(0));
    ASSERT_NE(pMotion, nullptr);
    EXPECT_EQ(pMotion->entries().size(), 6u);
    EXPECT_DOUBLE_EQ(pWalk->duration(), 1.5);

    W4dEntityAnimation* pStruck = nullptr;
    ASSERT_TRUE(table.animation("struck", &pStruck));
    W4dEntity* pHead = nullptr;
    ASSERT_TRUE(entity().findLink("head", &pHead));
    W4dManager::instance().setTime(10.0);
    pStruck->play(&entity(), 10.0, 1, 5);
    ASSERT_NE(pHead->pFirstChild(), nullptr);
    auto* pSparks = dynamic_cast<W4dSTFEmitter*>(pHead->pFirstChild()->physicalObject());
    ASSERT_NE(pSparks, nullptr);
    EXPECT_EQ(pSparks->nParticles(), 60u);
    EXPECT_TRUE(pHead->pFirstChild()->isQueuedForDeletion()) << "gone once its last spark has died";
    // The cached meshes must not outlive the material store at exit.
    pEntity.reset();
    RenMeshManager::clear();
}
