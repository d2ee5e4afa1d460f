// Models attached to a demo goblin on the demo level: where they sit on it, who deletes them, and
// the magic resistance flash that outlives a dead actor.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/mobileactor.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

namespace acttest
{
namespace
{
// A goblin at (5, 5) is the target of every attachment here, with the effect models loaded beside
// what the base fixture provides.
class ActorEffectsTest : public MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(
            SysPathName((testsupport::demoDir() / "models/effects.enf").string()), true);
        pGoblin = makeMobile("goblin", 5.0f, 5.0f);
        // Read before a test attaches anything, so the expected heights rest on the goblin alone.
        top = pGoblin->pEntity()->boundingVolume().box().maxCorner().z();
    }

    VLLogMobileActor* pGoblin = nullptr;
    // The goblin's class gives no height: the top of its bounding volume.
    float top = 0.0f;
};

TEST_F(ActorEffectsTest, APlacementSitsOnTopHalfWayUpOrAtTheBase)
{
    // Each expected height has 0.01 on top of zShift. Mode 0 measures from the top, mode 2 from
    // half the top and mode 1 from the base: mode 1 with a shift of 0.2 gives 0.2 + 0.01 = 0.21.
    const struct
    {
        std::int32_t mode;
        float zShift;
        float height;
    } cases[] = {{0, 0.8f, top + 0.81f}, {2, 0.0f, top * 0.5f + 0.01f}, {1, 0.2f, 0.21f}};
    // The flat flag must not move the model, so both values are held to the same position.
    for (const auto& c : cases)
        for (const bool flat : {true, false})
        {
            const MexTransform3d placement = pGoblin->effectPlacement(c.mode, c.zShift, flat);
            EXPECT_FLOAT_EQ(placement.position().z(), c.height) << "mode " << c.mode;
            EXPECT_FLOAT_EQ(placement.position().x(), 0.0f);
        }
}

TEST_F(ActorEffectsTest, AnAttachedModelIsTheCallersOrGoesAtTheEndOfItsAnimation)
{
    // The last argument true leaves the model with the caller, who gets the pointer. With no
    // shift, mode 0 gives top + 0.01.
    W4dEntity* pOwned = pGoblin->attachEffect("fire_burst", "burst", 0, 0.0f, 1, true, true);
    ASSERT_NE(pOwned, nullptr);
    EXPECT_EQ(pOwned->pParent(), pGoblin->pEntity());
    EXPECT_FLOAT_EQ(pOwned->localTransform().position().z(), top + 0.01f);

    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    const std::size_t before = queue.size();
    // With false the caller gets null and must not expect a model to hold: it is already in the
    // deletion queue.
    EXPECT_EQ(pGoblin->attachEffect("fire_burst", "burst", 1, 0.0f, 2, true, false), nullptr);
    EXPECT_EQ(queue.size(), before + 2) << "the model and its particles";
}

TEST_F(ActorEffectsTest, TheFlashOfADeadActorMovesToTheLevel)
{
    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    std::size_t before = queue.size();
    const W4dEntity* pFlash = pGoblin->playMagicResistanceEffect();
    ASSERT_NE(pFlash, nullptr);
    EXPECT_EQ(pFlash->pParent(), pGoblin->pEntity());
    EXPECT_EQ(queue.size(), before + 2) << "gone at the end of \"magic_resistance\"";

    pGoblin->setHitPoints(0, true);
    // Counted afresh, because the first flash has already added two entries to the queue.
    before = queue.size();
    pFlash = pGoblin->playMagicResistanceEffect();
    ASSERT_NE(pFlash, nullptr);
    // A parent other than the goblin's own entity lets the flash play on when that entity goes.
    EXPECT_EQ(pFlash->pParent(), pGoblin->pEntity()->pParent()) << "the level's domain at the goblin";
    EXPECT_EQ(queue.size(), before + 2);
}
} // namespace
} // namespace acttest
