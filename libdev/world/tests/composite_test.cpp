// Composites: links, registered entities, copies, solidity, volumes, scale and attachment points.
#include "world/tests/worldfixture.hpp"

#include "render/scale.hpp"
#include "utility/stringset.hpp"
#include "world/childiterator.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/iattachmentdata.hpp"
#include "world/icomposite.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/linkiterator.hpp"
#include "world/manager.hpp"
#include "world/scaleplan.hpp"
#include "world/subject.hpp"

#include <gtest/gtest.h>

using w4dtest::at;
using w4dtest::BoxObject;

namespace
{
// A null parent leaves the entity free to be taken into a composite; a null object leaves it
// without a visual.
W4dEntity* part(W4dEntity* pParent, const char* name, const MexTransform3d& local, W4dPhysicalObject* pObject)
{
    W4dEntity* pEntity = new W4dEntity(pParent, local);
    pEntity->name(name);
    if (pObject)
        pEntity->physicalObject(pObject);
    return pEntity;
}

// A body with a torso (holding a head) and an arm, as a model reader builds it.
struct Body
{
    // Only the torso and the arm are passed on. The head hangs from the torso and becomes a link
    // along with it, so the composite ends up with three links.
    Body()
    {
        pTorso = part(nullptr, "torso", at(0, 0, 1), new BoxObject(0, 0, 2));
        // Its three levels against the torso's two make the head the most detailed link.
        pHead = part(pTorso, "head", at(0, 0, 1), new BoxObject(0, 0, 3));
        // Has no visual, so it adds nothing to the solidity or the bounding volume of the body.
        pArm = part(nullptr, "arm", at(5, 0, 0), nullptr);
        W4dEntity::Entities parts;
        parts.push_back(pTorso);
        parts.push_back(pArm);
        pBody->makeComposite(parts);
    }
    // Declared before pBody, whose initialiser takes its address. Members are initialised in this
    // order, and before the constructor body runs.
    W4dEntity root;
    W4dEntity* pBody = new W4dEntity(&root, at(10, 0, 0));
    W4dEntity* pTorso;
    W4dEntity* pHead;
    W4dEntity* pArm;
};
} // namespace

TEST(W4dIComposite, LinksAreFoundByNameInTheOrderMade)
{
    Body body;
    const W4dIComposite& composite = body.pBody->composite();
    // Each part is followed by what hangs from it: torso, head, arm. The size is asserted because
    // the three elements are read next.
    ASSERT_EQ(composite.links().size(), 3u);
    EXPECT_EQ(composite.links()[0], body.pTorso);
    EXPECT_EQ(composite.links()[1], body.pHead);
    EXPECT_EQ(composite.links()[2], body.pArm);
    EXPECT_EQ(body.pBody->pFirstChild(), nullptr) << "links are not children";
    // The chain of top-level links runs newest first, so it begins with the arm, the last part
    // given, although the arm is also last in links().
    EXPECT_EQ(composite.firstTopLevelLink(), body.pArm);
    EXPECT_EQ(body.pTorso->pParent(), body.pBody);
    EXPECT_TRUE(body.pHead->isHeld());
    EXPECT_EQ(composite.mostDetailedLink(), &body.pHead->entityImpl());
    // Torso and head are each raised by 1, which gives z = 2; x = 10 comes from the body.
    EXPECT_FLOAT_EQ(body.pHead->globalTransform().position().z(), 2.0f);
    EXPECT_FLOAT_EQ(body.pHead->globalTransform().position().x(), 10.0f);

    // Starts out non-null so that the failed search can be seen to overwrite it with null.
    W4dEntity* pLink = body.pArm;
    EXPECT_TRUE(body.pBody->findLink("head", &pLink));
    EXPECT_EQ(pLink, body.pHead);
    EXPECT_FALSE(body.pBody->findLink("tail", &pLink));
    EXPECT_EQ(pLink, nullptr);

    // A twin name: the earlier link wins.
    body.pArm->name("head");
    // The head comes before the arm in links(), so the renamed arm does not hide it.
    EXPECT_TRUE(body.pBody->findLink("head", &pLink));
    EXPECT_EQ(pLink, body.pHead);

    W4dEntity plain;
    // Set again, because here the opposite is checked: without a composite the search returns
    // before it writes to the pointer.
    pLink = body.pArm;
    EXPECT_FALSE(plain.findLink("head", &pLink));
    EXPECT_EQ(pLink, body.pArm) << "untouched for an entity that is not composite";
    // The iterator can be built on an entity that is not composite; it is then finished from the
    // start.
    EXPECT_TRUE(W4dLinkIterator(plain).isFinished());

    int n = 0;
    for (W4dLinkIterator it(*body.pBody); !it.isFinished(); ++it)
        ++n;
    EXPECT_EQ(n, 3);
}

