#pragma once
// Keeps the textures drawn each frame within a budget of the device's texture memory. The
// texture-stage cache notes every body set on a stage; at the end of a frame, when the drawn
// bodies' resident bytes come within a reserve of the budget, the largest of them drop their
// most detailed mip level (one level each, a stack records every drop); when there is room
// for twice the reserve again, every dropped level comes back at once. Budget and reserve are
// fixed at the first frame: budget = available texture memory * 19 / 23, reserve = the larger
// of the largest texture ever loaded * 10 / 11 and budget / 7. The arithmetic is 64-bit, so
// large memories give large budgets.
// Five values a frame go to the device statistics: bodies, bodies drawn, bytes drawn, load
// (bytes drawn / budget) and average level of detail (resident / total bytes drawn).

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenITexBody;
class RenTexManager;
class RenStatistics;
class RenTimeAccumulator;

class RenTextureMemoryManager
{
public:
    explicit RenTextureMemoryManager(RenTexManager& owner);
    ~RenTextureMemoryManager();
    RenTextureMemoryManager(const RenTextureMemoryManager&) = delete;
    RenTextureMemoryManager& operator=(const RenTextureMemoryManager&) = delete;

    // availableMemory: the device's, in bytes; the budget takes it on the first frame only.
    void startFrame(std::uint32_t availableMemory);
    // The statistics may be null (no device).
    void endFrame(RenStatistics* pStatistics);
    void noteUse(RenITexBody& body);
    void bodyAdded(RenITexBody& body);
    // Before the body is deleted.
    void bodyRemoved(RenITexBody& body);
    // The statistics the accumulators were made in are going away.
    void forgetStatistics();

    std::uint32_t budget() const { return budget_; }
    std::uint32_t reserve() const { return reserve_; }
    std::uint32_t usedCount() const { return usedCount_; }
    std::uint32_t usedBytes() const { return usedBytes_; }
    // Live entries of the reduction stack.
    std::uint32_t reductionCount() const { return liveReductions_; }

    friend std::ostream& operator<<(std::ostream& out, const RenTextureMemoryManager& manager);

private:
    struct Accumulators;

    void reduce(std::int64_t excess);
    void restore(std::int64_t room);
    void makeAccumulators(RenStatistics& statistics);

    RenTexManager& owner_;
    ctl_vector<RenITexBody*> used_;
    ctl_vector<RenITexBody*> reductions_;
    std::uint32_t liveReductions_ = 0;
    std::uint32_t budget_ = 0;
    std::uint32_t reserve_ = 0;
    std::uint32_t usedCount_ = 0;
    std::uint32_t usedBytes_ = 0;
    std::unique_ptr<Accumulators> pAccumulators_;
};
