/*
 * Tests how missile flights are planned: which shape is chosen for a distance, how its two strands
 * are sampled, and where the finished motion plans lead. Most tests use a planner of their own.
 * The last one goes through the data parser, which registers its shapes in the shared planner, and
 * also checks the number returned for a bad block.
 */
#include "game/data/dataparserimpl.hpp"
#include "game/data/missileplanner.hpp"
#include "game/data/tests/datafixture.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"

#include <memory>

using gdtest::DataTest;

namespace
{
MexPoint3d positionAt(const PhysLinearMotionPlan& plan, double time)
{
    MexTransform3d result;
    plan.transform(time, &result);
    return result.position();
}
} // namespace

TEST(VLPhysMissilePlannerTest, ShapesAreChosenByTheFirstGreaterDistanceElseTheLongest)
{
    VLPhysMissilePlanner planner;
    // Added out of order, so that the choice cannot depend on the order of adding. The shapes are
    // otherwise alike, which is why the checks below compare addresses.
    for (float distance : {40.0f, 20.0f, 80.0f, -1.0f})
        ASSERT_TRUE(planner.addPlan(distance, 2.0f, 10, 1.0f, 3.0f));
    const VLPhysMissilePlannerImpl& impl = planner.impl();
    const VLPhysMissilePlan* p20 = impl.planFor(19.0f);
    // The distance must be strictly greater: 19 takes the shape for 20, but 20 itself already
    // takes the one for 40.
    const VLPhysMissilePlan* p40 = impl.planFor(20.0f);
    const VLPhysMissilePlan* p80 = impl.planFor(79.9f);
    EXPECT_EQ(impl.planFor(10.0f), p20);
    EXPECT_NE(p20, p40);
    EXPECT_NE(p40, p80);
    // No distance is greater than 100, so the longest shape serves.
    EXPECT_EQ(impl.planFor(100.0f), p80);
    EXPECT_EQ(impl.planFor(-5.0f), impl.planFor(-2.0f));
    EXPECT_NE(impl.planFor(0.0f), impl.planFor(-2.0f));
    // The path at -1 is chosen only for flights below it, which never occur.
    EXPECT_EQ(impl.planFor(0.0f), p20);
}

