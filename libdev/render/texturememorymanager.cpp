/*
 * Adjusts the detail of drawn textures at the end of each frame to fit a fixed memory budget. A
 * frame runs startFrame, then noteUse for the bodies drawn, then endFrame, which sums their bytes,
 * reports them and either reduces or restores. The list of used bodies lasts one frame, while the
 * stack of reductions lives across frames with one entry for each dropped level. Both hold plain
 * pointers, so bodyRemoved must run before a body is deleted.
 */
#include "render/texturememorymanager.hpp"

#include "render/statistics.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"

#include <algorithm>
#include <ostream>

struct RenTextureMemoryManager::Accumulators
{
    explicit Accumulators(RenStatistics& statistics)
        : pStatistics(&statistics), textures(statistics, "Textures: no=%.0f; ", 1, 0),
          hits(statistics, "nHit=%.0f; ", 1, 0), hitBytes(statistics, "hit bytes=%.0f; ", 1, 0),
          load(statistics, "load=%.0f%%; ", 100, 0), levelOfDetail(statistics, "average LOD=%.0f%%\n", 100, 0)
    {
    }
    // Remembers which statistics the accumulators belong to, so that endFrame can rebuild them
    // when it is given another.
    RenStatistics* pStatistics;
    RenTimeAccumulator textures;
    RenTimeAccumulator hits;
    RenTimeAccumulator hitBytes;
    RenTimeAccumulator load;
    RenTimeAccumulator levelOfDetail;
};

RenTextureMemoryManager::RenTextureMemoryManager(RenTexManager& owner) : owner_(owner) {}

RenTextureMemoryManager::~RenTextureMemoryManager() = default;

void RenTextureMemoryManager::startFrame(std::uint32_t availableMemory)
{
    // Zero means not fixed yet. The product is taken in 64 bits because 19 times the memory passes
    // 32 bits from about 226 million bytes on.
    if (budget_ == 0)
    {
        budget_ = static_cast<std::uint32_t>(std::uint64_t(availableMemory) * 19 / 23);
        reserve_ = 0;
    }
    used_.reserve(owner_.tableSize());
    // With a budget of 19,000,000 a seventh is 2,714,285; a largest body of 5,500,000 gives
    // 5,000,000, which wins.
    if (reserve_ == 0)
        reserve_ = static_cast<std::uint32_t>(
            std::max<std::uint64_t>(std::uint64_t(owner_.largestBody()) * 10 / 11, budget_ / 7));
}

void RenTextureMemoryManager::noteUse(RenITexBody& body)
{
    // Relies on the body's own count giving 0 for its first use in a frame, so that a body set
    // several times is listed, and its bytes summed, once.
    if (body.noteUse() == 0)
        used_.push_back(&body);
}

void RenTextureMemoryManager::endFrame(RenStatistics* pStatistics)
{
    usedCount_ = static_cast<std::uint32_t>(used_.size());
    std::uint64_t usedBytes = 0;
    std::uint64_t frameTotal = 0;
    for (RenITexBody* pBody : used_)
    {
        usedBytes += pBody->residentBytes();
        frameTotal += pBody->totalBytes();
        pBody->clearUses();
    }
    // Capped only for the 32-bit accessor; the decisions below use the full sum.
    usedBytes_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(usedBytes, 0xFFFFFFFFu));

    if (pStatistics)
    {
        if (!pAccumulators_ || pAccumulators_->pStatistics != pStatistics)
            makeAccumulators(*pStatistics);
        pAccumulators_->textures.add(owner_.bodyCount());
        pAccumulators_->hits.add(usedCount_);
        pAccumulators_->hitBytes.add(double(usedBytes));
        // A frame that drew nothing adds 0 rather than dividing by it.
        pAccumulators_->load.add(budget_ ? double(usedBytes) / budget_ : 0.0);
        pAccumulators_->levelOfDetail.add(frameTotal ? double(usedBytes) / double(frameTotal) : 0.0);
    }

    const std::int64_t budget = budget_;
    const std::int64_t reserve = reserve_;
    const std::int64_t used = std::int64_t(usedBytes);
    // Signed, since this may go below zero. With budget 70 and reserve 10, under 50 used restores,
    // 50 to 60 changes nothing, and 65 reduces by 5. The gap keeps levels from dropping and
    // returning on alternate frames.
    const std::int64_t room = budget - 2 * reserve - used;
    if (room > 0)
        restore(room);
    else if (const std::int64_t excess = used - budget + reserve; excess > 0)
        reduce(excess);
    // Must follow reduce, which picks its candidates from this list.
    used_.clear();
}