TEST(W4dIComposite, ACopyCopiesTheLinksButNotWhatTheyHold)
{
    Body body;
    // Attached after the composite was made, so the sword becomes a registered entity of the body
    // and not a fourth link.
    W4dEntity* pSword = part(body.pArm, "sword", at(1, 0, 0), new BoxObject());
    ASSERT_NE(body.pBody->composite().registeredEntities(), nullptr);
    EXPECT_EQ(body.pBody->composite().registeredEntities()->size(), 1u);
    EXPECT_EQ(pSword->entityImpl().pRegisteredComposite_, body.pBody);

    // Declared after body, so it is destroyed before body.root, its parent.
    W4dEntity copy(*body.pBody, &body.root, at(-10, 0, 0));
    ASSERT_TRUE(copy.isComposite());
    const W4dIComposite& composite = copy.composite();
    ASSERT_EQ(composite.links().size(), 3u);
    // The set of registered entities is null, not empty, when there is nothing in it, so callers
    // must test the pointer first.
    EXPECT_EQ(composite.registeredEntities(), nullptr);
    W4dEntity* pHead = nullptr;
    ASSERT_TRUE(copy.findLink("head", &pHead));
    // The links are new entities, and their parents are the matching copies: head below torso,
    // torso below the copy.
    EXPECT_NE(pHead, body.pHead);
    W4dEntity* pTorso = nullptr;
    ASSERT_TRUE(copy.findLink("torso", &pTorso));
    EXPECT_EQ(pHead->pParent(), pTorso);
    EXPECT_EQ(pTorso->pParent(), &copy);
    EXPECT_EQ(composite.firstTopLevelLink()->name().text(), "arm") << "the chain keeps its order";
    EXPECT_EQ(composite.firstTopLevelLink()->pFirstChild(), nullptr) << "the sword stays with the source";
    EXPECT_EQ(static_cast<BoxObject*>(pHead->physicalObject())->finishCopies, 1);
    EXPECT_FLOAT_EQ(pHead->globalTransform().position().x(), -10.0f);

    // A registered entity takes itself out of the composite when it is deleted. The sword was the
    // last one, so the set goes back to null.
    delete pSword;
    EXPECT_EQ(body.pBody->composite().registeredEntities(), nullptr);
}

TEST(W4dIComposite, SolidityNeedsOneSolidLink)
{
    Body body;
    // Solidity is worked out by this call from the links' visuals, so it has to be repeated after
    // a visual changes.
    body.pBody->updateCompositeSolidity();
    EXPECT_TRUE(body.pBody->isSolid());

    // Both visuals have to lose their solidity, since one solid link would be enough to keep the
    // body solid.
    body.pTorso->physicalObject()->notSolid(1);
    body.pHead->physicalObject()->notSolid(1);
    body.pBody->updateCompositeSolidity();
    EXPECT_FALSE(body.pBody->isSolid()) << "the arm has no visual";
}

