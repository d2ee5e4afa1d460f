// The plan base: its count, its persistent base part and the save of a plan that cannot be read.

#include "motion/motionplan.hpp"

#include "motion/tests/planfile.hpp"

#include "maths/transform3d.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/vector.hpp"

#include <gtest/gtest.h>

namespace
{
// Counts every HoldPlan destroyed in this process, so a test that reads it must reset it first.
int destroyedPlans = 0;

// A plan that holds its start position, registered under its own name.
class HoldPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;
    explicit HoldPlan(double duration) : PhysMotionPlan(duration) {}
    // Used when a plan is created to be read from a file; perRead then fills in the base part.
    explicit HoldPlan(PerConstructor) : PhysMotionPlan(PerConstructor{}) {}
    ~HoldPlan() override { ++destroyedPlans; }
    void transform(const double&, MexTransform3d* pResult) const override { *pResult = MexTransform3d(); }

    static const char* perClassName() { return "HoldPlan"; }
    // The override makes an object held by a base pointer report its own class. Without it the
    // name of the base would be returned, as UnnamedPlan shows.
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    // The class has no state of its own, so the base part is all there is to write, and perRead
    // mirrors it.
    friend void perWrite(PerOstream& out, const HoldPlan& plan) { out << static_cast<const PhysMotionPlan&>(plan); }
    friend void perRead(PerIstream& in, HoldPlan& plan) { in >> static_cast<PhysMotionPlan&>(plan); }
};

// A plan class that does not name itself.
class UnnamedPlan : public PhysMotionPlan
{
public:
    UnnamedPlan() : PhysMotionPlan(1.0) {}
    void transform(const double&, MexTransform3d* pResult) const override { *pResult = MexTransform3d(); }
};

using PlanPtr = PhysMotionPlan::PlanPtr;
} // namespace

TEST(PhysMotionPlanTest, TheLastHolderDeletesThePlan)
{
    destroyedPlans = 0;
    PlanPtr first(new HoldPlan(2.0));
    EXPECT_EQ(first->referenceCount(), 1);
    {
        PlanPtr second = first;
        // Copying the pointer adds a holder, and the end of the inner block takes it away again
        // without deleting the plan.
        EXPECT_EQ(first->referenceCount(), 2);
    }
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(first->duration(), 2.0);
    first.reset();
    EXPECT_EQ(destroyedPlans, 1);
}

TEST(PhysMotionPlanTest, TwoHoldersReadBackAsOnePlanCountedByTheHoldersRead)
{
    // The class must be registered before the file is read, since the holders only know the base
    // class.
    Persistence::instance().registerClass<HoldPlan>();
    PlanPtr plan(new HoldPlan(2.5));
    PlanPtr extra = plan;
    PlanPtr another = plan;
    // Three holders exist here and two more are added in the vector, so five are alive at the
    // save. Only the two in the vector are written, which makes a count carried over from memory
    // easy to tell from the expected 2.
    ASSERT_EQ(plan->referenceCount(), 3);
    ctl_vector<PlanPtr> holders;
    holders.push_back(plan);
    holders.push_back(plan);
    ASSERT_TRUE(motiontest::save("plans.bin", [&](PerOstream& out) { out << holders; }));

    ctl_vector<PlanPtr> read;
    EXPECT_EQ(motiontest::load("plans.bin", [&](PerIstream& in) { in >> read; }), "");
    ASSERT_EQ(read.size(), 2u);
    ASSERT_TRUE(read[0].isSet());
    // Both entries must point to the same object: the plan is restored once and shared, not
    // duplicated for each holder.
    EXPECT_EQ(read[0].get(), read[1].get());
    EXPECT_EQ(read[0]->referenceCount(), 2);
    EXPECT_EQ(read[0]->duration(), 2.5);
    EXPECT_STREQ(read[0]->perMostDerivedClassName(), "HoldPlan");
}

TEST(PhysMotionPlanTest, AHolderOfAPlanThatDoesNotNameItsClassFailsTheSave)
{
    UnnamedPlan plain;
    // The inherited name is that of the base, so it does not identify the real class.
    EXPECT_STREQ(plain.perMostDerivedClassName(), "PhysMotionPlan");

    const PlanPtr plan(new UnnamedPlan);
    EXPECT_FALSE(motiontest::save("unnamed.bin", [&](PerOstream& out) { out << plan; }));
    PlanPtr read;
    // The file left by the failed save must not load either, and the pointer stays unset.
    EXPECT_NE(motiontest::load("unnamed.bin", [&](PerIstream& in) { in >> read; }), "");
    EXPECT_FALSE(read.isSet());
}
