#pragma once
// The pieces of the triangle batcher: range pools over the locked buffers, and batches.

#include "render/impl/snapshotmanager.hpp"
#include "render/material.hpp"

#include "containers/pvector.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>

class RenIDevice;
class RenTriBatchPool;

// A run of elements in a pool: data from start_ to cur_, space reserved to limit_ (moved up
// when writing passes it); the room runs to the next range's start.
class RenTriBatchRange
{
public:
    std::uint32_t count() const;
    std::uint32_t startIndex() const;
    std::uint32_t room() const;
    bool hasRoom(std::uint32_t k) const { return room() >= k; }
    // Elements of the space reserved.
    std::uint32_t reserved() const;
    // The next k elements' bytes, the data end moved past them; the caller checks the room.
    std::uint8_t* take(std::uint32_t k);
    RenTriBatchPool* pool() const { return pool_; }

private:
    friend class RenTriBatchPool;
    std::uint8_t* start_ = nullptr;
    std::uint8_t* cur_ = nullptr;
    std::uint8_t* limit_ = nullptr;
    std::uint8_t* base_ = nullptr;
    RenTriBatchRange* prev_ = nullptr;
    RenTriBatchRange* next_ = nullptr;
    RenTriBatchPool* pool_ = nullptr;
};

class RenTriBatchPool
{
public:
    RenTriBatchPool(std::uint8_t* base, std::uint32_t nBytes, std::uint32_t elementSize);
    ~RenTriBatchPool();
    RenTriBatchPool(const RenTriBatchPool&) = delete;
    RenTriBatchPool& operator=(const RenTriBatchPool&) = delete;

    // A range after the last one, reserving up to n elements; null when the last has no room.
    RenTriBatchRange* allocate(std::uint32_t n);
    void release(RenTriBatchRange* pRange);
    std::uint8_t* base() const { return base_; }
    std::uint32_t elementSize() const { return elementSize_; }

private:
    std::uint8_t* base_;
    std::uint8_t* end_;
    std::uint32_t elementSize_;
    RenTriBatchRange head_;
    RenTriBatchRange tail_;
    ctl_pvector<RenTriBatchRange> spares_;
};

class RenTriBatch
{
public:
    RenTriBatch();
    RenTriBatch(const RenTriBatch&) = delete;
    RenTriBatch& operator=(const RenTriBatch&) = delete;

    // Same material, light snapshot, material sources, viewport snapshot and global-texture flag
    // (this batch against a key); a reset batch has no snapshots to compare.
    bool operator==(const RenTriBatch& other) const;
    // The key's material, flag, sources, colour and snapshots, with ranges of the sizes; false
    // (nothing kept) when both ranges cannot be had.
    bool arm(const RenTriBatch& key, RenTriBatchPool& vertexPool, RenTriBatchPool& indexPool,
             std::uint32_t nVertices, std::uint32_t nIndices);
    // Ranges released, snapshots dropped.
    void reset();
    void draw(RenIDevice* pDevice) const;

    std::uint32_t diffuseSrc_ = 0;
    std::uint32_t emissiveSrc_ = 0;
    std::uint32_t colour_;
    int prelightResult_ = 2;
    RenMaterial material_;
    bool flag_ = false;
    RenTriBatchRange* vertices_ = nullptr;
    RenTriBatchRange* indices_ = nullptr;
    RenSnapshotHandle viewportState_;
    RenSnapshotHandle lightState_;
    bool isEmpty_ = true;
    std::uint32_t totalVertices_ = 0;
    std::uint32_t totalIndices_ = 0;

    friend std::ostream& operator<<(std::ostream& out, const RenTriBatch& batch);
};
