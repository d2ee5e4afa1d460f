// Skinned objects: bone transforms from the links, copies binding their pieces, the stored form.
#include "world/tests/worldfixture.hpp"

#include "render/persistentclasses.hpp"
#include "render/scale.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityscale.hpp"
#include "world/icomposite.hpp"
#include "world/meshlodtable.hpp"
#include "world/persistentclasses.hpp"
#include "world/skinnedobject.hpp"

#include <sstream>

#include <gtest/gtest.h>

using w4dtest::at;

namespace
{
// Builds a small body whose skin sits on one link and whose pieces sit on two others, then checks
// the bone transforms, the binding of pieces to their skin in copies, and the stored form. The
// Skinned model is the shared starting point: its entities are made first, then the composite that
// numbers them as links, then the skin, then the pieces that point at the skin. Bone ids and
// pieces refer to links by that number, so the order of the parts matters.
W4dEntity* part(W4dEntity* pParent, const char* name, float x, float z)
{
    W4dEntity* pEntity = new W4dEntity(pParent, at(x, 0, z));
    pEntity->name(name);
    return pEntity;
}

// Links: hips (0, the skin), spine (1, no bone) under it, head (2) under the spine, arm (3).
struct Skinned
{
    Skinned()
    {
        pHips = part(nullptr, "hips", 0, 1);
        pSpine = part(pHips, "spine", 0, 2);
        pHead = part(pSpine, "head", 0, 3);
        // Hips and arm start without a parent; makeComposite gathers them into the body.
        pArm = part(nullptr, "arm", 5, 0);
        W4dEntity::Entities parts;
        // Just the two top parts are listed; spine and head come in as descendants of the hips.
        // That is why the arm, listed second, is link 3 and not link 1.
        parts.push_back(pHips);
        parts.push_back(pArm);
        pBody->makeComposite(parts);
        W4dSkinnedObject::BoneIds bones;
        // Leaves out link 1, so the spine is a link without a bone.
        for (std::int32_t id : {0, 2, 3})
            bones.push_back(id);
        pSkin = new W4dSkinnedObject(pBody, 0, bones,
                                     W4dSkinnedObject::LODTablePtr(new W4dMeshLODTable(new RenSkinnedMeshInstance(), 50)));
        pHips->physicalObject(pSkin);
        // The last argument is the link number of the entity that carries the piece: 2 for the
        // head, 3 for the arm.
        pHead->physicalObject(new W4dPhysicalSkinnedObject(pSkin, 0, 2));
        pArm->physicalObject(new W4dPhysicalSkinnedObject(pSkin, 0, 3));
    }
    // Declared before pBody, whose initialiser uses it as the parent; members are initialised in
    // declaration order.
    W4dEntity root;
    W4dEntity* pBody = new W4dEntity(&root, at(10, 0, 0));
    W4dEntity* pHips;
    W4dEntity* pSpine;
    W4dEntity* pHead;
    W4dEntity* pArm;
    W4dSkinnedObject* pSkin;
};

// The model's tree written and read back; null when the read failed.
W4dEntity* storedAndRead(const Skinned& model)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    // Stores from the root, so the body is found as the first child of what is read back.
    const std::string bytes = w4dtest::stored(&model.root);
    std::string error;
    // The caller takes over the returned tree and deletes it.
    W4dEntity* const pRead = w4dtest::restored(bytes, &error);
    EXPECT_NE(pRead, nullptr) << error;
    return pRead;
}

RenScale doubled()
{
    RenScale twice;
    twice.x(2.0f);
    twice.y(2.0f);
    twice.z(2.0f);
    // Called after the three factors are set, since the flags are worked out from them.
    twice.recomputeFlags();
    return twice;
}

// The cast is unchecked, so pass links that carry a piece: 2 or 3 in this model, not link 0, which
// holds the skin itself, nor link 1, which holds nothing.
W4dSkinnedObject* pieceOwner(const W4dEntity& link)
{
    return static_cast<W4dPhysicalSkinnedObject*>(link.physicalObject())->skinnedObject();
}

TEST(W4dSkinnedObjectTest, BoneTransformsChainThroughEveryParentLink)
{
    Skinned model;
    ASSERT_EQ(model.pBody->composite().links().size(), 4u);
    model.pSkin->updateBoneTransforms();
    const auto& transforms = model.pSkin->boneTransforms();
    // One transform for each link, not for each bone: four entries for three bone ids.
    ASSERT_EQ(transforms.size(), 4u);
    EXPECT_EQ(transforms[0]->position(), MexPoint3d(0, 0, 1));
    // The spine is no bone, yet the head's chain goes through it (and leaves its transform there).
    EXPECT_EQ(transforms[1]->position(), MexPoint3d(0, 0, 3));
    // Local heights add up along the chain: 1 for the hips, + 2 for the spine = 3, + 3 for the
    // head = 6. The body's own offset of 10 along x does not enter.
    EXPECT_EQ(transforms[2]->position(), MexPoint3d(0, 0, 6));
    EXPECT_EQ(transforms[3]->position(), MexPoint3d(5, 0, 0));
    EXPECT_EQ(model.pSkin->kind(), W4dPhysicalObject::SKINNED_OBJECT);
    EXPECT_EQ(model.pSkin->meshKind(0), W4dPhysicalObject::SKINNED_MESH);
    // The table holds a single level, so level 1 has no mesh.
    EXPECT_EQ(model.pSkin->meshKind(1), W4dPhysicalObject::NO_MESH);
}

