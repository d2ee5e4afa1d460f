/*
 * Divides fixed vertex and index memory into ranges and draws the batches that fill them. A pool
 * links its ranges in address order between two sentinels; arm() takes one range from each pool,
 * writers advance them with take(), draw() submits what was written and reset() gives them back.
 * Positions are kept as byte pointers and turned into element numbers on request. Batches hold
 * plain pointers to ranges, so they must be reset before their pools are destroyed.
 */
#include "render/impl/tribatch.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/lightmanager.hpp"
#include "render/matbody.hpp"
#include "render/statemanager.hpp"

#include "platform/gfx/device.hpp"

#include <algorithm>

namespace gfx = platform::gfx;
using RS = gfx::RenderState;

// ---- ranges ----

std::uint32_t RenTriBatchRange::count() const
{
    return std::uint32_t(cur_ - start_) / pool_->elementSize();
}

std::uint32_t RenTriBatchRange::startIndex() const
{
    return std::uint32_t(start_ - base_) / pool_->elementSize();
}

std::uint32_t RenTriBatchRange::reserved() const
{
    return std::uint32_t(limit_ - start_) / pool_->elementSize();
}

std::uint32_t RenTriBatchRange::room() const
{
    // Measured to the next range and not to limit_, so space freed by a released neighbour becomes
    // room here. A range that is not linked has none.
    return next_ ? std::uint32_t(next_->start_ - cur_) / pool_->elementSize() : 0;
}

std::uint8_t* RenTriBatchRange::take(std::uint32_t k)
{
    std::uint8_t* p = cur_;
    cur_ += std::size_t(k) * pool_->elementSize();
    // Writing past the reservation pushes the limit along, so that allocate(), which starts at the
    // last limit, never begins inside written data.
    limit_ = std::max(limit_, cur_);
    return p;
}

// ---- pools ----

RenTriBatchPool::RenTriBatchPool(std::uint8_t* base, std::uint32_t nBytes, std::uint32_t elementSize)
    : base_(base), end_(base + nBytes), elementSize_(elementSize)
{
    // Empty ranges at both ends give every real range two neighbours, so allocate() and release()
    // need no special case for the first or last one.
    head_.start_ = head_.cur_ = head_.limit_ = head_.base_ = base_;
    tail_.start_ = tail_.cur_ = tail_.limit_ = end_;
    tail_.base_ = base_;
    head_.pool_ = tail_.pool_ = this;
    head_.next_ = &tail_;
    tail_.prev_ = &head_;
    spares_.setPendingReserve(2);
}

RenTriBatchPool::~RenTriBatchPool()
{
    // Deletes the ranges still linked, stopping at the tail: both sentinels are members and must
    // not be deleted.
    for (RenTriBatchRange* p = head_.next_; p && p != &tail_;)
    {
        RenTriBatchRange* pNext = p->next_;
        delete p;
        p = pNext;
    }
    for (RenTriBatchRange* pSpare : spares_)
        delete pSpare;
}

RenTriBatchRange* RenTriBatchPool::allocate(std::uint32_t n)
{
    RenTriBatchRange* pLast = tail_.prev_;
    // Only the end of the pool is considered; a gap left in the middle serves the range before it
    // and is not handed out here.
    if (pLast->room() == 0)
        return nullptr;
    RenTriBatchRange* pRange = nullptr;
    if (!spares_.empty())
    {
        pRange = spares_.back();
        spares_.pop_back();
    }
    else
        pRange = new RenTriBatchRange;
    // Starting at the limit and not at the data end leaves the previous range its reserved space.
    pRange->start_ = pRange->cur_ = pLast->limit_;
    const std::size_t available = std::size_t(end_ - pRange->start_);
    // The reservation is cut at the pool's end, so a range can hold fewer than n elements. With
    // 4-byte elements in 40 bytes, a first request for 8 ends at byte 32 and a second for 8
    // reserves just 2.
    pRange->limit_ = pRange->start_ + std::min(std::size_t(n) * elementSize_, available);
    pRange->base_ = base_;
    pRange->pool_ = this;
    pRange->prev_ = pLast;
    pRange->next_ = &tail_;
    pLast->next_ = pRange;
    tail_.prev_ = pRange;
    return pRange;
}

void RenTriBatchPool::release(RenTriBatchRange* pRange)
{
    if (!pRange)
        return;
    // Needs a range that is still linked: after one release its neighbours are null, so releasing
    // it twice would dereference null.
    pRange->prev_->next_ = pRange->next_;
    pRange->next_->prev_ = pRange->prev_;
    pRange->start_ = pRange->cur_ = pRange->limit_ = pRange->base_ = nullptr;
    pRange->prev_ = pRange->next_ = nullptr;
    // Kept for reuse by allocate(); pool_ stays set, while the cleared pointers make its counts
    // zero.
    spares_.push_back(pRange);
}

// ---- batches ----

RenTriBatch::RenTriBatch() : colour_(RenColour::magenta().asD3DColour())
{
}