void RenTextureMemoryManager::reduce(std::int64_t excess)
{
    // Stable, so that equal sizes keep the order they were drawn in.
    std::stable_sort(used_.begin(), used_.end(), [](const RenITexBody* a, const RenITexBody* b) {
        return a->residentBytes() > b->residentBytes();
    });
    for (auto it = used_.begin(); it != used_.end() && excess > 0; ++it)
    {
        RenITexBody& body = **it;
        const std::uint32_t before = body.residentBytes();
        if (body.raiseLevelOfDetail())
        {
            // A body reduced in several frames has several entries, one for each level.
            reductions_.push_back(&body);
            ++liveReductions_;
        }
        // Charges the bytes really freed. Each body gives at most one level per call, so an excess
        // may remain for later frames.
        excess -= std::int64_t(before) - std::int64_t(body.residentBytes());
    }
}

void RenTextureMemoryManager::restore(std::int64_t room)
{
    // Restored bodies are not charged against the room: one pass brings every level back.
    while (room > 0 && liveReductions_ > 0)
    {
        // Skips the holes bodyRemoved leaves. A live count above zero means a real entry lies
        // below them, so back() is valid after this loop.
        while (!reductions_.empty() && !reductions_.back())
            reductions_.pop_back();
        RenITexBody* pBody = reductions_.back();
        reductions_.pop_back();
        --liveReductions_;
        pBody->lowerLevelOfDetail();
    }
    while (!reductions_.empty() && !reductions_.back())
        reductions_.pop_back();
}

void RenTextureMemoryManager::bodyAdded(RenITexBody&) {}

void RenTextureMemoryManager::bodyRemoved(RenITexBody& body)
{
    // The body's level is taken as the number of its entries on the stack, which lets the search
    // stop early.
    std::uint32_t toRemove = body.levelOfDetail();
    for (std::size_t i = reductions_.size(); i > 0 && toRemove > 0; --i)
    {
        if (reductions_[i - 1] != &body)
            continue;
        --toRemove;
        --liveReductions_;
        if (i == reductions_.size())
        {
            reductions_.pop_back();
            while (!reductions_.empty() && !reductions_.back())
                reductions_.pop_back();
            // The loop's decrement turns this into the new size, so the search resumes at the new
            // top. With B, null, A and A removed, the stack shrinks to B, i becomes 2 and then 1,
            // and B is looked at next.
            i = reductions_.size() + 1;
        }
        else
            reductions_[i - 1] = nullptr;
    }
    // Keeps endFrame from touching a deleted body when the removal falls within a frame.
    const auto found = std::find(used_.begin(), used_.end(), &body);
    if (found != used_.end())
        used_.erase(found);
}

void RenTextureMemoryManager::makeAccumulators(RenStatistics& statistics)
{
    // Destroys the old accumulators before the new ones are built; the assignment alone would do
    // it in the opposite order.
    pAccumulators_.reset();
    pAccumulators_ = std::make_unique<Accumulators>(statistics);
}

// Also prevents a later statistics object at the same address from being taken for the old one.
// The next endFrame with statistics builds new accumulators.
void RenTextureMemoryManager::forgetStatistics()
{
    pAccumulators_.reset();
}

std::ostream& operator<<(std::ostream& out, const RenTextureMemoryManager& manager)
{
    return out << "RenTextureMemoryManager budget " << manager.budget_ << " reserve " << manager.reserve_ << " used "
               << manager.usedCount_ << " (" << manager.usedBytes_ << " bytes) reductions " << manager.liveReductions_;
}
