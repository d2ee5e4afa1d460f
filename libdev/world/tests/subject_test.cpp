// Subjects tell their observers last attached first; removal during a notification is at once.
#include "world/tests/worldfixture.hpp"

#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/observer.hpp"
#include "world/subject.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace
{
// Adds its letter to a log shared by several observers, so the log's text is the order of the
// calls. The letter is written before onNotify runs, so it is there even when that function
// detaches the observer.
struct Recorder : W4dObserver
{
    Recorder(std::string* pLog, char name) : pLog_(pLog), name_(name) {}
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t) override
    {
        *pLog_ += name_;
        // An empty std::function throws when it is called, so it is tested first.
        if (onNotify)
            onNotify(pSubject, event);
        // False asks the subject to drop this observer after the call.
        return answer;
    }
    std::string* pLog_;
    char name_;
    bool answer = true;
    std::function<void(W4dSubject*, std::int32_t)> onNotify;
};
} // namespace

TEST(W4dSubject, ObserversAreToldLastAttachedFirstAndEventZeroDetachesAll)
{
    std::string log;
    Recorder a(&log, 'A'), b(&log, 'B'), c(&log, 'C');
    W4dSubject subject;
    subject.attach(&a);
    subject.attach(&b);
    subject.attach(&c);
    // Attaching an observer again changes nothing: the log has one A, still told last, and the
    // count stays at 3.
    subject.attach(&a);
    subject.notifyObservers(5);
    EXPECT_EQ(log, "CBA");
    EXPECT_EQ(subject.nObservers(), 3u);

    // B is still told in the next round and is removed by its answer, which leaves two.
    b.answer = false;
    subject.notifyObservers(5);
    EXPECT_EQ(subject.nObservers(), 2u);

    subject.notifyObservers(0);
    // Three rounds: CBA, then CBA with B leaving, then CA for event 0, after which no observer
    // remains.
    EXPECT_EQ(log, "CBACBACA");
    EXPECT_EQ(subject.nObservers(), 0u);
}

TEST(W4dSubject, AnObserverThatDetachesItselfIsRemovedOnceAndTheOthersAreStillTold)
{
    std::string log;
    Recorder a(&log, 'A'), b(&log, 'B'), c(&log, 'C');
    W4dSubject subject;
    subject.attach(&a);
    subject.attach(&b);
    subject.attach(&c);
    // B leaves through detach() during its own call and still answers true. A, whose turn comes
    // after it, must not be skipped.
    b.onNotify = [&b](W4dSubject* pSubject, std::int32_t) { pSubject->detach(&b); };
    subject.notifyObservers(3);
    EXPECT_EQ(log, "CBA");
    EXPECT_EQ(subject.nObservers(), 2u);
    log.clear();
    subject.notifyObservers(3);
    EXPECT_EQ(log, "CA");
}

TEST(W4dSubject, AnObserverAttachedDuringANotificationHearsTheNextOne)
{
    std::string log;
    Recorder a(&log, 'A'), late(&log, 'L');
    W4dSubject subject;
    subject.attach(&a);
    a.onNotify = [&late](W4dSubject* pSubject, std::int32_t) { pSubject->attach(&late); };
    subject.notifyObservers(1);
    EXPECT_EQ(log, "A");
    subject.notifyObservers(1);
    // The second round adds LA, as the late one was attached last and is told first. A attaches it
    // once more in that round, without effect.
    EXPECT_EQ(log, "ALA");
}

TEST(W4dSubject, ClientDataIsMirroredIntoTheEntity)
{
    W4dEntity* pEntity = new W4dEntity(nullptr, w4dtest::at(1, 2, 3));
    W4dSubject subject;
    subject.clientData(41);
    // The data was set before the entity was joined, so joining has to copy the 41; the later 42
    // passes straight through.
    subject.entity(pEntity);
    EXPECT_EQ(pEntity->pSubject(), &subject);
    EXPECT_EQ(pEntity->clientData(), 41u);
    subject.clientData(42);
    EXPECT_EQ(pEntity->clientData(), 42u);
    MexPoint3d position;
    subject.position(&position);
    EXPECT_FLOAT_EQ(position.z(), 3.0f);
    subject.clearEntity();
    EXPECT_EQ(pEntity->clientData(), 0u);
    EXPECT_FALSE(pEntity->hasSubject());
    // The subject has let go of the entity and it has no parent, so the test must delete it.
    delete pEntity;
}

TEST(W4dSubject, DeletingASubjectLeavesAQueuedEntityToTheQueue)
{
    W4dEntity root;
    W4dEntity* pEntity = new W4dEntity(&root, w4dtest::at(0, 0, 0));
    {
        // The subject ends with this block. The entity is queued for 50.0 by then, so it stays
        // under the root until the queue's update at 51.
        W4dSubject subject(pEntity);
        W4dDeletionQueue::instance().add(pEntity, 50.0);
    }
    EXPECT_EQ(root.pFirstChild(), pEntity);
    EXPECT_FALSE(pEntity->hasSubject());
    W4dManager::instance().setTime(51.0);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(root.pFirstChild(), nullptr);
}

TEST(W4dSubject, DeletingASubjectDeletesItsEntity)
{
    W4dEntity root;
    {
        // No queue is involved here, so the entity goes together with the subject at the end of
        // the block.
        W4dSubject subject(new W4dEntity(&root, w4dtest::at(0, 0, 0)));
    }
    EXPECT_EQ(root.pFirstChild(), nullptr);
}