TEST(VLPhysMissilePlannerTest, SampleCountsAreOddAndStrandsMeetAtBothEnds)
{
    // An even count is raised by one, 10 to 11, which gives the flight an exact middle sample,
    // number 5.
    EXPECT_EQ(VLPhysMissilePlan(2.0f, 10, 1.0f, 3.0f).nSamples(), 11u);
    EXPECT_EQ(VLPhysMissilePlan(2.0f, 11, 1.0f, 3.0f).nSamples(), 11u);
    const VLPhysMissilePlan plan(-2.0f, 10, 1.0f, 3.0f);
    // The sign of the height is dropped.
    EXPECT_FLOAT_EQ(plan.height(), 2.0f);
    // A whole number of waves fits the flight, so the strands cross the axis at its start, middle
    // and end.
    for (std::size_t i : {std::size_t(0), std::size_t(5), std::size_t(10)})
    {
        EXPECT_NEAR(plan.strandA(i).y, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(plan.strandA(i).z, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(plan.strandB(i).y, 0.0f, 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(plan.strandA(0).x, 0.0f);
    // The x of a sample is its share of the flight: 5 of 10 steps is 0.5.
    EXPECT_FLOAT_EQ(plan.strandA(5).x, 0.5f);
    EXPECT_FLOAT_EQ(plan.strandA(10).x, 1.0f);
    // Strand B is strand A mirrored through the axis.
    EXPECT_NEAR(plan.strandB(2).y, -plan.strandA(2).y, 1e-5f);
    EXPECT_NEAR(plan.strandB(2).z, -plan.strandA(2).z, 1e-5f);
    // Sample 2 must lie off the axis, or the mirror checks above would pass with two flat strands.
    EXPECT_GT(std::abs(plan.strandA(2).y) + std::abs(plan.strandA(2).z), 0.1f);
}

TEST(VLPhysMissilePlannerTest, FlightsRiseToTheApexAndEndAtTheTarget)
{
    VLPhysMissilePlanner planner;
    planner.addPlan(50.0f, 2.0f, 10, 1.0f, 3.0f);
    const struct
    {
        float targetHeight;
        float peak;
    } cases[] = {{5.0f, 7.0f}, {-5.0f, 2.0f}, {0.0f, 2.0f}};
    for (const auto& c : cases)
    {
        PhysLinearMotionPlan* pA = nullptr;
        PhysLinearMotionPlan* pB = nullptr;
        const double duration = planner.planMissile(MexPoint3d(0, 0, 0), MexPoint3d(30, 0, c.targetHeight), 10.0f,
                                                    MexTransform3d(), &pA, &pB);
        // The caller owns both plans.
        const std::unique_ptr<PhysLinearMotionPlan> a(pA);
        const std::unique_ptr<PhysLinearMotionPlan> b(pB);
        ASSERT_TRUE(a && b);
        // Only the horizontal distance counts for the time: 30 at speed 10 takes 3, whatever the
        // target's height.
        EXPECT_DOUBLE_EQ(duration, 3.0);
        EXPECT_DOUBLE_EQ(a->duration(), 3.0);
        // Half the time is the middle sample, where the strand is on the axis, so the height read
        // is the apex itself.
        const MexPoint3d middle = positionAt(*a, 1.5);
        EXPECT_NEAR(middle.z(), c.peak, 1e-4f) << c.targetHeight;
        EXPECT_NEAR(middle.x(), 15.0f, 1e-4f);
        const MexPoint3d end = positionAt(*b, 3.0);
        EXPECT_NEAR(end.x(), 30.0f, 1e-4f);
        EXPECT_NEAR(end.z(), c.targetHeight, 1e-4f);
        EXPECT_NEAR(positionAt(*a, 0.0).z(), 0.0f, 1e-5f);
    }
}

TEST(VLPhysMissilePlannerTest, FlightsThatCannotBePlannedGiveNoPlans)
{
    VLPhysMissilePlanner planner;
    PhysLinearMotionPlan* pA = nullptr;
    PhysLinearMotionPlan* pB = nullptr;
    // Without a shape the duration is 0 and the plan pointers stay null.
    EXPECT_EQ(planner.planMissile(MexPoint3d(), MexPoint3d(10, 0, 0), 5.0f, MexTransform3d(), &pA, &pB), 0.0);
    EXPECT_EQ(pA, nullptr);
    // A shape without samples is refused, so the planner is still empty after this.
    EXPECT_FALSE(planner.addPlan(20.0f, 2.0f, 0, 1.0f, 1.0f));
    planner.addPlan(20.0f, 2.0f, 10, 1.0f, 1.0f);
    // A speed of 0 would give no finite duration, so it is turned down even though a shape now
    // exists.
    EXPECT_EQ(planner.planMissile(MexPoint3d(), MexPoint3d(10, 0, 0), 0.0f, MexTransform3d(), &pA, &pB), 0.0);
    EXPECT_EQ(pB, nullptr);
}

TEST_F(DataTest, SpellPathBlocksRegisterShapesWithTheirDefaults)
{
    VLPhysDataParserImpl parser;
    // The unknown key "wobble" is passed over without an error, and the values not given take
    // their defaults.
    ASSERT_EQ(gdtest::readParmData(parser, gdtest::writeData("p.dat", "spellpath\n{\nsample_points 20\nwobble 3\n}\n")),
              std::nullopt);
    // The block names no distance, so the shape is looked up with a flight below zero.
    const VLPhysMissilePlan* pPlan = VLPhysMissilePlanner::instance().impl().planFor(-2.0f);
    ASSERT_NE(pPlan, nullptr);
    EXPECT_EQ(pPlan->nSamples(), 21u);
    EXPECT_FLOAT_EQ(pPlan->height(), 2.0f);
    EXPECT_FLOAT_EQ(pPlan->sineWaves(), 1.0f);
    EXPECT_FLOAT_EQ(pPlan->amplitude(), 3.0f);
    EXPECT_EQ(gdtest::readParmData(parser, gdtest::writeData("q.dat", "spellpath\n{\nsample_points 0\n}\n")), 4);
    EXPECT_EQ(gdtest::readParmData(parser, gdtest::writeData("r.dat", "spellpath\n{\nheight 1 2\n}\n")), 3);
}
