// Registration of the plan classes and a saved file holding one plan of each.

#include "motion/acceleratedscalarplan.hpp"
#include "motion/acceleratetumbleplan.hpp"
#include "motion/acceleratingintervalscalarplan.hpp"
#include "motion/interpolatetransformsplan.hpp"
#include "motion/linearmotionplan.hpp"
#include "motion/linearscalarplan.hpp"
#include "motion/lineartravelplan.hpp"
#include "motion/linearvector3dplan.hpp"
#include "motion/locationrotationplan.hpp"
#include "motion/movespinplan.hpp"
#include "motion/parabolaplan.hpp"
#include "motion/persistentclasses.hpp"
#include "motion/timedangleplan.hpp"
#include "motion/timedspinplan.hpp"

#include "motion/tests/planfile.hpp"
#include "motion/tests/transformmatch.hpp"

#include "persistence/countedptr.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/vector.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using motiontest::at;
using motiontest::eval;
using motiontest::near;
using motiontest::PI;
using motiontest::turned;

namespace
{
using PlanPtr = PhysMotionPlan::PlanPtr;
using ScalarPtr = CtlCountedPtr<PhysScalarPlan>;
using VectorPtr = CtlCountedPtr<PhysVector3dPlan>;

const MexVec3 Z(0, 0, 1);
// Evaluated in this order on both the original and the plan read back. The first value lies before
// the start, so plans that were last evaluated at 1.7 have to go back in time.
const double TIMES[] = {-0.5, 0.0, 0.3, 1.0, 1.7, 2.5, 9.0};

template <class T>
CtlCountedPtr<ctl_vector<T>> shared(std::initializer_list<T> values)
{
    // The list is copied into a new vector whose ownership is shared through the counted pointer.
    // The order of the values is kept.
    CtlCountedPtr<ctl_vector<T>> result(new ctl_vector<T>);
    for (const T& value : values)
        result->push_back(value);
    return result;
}

// One plan of each registered transform class, in the order of registration.
ctl_vector<PlanPtr> motionPlans()
{
    ctl_vector<PlanPtr> plans;
    // The last two points share a position and differ only in their turn, so the saved plan has a
    // leg that turns on the spot as well as one that travels.
    plans.push_back(PlanPtr(new PhysLinearTravelPlan(
        shared<MexTransform3d>({at(0, 0, 0), turned(4, 0, 0, Z, PI / 2), turned(4, 0, 0, Z, PI)}), 0, 2, 1, 1, 1, 1,
        1, false)));
    // Kept as a pointer to the derived class because add() must be called before the plan goes
    // behind a PlanPtr, which then owns it.
    auto* pLinear = new PhysLinearMotionPlan(at(0, 0, 0), turned(1, 0, 0, Z, PI / 2), 1.0);
    pLinear->add(turned(1, 1, 0, Z, PI), 2.0);
    plans.push_back(PlanPtr(pLinear));
    plans.push_back(PlanPtr(new PhysAccelerateTumblePlan(
        shared<PhysEulerTransform3d>({PhysEulerTransform3d(), PhysEulerTransform3d(MexEulerAngles(1, 0, 0),
                                                                                   MexPoint3d(2, 0, 0))}),
        shared<float>({2.0f}), MexVec3(0, 0, -1))));
    plans.push_back(PlanPtr(new PhysTimedAnglePlan(shared<MexRadians>({0.0f, 1.0f, 3.0f}), shared<float>({1, 2}),
                                                   MexVec3(1, 0, 0), MexPoint3d(0, 1, 0))));
    ctl_vector<float> ends;
    ends.push_back(2.0f);
    ctl_vector<MexRadians> accelerations;
    accelerations.push_back(1.0f);
    plans.push_back(PlanPtr(new PhysTimedSpinPlan(Z, at(1, 0, 0), 0.5f, 0.25f, ends, accelerations)));
    plans.push_back(PlanPtr(new PhysMoveSpinPlan(at(1, 2, 3), MexVec3(1, 0, 0), Z, 1.0f, 2.0)));
    // Two location keys and a single rotation key: the file thus covers an interpolated location
    // together with a rotation that holds throughout.
    auto* pDefault = new PhysDefaultLocationRotationPlan(2.0, 2, 2);
    pDefault->location(0, MexPoint3d(0, 0, 0));
    pDefault->location(2, MexPoint3d(4, 0, 0));
    pDefault->rotation(1, MexQuaternion(Z, PI / 2));
    plans.push_back(PlanPtr(pDefault));
    ctl_vector<PhysRotationKey> keys;
    keys.push_back({0.0f, MexQuaternion()});
    keys.push_back({2.0f, MexQuaternion(Z, PI / 2)});
    plans.push_back(PlanPtr(new PhysLocationRotationPlanSingleLocation(MexPoint3d(1, 1, 1), keys)));
    plans.push_back(PlanPtr(new PhysLocationRotationPlanConstant(MexPoint3d(3, 2, 1), MexQuaternion(Z, 1.0f))));
    return plans;
}

ctl_vector<ScalarPtr> scalarPlans()
{
    ctl_vector<ScalarPtr> plans;
    ctl_vector<PhysRampAcceleration> ramps;
    // The profile that accelerates for 2 s, cruises for 3 s and stops in 2 s.
    ramps.push_back(PhysRampAcceleration(10, 0, 2, 0, 1, 1));
    plans.push_back(ScalarPtr(new PhysAcceleratedScalarPlan(ramps, 1.0f)));
    // The temporary vectors live until the end of this statement, long enough for the constructor
    // to read them.
    plans.push_back(ScalarPtr(new PhysLinearScalarPlan(*shared<float>({1, 3}), *shared<float>({0, 10, 20}))));
    ctl_vector<PhysAcceleratingInterval> intervals;
    intervals.push_back(PhysAcceleratingInterval(0, 10, 2, 2));
    plans.push_back(ScalarPtr(new PhysAcceleratingIntervalScalarPlan(intervals)));
    return plans;
}

VectorPtr vectorPlan()
{
    // There is one time for two points, so the list of times is one entry shorter than the list of
    // points.
    ctl_nb_vector<double> times;
    times.push_back(2.0);
    ctl_nb_vector<MexVec3> points;
    points.push_back(MexVec3(0, 0, 0));
    points.push_back(MexVec3(2, 4, 6));
    return VectorPtr(new PhysLinearVector3dPlan(times, points));
}

std::vector<std::string> names(const ctl_vector<PlanPtr>& plans)
{
    std::vector<std::string> result;
    // An unset pointer is listed as "(none)" and not dereferenced, so a plan that was not restored
    // shows up in the comparison by its place in the list.
    for (const PlanPtr& plan : plans)
        result.push_back(plan.isSet() ? plan->perMostDerivedClassName() : "(none)");
    return result;
}
} // namespace

