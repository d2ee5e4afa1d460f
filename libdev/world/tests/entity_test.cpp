// The entity tree: cached global transforms, moving, copying, deleting.
#include "world/tests/worldfixture.hpp"

#include "containers/string.hpp"
#include "utility/stringset.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/manager.hpp"
#include "world/subject.hpp"
#include "maths/line3d.hpp"

#include <gtest/gtest.h>

using w4dtest::at;

namespace
{
MexPoint3d globalPosition(const W4dEntity& entity)
{
    return entity.globalTransform().position();
}

void expectAt(const W4dEntity& entity, float x, float y, float z)
{
    const MexPoint3d p = globalPosition(entity);
    EXPECT_FLOAT_EQ(p.x(), x);
    EXPECT_FLOAT_EQ(p.y(), y);
    EXPECT_FLOAT_EQ(p.z(), z);
}

// Root -> A -> B -> C, each one unit further along x; C has a subject.
struct Chain
{
    // The subject is declared last and so destroyed first, while the entity it points to still
    // exists below the root.
    W4dEntity root;
    W4dEntity* pA = new W4dEntity(&root, at(1, 0, 0));
    W4dEntity* pB = new W4dEntity(pA, at(1, 0, 0));
    W4dEntity* pC = new W4dEntity(pB, at(1, 0, 0));
    W4dSubject subject{pC};
};
} // namespace

TEST(W4dEntity, GlobalTransformIsComputedOncePerFrameUntilSomethingChanges)
{
    Chain chain;
    const MexTransform3d& first = chain.pC->globalTransform();
    // Copied by value, because the reference above shows the cache itself and would change along
    // with it.
    const std::uint64_t stamp = first.stamp();
    expectAt(*chain.pC, 3, 0, 0);
    const MexTransform3d& second = chain.pC->globalTransform();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.stamp(), stamp) << "a second read in the frame recomputed the cache";

    // A new frame with nothing changed keeps the cache too.
    W4dManager::instance().render();
    EXPECT_EQ(chain.pC->globalTransform().stamp(), stamp);

    // The change is made two levels above C and still has to reach its cached transform: 5 + 1 + 1
    // = 7.
    chain.pA->localTransform(at(5, 0, 0));
    EXPECT_NE(chain.pC->globalTransform().stamp(), stamp);
    expectAt(*chain.pC, 7, 0, 0);
}

TEST(W4dEntity, ARootsGlobalTransformIsItsLocalOne)
{
    W4dEntity root;
    root.localTransform(at(2, 3, 4));
    // Compares addresses: without a parent there is nothing to combine, so the local transform
    // itself is returned.
    EXPECT_EQ(&root.globalTransform(), &root.localTransform());
    expectAt(root, 2, 3, 4);
}

TEST(W4dEntity, DeletingKeepsChildrenWithSubjectsAtTheirPlace)
{
    Chain chain;
    W4dEntity* pPlain = new W4dEntity(chain.pB, at(0, 1, 0));
    (void)pPlain;
    // C has a subject, so it moves up to A and keeps its global place, now 2 from its new parent
    // instead of 1. The plain child has none and goes with B.
    delete chain.pB;
    EXPECT_EQ(chain.pC->pParent(), chain.pA);
    expectAt(*chain.pC, 3, 0, 0);
    EXPECT_EQ(chain.pA->pFirstChild(), chain.pC);
    EXPECT_EQ(chain.pC->pNextSibling(), nullptr) << "the child without a subject was not deleted";

    delete chain.pA;
    EXPECT_EQ(chain.pC->pParent(), &chain.root);
    expectAt(*chain.pC, 3, 0, 0);
}

namespace
{
struct CountedEntity : W4dEntity
{
    CountedEntity(W4dEntity* pParent, int* pDeleted) : W4dEntity(pParent, at(1, 0, 0)), pDeleted_(pDeleted) {}
    // Counts through a pointer, so the counter has to outlive the entities that share it.
    ~CountedEntity() override { ++*pDeleted_; }
    int* pDeleted_;
};
} // namespace

TEST(W4dEntity, DeletingARootDeletesEveryChild)
{
    int deleted = 0;
    W4dEntity* pRoot = new W4dEntity();
    CountedEntity* pChild = new CountedEntity(pRoot, &deleted);
    // A grandchild of the root, so the expected count of 2 shows that the deletion goes down more
    // than one level.
    new CountedEntity(pChild, &deleted);
    delete pRoot;
    EXPECT_EQ(deleted, 2);
}

TEST(W4dEntity, ChildrenRunNewestFirst)
{
    W4dEntity root;
    W4dEntity* pFirst = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pSecond = new W4dEntity(&root, at(0, 0, 0));
    // A new child goes to the head of the list, so the one made last is found first.
    EXPECT_EQ(root.pFirstChild(), pSecond);
    EXPECT_EQ(pSecond->pNextSibling(), pFirst);
    EXPECT_EQ(pFirst->pPreviousSibling(), pSecond);
}

