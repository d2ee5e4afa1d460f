#pragma once
// VLLogBurnManager: the burning actors' burn data, stepped once per frame in the order they
// caught fire. Additions and removals made while the list is being stepped wait until the pass
// is over (removals first). Not saved: a read burn data that burns adds itself. Main thread only.

#include "containers/pvector.hpp"

class VLLogActorBurnData;

class VLLogBurnManager
{
public:
    static VLLogBurnManager& instance();
    VLLogBurnManager(const VLLogBurnManager&) = delete;
    VLLogBurnManager& operator=(const VLLogBurnManager&) = delete;

    void add(VLLogActorBurnData* pData);
    // The first occurrence; nothing when absent.
    void remove(VLLogActorBurnData* pData);
    bool contains(const VLLogActorBurnData* pData) const;
    // Steps every burning actor, then applies the deferred removals and additions.
    void update();
    // When the world is torn down.
    void clear();

    std::size_t size() const { return burning_.size(); }
    bool isUpdating() const { return updating_; }

private:
    VLLogBurnManager();
    ~VLLogBurnManager() = default;

    ctl_pvector<VLLogActorBurnData> burning_;
    ctl_pvector<VLLogActorBurnData> pendingRemovals_;
    ctl_pvector<VLLogActorBurnData> pendingAdditions_;
    bool updating_ = false;
};