// Must run before any other test in the same process registers the plan classes. Registration
// lasts for the whole process, and the first load here depends on it not having happened.
TEST(PhysPersistentClassesTest, PlansReadBackOnlyOnceRegisteredAndRegistrationHappensOnce)
{
    // A process that registered the classes writes the file; this one has not registered yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the threadsafe style the statement runs in a newly started process, so its registration
    // does not reach this one. Only the file it writes is shared. Exit code 3 means that the save
    // succeeded and 4 that it failed.
    EXPECT_EXIT(
        {
            physRegisterPersistentClasses();
            const PlanPtr constant(new PhysLocationRotationPlanConstant(MexPoint3d(1, 2, 3), MexQuaternion()));
            std::exit(motiontest::save("before.bin", [&](PerOstream& out) { out << constant; }) ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
    PlanPtr read;
    // The file is sound but its class is still unknown here, so load() must return an error that
    // says so.
    const std::string error = motiontest::load("before.bin", [&](PerIstream& in) { in >> read; });
    EXPECT_NE(error.find("is not registered"), std::string::npos) << error;

    const PhysPersistentClasses& first = physRegisterPersistentClasses();
    // The same address twice shows that the second call made no new registration object.
    EXPECT_EQ(&physRegisterPersistentClasses(), &first);
    // The same file now loads: registering was all that was needed.
    EXPECT_EQ(motiontest::load("before.bin", [&](PerIstream& in) { in >> read; }), "");
    ASSERT_TRUE(read.isSet());
    EXPECT_STREQ(read->perMostDerivedClassName(), "PhysLocationRotationPlanConstant");
    EXPECT_EQ(eval(*read, 0.0).position(), MexPoint3d(1, 2, 3));
}

TEST(PhysPersistentClassesTest, OnePlanOfEachClassRoundTripsThroughAFile)
{
    // Called again so that this test also works when run alone. If the classes are already
    // registered the call changes nothing.
    physRegisterPersistentClasses();
    const ctl_vector<PlanPtr> plans = motionPlans();
    const ctl_vector<ScalarPtr> scalars = scalarPlans();
    const VectorPtr vector = vectorPlan();
    // Evaluated first, so that the caches written are not the initial ones.
    for (const PlanPtr& plan : plans)
        eval(*plan, 1.7);
    // The three groups are read back below in the order in which they are written here.
    ASSERT_TRUE(motiontest::save("plans.bin", [&](PerOstream& out) { out << plans << scalars << vector; }));

    ctl_vector<PlanPtr> readPlans;
    ctl_vector<ScalarPtr> readScalars;
    VectorPtr readVector;
    EXPECT_EQ(motiontest::load("plans.bin", [&](PerIstream& in) { in >> readPlans >> readScalars >> readVector; }),
              "");
    // Follows the order in which motionPlans() adds its plans, so an addition there needs its name
    // at the same place here.
    const std::vector<std::string> expected = {"PhysLinearTravelPlan",
                                               "PhysLinearMotionPlan",
                                               "PhysAccelerateTumblePlan",
                                               "PhysTimedAnglePlan",
                                               "PhysTimedSpinPlan",
                                               "PhysMoveSpinPlan",
                                               "PhysDefaultLocationRotationPlan",
                                               "PhysLocationRotationPlanSingleLocation",
                                               "PhysLocationRotationPlanConstant"};
    // Compares the number of plans, their classes and their order at once. It is an ASSERT because
    // the loop below indexes readPlans and dereferences its entries.
    ASSERT_EQ(names(readPlans), expected);
    for (std::size_t i = 0; i < plans.size(); ++i)
    {
        // Durations must match exactly, while the transforms are compared through near().
        EXPECT_EQ(readPlans[i]->duration(), plans[i]->duration()) << expected[i];
        for (const double t : TIMES)
            EXPECT_TRUE(near(eval(*readPlans[i], t), eval(*plans[i], t))) << expected[i] << " at " << t;
    }

    // The sizes must agree before the loop uses one index for both vectors.
    ASSERT_EQ(readScalars.size(), scalars.size());
    const char* scalarNames[] = {"PhysAcceleratedScalarPlan", "PhysLinearScalarPlan",
                                 "PhysAcceleratingIntervalScalarPlan"};
    for (std::size_t i = 0; i < scalars.size(); ++i)
    {
        ASSERT_TRUE(readScalars[i].isSet());
        // The name is compared through the virtual call, which shows that the derived class was
        // restored behind the PhysScalarPlan pointer.
        EXPECT_STREQ(readScalars[i]->perMostDerivedClassName(), scalarNames[i]);
        EXPECT_EQ(readScalars[i]->duration(), scalars[i]->duration());
        // Plain equality is enough: the plan read back must compute from the same stored numbers,
        // so no tolerance is given.
        for (const double t : TIMES)
            EXPECT_EQ(readScalars[i]->value(t), scalars[i]->value(t)) << scalarNames[i] << " at " << t;
    }

    ASSERT_TRUE(readVector.isSet());
    EXPECT_STREQ(readVector->perMostDerivedClassName(), "PhysLinearVector3dPlan");
    for (const double t : TIMES)
    {
        // value() returns its result through the second argument, so each plan gets its own vector
        // to fill.
        MexVec3 a, b;
        readVector->value(t, a);
        vector->value(t, b);
        EXPECT_EQ(a, b) << "at " << t;
    }
}

TEST(PhysPersistentClassesTest, SavingAHolderOfAPlanThatIsNotSavedFails)
{
    physRegisterPersistentClasses();
    // This class does report its own name, yet the save still fails even though
    // physRegisterPersistentClasses() has run. Naming itself is not enough for a plan to be saved.
    const PlanPtr interpolating(new PhysInterpolateTransformsMotionPlan(MexTransform3d(), at(1, 0, 0), 1.0));
    EXPECT_STREQ(interpolating->perMostDerivedClassName(), "PhysInterpolateTransformsMotionPlan");
    EXPECT_FALSE(motiontest::save("interpolating.bin", [&](PerOstream& out) { out << interpolating; }));

    // Here the plan reports the name of its base, and saving it through a holder fails as well.
    const PlanPtr parabola(new PhysParabolaMotionPlan(MexTransform3d(), 2.0, -1, 1, 1, 1));
    EXPECT_STREQ(parabola->perMostDerivedClassName(), "PhysMotionPlan");
    EXPECT_FALSE(motiontest::save("parabola.bin", [&](PerOstream& out) { out << parabola; }));
}
