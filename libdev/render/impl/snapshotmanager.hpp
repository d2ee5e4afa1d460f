/*
 * A derived manager exposes its live state through liveSnapshot(), and the base clones, shares and
 * restores it. Restoring runs from the manager to the holder's apply(), which can report back
 * through owner() and makeLive(). A derived class must call invalidate() whenever it changes the
 * live state itself.
 */
#pragma once
// Managers of device state that can capture their live state as an immutable snapshot and
// restore it later (deferred drawing uses this). Snapshots are shared through counted handles.

#include "platform/gfx/types.hpp"

#include <memory>
#include <ostream>
#include <vector>

class RenIDevice;
class RenISnapshotManager;

class RenIAbstractHolder
{
public:
    explicit RenIAbstractHolder(RenISnapshotManager* pOwner) : pOwner_(pOwner) {}
    virtual void apply(RenIDevice& device) = 0;
    virtual bool equals(const RenIAbstractHolder& other) const = 0;
    virtual RenIAbstractHolder* clone() const = 0;
    virtual void print(std::ostream& out) const = 0;
    virtual ~RenIAbstractHolder() = default;

    RenISnapshotManager* owner() const { return pOwner_; }

protected:
    RenIAbstractHolder(const RenIAbstractHolder&) = default;

private:
    // Not owned: the manager must still exist when a holder's apply() uses it.
    RenISnapshotManager* pOwner_;
};

using RenSnapshotHandle = std::shared_ptr<RenIAbstractHolder>;

class RenISnapshotManager
{
public:
    RenISnapshotManager(RenIDevice* pDevice, bool caching);
    virtual ~RenISnapshotManager() = default;
    RenISnapshotManager(const RenISnapshotManager&) = delete;
    RenISnapshotManager& operator=(const RenISnapshotManager&) = delete;

    virtual bool isValid() const = 0;
    // Borrowed by snapshot(), which clones it and never deletes it; null means there is nothing to
    // capture.
    virtual RenIAbstractHolder* liveSnapshot() = 0;
    virtual void resetHook() {}
    virtual const char* name() const = 0;
    virtual void makeLive(RenIAbstractHolder&) {}

    RenSnapshotHandle snapshot();
    void restore(const RenSnapshotHandle& handle);
    // Without this after a change, snapshot() would go on returning the handle of the earlier
    // state.
    void invalidate() { current_.reset(); }
    void resetSnapshots();
    std::size_t cachedSnapshots() const { return cache_.size(); }

protected:
    RenIDevice* pDevice_;

private:
    std::vector<RenSnapshotHandle> cache_;
    RenSnapshotHandle current_;
    bool caching_;
};
