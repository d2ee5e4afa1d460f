// Aiming a transform at a point, and the observed actor set that drops deleted actors by itself.

#include "game/logic/actors/tests/actorfixture.hpp"

#include "game/logic/actors/observedactorset.hpp"
#include "game/logic/actors/spatial.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <numbers>
#include <vector>

using acttest::ActorWorldTest;
using acttest::TestActor;

namespace
{
constexpr float pi = std::numbers::pi_v<float>;

// The heading is read back through Euler angles, in radians, so it can be compared with fractions
// of pi.
float azimuthOf(const MexTransform3d& transform)
{
    MexEulerAngles angles;
    transform.rotation(angles);
    return angles.azimuth().asScalar();
}
} // namespace

TEST(SpatialTest, YawTowardsGivesTheHeadingInTheTransformsFrameAndKeepsThePosition)
{
    // The aiming transform stands at (5, 5, 1), turned a quarter to the left.
    const MexTransform3d aim(MexEulerAngles(MexRadians(pi / 2), MexRadians(0.0f), MexRadians(0.0f)),
                             MexPoint3d(5.0f, 5.0f, 1.0f));
    // Targets are given in the aiming transform's own frame, and the expected heading is in that
    // frame too. With the quarter turn, local (0, 2, 0) becomes world (3, 5, 1), which lies at
    // heading pi in the world, yet pi / 2 is expected. The targets with z of 40, -7 and 5 show
    // that height has no effect on the heading.
    const struct
    {
        MexPoint3d local;
        float azimuth;
    } cases[] = {
        {MexPoint3d(3.0f, 0.0f, 0.0f), 0.0f},        {MexPoint3d(3.0f, 0.0f, 40.0f), 0.0f},
        {MexPoint3d(3.0f, 0.0f, -7.0f), 0.0f},       {MexPoint3d(0.0f, 2.0f, 0.0f), pi / 2},
        {MexPoint3d(0.0f, -2.0f, 5.0f), -pi / 2},    {MexPoint3d(-1.0f, 1.0f, 0.0f), 3 * pi / 4},
    };
    for (const auto& c : cases)
    {
        MexPoint3d world = c.local;
        aim.transform(world);
        // The output starts at a place unrelated to the aim or the target, so a position that was
        // overwritten would show.
        MexTransform3d out(MexPoint3d(-2.0f, 8.0f, 3.0f));
        VLLogSpatial::yawTowards(aim, world, &out);
        EXPECT_NEAR(azimuthOf(out), c.azimuth, 1e-5f) << c.local;
        MexEulerAngles angles;
        out.rotation(angles);
        EXPECT_NEAR(angles.elevation().asScalar(), 0.0f, 1e-6f);
        EXPECT_NEAR(angles.roll().asScalar(), 0.0f, 1e-6f);
        EXPECT_EQ(out.position(), MexPoint3d(-2.0f, 8.0f, 3.0f));
    }
}

TEST_F(ActorWorldTest, AnObservedSetDropsADeletedActorAndKeepsWorldIdOrder)
{
    // The world ids 300, 12 and 77 are neither made nor added in ascending order, so the sorted
    // result cannot come from insertion order.
    TestActor* pLate = make("goblin", RACE_1, VLLogActor::CREATURE, 300);
    TestActor* pEarly = make("goblin", RACE_1, VLLogActor::CREATURE, 12);
    TestActor* pMiddle = make("bat", RACE_2, VLLogActor::CREATURE, 77);
    EXPECT_FALSE(VLLogObservedActorSet::hasSharedPool());
    {
        VLLogObservedActorSet first;
        // On the heap, so that this set can go before the first one and show that the shared pool
        // lasts as long as one set remains.
        auto* pSecond = new VLLogObservedActorSet;
        EXPECT_TRUE(VLLogObservedActorSet::hasSharedPool());
        for (VLLogActor* pActor : {static_cast<VLLogActor*>(pLate), static_cast<VLLogActor*>(pEarly),
                                   static_cast<VLLogActor*>(pMiddle)})
            first.add(pActor);
        pSecond->add(pMiddle);
        pSecond->add(pLate);
        const std::vector<const VLLogActor*> inOrder(first.begin(), first.end());
        EXPECT_EQ(inOrder, (std::vector<const VLLogActor*>{pEarly, pMiddle, pLate}));

        // Other notifications keep the member.
        pMiddle->notifyObservers(1, 0);
        EXPECT_TRUE(first.contains(pMiddle));

        // The actor is in both sets, and its deletion alone must take it out of each: the first
        // falls from three to two, the second from two to one.
        delete pMiddle;
        EXPECT_FALSE(first.contains(pMiddle));
        EXPECT_EQ(first.size(), 2u);
        EXPECT_EQ(pSecond->size(), 1u);
        EXPECT_TRUE(pSecond->contains(pLate));

        first.remove(pEarly);
        EXPECT_FALSE(first.contains(pEarly));
        // Already removed by hand, so this deletion must not change the set again; pLate is the
        // one member left.
        delete pEarly;
        EXPECT_EQ(first.size(), 1u) << "a removed actor is no longer watched";

        delete pSecond;
        EXPECT_TRUE(VLLogObservedActorSet::hasSharedPool()) << "the first set still uses it";
    }
    EXPECT_FALSE(VLLogObservedActorSet::hasSharedPool()) << "released with the last set";
    delete pLate;
}
