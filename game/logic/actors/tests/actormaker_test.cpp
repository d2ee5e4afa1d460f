// The actor maker on the demo planet in single player: creatures on the ground, entities at a
// given height and tilted to the ground, free positions, actors from a peer's message, raised
// creatures and unknown classes.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/classdata.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/mobileactor.hpp"
#include "terrain/levelingame.hpp"
#include "terrain/tile.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <iostream>
#include <fstream>
#include <iterator>
#include <string>
#include <limits>
#include <numbers>

using acttest::MobileWorldTest;

namespace
{
// Only the azimuth is set and the other two angles stay zero, so the transform turns about the
// vertical alone. Degrees become radians on the way: 30 gives about 0.5236.
MexTransform3d headingAt(float degrees, float x, float y, float z)
{
    return MexTransform3d(MexEulerAngles(MexRadians(degrees * std::numbers::pi_v<float> / 180.0f), MexRadians(0.0f),
                                         MexRadians(0.0f)),
                          MexPoint3d(x, y, z));
}

// The entity's up axis (its local z) in the world.
MexVec3 upAxisOf(const W4dEntity& entity)
{
    MexVec3 up;
    entity.globalTransform().zBasis(up);
    return up;
}

// The mobile actors' world with a box wolf.
class BoxWolfWorldTest : public acttest::MobileWorldTest
{
protected:
    // The flag is set in the constructor because gtest builds the fixture before it calls SetUp,
    // which is where the flag is read.
    BoxWolfWorldTest() { boxWolf_ = true; }
};
} // namespace

TEST_F(MobileWorldTest, ASinglePlayerCreatureStandsExactlyWhereAskedOnTheGround)
{
    // (10, 20) lies on the slope's edge of the raised row: the ground is not at 0 there.
    for (const auto& [x, y] : {std::pair{10.0f, 20.0f}, std::pair{3.0f, 4.0f}, std::pair{15.0f, 5.0f}})
    {
        // The goblins of earlier rounds stay in the world while the next is made, so the three
        // points must lie apart.
        VLLogMobileActor* pGoblin = makeMobile("goblin", x, y);
        ASSERT_NE(pGoblin, nullptr);
        const MexPoint3d at = pGoblin->pEntity()->globalTransform().position();
        EXPECT_FLOAT_EQ(at.x(), x);
        EXPECT_FLOAT_EQ(at.y(), y);
        EXPECT_FLOAT_EQ(at.z(), groundAt(x, y)) << x << ", " << y;
        // The lookup by id on the next line relies on the actor being registered, so that is
        // checked first.
        EXPECT_TRUE(VLLogScenario::instance().hasActor(pGoblin->clientData()));
        EXPECT_EQ(&VLLogScenario::instance().actor(pGoblin->clientData()), pGoblin);
        EXPECT_EQ(pGoblin->maxHitPoints(), 30);
        EXPECT_EQ(pGoblin->hitPoints(), 30);
        EXPECT_EQ(pGoblin->pEntity()->name().text(), "goblin");
    }
    // Shows that the third point really is off height zero. On flat ground the height check in the
    // loop could pass without the ground ever being looked up.
    EXPECT_GT(groundAt(15.0f, 5.0f), 0.5f) << "the slope rises along x";
}

