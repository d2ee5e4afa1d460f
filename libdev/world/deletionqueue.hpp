#pragma once
// W4dDeletionQueue: entities to delete once the world time reaches their due time (dead
// creatures' remains, finished effects, the visuals that outlive a deleted entity). Between
// sweeps it only compares the world time with the next check time.

#include "containers/pvector.hpp"
#include "containers/vector.hpp"

#include <iosfwd>

class W4dEntity;

class W4dDeletionQueue
{
public:
    static W4dDeletionQueue& instance();

    W4dDeletionQueue(const W4dDeletionQueue&) = delete;
    W4dDeletionQueue& operator=(const W4dDeletionQueue&) = delete;

    // Queues the entity (at most once) and marks it queued.
    void add(W4dEntity* pEntity, double dueTime);
    // Deletes the entities that are due; the in-game frame calls it once per frame.
    void update();
    // Withdraws a queued entity: its entry is emptied and goes at the next sweep.
    void remove(W4dEntity* pEntity);

    double nextCheckTime() const { return nextCheckTime_; }
    // Entries, withdrawn ones included.
    std::size_t size() const { return entities_.size(); }

    friend std::ostream& operator<<(std::ostream&, const W4dDeletionQueue&);

private:
    W4dDeletionQueue();
    ~W4dDeletionQueue();

    double nextCheckTime_ = 0.0;
    ctl_vector<double> dueTimes_;
    ctl_pvector<W4dEntity> entities_;
};