TEST(W4dIComposite, TheVolumeHoldsEveryLinkInTheOwnersFrame)
{
    Body body;
    // The torso's box reaches from z = 0 to 2 and the head's from 1 to 3, which gives 0 to 3. In
    // the owner's frame x begins at -1; in world coordinates it would begin at 9.
    ASSERT_TRUE(body.pBody->updateBoundingVolume());
    const MexAlignedBox3d& box = body.pBody->boundingVolume().box();
    EXPECT_FLOAT_EQ(box.minCorner().z(), 0.0f);
    EXPECT_FLOAT_EQ(box.maxCorner().z(), 3.0f);
    EXPECT_FLOAT_EQ(box.minCorner().x(), -1.0f);

    W4dEntity empty;
    W4dEntity::Entities none;
    empty.makeComposite(none);
    // A composite without links has nothing to enclose, and the call says so by returning false.
    EXPECT_FALSE(empty.updateBoundingVolume());
}

TEST(W4dIComposite, DeletingTheOwnerDeletesItsLinks)
{
    W4dEntity root;
    W4dEntity* pBody = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pLink = part(nullptr, "link", at(0, 0, 0), nullptr);
    // Hangs from the link before the composite is made, so it is taken in as a second link despite
    // not being in parts.
    W4dEntity* pKept = new W4dEntity(pLink, at(2, 0, 0));
    W4dSubject* pSubject = nullptr;
    (void)pSubject;
    W4dEntity::Entities parts;
    parts.push_back(pLink);
    pBody->makeComposite(parts);
    EXPECT_EQ(pBody->composite().links().size(), 2u);
    // A deleted link removes itself from the composite's list, so the owner does not meet it again
    // when it goes.
    delete pKept;
    EXPECT_EQ(pBody->composite().links().size(), 1u);
    delete pBody;
    EXPECT_EQ(root.pFirstChild(), nullptr);
}

TEST(W4dEntity, AUniformScaleReachesEveryDescendant)
{
    W4dEntity root;
    W4dEntity* pParent = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pChild = new W4dEntity(pParent, at(2, 0, 0));
    W4dEntity* pGrandchild = new W4dEntity(pChild, at(0, 3, 0));
    RenScale twice;
    twice.x(2.0f);
    twice.y(2.0f);
    twice.z(2.0f);
    // The flags describe the three factors together, so they are worked out once the last factor
    // is set.
    twice.recomputeFlags();
    pParent->scale(twice, true);
    EXPECT_TRUE(pGrandchild->hasScale());
    EXPECT_FLOAT_EQ(pGrandchild->scale().y(), 2.0f);
    // The scale moves positions too: the child goes from 2 to 4, and the grandchild from 3 to 6
    // along y.
    EXPECT_FLOAT_EQ(pChild->localTransform().position().x(), 4.0f);
    EXPECT_FLOAT_EQ(pGrandchild->globalTransform().position().y(), 6.0f);

    // The unit scale clears it and puts the positions back.
    pParent->scale(RenScale(), true);
    EXPECT_FALSE(pChild->hasScale());
    EXPECT_FLOAT_EQ(pChild->localTransform().position().x(), 2.0f);
    EXPECT_FLOAT_EQ(pGrandchild->globalTransform().position().y(), 3.0f);
}

TEST(W4dEntity, ANonUniformScaleIsSeenInARotatedChildsAxes)
{
    W4dEntity root;
    W4dEntity* pParent = new W4dEntity(&root, at(0, 0, 0));
    // Turned a quarter about z: its x axis lies along the parent's y.
    W4dEntity* pChild = new W4dEntity(
        pParent, MexTransform3d(MexVec3(0, 1, 0), MexVec3(-1, 0, 0), MexVec3(0, 0, 1), MexPoint3d(1, 1, 0)));
    RenScale stretched;
    stretched.x(3.0f);
    stretched.recomputeFlags();
    // The child's y axis lies along the parent's negative x, so the stretch of 3 shows up as its y
    // factor, while its x factor stays 1.
    pParent->scale(stretched, true);
    EXPECT_FLOAT_EQ(pChild->scale().x(), 1.0f);
    EXPECT_FLOAT_EQ(pChild->scale().y(), 3.0f);
    EXPECT_FALSE(pChild->scale().uniformFlag());
}

