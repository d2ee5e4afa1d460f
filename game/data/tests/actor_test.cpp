// Physical actors over the test world: class look-up by entity name, upgrades and downgrades with
// the upgrade models' meshes, the base model, turns, blood spurts, topless models, damaged forms
// and replaced entities.
#include "game/data/actor.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/materialoverlay.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/tests/actorfixture.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/boundingvolume.hpp"
#include "utility/pooledstring.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "world/deletionqueue.hpp"
#include "world/entityplan.hpp"
#include "world/linkiterator.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using gdtest::ActorTest;

namespace
{
// Looks at the direct children only and returns the first match, or null when there is none. The
// spurt test uses the null to see that a spurt has been deleted.
W4dEntity* spurtOf(W4dEntity& entity)
{
    for (W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (pChild->name().text() == "bloodspurt")
            return pChild;
    return nullptr;
}

MexVec3 zAxisOf(const MexTransform3d& transform)
{
    MexVec3 z;
    transform.zBasis(z);
    return z;
}
} // namespace

TEST_F(ActorTest, AMobileActorFindsItsClassByItsEntitysName)
{
    // The entity is a copy of the model "goblin", and its name is the only link to the class: the
    // actor is told nothing else about what it is.
    VLPhysMobileActor goblin(entityOf("goblin"), NO_RACE);
    ASSERT_NE(goblin.objectData(), nullptr);
    EXPECT_EQ(goblin.objectData()->name(), "goblin");
    EXPECT_EQ(goblin.initialObjectData(), goblin.objectData());
    EXPECT_TRUE(goblin.isMobile());
    EXPECT_EQ(goblin.className(), "goblin");
    EXPECT_EQ(goblin.upgradeIndex(), 0u);

    // A bare entity without a mesh whose name the parameter file does not register, so the look-up
    // must come back empty and not fail.
    W4dEntity* pStranger = gdtest::part(pDomain_, "stranger", MexTransform3d(), nullptr);
    VLPhysMobileActor stranger(pStranger, NO_RACE);
    EXPECT_EQ(stranger.objectData(), nullptr) << "no class of that name";
    stranger.upgrade();
    stranger.downgrade();
    stranger.applyBaseModel();
    // A turn reports its duration; 0.0 means that no turn was started.
    EXPECT_EQ(stranger.turn(MexRadians(1.0f)), 0.0);
    EXPECT_EQ(stranger.upgradeIndex(), 0u) << "operations that need the class do nothing without one";
}

TEST_F(ActorTest, UpgradesPutTheUpgradeModelsMeshesOnTheLinksAndDowngradesTakeThemBack)
{
    VLPhysMobileActor goblin(entityOf("goblin"), NO_RACE);
    W4dEntity& entity = goblin.entity();
    const auto& m = materials_;
    // The overlay is there to be removed: the upgrade below must bring back the plain head
    // material even though the chief's model has no head to put in its place.
    applyMaterialOverlay(&entity, gdtest::coloured(1, 1, 1));

    // The chief's model has the links torso and crown, the goblin's torso, head and hand. Only
    // torso is in both, so it alone changes its mesh, head keeps its own and crown is left out.
    goblin.upgrade();
    EXPECT_EQ(goblin.className(), "goblin_chief");
    EXPECT_EQ(goblin.objectData()->name(), "goblin_chief");
    EXPECT_EQ(goblin.initialObjectData()->name(), "goblin");
    EXPECT_EQ(goblin.upgradeIndex(), 1u);
    EXPECT_EQ(goblin.upgradeLevel(), 1u);
    EXPECT_EQ(linkMaterials(entity, "torso"), std::vector<RenMaterial>{m.chiefTorso});
    EXPECT_EQ(linkMaterials(entity, "head"), std::vector<RenMaterial>{m.goblinHead})
        << "a link the upgrade model lacks keeps its mesh, and the overlay is gone";
    W4dEntity* pCrown = nullptr;
    EXPECT_FALSE(entity.findLink("crown", &pCrown)) << "links the actor lacks are not added";

    goblin.upgrade();
    EXPECT_EQ(goblin.className(), "goblin_king");
    EXPECT_EQ(goblin.upgradeIndex(), 2u);
    EXPECT_EQ(linkMaterials(entity, "torso"), std::vector<RenMaterial>{m.kingTorso});
    // The class goblin_king has no upgrade line, so the third call must leave the index at 2 and
    // add nothing to the history. The downgrade that follows would otherwise not reach the chief.
    goblin.upgrade();
    EXPECT_EQ(goblin.upgradeIndex(), 2u) << "the king has no upgrade";

    // Going down retraces the history one step at a time: king to chief gives index 1, chief to
    // goblin gives index 0. The meshes must follow at each step, not just the class.
    goblin.downgrade();
    EXPECT_EQ(goblin.className(), "goblin_chief");
    EXPECT_EQ(goblin.upgradeIndex(), 1u);
    EXPECT_EQ(linkMaterials(entity, "torso"), std::vector<RenMaterial>{m.chiefTorso});
    goblin.downgrade();
    EXPECT_EQ(goblin.className(), "goblin");
    EXPECT_EQ(goblin.objectData()->name(), "goblin");
    // With no upgrade stored, the initial class is the present one, so both calls give the same
    // object.
    EXPECT_EQ(goblin.initialObjectData(), goblin.objectData()) << "an empty history";
    EXPECT_EQ(goblin.upgradeIndex(), 0u);
    EXPECT_EQ(goblin.upgradeLevel(), 0u);
    EXPECT_EQ(linkMaterials(entity, "torso"), std::vector<RenMaterial>{m.goblinTorso});
    EXPECT_EQ(linkMaterials(entity, "head"), std::vector<RenMaterial>{m.goblinHead});

    goblin.downgrade();
    EXPECT_EQ(goblin.upgradeIndex(), 0u) << "a downgrade at the first level does nothing";
    EXPECT_EQ(goblin.className(), "goblin");
}

// The king's own model has a mesh on torso but none on head and hand, and its class names goblin
// as base model. The three links cover the three cases: torso is kept, head is filled from the
// goblin, and hand stays empty because the goblin's hand has no mesh either.
TEST_F(ActorTest, TheBaseModelFillsLinksWithoutAVisual)
{
    VLPhysMobileActor king(entityOf("goblin_king"), NO_RACE);
    EXPECT_TRUE(linkMaterials(king.entity(), "head").empty());
    king.applyBaseModel();
    EXPECT_EQ(linkMaterials(king.entity(), "head"), std::vector<RenMaterial>{materials_.goblinHead});
    EXPECT_EQ(linkMaterials(king.entity(), "torso"), std::vector<RenMaterial>{materials_.kingTorso})
        << "links with a visual keep theirs";
    EXPECT_TRUE(linkMaterials(king.entity(), "hand").empty()) << "the base model's link has none either";
}

TEST_F(ActorTest, RestoringTheLookAppliesTheStoredUpgradesAgain)
{
    VLPhysMobileActor goblin(entityOf("goblin"), NO_RACE);
    goblin.upgrade();
    goblin.upgrade();
    // Puts the actor back to its first class without going through downgrade. The two stored
    // upgrades must survive this, since restoreLook has to climb from goblin to king with nothing
    // else to go by.
    goblin.changeToClass(string("goblin"));
    goblin.restoreLook();
    EXPECT_EQ(goblin.className(), "goblin_king");
    EXPECT_EQ(goblin.upgradeIndex(), 2u);
    EXPECT_EQ(linkMaterials(goblin.entity(), "torso"), std::vector<RenMaterial>{materials_.kingTorso});
}

TEST_F(ActorTest, TurnsTakeTheAngleOverTheSpeedAndNegligibleOnesNothing)
{
    VLPhysMobileActor goblin(entityOf("goblin"), NO_RACE);
    // An angle this small gives a duration of 0 and must leave the entity without a motion plan.
    EXPECT_EQ(goblin.turn(MexRadians(0.00005f)), 0.0);
    EXPECT_FALSE(goblin.entity().entityPlan().hasMotionPlan());

    const float quarter = static_cast<float>(std::numbers::pi / 2);
    // The duration uses the size of the angle, not its sign: (pi / 2) / 2 is about 0.785 s. The
    // goblin's turn_rate of 90 would give 1 s, so the result also shows that the speed is what
    // counts while it is not 0.
    EXPECT_NEAR(goblin.turn(MexRadians(-quarter)), std::numbers::pi / 4, 1e-6) << "speed 2";
    ASSERT_TRUE(goblin.entity().entityPlan().hasMotionPlan());
    MexTransform3d end;
    std::uint32_t nObsolete = 0;
    // Ten seconds lie well past the end of the 0.785 s turn, so this reads the final pose.
    goblin.entity().entityPlanForEdit().transform(SimManager::instance().simTime().time() + 10.0, &end, &nObsolete);
    MexVec3 x;
    end.xBasis(x);
    EXPECT_NEAR(x.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(x.y(), -1.0f, 1e-5f) << "a quarter turn clockwise about z";

    VLPhysMobileActor golem(entityOf("golem"), NO_RACE);
    // Dividing by the golem's speed of 0 would give no usable duration; its turn_rate gives 90
    // degrees / 90 degrees a second = 1 s.
    EXPECT_NEAR(golem.turn(MexRadians(quarter)), 1.0, 1e-5) << "at speed 0 the turn rate (90 degrees a second)";
}

TEST_F(ActorTest, ABloodSpurtPointsAwayFromTheCentreAndIsDeletedAfterItsAnimation)
{
    VLPhysMobileActor goblin(entityOf("goblin", MexTransform3d(MexPoint3d(10, 0, 0))), NO_RACE);
    W4dEntity& entity = goblin.entity();
    MexPoint3d centre;
    // The centroid comes in the entity's own frame, while spurtBlood takes a point in the world;
    // without the transform the hit would lie 10 units off along x.
    entity.boundingVolume().box().centroid(centre);
    entity.globalTransform().transform(centre);

    const double now = SimManager::instance().simTime().time();
    goblin.spurtBlood(centre, 5);
    W4dEntity* pSpurt = spurtOf(entity);
    ASSERT_NE(pSpurt, nullptr);
    const MexVec3 z = zAxisOf(pSpurt->localTransform());
    // The direction (1, 0, 1) has the length sqrt(2), so each part of the unit vector is about
    // 0.707.
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(z.x(), r, 1e-5f);
    EXPECT_NEAR(z.y(), 0.0f, 1e-5f);
    EXPECT_NEAR(z.z(), r, 1e-5f) << "a hit at the centre spurts along (1, 0, 1)";
    EXPECT_TRUE(pSpurt->isQueuedForDeletion());
    EXPECT_EQ(W4dDeletionQueue::instance().size(), 1u);
    // The spurt is queued for deletion at once but falls due only when its 1.5 s have passed: an
    // update at 1.0 s keeps it, one at 1.6 s removes it.
    W4dManager::instance().setTime(now + 1.0);
    W4dDeletionQueue::instance().update();
    EXPECT_NE(spurtOf(entity), nullptr) << "the 1.5 s animation still plays";
    W4dManager::instance().setTime(now + 1.6);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(spurtOf(entity), nullptr);

    // Hits on either side along x: the frame's x axis lies along the direction.
    for (const float side : {1.0f, -1.0f})
    {
        goblin.spurtBlood(MexPoint3d(centre.x() + side * 3.0f, centre.y(), centre.z()), 5);
        W4dEntity* pAlongX = spurtOf(entity);
        ASSERT_NE(pAlongX, nullptr);
        MexVec3 x;
        pAlongX->localTransform().xBasis(x);
        EXPECT_NEAR(x.x(), side, 1e-5f);
        // A frame built with a cross product breaks down when the direction is parallel to the
        // axis it is crossed with, and normalising the zero vector gives NaN. Hits straight along
        // x check for that.
        EXPECT_FALSE(std::isnan(zAxisOf(pAlongX->localTransform()).z()));
        // spurtOf returns the first match, so a spurt left over from this pass could be examined
        // in place of the next one.
        delete pAlongX;
    }

    // Takes effect with the next spurt: its frame then stays parallel to the actor's, wherever the
    // hit lies.
    SysRegistry::instance().setIntegerValue("in game options\\blood", "default orientation", 1,
                                            SysRegistry::CURRENT_USER);
    goblin.spurtBlood(MexPoint3d(12, 1, 3), 5);
    W4dEntity* pPlain = spurtOf(entity);
    ASSERT_NE(pPlain, nullptr);
    const MexVec3 plainZ = zAxisOf(pPlain->localTransform());
    EXPECT_FLOAT_EQ(plainZ.z(), 1.0f) << "no rotation relative to the actor";
    // The position is relative to the actor, which stands at x = 10: 12 - 10 = 2.
    EXPECT_FLOAT_EQ(pPlain->localTransform().position().x(), 2.0f);
}

TEST_F(ActorTest, TheToplessModelShowsInPlaceOfTheBuildingOnlyWhenThereIsOne)
{
    VLPhysImmobileActor tower(entityOf("tower"), NO_RACE);
    EXPECT_FALSE(tower.isMobile());
    ASSERT_EQ(tower.objectData()->name(), "tower");
    ASSERT_TRUE(tower.hasToplessEntity());
    EXPECT_FALSE(tower.toplessEntity().visible());
    // The topless entity hangs beside the building under the domain, not below it, so each can be
    // shown while the other is hidden.
    EXPECT_EQ(tower.toplessEntity().pParent(), pDomain_);
    EXPECT_TRUE(tower.entity().meshInstanceFlag());

    tower.setToplessMode(1);
    EXPECT_EQ(tower.toplessMode(), 1);
    EXPECT_FALSE(tower.entity().visible());
    EXPECT_TRUE(tower.toplessEntity().visible());
    tower.setToplessMode(0);
    EXPECT_TRUE(tower.entity().visible());
    EXPECT_FALSE(tower.toplessEntity().visible());

    VLPhysImmobileActor crate(entityOf("crate"), NO_RACE);
    // The request must be dropped as a whole: were the mode stored or the crate hidden, nothing
    // would be drawn in its place.
    crate.setToplessMode(1);
    EXPECT_EQ(crate.toplessMode(), 0) << "no topless model";
    EXPECT_TRUE(crate.entity().visible());
}

TEST_F(ActorTest, ReplacingTheEntityBuildsTheDamagedFormInItsPlace)
{
    VLPhysImmobileActor tower(entityOf("tower", MexTransform3d(MexPoint3d(4, 5, 0))), NO_RACE);
    W4dEntity* pOld = &tower.entity();
    pOld->clientData(77);
    // The actor gives up its old entity and the caller has to delete it. Deleting it before the
    // checks shows that the new entity does not depend on the old one.
    W4dEntity* pReturned = tower.replaceEntity();
    EXPECT_EQ(pReturned, pOld);
    delete pReturned;
    // The class tower names ruin as its damaged form, so class and model change together, while
    // client data, parent and position carry over.
    EXPECT_EQ(tower.objectData()->name(), "ruin");
    EXPECT_EQ(tower.entity().name().text(), "ruin");
    EXPECT_EQ(tower.entity().clientData(), 77u);
    EXPECT_EQ(tower.entity().pParent(), pDomain_);
    EXPECT_FLOAT_EQ(tower.entity().localTransform().position().y(), 5.0f);
    EXPECT_FALSE(tower.hasToplessEntity()) << "the ruin has no topless model";

    // The goblin's class has no damaged form. The entity is still a new one, built from the same
    // model, with client data and position taken over.
    VLPhysMobileActor goblin(entityOf("goblin", MexTransform3d(MexPoint3d(1, 2, 0))), NO_RACE);
    goblin.entity().clientData(5);
    delete goblin.replaceEntity();
    EXPECT_EQ(goblin.entity().name().text(), "goblin") << "a mobile actor keeps its class";
    EXPECT_EQ(goblin.entity().clientData(), 5u);
    EXPECT_FLOAT_EQ(goblin.entity().localTransform().position().x(), 1.0f);
}

TEST_F(ActorTest, AnUpgradedActorDowngradesAfterTheParameterDataWereReadAgain)
{
    VLPhysMobileActor goblin(entityOf("goblin"), NO_RACE);
    goblin.upgrade();
    // Reads the parameter file again while the actor stands one level up, so that both its present
    // class and its history have to be found anew.
    VLPhysDataParser::instance().reload();
    ASSERT_NE(goblin.objectData(), nullptr);
    EXPECT_EQ(goblin.objectData()->name(), "goblin_chief");
    EXPECT_EQ(goblin.initialObjectData()->name(), "goblin") << "the history names its classes";
    goblin.downgrade();
    EXPECT_EQ(goblin.objectData()->name(), "goblin");
    // Compares addresses, not names: the actor must return the object the parser hands out now,
    // not one remembered from before the reload.
    EXPECT_EQ(goblin.objectData(), VLPhysDataParser::instance().mobileObjectData("goblin"));
}
