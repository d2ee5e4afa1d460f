// Fades and scales laid on models, the animation look-up, and the material overlay with the
// replace-colour device check, on a headless device.
#include "game/data/entityplans.hpp"
#include "game/data/materialoverlay.hpp"
#include "game/data/tests/modelfixture.hpp"

#include "maths/vec3.hpp"
#include "render/capabilities.hpp"
#include "render/device.hpp"
#include "render/multitexture.hpp"
#include "render/mtenvironmentmap.hpp"
#include "render/mtreplacecolour.hpp"
#include "render/scale.hpp"
#include "render/texbody.hpp"
#include "render/texture.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

using gdtest::coloured;
using gdtest::compositeModel;
using gdtest::drawnMaterials;
using gdtest::meshObject;
using gdtest::part;
using gdtest::textured;

namespace
{
class EntityPlansTest : public testing::Test
{
protected:
    // Declared before the root entity, so the device is built first and destroyed last, and the
    // entities go while it still exists.
    gdtest::HeadlessDevice device_;
    W4dEntity root_;
};

// A composite whose two links carry the meshes, and a child of its own with a mesh.
struct Model
{
    // The links are made by the composite and looked up by name, while the halo is hung on
    // afterwards as an ordinary child. The tests use this difference: mesh fades stop at the
    // links, scales reach the halo too.
    explicit Model(W4dEntity* pRoot)
    {
        pModel = compositeModel(pRoot, "golem", {{"torso", {coloured(1, 0, 0)}}, {"head", {coloured(0, 1, 0)}}});
        pModel->findLink("torso", &pTorso);
        pModel->findLink("head", &pHead);
        pChild = part(pModel, "halo", MexTransform3d(), meshObject({coloured(0, 0, 1)}));
    }
    W4dEntity* pModel;
    W4dEntity* pTorso = nullptr;
    W4dEntity* pHead = nullptr;
    W4dEntity* pChild;
};

// Asks the plan itself for its alpha at a given time, so no frame has to be rendered. The start
// value of -1 lies outside the range of a fade and shows up if the plan writes nothing; the two
// counters are only there because the call wants them.
float alphaAt(W4dEntity& entity, double time)
{
    float alpha = -1.0f;
    std::uint32_t maxLOD = 0;
    std::uint32_t nObsolete = 0;
    entity.entityPlanForEdit().meshAlpha(time, 0, &alpha, &maxLOD, &nObsolete);
    return alpha;
}

// Gives null for a material without an effect. A dynamic_cast of null is null again, so callers
// need one check for both a missing effect and one of another class. The pointer does not keep the
// effect alive; use it while the material is still held.
const RenMultiTexture* effectOf(const RenMaterial& material)
{
    return material.hasTextureEffect() ? &*material.textureEffect() : nullptr;
}
} // namespace