TEST(W4dEntity, AScalePlanIsAppliedToTheEntityAndItsChildren)
{
    W4dManager& manager = W4dManager::instance();
    W4dEntity root;
    W4dEntity* pParent = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pChild = new W4dEntity(pParent, at(1, 0, 0));
    // Grows from 1 to 3 in 2 s, starting at 0. Halfway, at 1 s, the scale is 1 + (3 - 1) * 0.5 =
    // 2.
    pParent->propagateScalePlan(W4dEntity::ScalePlanPtr(new W4dSimpleUniformScalePlan(1.0f, 3.0f, 2.0)), 0.0, 1,
                                4);
    manager.setTime(1.0);
    // Follows setTime() so that the plan is evaluated at the new time.
    manager.render();
    EXPECT_FLOAT_EQ(pParent->scale().x(), 2.0f);
    EXPECT_FLOAT_EQ(pChild->scale().z(), 2.0f);
    EXPECT_TRUE(pChild->hasScale());
    // The child has an end time under the same id, 4: one repetition of 2 s from 0.
    EXPECT_DOUBLE_EQ(pChild->endTime(4), 2.0);
}

TEST(W4dIAttachmentData, SetsAreFoundByPooledNameAndFollowTheirLink)
{
    Body body;
    // Sets are looked up by pooled string, so the names have to come from the manager's pool and
    // not be plain text.
    UtlStringSet& names = W4dManager::instance().nameSet();
    W4dEntityImpl& impl = body.pBody->entityImpl();
    W4dIAttachmentData* pSet = nullptr;
    EXPECT_FALSE(impl.attachmentData(names.insert("burn"), &pSet));

    // Creates the set on the first request. A later request under the same name returns that set,
    // whatever number is passed with it.
    W4dIAttachmentData& burn = impl.attachmentDataForEdit(names.insert("burn"), 2);
    burn.add(MexPoint3d(0, 0, 1), names.insert("head"), 1, 2, 3);
    // Names no link, so the point belongs to the frame of the owner itself.
    burn.add(MexPoint3d(1, 0, 0), UtlPooledString(), 0, 0, 0);
    EXPECT_EQ(&impl.attachmentDataForEdit(names.insert("burn"), 50), &burn);
    ASSERT_TRUE(impl.attachmentData(names.insert("burn"), &pSet));
    EXPECT_EQ(pSet, &burn);
    EXPECT_FALSE(impl.attachmentData(names.insert("smoke"), &pSet));

    MexPoint3d onHead;
    ASSERT_TRUE(burn.entries()[0].globalPosition(*body.pBody, &onHead));
    // The head stands at z = 2 and the point lies 1 above it.
    EXPECT_FLOAT_EQ(onHead.z(), 3.0f);
    // The head now stands at 1 + 5 = 6, so the point moves to 7: the position is worked out from
    // the link on each call and not stored.
    body.pHead->localTransform(at(0, 0, 5));
    ASSERT_TRUE(burn.entries()[0].globalPosition(*body.pBody, &onHead));
    EXPECT_FLOAT_EQ(onHead.z(), 7.0f);
    MexPoint3d onBody;
    ASSERT_TRUE(burn.entries()[1].globalPosition(*body.pBody, &onBody));
    // The body stands at x = 10 and the point lies 1 further on.
    EXPECT_FLOAT_EQ(onBody.x(), 11.0f);
}

TEST(W4dChildIterator, WalksTheChildrenNewestFirst)
{
    W4dEntity root;
    W4dEntity* pFirst = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pSecond = new W4dEntity(&root, at(0, 0, 0));
    // A new child goes to the front of its parent's list, so the walk begins with the second one.
    W4dChildIterator it(root);
    EXPECT_EQ(it.current(), pSecond);
    ++it;
    EXPECT_EQ(it.current(), pFirst);
    ++it;
    EXPECT_TRUE(it.isFinished());
}
