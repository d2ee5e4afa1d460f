/*
 * Counts nested entity deletions so that the outermost one and its parent stay on record, and
 * moves visuals that should outlive their entity to a new one. Each begin needs a matching end,
 * and keepVisual has to run between the two, with an outermost entity that has a parent.
 */
#include "world/impl/deletiontracker.hpp"

#include "base/debugprint.hpp"
#include "maths/transform3d.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include <ostream>

W4dDeletionTracker& W4dDeletionTracker::instance()
{
    static W4dDeletionTracker tracker;
    return tracker;
}

void W4dDeletionTracker::begin(W4dEntity* pEntity)
{
    // Deleting A, which deletes its child B, raises the depth to 1 and then 2; B finds it non-zero
    // and leaves A on record.
    if (depth_ == 0)
    {
        pOutermost_ = pEntity;
        pParent_ = pEntity->pParent();
    }
    ++depth_;
}

void W4dDeletionTracker::end(W4dEntity*)
{
    if (--depth_ == 0)
    {
        pOutermost_ = nullptr;
        pParent_ = nullptr;
    }
}

void W4dDeletionTracker::keepVisual(W4dEntity* pEntity, double remainingLife)
{
    // Released first, so that the dying entity no longer holds the object given to the keeper.
    W4dPhysicalObject* pObject = pEntity->releasePhysicalObject();
    if (!pObject)
        return;
    // At the place of the outermost deleted entity, not of the one that held the visual.
    MexTransform3d local;
    pParent_->globalTransform().transformInverse(pOutermost_->globalTransform(), local);
    W4dEntity* pKeeper = new W4dEntity(pParent_, local);
    pKeeper->physicalObject(pObject);
    // The queue takes a point in time: at time 10 with 2.5 left, the keeper is due at 12.5.
    W4dDeletionQueue::instance().add(pKeeper, W4dManager::instance().time() + remainingLife);
    if (pEntity->hasIntersectingDomains())
        pKeeper->intersectingDomains(pEntity->intersectingDomains());
}

std::ostream& operator<<(std::ostream& out, const W4dDeletionTracker& tracker)
{
    baseWriteDebugStart(out, "W4dDeletionTracker", &tracker);
    out << "depth " << tracker.depth_ << " outermost ";
    baseWriteAddress(out, tracker.pOutermost_);
    out << " parent ";
    baseWriteAddress(out, tracker.pParent_);
    out << '\n';
    baseWriteDebugEnd(out, "W4dDeletionTracker", &tracker);
    return out;
}
