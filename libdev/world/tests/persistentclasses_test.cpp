// The world library's persistent classes: registered once, in their order, after the motion
// plans; and the code-built entity kinds that no other test stores, written in one tree and read
// back as their own classes.
#include "world/tests/worldfixture.hpp"

#include "motion/persistentclasses.hpp"
#include "persistence/impl/implementation.hpp"
#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/shadow.hpp"
#include "world/specialentities.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using w4dtest::at;

namespace
{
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
                                              "W4dSkinnedObject"};

// The particle emitters' classes join the list with their own code; until then the rest must
// stand in order without them.
const std::set<std::string> PENDING = {"W4dSTFEmitter", "W4dTTFEmitter", "W4dEmitterData"};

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
    ASSERT_EQ(ALL_CLASSES.size(), 45u);
    physRegisterPersistentClasses();
    EXPECT_TRUE(w4dPersistentClassNames().empty());
    w4dRegisterPersistentClasses();
    w4dRegisterPersistentClasses();

    std::vector<std::string> registered(w4dPersistentClassNames().begin(), w4dPersistentClassNames().end());
    std::vector<std::string> expected;
    const bool whole = registered.size() == ALL_CLASSES.size();
    for (const std::string& name : ALL_CLASSES)
        if (whole || PENDING.count(name) == 0)
            expected.push_back(name);
    EXPECT_EQ(registered, expected);

    const PersistenceImplementation& registry = Persistence::instance().implementation();
    for (const std::string& name : registered)
    {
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
    W4dEntity* pModel = new W4dEntity(pRoot, at(1, 0, 0));
    new W4dShadowFixed(pModel, at(0, 0, 0.1f));
    new W4dShadowProjected2d(pModel, at(0, 0, 1));
    new W4dShadowTerrainProjected(pModel, 0.05f);
    new W4dGeneric(pRoot, at(2, 0, 0));
    new W4dCustom(pRoot, at(3, 0, 0), true, 50.0f);
    const std::vector<std::string> written = classNamesBelow(*pRoot);
    const std::string bytes = w4dtest::stored(pRoot);
    delete pRoot;

    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    W4dEntity* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(classNamesBelow(*pRead), written);
    for (const char* name :
         {"W4dShadowFixed", "W4dShadowProjected2d", "W4dShadowTerrainProjected", "W4dGeneric", "W4dCustom"})
        EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
    delete pRead;
}