TEST(W4dEntity, AttachToKeepsTheGlobalPlaceAndIgnoresTheSameParent)
{
    W4dEntity root;
    W4dEntity* pA = new W4dEntity(&root, at(10, 0, 0));
    W4dEntity* pB = new W4dEntity(&root, at(0, 5, 0));
    pB->attachTo(pA);
    EXPECT_EQ(pB->pParent(), pA);
    expectAt(*pB, 0, 5, 0);
    // B stays at x = 0 globally while its new parent is at 10, so its local x becomes 0 - 10 =
    // -10.
    EXPECT_FLOAT_EQ(pB->localTransform().position().x(), -10);

    const std::uint64_t stamp = pB->localTransform().stamp();
    pB->attachTo(pA);
    // An unchanged stamp shows that the second call did not set the transform again, not even to
    // an equal value.
    EXPECT_EQ(pB->localTransform().stamp(), stamp);
}

TEST(W4dEntity, AttachToWithATransformDropsQueuedMotion)
{
    W4dEntity root;
    W4dEntity* pA = new W4dEntity(&root, at(0, 0, 0));
    pA->entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(new w4dtest::RecordingPlan(5)), 0.0);
    // The parent is the one it already has, but with a transform given the call still takes
    // effect: it sets the new place and drops the plan.
    pA->attachTo(&root, at(1, 2, 3));
    EXPECT_FALSE(pA->entityPlanForEdit().hasMotionPlan());
    expectAt(*pA, 1, 2, 3);
}

TEST(W4dEntity, MotionIsAppliedOncePerFrame)
{
    W4dEntity root;
    W4dEntity* pA = new W4dEntity(&root, at(0, 0, 0));
    // The raw pointer is kept to read the recorded times. The plan itself is handed over in the
    // next line, so the pointer holds only as long as the entity keeps the plan.
    auto* pPlan = new w4dtest::RecordingPlan(10);
    pA->entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(pPlan), 0.0);
    W4dManager::instance().setTime(2.0);
    // Five local reads and one global read fall in the same frame, and together they may apply the
    // plan once.
    for (int i = 0; i < 5; ++i)
        pA->localTransform();
    pA->globalTransform();
    ASSERT_EQ(pPlan->times.size(), 1u);
    EXPECT_DOUBLE_EQ(pPlan->times[0], 2.0);
    expectAt(*pA, 2, 0, 0);

    W4dManager::instance().setTime(3.0);
    // Rendering begins a new frame, so the next read applies the plan again, now for time 3.
    W4dManager::instance().render();
    expectAt(*pA, 3, 0, 0);
    EXPECT_EQ(pPlan->times.size(), 2u);
}

TEST(W4dEntity, ACopySharesCountedDataAndIsNeverQueued)
{
    W4dEntity root;
    W4dEntity source(nullptr, at(0, 0, 0));
    source.name("crate");
    // This value and the client data belong to one entity and are 0 in the copy. The owner data
    // and the external id are carried over.
    source.linkId(9);
    source.clientData(77);
    source.ownerData(-4);
    source.externalId(12);
    source.doNotLight(true);
    source.physicalObject(new w4dtest::BoxObject());
    UtlStringSet& names = W4dManager::instance().nameSet();
    source.entityImpl().attachmentDataForEdit(names.insert("burn"), 2).add(MexPoint3d(1, 0, 0), {}, 1, 1, 1);
    // Queued before copying, to show that the copy does not inherit the queued state.
    W4dDeletionQueue::instance().add(&source, 1000.0);

    W4dEntity copy(source, &root, at(4, 0, 0));
    EXPECT_TRUE(source.isQueuedForDeletion());
    EXPECT_FALSE(copy.isQueuedForDeletion());
    EXPECT_TRUE(copy.entityImpl().flag(W4dEntityImpl::RESERVED_FLAG));
    EXPECT_EQ(copy.name(), source.name());
    EXPECT_EQ(copy.linkId(), 0u);
    EXPECT_EQ(copy.clientData(), 0u);
    EXPECT_EQ(copy.ownerData(), -4);
    EXPECT_EQ(copy.externalId(), 12u);
    EXPECT_TRUE(copy.doNotLight());
    ASSERT_TRUE(copy.hasPhysicalObject());
    // The copy gets a visual of its own, while the attachment data checked below is one object
    // shared by both, compared by address.
    EXPECT_NE(copy.physicalObject(), source.physicalObject());
    EXPECT_EQ(copy.entityImpl().attachmentDataList().operator->(), source.entityImpl().attachmentDataList().operator->());
    EXPECT_EQ(copy.pParent(), &root);
    // The source is a local variable, so it has to leave the queue, which would otherwise hold a
    // pointer to it after the test.
    W4dDeletionQueue::instance().remove(&source);
}

