#include "world/deletionqueue.hpp"

#include "base/debugprint.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <ostream>

namespace
{
// At most this far ahead of a sweep the next sweep happens.
constexpr double MAX_CHECK_INTERVAL = 10000.0;
} // namespace

W4dDeletionQueue& W4dDeletionQueue::instance()
{
    // Lives to the end of the process; at exit the queued entities are only unmarked.
    static W4dDeletionQueue queue;
    return queue;
}

W4dDeletionQueue::W4dDeletionQueue()
{
    dueTimes_.setPendingReserve(256);
    entities_.setPendingReserve(256);
}

W4dDeletionQueue::~W4dDeletionQueue()
{
    for (W4dEntity* pEntity : entities_)
        if (pEntity)
            pEntity->queuedForDeletion(false);
}

void W4dDeletionQueue::add(W4dEntity* pEntity, double dueTime)
{
    dueTimes_.push_back(dueTime);
    entities_.push_back(pEntity);
    if (dueTime < nextCheckTime_)
        nextCheckTime_ = dueTime;
    pEntity->queuedForDeletion(true);
}

void W4dDeletionQueue::update()
{
    const double now = W4dManager::instance().time();
    if (!(now > nextCheckTime_))
        return;
    nextCheckTime_ = now + MAX_CHECK_INTERVAL;
    // From the end: entries that deleting appends (kept visuals) wait for the next sweep, and a
    // withdrawal during the sweep only empties its entry.
    for (std::size_t i = entities_.size(); i-- > 0;)
    {
        W4dEntity* pEntity = entities_[i];
        if (pEntity && dueTimes_[i] > now)
        {
            if (dueTimes_[i] < nextCheckTime_)
                nextCheckTime_ = dueTimes_[i];
            continue;
        }
        if (pEntity)
        {
            entities_[i] = nullptr;
            pEntity->queuedForDeletion(false);
            delete pEntity;
        }
        entities_.erase(entities_.begin() + static_cast<std::ptrdiff_t>(i));
        dueTimes_.erase(dueTimes_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void W4dDeletionQueue::remove(W4dEntity* pEntity)
{
    for (W4dEntity*& pQueued : entities_)
        if (pQueued == pEntity)
        {
            pQueued = nullptr;
            pEntity->queuedForDeletion(false);
            return;
        }
}

std::ostream& operator<<(std::ostream& out, const W4dDeletionQueue& queue)
{
    baseWriteDebugStart(out, "W4dDeletionQueue", &queue);
    out << "next check " << queue.nextCheckTime_ << '\n';
    for (std::size_t i = 0; i < queue.entities_.size(); ++i)
    {
        out << "due " << queue.dueTimes_[i] << ' ';
        baseWriteAddress(out, queue.entities_[i]);
        out << '\n';
    }
    baseWriteDebugEnd(out, "W4dDeletionQueue", &queue);
    return out;
}
