/*
 * Captures a manager's live state as a shared clone and later puts such a clone back on the
 * device. current_ stands for the state now live, so repeated captures give one handle until it is
 * dropped or replaced.
 */
#include "render/impl/snapshotmanager.hpp"

RenISnapshotManager::RenISnapshotManager(RenIDevice* pDevice, bool caching) : pDevice_(pDevice), caching_(caching)
{
    cache_.reserve(32);
}

RenSnapshotHandle RenISnapshotManager::snapshot()
{
    if (current_)
        return current_;
    RenIAbstractHolder* pLive = liveSnapshot();
    // Nothing set yet (no world transform before the first piece): nothing to capture.
    if (!pLive)
        return current_;
    // Equal states then share one handle, so users may compare handles instead of contents.
    if (caching_)
        for (const RenSnapshotHandle& cached : cache_)
            if (cached->equals(*pLive))
            {
                current_ = cached;
                return current_;
            }
    current_ = RenSnapshotHandle(pLive->clone());
    if (caching_)
        cache_.push_back(current_);
    return current_;
}

void RenISnapshotManager::restore(const RenSnapshotHandle& handle)
{
    if (!handle || handle == current_)
        return;
    handle->apply(*pDevice_);
    current_ = handle;
}

void RenISnapshotManager::resetSnapshots()
{
    resetHook();
    current_.reset();
    cache_.clear();
}