TEST(W4dEntity, FlagsOfANewEntity)
{
    W4dEntity entity;
    EXPECT_TRUE(entity.visible());
    EXPECT_TRUE(entity.lineTestClass());
    EXPECT_TRUE(entity.entityImpl().flag(W4dEntityImpl::RESERVED_FLAG));
    EXPECT_FALSE(entity.isQueuedForDeletion());
    EXPECT_FALSE(entity.doNotLight());
    EXPECT_FALSE(entity.isSolid()) << "no visual, no composite";
    entity.physicalObject(new w4dtest::BoxObject(0));
    EXPECT_TRUE(entity.isSolid());
}

TEST(W4dEntity, UniqueIdsCountFromOne)
{
    // The numbers are absolute, so the count has to stand at its beginning when this test starts.
    EXPECT_EQ(W4dEntity::nextUniqueId(), 1u);
    EXPECT_EQ(W4dEntity::nextUniqueId(), 2u);
    EXPECT_EQ(W4dEntity::nextUniqueId(), 3u);
}

TEST(W4dEntity, ALivingVisualOutlivesItsEntityAtTheOutermostPlace)
{
    W4dEntity root;
    W4dEntity* pCreature = new W4dEntity(&root, at(5, 0, 0));
    W4dEntity* pEmitter = new W4dEntity(pCreature, at(0, 0, 2));
    // The second argument is how long the visual lives: until 12.5, past the deletion at 10.
    auto* pVisual = new w4dtest::BoxObject(1, 12.5);
    pEmitter->physicalObject(pVisual);
    W4dManager::instance().setTime(10.0);
    delete pCreature;

    W4dEntity* pKeeper = root.pFirstChild();
    ASSERT_NE(pKeeper, nullptr);
    // The same visual, not a copy, now hangs on an entity under the root that waits in the
    // deletion queue.
    EXPECT_EQ(pKeeper->physicalObject(), pVisual);
    EXPECT_TRUE(pKeeper->isQueuedForDeletion());
    // The place is that of the deleted creature, (5, 0, 0), not the emitter's own (5, 0, 2).
    expectAt(*pKeeper, 5, 0, 0);

    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    W4dManager::instance().setTime(11.0);
    queue.update();
    EXPECT_DOUBLE_EQ(queue.nextCheckTime(), 12.5);
    W4dManager::instance().setTime(12.5);
    queue.update();
    // At exactly 12.5 the entity is still kept; it goes at the first update after that time.
    EXPECT_EQ(root.pFirstChild(), pKeeper);
    W4dManager::instance().setTime(12.6);
    queue.update();
    EXPECT_EQ(root.pFirstChild(), nullptr);
}

TEST(W4dEntity, LineTestsHitTheVisualsBox)
{
    W4dEntity root;
    W4dEntity* pBox = new W4dEntity(&root, at(10, 0, 0));
    float distance = -1;
    EXPECT_FALSE(pBox->intersectsLine(MexLine3d(MexPoint3d(0, 0, 0), MexPoint3d(20, 0, 0)), &distance,
                                      W4dEntity::LOW))
        << "no visual";
    pBox->physicalObject(new w4dtest::BoxObject());
    ASSERT_TRUE(pBox->intersectsLine(MexLine3d(MexPoint3d(0, 0, 0), MexPoint3d(20, 0, 0)), &distance,
                                     W4dEntity::LOW));
    // The box reaches 1 to each side of its centre, so its near face is at 10 - 1 = 9.
    EXPECT_NEAR(distance, 9.0f, 1e-4);
    // At y = 3 the line passes above the box, whose top is at 1.
    EXPECT_FALSE(pBox->intersectsLine(MexLine3d(MexPoint3d(0, 3, 0), MexPoint3d(20, 3, 0)), &distance,
                                      W4dEntity::LOW));
    ASSERT_TRUE(pBox->intersectsLine(MexLine3d(MexPoint3d(10, 0, 0), MexPoint3d(20, 0, 0)), &distance,
                                     W4dEntity::LOW));
    EXPECT_EQ(distance, 0.0f) << "starting inside";
}

TEST(W4dEntity, RecentRenderingCountsThisPassAndTheOneBefore)
{
    W4dEntity entity;
    W4dManager& manager = W4dManager::instance();
    // Marks the entity with the newest pass, n. It still counts as recent when the newest is n +
    // 1, and no longer at n + 2.
    entity.lastRenderPass(manager.nextRenderPassNumber());
    EXPECT_TRUE(entity.wasRecentlyRendered());
    manager.nextRenderPassNumber();
    EXPECT_TRUE(entity.wasRecentlyRendered());
    manager.nextRenderPassNumber();
    EXPECT_FALSE(entity.wasRecentlyRendered());
}