TEST_F(EntityPlansTest, MeshAlphaPlansFadeTheLinksButNotOtherChildren)
{
    Model model(&root_);
    // The delay is counted from the start and the length includes it: the fade begins at 1 + 2 = 3
    // and ends at 1 + 5 = 6. Halfway, at 4.5, alpha is 0.5, and before 3 it stays at the first
    // value.
    applyDelayedMeshAlphaPlan(model.pModel, 10, 1.0, 2.0, 5.0, 1.0f, 0.0f);
    for (W4dEntity* pLink : {model.pTorso, model.pHead})
    {
        ASSERT_TRUE(pLink->entityPlan().hasMeshPlan());
        const struct
        {
            double time;
            float alpha;
        } cases[] = {{1.0, 1.0f}, {3.0, 1.0f}, {4.5, 0.5f}, {6.0, 0.0f}};
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ(alphaAt(*pLink, c.time), c.alpha) << "at " << c.time;
    }
    EXPECT_FALSE(model.pModel->entityPlan().hasMeshPlan()) << "the composite has no visual of its own";
    EXPECT_FALSE(model.pChild->entityPlan().hasMeshPlan());

    W4dEntity* pSingle = part(&root_, "single", MexTransform3d(), meshObject({coloured(1, 1, 1)}));
    // An entity without links but with a visual of its own takes the plan itself. From 0 to 1 over
    // four seconds gives 0.5 at time 2.
    applyMeshAlphaPlan(pSingle, 10, 0.0, 4.0, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(alphaAt(*pSingle, 2.0), 0.5f);
    EXPECT_FLOAT_EQ(alphaAt(*pSingle, 4.0), 1.0f);
}

TEST_F(EntityPlansTest, ScalePlansReachChildrenAndLinks)
{
    Model model(&root_);
    applyDelayedScalePlan(model.pModel, 0.0, 1.0, 3.0, MexVec3(1, 1, 1), MexVec3(3, 1, 5));
    // The scale is read from the entities and not from their plans, so the manager is given the
    // time and renders before the checks. The change runs from 1 to 3, so time 2 is halfway: x is
    // 1 + 2 / 2 = 2 and z is 1 + 4 / 2 = 3.
    W4dManager::instance().setTime(2.0);
    W4dManager::instance().render();
    for (W4dEntity* pEntity : {model.pModel, model.pTorso, model.pHead, model.pChild})
    {
        ASSERT_TRUE(pEntity->entityPlan().hasScalePlan());
        const RenScale& scale = pEntity->scale();
        EXPECT_FLOAT_EQ(scale.x(), 2.0f);
        EXPECT_FLOAT_EQ(scale.y(), 1.0f);
        EXPECT_FLOAT_EQ(scale.z(), 3.0f);
    }

    W4dEntity* pSingle = part(&root_, "single", MexTransform3d(), nullptr);
    // A quarter of the way from 2 to 4 is 2.5. The shared manager's time goes back from 2 to 1 for
    // this.
    applyScalePlan(pSingle, 0.0, 4.0, MexVec3(2, 2, 2), MexVec3(4, 4, 4));
    W4dManager::instance().setTime(1.0);
    W4dManager::instance().render();
    EXPECT_FLOAT_EQ(pSingle->scale().x(), 2.5f);
}

TEST_F(EntityPlansTest, AnAnimationIsFoundByNameWithoutRegardToCase)
{
    W4dEntity* pEntity = part(&root_, "walker", MexTransform3d(), nullptr);
    // A marker address that is compared but never dereferenced. It differs from null, so a look-up
    // that cleared the pointer on failure would be noticed.
    W4dEntityAnimation* pFound = reinterpret_cast<W4dEntityAnimation*>(&root_);
    EXPECT_FALSE(findEntityPlan(*pEntity, "walk", &pFound));
    EXPECT_EQ(pFound, reinterpret_cast<W4dEntityAnimation*>(&root_)) << "untouched without a table";

    W4dEntity::AnimationTablePtr table(new W4dAnimationTable);
    auto* pWalk = new W4dEntityAnimation(string("Walk"));
    table->add(pWalk);
    pEntity->animations(table);
    EXPECT_FALSE(findEntityPlan(*pEntity, "run", &pFound));
    ASSERT_TRUE(findEntityPlan(*pEntity, "WALK", &pFound));
    EXPECT_EQ(pFound, pWalk);
}

TEST_F(EntityPlansTest, TheDeviceCheckAsksTheCurrentDeviceForTwoStages)
{
    // The result of the check is remembered outside the test, so this expectation needs a state in
    // which no probe has run yet.
    EXPECT_FALSE(replaceColourSupported()) << "false until the check has run";
    const RenTexture texture = gdtest::textured("val3_a.tga").texture();
    EXPECT_TRUE(texture.hasAlpha()) << "the check's texture loads";
    const RenMTReplaceColour technique(texture, texture);
    EXPECT_FALSE(technique.isSupportedBy(nullptr));
    // Compared with the device's own stage count rather than a fixed answer, so that the rule
    // itself is tested; the last expectation then pins the answer to true.
    EXPECT_EQ(technique.isSupportedBy(&device_.device()),
              device_.device().capabilities().maxTextureStages() >= 2);
    probeReplaceColourSupport();
    EXPECT_EQ(replaceColourSupported(), device_.device().capabilities().maxTextureStages() >= 2);
    EXPECT_TRUE(replaceColourSupported()) << "Mesa's device has the stages";
}

TEST_F(EntityPlansTest, OverlayReplacesEveryMaterialByKindAndRemovingRestoresThem)
{
    const RenMaterial plain = coloured(0.5f, 0.2f, 0.1f);
    const RenMaterial withAlpha = textured("stone_a.tga");
    ASSERT_TRUE(withAlpha.texture().hasAlpha());
    W4dEntity* pModel = compositeModel(&root_, "statue", {{"body", {plain, withAlpha}}},
                                       meshObject({coloured(0, 1, 0)}));
    W4dEntity* pBody = nullptr;
    ASSERT_TRUE(pModel->findLink("body", &pBody));
    // Taken before any overlay, as the reference for the removal at the end. Index 0 is the plain
    // material and index 1 the one with alpha, an order the checks below rely on.
    const std::vector<RenMaterial> own = drawnMaterials(*pBody);

    // Before the check has run, a texture with alpha is treated like any other.
    const RenMaterial stone = textured("stone.tga");
    applyMaterialOverlay(pModel, stone);
    for (const RenMaterial& material : drawnMaterials(*pBody))
        EXPECT_EQ(material, stone);
    EXPECT_EQ(drawnMaterials(*pModel).at(0), stone) << "the composite's own visual";

    probeReplaceColourSupport();
    // Laid over the first overlay without removing it. The effect must still hold the body's own
    // alpha texture, so the choice is made from the original material and not from the stone drawn
    // at that moment.
    applyMaterialOverlay(pModel, stone);
    std::vector<RenMaterial> drawn = drawnMaterials(*pBody);
    EXPECT_EQ(drawn.at(0), stone);
    const auto* pReplace = dynamic_cast<const RenMTReplaceColour*>(effectOf(drawn.at(1)));
    ASSERT_NE(pReplace, nullptr) << "a texture with alpha keeps its pattern";
    EXPECT_EQ(pReplace->texture(), withAlpha.texture());
    EXPECT_EQ(pReplace->colourTexture(), stone.texture());

    RenMaterial shiny = textured("stone_b.tga");
    shiny.texture().body().setEnvironmentMap(true);
    applyMaterialOverlay(pModel, shiny);
    drawn = drawnMaterials(*pBody);
    const auto* pEnvironment = dynamic_cast<const RenMTEnvironmentMap*>(effectOf(drawn.at(0)));
    ASSERT_NE(pEnvironment, nullptr);
    EXPECT_EQ(pEnvironment->texture(), shiny.texture());
    // Alpha decides before the environment map does: the material with alpha gets the
    // replace-colour effect even under a shiny overlay.
    EXPECT_NE(dynamic_cast<const RenMTReplaceColour*>(effectOf(drawn.at(1))), nullptr);

    // One removal undoes three overlays and brings back the original materials, not the overlay
    // before the last.
    removeMaterialOverlay(pModel);
    EXPECT_EQ(drawnMaterials(*pBody), own);
    EXPECT_EQ(drawnMaterials(*pModel).at(0), coloured(0, 1, 0));
    // The flag sits on the texture's body and not on this material, so it is put back for whoever
    // gets the same body later.
    shiny.texture().body().setEnvironmentMap(false);
}