// The left side must be the batch and the right side the key, since only the left one's isEmpty_
// is looked at. Snapshots are compared by handle, not by content.
bool RenTriBatch::operator==(const RenTriBatch& other) const
{
    // A batch that was reset has dropped its snapshots: it takes the key's when re-armed.
    const bool sameStates =
        isEmpty_ || (lightState_ == other.lightState_ && viewportState_ == other.viewportState_);
    return material_ == other.material_ && sameStates && diffuseSrc_ == other.diffuseSrc_ &&
           emissiveSrc_ == other.emissiveSrc_ && flag_ == other.flag_;
}

// The batch should hold no ranges at this point: old pointers are overwritten without being
// released. isEmpty_ is left as it was.
bool RenTriBatch::arm(const RenTriBatch& key, RenTriBatchPool& vertexPool, RenTriBatchPool& indexPool,
                      std::uint32_t nVertices, std::uint32_t nIndices)
{
    RenTriBatchRange* pVertices = vertexPool.allocate(nVertices);
    RenTriBatchRange* pIndices = pVertices ? indexPool.allocate(nIndices) : nullptr;
    if (!pIndices)
    {
        // Gives back the vertex range when only the index range failed; if the vertex range
        // failed, this is a call with null, which does nothing.
        vertexPool.release(pVertices);
        return false;
    }
    // Members change only once both ranges are in hand, so a failed call leaves the batch as it
    // was.
    vertices_ = pVertices;
    indices_ = pIndices;
    material_ = key.material_;
    flag_ = key.flag_;
    diffuseSrc_ = key.diffuseSrc_;
    emissiveSrc_ = key.emissiveSrc_;
    colour_ = key.colour_;
    prelightResult_ = key.prelightResult_;
    viewportState_ = key.viewportState_;
    lightState_ = key.lightState_;
    totalVertices_ = 0;
    totalIndices_ = 0;
    return true;
}

// Material, flag and sources stay, so an emptied batch can still match a key that uses them. A
// second call is harmless, as the range pointers are null by then.
void RenTriBatch::reset()
{
    if (vertices_)
        vertices_->pool()->release(vertices_);
    if (indices_)
        indices_->pool()->release(indices_);
    vertices_ = nullptr;
    indices_ = nullptr;
    viewportState_.reset();
    lightState_.reset();
    isEmpty_ = true;
}

void RenTriBatch::draw(RenIDevice* pDev) const
{
    if (!vertices_ || !indices_ || vertices_->count() == 0 || indices_->count() == 0)
        return;
    // A null handle restores nothing, so the device then keeps the state it has.
    pDev->viewportManager().restore(viewportState_);
    pDev->lightManager().restore(lightState_);
    const_cast<RenIMatBody&>(material_.body()).apply(pDev, flag_);
    RenD3DChecker& checker = renD3DChecker();
    // The sources are set after the material body has been applied, so the batch's own values are
    // the last ones given to the state manager.
    checker.checkResult(pDev->pStateManager()->setState(RS::diffuseMaterialSource, diffuseSrc_),
                        "TriBatch:203 pDev->pStateManager()->setState(D3DRS_DIFFUSEMATERIALSOURCE, diffuseSrc_)");
    // Ambient follows the diffuse source; a batch has no separate setting for it.
    checker.checkResult(pDev->pStateManager()->setState(RS::ambientMaterialSource, diffuseSrc_),
                        "TriBatch:204 pDev->pStateManager()->setState(D3DRS_AMBIENTMATERIALSOURCE, diffuseSrc_)");
    checker.checkResult(pDev->pStateManager()->setState(RS::emissiveMaterialSource, emissiveSrc_),
                        "TriBatch:205 pDev->pStateManager()->setState(D3DRS_EMISSIVEMATERIALSOURCE, emissiveSrc_)");
    gfx::Device* pD3D = pDev->d3dDevice();
    const std::uint32_t startVtx = vertices_->startIndex();
    const std::uint32_t nVtx = vertices_->count();
    const std::uint32_t startIdx = indices_->startIndex();
    // Whole triangles only: 14 indices give 4 triangles, and the last 2 indices are not drawn.
    const std::uint32_t nTri = indices_->count() / 3;
    checker.checkResult(pD3D->drawIndexedPrimitive(gfx::PrimitiveType::triangleList, startVtx, nVtx, startIdx, nTri),
                        "TriBatch:212 pD3D->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, startVtx, nVtx, startIdx, nTri)");
}

std::ostream& operator<<(std::ostream& out, const RenTriBatch& batch)
{
    out << "RenTriBatch " << (batch.isEmpty_ ? "empty" : "armed");
    // Ranges are printed as start+count in elements, and only when both exist, since a reset batch
    // has none.
    if (batch.vertices_ && batch.indices_)
        out << " vertices " << batch.vertices_->startIndex() << "+" << batch.vertices_->count() << " indices "
            << batch.indices_->startIndex() << "+" << batch.indices_->count();
    return out << " totals " << batch.totalVertices_ << "/" << batch.totalIndices_ << ", " << batch.material_;
}