TEST(W4dSkinnedObjectTest, ScaledLinksGiveTheirUnscaledPositions)
{
    Skinned model;
    model.pHips->scale(doubled(), true);
    // Makes sure that scaling really moved the head's local position; otherwise the next check
    // would prove nothing.
    ASSERT_NE(model.pHead->localTransform().position(), MexPoint3d(0, 0, 3));
    model.pSkin->updateBoneTransforms();
    EXPECT_EQ(model.pSkin->boneTransforms()[2]->position(), MexPoint3d(0, 0, 6));
}

TEST(W4dSkinnedObjectTest, SkinBoneBoundsAreZeroWhenTheSkinIsNoBone)
{
    Skinned model;
    W4dSkinnedObject::BoneIds bones;
    // The arm is the sole bone, while the skin is on link 0.
    bones.push_back(3);
    W4dSkinnedObject other(model.pBody, 0, bones,
                           W4dSkinnedObject::LODTablePtr(new W4dMeshLODTable(new RenSkinnedMeshInstance(), 50)));
    // Starting from ones shows that the call writes zeros and does not leave the points untouched.
    MexPoint3d low(1, 1, 1);
    MexPoint3d high(1, 1, 1);
    other.skinBoneBounds(&low, &high);
    EXPECT_EQ(low, MexPoint3d(0, 0, 0));
    EXPECT_EQ(high, MexPoint3d(0, 0, 0));
}

TEST(W4dSkinnedObjectTest, ACopyBindsItsPiecesToItsOwnSkin)
{
    Skinned model;
    // A local entity under the model's root; being declared after the model, it is destroyed
    // before that root.
    W4dEntity copy(*model.pBody, &model.root, at(-10, 0, 0));
    const auto& links = copy.composite().links();
    ASSERT_EQ(links.size(), 4u);
    auto* pCopySkin = static_cast<W4dSkinnedObject*>(links[0]->physicalObject());
    ASSERT_NE(pCopySkin, model.pSkin);
    EXPECT_EQ(pCopySkin->composite(), &copy);
    EXPECT_EQ(pieceOwner(*links[2]), pCopySkin);
    EXPECT_EQ(pieceOwner(*links[3]), pCopySkin);
    // Copying must leave the original's pieces on the original skin.
    EXPECT_EQ(pieceOwner(*model.pHead), model.pSkin);
    EXPECT_EQ(pieceOwner(*model.pArm), model.pSkin);
    EXPECT_EQ(model.pSkin->composite(), model.pBody);
    // A copy of the copy binds again.
    W4dEntity second(copy, &model.root, at(0, 10, 0));
    auto* pSecondSkin = static_cast<W4dSkinnedObject*>(second.composite().links()[0]->physicalObject());
    EXPECT_EQ(pieceOwner(*second.composite().links()[3]), pSecondSkin);
    EXPECT_EQ(pieceOwner(*links[3]), pCopySkin);
}

TEST(W4dSkinnedObjectTest, StoredAndReadBackWithItsPieces)
{
    Skinned model;
    W4dEntity* pRead = storedAndRead(model);
    ASSERT_TRUE(pRead && pRead->pFirstChild() && pRead->pFirstChild()->isComposite());
    W4dEntity* pBody = pRead->pFirstChild();
    const auto& links = pBody->composite().links();
    ASSERT_EQ(links.size(), 4u);
    auto* pSkin = static_cast<W4dSkinnedObject*>(links[0]->physicalObject());
    EXPECT_EQ(pSkin->composite(), pBody);
    EXPECT_EQ(pieceOwner(*links[3]), pSkin);
    // Recomputed from the links read back, so the 6 also shows that their chain and positions
    // survived.
    pSkin->updateBoneTransforms();
    EXPECT_EQ(pSkin->boneTransforms()[2]->position(), MexPoint3d(0, 0, 6));
    // The skin is reached through a piece before its own link: it still plays its link's plans.
    for (const W4dEntity* pLink : links)
        if (pLink->hasPhysicalObject())
        {
            // Compares addresses: the object must use the link's own plan, not an equal copy.
            EXPECT_EQ(pLink->physicalObject()->entityPlan(), &pLink->entityPlan()) << pLink->name().text();
        }
    delete pRead;
}

TEST(W4dSkinnedObjectTest, AScaledSkinReadBeforeItsLinkSharesTheLinksPlan)
{
    Skinned model;
    model.pHips->scale(doubled(), false);
    W4dEntity* pRead = storedAndRead(model);
    ASSERT_TRUE(pRead && pRead->pFirstChild() && pRead->pFirstChild()->isComposite());
    W4dEntity& hips = *pRead->pFirstChild()->composite().links()[0];
    ASSERT_TRUE(hips.physicalObject() && hips.physicalObject()->entityScale());
    EXPECT_EQ(hips.physicalObject()->entityPlan(), &hips.entityPlan());
    // The link, its physical object and that object's scale must all point at one plan.
    EXPECT_EQ(hips.physicalObject()->entityScale()->plan(), &hips.entityPlan());
    delete pRead;
}
} // namespace
