// The world library's persistent classes: registered once, in their order, after the motion
// plans; and the code-built entity kinds that no other test stores, written in one tree and read
// back as their own classes.
#include "world/tests/worldfixture.hpp"

#include "containers/nb_vector.hpp"
#include "motion/linearscalarplan.hpp"
#include "motion/linearvector3dplan.hpp"
#include "motion/persistentclasses.hpp"
#include "persistence/impl/implementation.hpp"
#include "persistence/persistence.hpp"
#include "render/material.hpp"
#include "render/persistentclasses.hpp"
#include "render/scale.hpp"
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/colourpulsedata.hpp"
#include "world/generalscaleplans.hpp"
#include "world/lightdata.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scaleplan.hpp"
#include "world/shadow.hpp"
#include "world/simplenonuniformscaleplan.hpp"
#include "world/specialentities.hpp"
#include "world/texturecycle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using w4dtest::at;

namespace
{
// Compared element by element with the registry, so a class added to the library has to be entered
// here at the same position, and the count in the test below raised with it.
const std::vector<std::string> ALL_CLASSES = {"W4dRoot",
                                              "W4dDomain",
                                              "W4dGeneric",
                                              "W4dGenericComposite",
                                              "W4dSprite3d",
                                              "W4dSpinSprite",
                                              "W4dPortal",
                                              "W4dCamera",
                                              "W4dCustom",
                                              "W4dClipper",
                                              "W4dDirectionalLight",
                                              "W4dPointLight",
                                              "W4dShadowTerrainProjected",
                                              "W4dShadowProjected2d",
                                              "W4dShadowFixed",
                                              "W4dCycleMultiTextureData",
                                              "W4dUVEnvMapData",
                                              "W4dUVTranslateData",
                                              "W4dUVRotationData",
                                              "W4dUVTXWTranslateData",
                                              "W4dMultiColourPulseData",
                                              "W4dLightData",
                                              "W4dColourFadeData",
                                              "W4dCompositeMotionData",
                                              "W4dScaleAnimationData",
                                              "W4dSimpleAlphaData",
                                              "W4dVisibilityAnimationData",
                                              "W4dSoundAnimationData",
                                              "W4dMeshAlphaAnimationData",
                                              "W4dGeneralUniformScalePlan",
                                              "W4dGeneralNonUniformScalePlan",
                                              "W4dSimpleUniformScalePlan",
                                              "W4dSimpleNonUniformScalePlan",
                                              "W4dMeshObject",
                                              "W4dSTFEmitter",
                                              "W4dTTFEmitter",
                                              "W4dEmitterData",
                                              "W4dSpaceBarrierObstacle",
                                              "W4dSpaceCircleObstacle",
                                              "W4dSpacePolygonObstacle",
                                              "W4dSpaceBeacon",
                                              "W4dSpaceArc",
                                              "W4dTextureCycleDataTimeBasedI",
                                              "W4dPhysicalSkinnedObject",
                                              "W4dSkinnedObject",
                                              "W4dTrackTargetPlan",
                                              "W4dGlobalPlanAdaptor"};

// Lists a class name for the top and then for each child's whole subtree, in sibling order. The
// result is flat: it shows which classes there are and in what order, but not how deep each one
// sits.
std::vector<std::string> classNamesBelow(const W4dEntity& top)
{
    std::vector<std::string> names{top.perMostDerivedClassName()};
    for (const W4dEntity* pChild = top.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        for (const std::string& name : classNamesBelow(*pChild))
            names.push_back(name);
    return names;
}
} // namespace

TEST(W4dPersistentClasses, RegisteredOnceInTheirOrderAfterTheMotionPlans)
{
    // Checks the list itself first, so an entry dropped from it by mistake is reported as that and
    // not as a fault of the registry.
    ASSERT_EQ(ALL_CLASSES.size(), 47u);
    physRegisterPersistentClasses();
    // Registering the motion plans must not bring in the world's classes. This holds just as long
    // as nothing earlier in the same process has registered them, so the check has to stand before
    // the first call below.
    EXPECT_TRUE(w4dPersistentClassNames().empty());
    w4dRegisterPersistentClasses();
    // The second call must add nothing: if it did, the names would be listed twice and the
    // comparison with the 47 expected ones would fail.
    w4dRegisterPersistentClasses();

    // Copied into a plain vector so that it can be compared with the expected list in one step,
    // order included.
    const std::vector<std::string> registered(w4dPersistentClassNames().begin(), w4dPersistentClassNames().end());
    EXPECT_EQ(registered, ALL_CLASSES);

    const PersistenceImplementation& registry = Persistence::instance().implementation();
    for (const std::string& name : registered)
    {
        // A listed name is not enough: storing needs the write function, and reading needs the
        // create function to make the object. The null check asserts because the lines after it
        // use the entry.
        const PersistenceImplementation::Entry* pEntry = registry.entry(name);
        ASSERT_NE(pEntry, nullptr) << name;
        EXPECT_NE(pEntry->writeFunction, nullptr) << name;
        EXPECT_NE(pEntry->createFunction, nullptr) << name;
        EXPECT_NE(pEntry->kindFunction, nullptr) << name << " is read through a base-class pointer";
    }
}

TEST(W4dPersistentClasses, CodeBuiltEntityKindsReadBackAsThemselves)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dRoot* pRoot = new W4dRoot(5);
    // The parent takes over the children made with new here, so the pointers of those not used
    // again are dropped and deleting the root frees the whole tree.
    W4dEntity* pModel = new W4dEntity(pRoot, at(1, 0, 0));
    new W4dShadowFixed(pModel, at(0, 0, 0.1f));
    new W4dShadowProjected2d(pModel, at(0, 0, 1));
    new W4dShadowTerrainProjected(pModel, 0.05f);
    new W4dGeneric(pRoot, at(2, 0, 0));
    new W4dCustom(pRoot, at(3, 0, 0), true, 50.0f);
    // Taken while the tree is still alive, as the root is deleted before the bytes are read back.
    const std::vector<std::string> written = classNamesBelow(*pRoot);
    const std::string bytes = w4dtest::stored(pRoot);
    delete pRoot;