TEST_F(MobileWorldTest, EntitiesKeepAGivenHeightOrTiltToTheGround)
{
    // This call and the next one get the same transform, 50 up. The first entity must keep that
    // height and the second must drop to the ground, so the difference comes from the function
    // chosen and not from the input.
    W4dEntity* pHigh = VLLogActorMaker::makeEntityAtGivenHeight("goblin", headingAt(30.0f, 3.0f, 4.0f, 50.0f));
    ASSERT_NE(pHigh, nullptr);
    EXPECT_FLOAT_EQ(pHigh->globalTransform().position().z(), 50.0f);
    W4dEntity* pLow = VLLogActorMaker::makeEntityOnGround("goblin", headingAt(30.0f, 3.0f, 4.0f, 50.0f));
    EXPECT_FLOAT_EQ(pLow->globalTransform().position().z(), groundAt(3.0f, 4.0f));
    MexEulerAngles kept;
    pLow->globalTransform().rotation(kept);
    // Dropping to the ground may change only the height: the heading of 30 degrees, about 0.5236
    // radians, must survive.
    EXPECT_NEAR(kept.azimuth().asScalar(), 30.0f * std::numbers::pi_v<float> / 180.0f, 1e-5f);

    // Flat ground: the identity, whatever the heading.
    for (const float heading : {0.0f, 45.0f, 170.0f})
    {
        W4dEntity* pFlat = VLLogActorMaker::makeEntityOnGroundAligned("goblin", headingAt(heading, 3.0f, 4.0f, 9.0f));
        const MexTransform3d& global = pFlat->globalTransform();
        // Only the three by three rotation part is compared. The position is not the identity's,
        // since the goblin stands at (3, 4).
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(global.element(row, column), row == column ? 1.0f : 0.0f, 1e-6f)
                    << heading << " (" << row << ", " << column << ")";
    }

    // On the slope the up axis is the ground's normal.
    W4dEntity* pTilted = VLLogActorMaker::makeEntityOnGroundAligned("goblin", headingAt(80.0f, 15.0f, 5.0f, 0.0f));
    MexVec3 normal;
    const float ground = pLevel_->terrainHeight(15.0f, 5.0f, &normal);
    // A flat normal is (0, 0, 1), whose x and y add up to 0. Without this guard the checks below
    // could pass on level ground and prove nothing about tilting.
    ASSERT_GT(std::abs(normal.x()) + std::abs(normal.y()), 0.1f) << "a slope";
    // Only the up axis is compared, so the result does not depend on how the heading of 80 degrees
    // is treated.
    const MexVec3 up = upAxisOf(*pTilted);
    EXPECT_NEAR(up.x(), normal.x(), 1e-4f);
    EXPECT_NEAR(up.y(), normal.y(), 1e-4f);
    EXPECT_NEAR(up.z(), normal.z(), 1e-4f);
    EXPECT_FLOAT_EQ(pTilted->globalTransform().position().z(), ground);
}

TEST_F(MobileWorldTest, AFreePositionForADragonLeavesAnOccupiedPoint)
{
    // On the clear slope (the pond at (5, 5) would hold the dragon off by itself), the wanted point
    // itself while nothing stands there.
    MexPoint3d clear;
    // This first call shows that the terrain alone allows the point. When the same request later
    // gives another one, the goblin made in between is the reason.
    ASSERT_TRUE(VLLogActorMaker::findFreePosition("dragon", MexPoint2d(15.0f, 5.0f), &clear));
    EXPECT_EQ(clear, MexPoint3d(15.0f, 5.0f, groundAt(15.0f, 5.0f)));
    VLLogMobileActor* pGoblin = makeMobile("goblin", 15.0f, 5.0f);
    ASSERT_NE(pGoblin, nullptr);
    MexPoint3d free(-1.0f, -1.0f, -1.0f);
    ASSERT_TRUE(VLLogActorMaker::findFreePosition("dragon", MexPoint2d(15.0f, 5.0f), &free));
    const float away = std::hypot(free.x() - 15.0f, free.y() - 5.0f);
    // No dragon exists in this test, so its share of the distance comes from the class data, while
    // the goblin's comes from its live navigation actor. The two must not overlap, hence the sum.
    const float needed = VLPhysDataParser::instance().mobileObjectData("dragon")->interactionClearance() +
                         pGoblin->navActor().clearance();
    // One percent of slack is allowed for rounding: a needed distance of 3 would accept 2.97.
    EXPECT_GE(away, needed * 0.99f) << free;
    // The height must belong to the point found, not to the one asked for, because the ground
    // slopes between them.
    EXPECT_FLOAT_EQ(free.z(), groundAt(free.x(), free.y()));

    // A recognisable value that a failed search must leave alone, so callers can rely on their own
    // default when the result is false.
    MexPoint3d untouched(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(VLLogActorMaker::findFreePosition("no_such_class", MexPoint2d(5.0f, 5.0f), &untouched));
    EXPECT_EQ(untouched, MexPoint3d(7.0f, 7.0f, 7.0f));
}

TEST_F(MobileWorldTest, AClassTheDataLackMakesNothing)
{
    BaseUserError& errors = BaseUserError::instance();
    const std::uint32_t before = errors.recoverableErrorCount();
    const std::size_t actors = VLLogScenario::instance().allActors().size();
    // A non-null filler that is never dereferenced. It lets the check below tell an output that
    // was set to null from one that was simply not written.
    VLLogMobileActor* pActor = reinterpret_cast<VLLogMobileActor*>(1);
    EXPECT_FALSE(VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(RACE_1), "griffin",
                                                    MexTransform3d(), 10, VLLogActor::CREATURE, &pActor));
    EXPECT_EQ(pActor, nullptr);
    EXPECT_EQ(VLLogActorMaker::createMobileActorFromNetwork(0, RACE_1, "griffin", MexTransform3d(), 5, 10,
                                                            VLLogActor::CREATURE),
              nullptr);
    // One recoverable error for each of the two refused calls, the local one and the one for a
    // peer's message.
    EXPECT_EQ(errors.recoverableErrorCount(), before + 2);
    // The refusal must leave no half-made actor registered in the scenario.
    EXPECT_EQ(VLLogScenario::instance().allActors().size(), actors);
}

