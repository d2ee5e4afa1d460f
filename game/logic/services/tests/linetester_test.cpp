/*
 * Checks that a line tester measures a line against an actor's entity through the actor itself,
 * and against an entity standing for no actor through that entity's own geometry. One line through
 * a goblin and a parallel one beside it are put to the tester and to the direct query, and the two
 * answers must agree.
 */
#include "game/logic/services/linetester.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class LineTesterTest : public acttest::MobileWorldTest
{
};

TEST_F(LineTesterTest, AnActorsEntityAnswersTheActorsLineTestAndAnyOtherEntityItsOwn)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    ASSERT_NE(pGoblin, nullptr);
    VLLogActorLineTester tester;
    // Half a unit above the ground at the goblin's spot. Both lines run level at this height, the
    // second 4 units to the side.
    const float z = groundAt(10.0f, 10.0f) + 0.5f;
    const MexLine3d through(MexPoint3d(5.0f, 10.0f, z), MexPoint3d(15.0f, 10.0f, z));
    const MexLine3d beside(MexPoint3d(5.0f, 14.0f, z), MexPoint3d(15.0f, 14.0f, z));

    float entry = 0.0f;
    float exit = 0.0f;
    ASSERT_TRUE(pGoblin->lineQuery(through, entry, exit));
    float distance = -1.0f;
    EXPECT_TRUE(tester.intersects(*pGoblin->pEntity(), through, &distance, W4dEntity::LOW));
    EXPECT_FLOAT_EQ(distance, entry) << "the actor's own test";
    EXPECT_FALSE(tester.intersects(*pGoblin->pEntity(), beside, &distance, W4dEntity::LOW));

    // A copy of the goblin's model that stands for no actor is tested by its geometry.
    CtlCountedPtr<W4dEntity> model;
    W4dEntityRepository::instance().prototypeEntity(&model, string("goblin"));
    ASSERT_TRUE(model.isSet());
    W4dEntity prop(*model, pDomain_.get(), MexTransform3d(MexPoint3d(10.0f, 10.0f, groundAt(10.0f, 10.0f))));
    prop.clientData(4899);
    for (const MexLine3d* pLine : {&through, &beside})
    {
        // Both distances start at -1, so on a miss the comparison still shows whether the tester
        // treats the distance as the entity does.
        float own = -1.0f;
        float tested = -1.0f;
        const bool hits = prop.intersectsLine(*pLine, &own, W4dEntity::LOW);
        EXPECT_EQ(tester.intersects(prop, *pLine, &tested, W4dEntity::LOW), hits);
        EXPECT_FLOAT_EQ(tested, own);
    }
    W4dIntersectionTester& base = tester;
    EXPECT_TRUE(base.intersectsLine(*pGoblin->pEntity(), through, &distance, W4dEntity::LOW));
}
} // namespace