    std::string error;
    // The error text is fetched along with the tree so that a null result can be reported with its
    // reason.
    W4dEntity* const pRead = w4dtest::restored(bytes, &error);
    ASSERT_NE(pRead, nullptr) << error;
    EXPECT_EQ(classNamesBelow(*pRead), written);
    // Looks in the list taken before storing. Together with the equality above, this shows that
    // the five kinds were really in the tree under their own names and came back so, not as a
    // common base class.
    for (const char* name :
         {"W4dShadowFixed", "W4dShadowProjected2d", "W4dShadowTerrainProjected", "W4dGeneric", "W4dCustom"})
        EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
    delete pRead;
}

TEST(W4dPersistentClasses, AnimationKindsAndScalePlansThatNoOtherTestStoresReadBackAsThemselves)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    ctl_vector<float> times;
    // One time and two values: the plan runs from 0 to 1 in 2 seconds, the first value being the
    // one at time 0. The vector plan below is built in the same way.
    times.push_back(2.0f);
    ctl_vector<float> values;
    values.push_back(0.0f);
    values.push_back(1.0f);
    const CtlCountedPtr<PhysScalarPlan> scalar(new PhysLinearScalarPlan(times, values));
    ctl_nb_vector<double> vectorTimes;
    vectorTimes.push_back(2.0);
    ctl_nb_vector<MexVec3> points;
    points.push_back(MexVec3(1, 1, 1));
    // Here y goes from 1 to 2 in 2 seconds. The simple plan further down covers the same range for
    // y, so both can be checked against one number.
    points.push_back(MexVec3(1, 2, 3));
    const CtlCountedPtr<PhysVector3dPlan> vector(new PhysLinearVector3dPlan(vectorTimes, points));
    // The z of 3 differs from x and y, so this scale is truly non-uniform. The flags are
    // recomputed after the last component is set, as they depend on all three.
    RenScale twice;
    twice.x(2.0f);
    twice.y(2.0f);
    twice.z(3.0f);
    twice.recomputeFlags();

    auto* pAnimation = new W4dEntityAnimation("glow");
    // The counted scalar plan is shared with the animation data, while the data objects themselves
    // are handed over to the animation.
    pAnimation->addData(new W4dSimpleAlphaData(scalar, RenMaterial(RenColour(1, 0, 0)), 0, 1));
    pAnimation->addData(new W4dColourFadeData(vector, RenMaterial(RenColour(0, 1, 0)), W4dColourFadeData::EMISSIVE, 0));
    pAnimation->addData(new W4dLightData("lamp"));
    pAnimation->addData(new W4dMultiColourPulseData(1, 0));
    pAnimation->addData(new W4dTextureCycleDataTimeBasedI(2.0, 0, 1));
    pAnimation->addData(new W4dCycleMultiTextureData(2.0, 1));
    auto* pTable = new W4dAnimationTable();
    // From here the table owns the animation and the entity owns the table. pAnimation stays
    // usable for the loop below because the entity lives until the end of the test.
    pTable->add(pAnimation);
    W4dEntity entity;
    entity.animations(W4dEntity::AnimationTablePtr(pTable));
    std::vector<std::string> written;
    for (std::size_t i = 0; i < pAnimation->nEntries(); ++i)
        written.push_back(pAnimation->entry(i).perMostDerivedClassName());
    // The entity is a local object, so it is stored by address and not deleted; the restored one
    // is on the heap and is.
    const std::string bytes = w4dtest::stored(&entity);

    std::string error;
    W4dEntity* const pRead = w4dtest::restored(bytes, &error);
    ASSERT_NE(pRead, nullptr) << error;
    // Must hold before the table is reached through the pointer on the next line.
    ASSERT_TRUE(pRead->animations()->isSet());
    const W4dEntityAnimation* pBack = (*pRead->animations())->animation(0);
    std::vector<std::string> read;
    for (std::size_t i = 0; i < pBack->nEntries(); ++i)
        read.push_back(pBack->entry(i).perMostDerivedClassName());
    // Equality alone would also pass for two empty lists; the count makes sure that all six
    // entries were stored and restored.
    EXPECT_EQ(read.size(), 6u);
    EXPECT_EQ(read, written);
    delete pRead;

    // Scale plans through their base.
    const W4dGeneralNonUniformScalePlan general{vector};
    // From the default scale to twice in 2 seconds.
    const W4dSimpleNonUniformScalePlan simple(RenScale(), twice, 2.0);
    // The two plans have different types, and the casts give the list one element type. Storing
    // through the base pointer is also what the test is about.
    for (const W4dScalePlan* pPlan :
         {static_cast<const W4dScalePlan*>(&general), static_cast<const W4dScalePlan*>(&simple)})
    {
        // Each plan gets its own pair of streams, so the second is read without anything left over
        // from the first.
        std::ostringstream target(std::ios::binary);
        {
            // The block closes the writer before its bytes are read.
            PerOstream out(target);
            out << pPlan;
        }
        std::istringstream planSource(target.str(), std::ios::binary);
        PerIstream planIn(planSource);
        W4dScalePlan* pPlanRead = nullptr;
        planIn >> pPlanRead;
        ASSERT_FALSE(planIn.failed()) << planIn.errorText();
        ASSERT_NE(pPlanRead, nullptr);
        EXPECT_STREQ(pPlanRead->perMostDerivedClassName(), pPlan->perMostDerivedClassName());
        RenScale at1;
        pPlanRead->scale(1.0, &at1);
        // At time 1 of 2 both plans give y = 1 + (2 - 1) / 2 = 1.5, so one expectation serves for
        // both; the class name tells which plan failed.
        EXPECT_NEAR(at1.y(), 1.5f, 1e-5f) << pPlan->perMostDerivedClassName();
        delete pPlanRead;
    }
}