TEST_F(MobileWorldTest, AnActorFromAPeerKeepsItsIdAndHitPointsAndBadMessagesMakeNothing)
{
    // The peer's values, 12 of 20 hit points, differ from the goblin class's own 30, so a copy
    // that took the class values would be noticed.
    VLLogMobileActor* pCopy = VLLogActorMaker::createMobileActorFromNetwork(
        1234, RACE_2, "goblin", MexTransform3d(MexPoint3d(3.0f, 4.0f, 40.0f)), 12, 20, VLLogActor::CREATURE);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->clientData(), 1234u);
    EXPECT_EQ(pCopy->maxHitPoints(), 20);
    EXPECT_EQ(pCopy->hitPoints(), 12);
    EXPECT_EQ(pCopy->race(), RACE_2);
    EXPECT_FLOAT_EQ(pCopy->pEntity()->globalTransform().position().z(), groundAt(3.0f, 4.0f))
        << "a mobile actor is put on the ground again";
    EXPECT_EQ(&VLLogScenario::instance().actor(1234), pCopy);

    // Comparisons with a NaN are false, so a plain test for too small or too large lets it
    // through. It needs a check of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row spoils one thing, the id or the position, while class, race and hit points stay
    // valid. The row with 1234 depends on the copy made above still being alive.
    const struct
    {
        std::uint32_t id;
        MexTransform3d transform;
        const char* why;
    } refused[] = {
        {4900, MexTransform3d(), "an id of 4,900"},
        {65535, MexTransform3d(), "an id far above"},
        {1234, MexTransform3d(), "an id in use"},
        {1300, MexTransform3d(MexPoint3d(nan, 1.0f, 0.0f)), "a position that is not a number"},
        {1301, MexTransform3d(MexPoint3d(1.0f, std::numeric_limits<float>::infinity(), 0.0f)), "an endless one"},
    };
    // Counted after the good copy was made, so that copy is part of the number that must not
    // change.
    const std::size_t actors = VLLogScenario::instance().allActors().size();
    for (const auto& bad : refused)
        EXPECT_EQ(VLLogActorMaker::createMobileActorFromNetwork(bad.id, RACE_2, "goblin", bad.transform, 5, 10,
                                                                VLLogActor::CREATURE),
                  nullptr)
            << bad.why;
    EXPECT_EQ(VLLogScenario::instance().allActors().size(), actors);
}

TEST_F(BoxWolfWorldTest, ARaisedCreatureTakesItsShareOfTheClassHitPointsTruncated)
{
    // The relative path reaches the test's own copy of the demo data, so the edit does not touch
    // the original.
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.find("hitpoints 24");
    ASSERT_NE(at, std::string::npos);
    // An odd total makes the rounding visible: half of 25 is 12.5, which truncates to 12 and would
    // round up to 13. Half of 24 is 12 either way. The replaced text is 12 characters long.
    text.replace(at, 12, "hitpoints 25");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reload reads it.
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    // The parser already holds the values read during SetUp, so without a reload the wolf would
    // still have 24 hit points.
    VLPhysDataParser::instance().reload();

    // The dead wolf's physical actor, handed over as its corpse gives it up.
    W4dEntity* pBody = VLLogActorMaker::makeEntityOnGround("wolf", MexTransform3d(MexPoint3d(6.0f, 3.0f, 0.0f)));
    auto* pPhysical = new VLPhysMobileActor(pBody, RACE_2);
    VLLogMobileActor* pRaised = VLLogActorMaker::createRaisedCreature(&VLLogScenario::instance().raceProcess(RACE_2),
                                                                      pPhysical, VLLogActor::CREATURE, 0.5f);
    ASSERT_NE(pRaised, nullptr);
    // The share lowers the maximum itself, so the creature rises with full hit points of a smaller
    // total, 12 of 12, and not with 12 of 25.
    EXPECT_EQ(pRaised->maxHitPoints(), 12);
    EXPECT_EQ(pRaised->hitPoints(), 12);
    // The raised creature takes over the very physical actor and body it was given; no second
    // entity is made beside the corpse's.
    EXPECT_EQ(&pRaised->physicalActor(), pPhysical);
    EXPECT_EQ(pRaised->pEntity(), pBody);
    EXPECT_TRUE(pRaised->hasStandAnimation()) << "the box wolf stands";
    EXPECT_TRUE(VLLogScenario::instance().hasActor(pRaised->clientData()));
}
