// Timed deletion: the queue sweeps only after its next check time.
#include "world/tests/worldfixture.hpp"

#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

using w4dtest::at;

TEST(W4dDeletionQueue, KeepsWhatIsNotDueAndSweepsOnlyAfterTheEarliest)
{
    W4dManager& manager = W4dManager::instance();
    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    W4dEntity root;
    W4dEntity* pLate = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pEarly = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pLater = new W4dEntity(&root, at(0, 0, 0));
    manager.setTime(1.0);
    // Added out of order on purpose: the next check time has to be the earliest of the three, 20,
    // and not the first or the last added.
    queue.add(pLate, 30.0);
    queue.add(pEarly, 20.0);
    queue.add(pLater, 40.0);
    EXPECT_TRUE(pEarly->isQueuedForDeletion());

    queue.update();
    // The count is absolute, so the test needs a queue that is empty when it begins.
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_DOUBLE_EQ(queue.nextCheckTime(), 20.0);

    // Equal to the next check time: nothing happens, not even for the entity due then.
    manager.setTime(20.0);
    queue.update();
    EXPECT_EQ(queue.size(), 3u);

    // Past 20 but short of 30: the sweep deletes one entity and moves the next check to the
    // earliest time left.
    manager.setTime(25.0);
    queue.update();
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_DOUBLE_EQ(queue.nextCheckTime(), 30.0);
    // The children run newest first, and the one deleted stood in the middle, so its neighbours
    // must now be joined.
    EXPECT_EQ(root.pFirstChild(), pLater);
    EXPECT_EQ(pLater->pNextSibling(), pLate);
    EXPECT_EQ(pLate->pNextSibling(), nullptr);
}

TEST(W4dDeletionQueue, AWithdrawnEntryGoesWithoutDeletingAnything)
{
    W4dManager& manager = W4dManager::instance();
    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    W4dEntity root;
    W4dEntity* pEntity = new W4dEntity(&root, at(0, 0, 0));
    queue.add(pEntity, 5.0);
    // The entity withdraws itself from the queue as it is deleted, so the sweep finds an entry
    // with nothing left to delete.
    delete pEntity;
    EXPECT_EQ(queue.size(), 1u) << "the entry stays until the sweep";
    manager.setTime(6.0);
    queue.update();
    EXPECT_EQ(queue.size(), 0u);
    // With no entries left, the next check is set 10000 s after the present time of 6.0.
    EXPECT_DOUBLE_EQ(queue.nextCheckTime(), 10006.0);
}

TEST(W4dManager, RenderAdvancesTheFrameWithoutAScene)
{
    W4dManager& manager = W4dManager::instance();
    // The counter is shared by the tests, so the check is made against its value before the call.
    const std::uint32_t frame = manager.frameNumber();
    manager.render();
    EXPECT_EQ(manager.frameNumber(), frame + 1);
    manager.setTime(4.0);
    // While frozen the clock gives 2.0; the time set before is kept and comes back with
    // unfreeze().
    manager.freeze(2.0);
    EXPECT_DOUBLE_EQ(manager.time(), 2.0);
    manager.unfreeze();
    EXPECT_DOUBLE_EQ(manager.time(), 4.0);
}
