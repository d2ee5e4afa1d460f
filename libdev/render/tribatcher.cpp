/*
 * Collects small pieces of geometry in a pair of locked dynamic buffers and draws them batch by
 * batch at flush. addGroup describes the wanted state in key_, finds or creates a batch equal to
 * it, and copies transformed vertices and shifted indices into that batch's ranges; what cannot be
 * batched goes to drawAtOnce. The buffers stay locked from the first piece until flush, which
 * unlocks them, draws drawList_ in order and resets its batches for reuse. batchesByMaterial_ owns
 * the batches for the batcher's whole life, while drawList_ only points at those waiting to be
 * drawn.
 */
#include "render/tribatcher.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/tribatcherimpl.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/lightmanager.hpp"
#include "render/impl/uvtransformstatemanager.hpp"
#include "render/matbody.hpp"
#include "render/multitexture.hpp"
#include "render/statemanager.hpp"
#include "render/texturestatemanager.hpp"
#include "render/trigroup.hpp"
#include "render/vertexdata.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/indexbuffer.hpp"
#include "platform/gfx/vertexbuffer.hpp"

#include <cstring>

namespace gfx = platform::gfx;
using RS = gfx::RenderState;

namespace
{
// Returns the checker's verdict, which callers take as success or failure; the text tells the
// checker which call was made.
bool checked(gfx::Result result, const char* text)
{
    return renD3DChecker().checkResult(result, text);
}
} // namespace

// ---- the facade ----

RenTriBatcher::RenTriBatcher(RenIDevice* pDevice) : pImpl_(std::make_unique<RenTriBatcherImpl>(pDevice))
{
}

// Defined here, where RenTriBatcherImpl is a complete type, as the unique_ptr needs that to delete
// it.
RenTriBatcher::~RenTriBatcher() = default;

void RenTriBatcher::addGroup(std::span<const RenIBasicVertex> vertices, std::span<const std::uint16_t> indices,
                             const gfx::Matrix& world, const RenMaterial& material, bool withGlobalTexture)
{
    pImpl_->addGroup(vertices, indices, world, material, withGlobalTexture);
}

void RenTriBatcher::flush()
{
    pImpl_->flush();
}

void RenTriBatcher::setAlphaMode(bool on)
{
    pImpl_->setAlphaMode(on);
}

bool RenTriBatcher::alphaMode() const
{
    return pImpl_->alphaMode();
}

// Prints the batches waiting in drawList_ only, not the idle ones kept per material. Nothing is
// flushed by printing.
std::ostream& operator<<(std::ostream& out, const RenTriBatcher& batcher)
{
    const RenTriBatcherImpl& impl = *batcher.pImpl_;
    out << "RenTriBatcher" << (impl.alphaMode() ? " (alpha mode)" : "") << ", " << impl.drawList().size()
        << " batches to draw\n";
    for (const RenTriBatch* pBatch : impl.drawList())
        out << "  " << *pBatch << "\n";
    return out;
}

// ---- the batcher ----

RenTriBatcherImpl::RenTriBatcherImpl(RenIDevice* pOwner) : pOwner_(pOwner)
{
    drawList_.setPendingReserve(2);
    // Discard locks need a dynamic buffer, and Direct3D keeps dynamic buffers in the default pool.
    // If either creation fails its reference is reset; lockBuffers then answers false and each
    // piece is drawn at once instead, so the batcher still works without its buffers.
    gfx::Device* d3dDev = pOwner_->d3dDevice();
    const std::uint32_t use = gfx::usage::dynamic | gfx::usage::writeOnly;
    const gfx::Pool pool = gfx::Pool::defaultPool;
    const std::uint32_t vSz = maxVertices_ * sizeof(RenIColouredVertex);
    const std::uint32_t fvf = RenIColouredVertex::fvf;
    if (!checked(d3dDev->createVertexBuffer(vSz, use, fvf, pool, pVertexBuffer_.address()),
                 "TriBatcher:235 d3dDev->CreateVertexBuffer(vSz, use, fvf, pool, pVertexBuffer_.address())"))
        pVertexBuffer_.reset();
    const std::uint32_t iSz = maxIndices_ * sizeof(std::uint16_t);
    const gfx::Format fmt = gfx::Format::index16;
    if (!checked(d3dDev->createIndexBuffer(iSz, use, fmt, pool, pIndexBuffer_.address()),
                 "TriBatcher:239 d3dDev->CreateIndexBuffer(iSz, use, fmt, pool, pIndexBuffer_.address())"))
        pIndexBuffer_.reset();
}

RenTriBatcherImpl::~RenTriBatcherImpl()
{
    // Pieces may have been added since the last flush, in which case both buffers are still
    // locked.
    if (isLocked_)
    {
        pVertexBuffer_->unlock();
        pIndexBuffer_->unlock();
    }
    // Ranges go with their pools; the batches only point at them.
    for (auto& [material, batches] : batchesByMaterial_)
        for (RenTriBatch* pBatch : batches)
        {
            pBatch->vertices_ = nullptr;
            pBatch->indices_ = nullptr;
            delete pBatch;
        }
}

// Null means that no batch was ever made for this material, as batches are not removed before the
// destructor.
const ctl_pvector<RenTriBatch>* RenTriBatcherImpl::batchesOf(const RenMaterial& material) const
{
    const auto it = batchesByMaterial_.find(material);
    return it == batchesByMaterial_.end() ? nullptr : &it->second;
}

// Needs key_ filled in first. The map narrows the search by the material the caller passed, and
// the comparison with key_ then picks the batch whose whole state matches, since one material can
// have several batches under different lights or viewports.
RenTriBatch* RenTriBatcherImpl::lookup(const RenMaterial& material)
{
    const auto it = batchesByMaterial_.find(material);
    if (it == batchesByMaterial_.end())
        return nullptr;
    for (RenTriBatch* pBatch : it->second)
        if (*pBatch == key_)
            return pBatch;
    return nullptr;
}

// Makes sure both buffers are locked and both pools describe the locked memory. Calls after the
// first return at once until flush unlocks, so all pieces between two flushes share one lock.
// False leaves both buffers unlocked, and the next piece tries again.
bool RenTriBatcherImpl::lockBuffers()
{
    if (isLocked_)
        return true;
    if (!pVertexBuffer_ || !pIndexBuffer_)
        return false;
    // Discard drops the contents already drawn, so the device can hand out fresh memory rather
    // than wait until it has finished with the old.
    const std::uint32_t flags = gfx::lock::discard | gfx::lock::noSysLock;
    std::uint8_t* vertices = nullptr;
    std::uint8_t* indices = nullptr;
    const bool vLocked = checked(pVertexBuffer_->lock(0, 0, &vertices, flags),
                                 "TriBatcher:432 pVertexBuffer_->Lock(0, 0, (BYTE**) &vertices, flags)");
    const bool iLocked = checked(pIndexBuffer_->lock(0, 0, &indices, flags),
                                 "TriBatcher:433 pIndexBuffer_->Lock(0, 0, (BYTE**) &indices, flags)");
    // Both or neither: if one lock failed, the other is given back, so isLocked_ can stand for the
    // pair.
    if (!vLocked || !iLocked || !vertices || !indices)
    {
        if (vLocked)
            pVertexBuffer_->unlock();
        if (iLocked)
            pIndexBuffer_->unlock();
        return false;
    }
    // A discard lock may return a different address each time. A pool is bound to its base
    // address, so it is kept while the address stays the same and rebuilt when it moves.
    if (!vertexPool_ || vertexPool_->base() != vertices)
        vertexPool_ = std::make_unique<RenTriBatchPool>(vertices, maxVertices_ * sizeof(RenIColouredVertex),
                                                        std::uint32_t(sizeof(RenIColouredVertex)));
    if (!indexPool_ || indexPool_->base() != indices)
        indexPool_ = std::make_unique<RenTriBatchPool>(indices, maxIndices_ * 2, 2);
    isLocked_ = true;
    return true;
}

void RenTriBatcherImpl::writeVertices(RenTriBatch& batch, std::span<const RenIBasicVertex> vertices,
                                      const gfx::Matrix& w)
{
    // Each piece keeps the colour its own material was prelit to: pieces whose materials prelight
    // to one body share a batch.
    // Texture coordinates go through stage 0's transform.
    static const gfx::Matrix identity = gfx::Matrix::identity();
    // No current transform means the coordinates pass unchanged.
    const gfx::Matrix* pT = pOwner_->uvTransformStateManager().current(0);
    const gfx::Matrix& t = pT ? *pT : identity;
    // The caller has already checked that the range has room for all the vertices.
    RenIColouredVertex* pOut = reinterpret_cast<RenIColouredVertex*>(batch.vertices_->take(std::uint32_t(vertices.size())));
    for (const RenIBasicVertex& v : vertices)
    {
        RenIColouredVertex out;
        // Row vector times matrix, so the translation is row 3. The normals below leave that row
        // out, because a direction must turn with the piece but not move with it.
        out.x = v.x * w.m[0][0] + v.y * w.m[1][0] + v.z * w.m[2][0] + w.m[3][0];
        out.y = v.x * w.m[0][1] + v.y * w.m[1][1] + v.z * w.m[2][1] + w.m[3][1];
        out.z = v.x * w.m[0][2] + v.y * w.m[1][2] + v.z * w.m[2][2] + w.m[3][2];
        out.nx = v.nx * w.m[0][0] + v.ny * w.m[1][0] + v.nz * w.m[2][0];
        out.ny = v.nx * w.m[0][1] + v.ny * w.m[1][1] + v.nz * w.m[2][1];
        out.nz = v.nx * w.m[0][2] + v.ny * w.m[1][2] + v.nz * w.m[2][2];
        out.colour = key_.colour_;
        // The offset of a texture transform sits in row 2. With a unit scale and t.m[2][0] = 0.5,
        // a tu of 0.25 becomes 0.75.
        out.tu = v.tu * t.m[0][0] + v.tv * t.m[1][0] + t.m[2][0];
        out.tv = v.tu * t.m[0][1] + v.tv * t.m[1][1] + t.m[2][1];
        // The record is built in a local and copied whole, so the buffer, created write-only, is
        // only ever written to.
        std::memcpy(pOut++, &out, sizeof out);
    }
}

void RenTriBatcherImpl::addGroup(std::span<const RenIBasicVertex> vertices, std::span<const std::uint16_t> indices,
                                 const gfx::Matrix& world, const RenMaterial& material, bool withGlobalTexture)
{
    // A batch is drawn with one body in one go, so a piece needing more than one pass or texture
    // stage leaves here. No texture effect counts as zero stages, so a plain single-pass material
    // goes on to batching.
    const RenIMatBody& body = material.body();
    const int n = body.passCount(withGlobalTexture);
    const std::uint32_t s = body.textureEffect().isSet() ? body.textureEffect()->stageCount() : 0;
    if (n > 1 || s > 1)
    {
        drawAtOnce(vertices, indices, world, material, withGlobalTexture);
        return;
    }

    key_.material_ = material;
    key_.isEmpty_ = false;
    key_.flag_ = withGlobalTexture;
    // Both sources start as the material. A prelight result of 0 moves diffuse to the vertex
    // colour, 1 moves emissive there, and any other value leaves both alone. The colour itself
    // lands in key_.colour_, which writeVertices copies into each vertex.
    key_.diffuseSrc_ = key_.emissiveSrc_ = gfx::materialSource::material;
    key_.totalVertices_ = key_.totalIndices_ = 0;
    const int r = pOwner_->lightManager().prelightMaterial(key_.material_, &key_.colour_);
    key_.prelightResult_ = r;
    if (r == 0)
        key_.diffuseSrc_ = gfx::materialSource::colour1;
    else if (r == 1)
        key_.emissiveSrc_ = gfx::materialSource::colour1;
    // The snapshots make viewport and lights part of the key, so a piece added after either has
    // changed need not join a batch begun before the change.
    key_.viewportState_ = pOwner_->viewportManager().snapshot();
    key_.lightState_ = pOwner_->lightManager().snapshot();

    RenTriBatch* pBatch = nullptr;
    if (alphaMode_ && !drawList_.empty())
    {
        // Only the last batch may be extended here: joining an earlier one would draw this piece
        // before pieces added ahead of it. On a mismatch everything collected is drawn first, and
        // the lookup can then find a batch that the flush has just emptied. The flush also unlocks
        // the buffers, so lockBuffers has to come after this choice.
        pBatch = drawList_.back();
        if (!(*pBatch == key_))
        {
            flush();
            pBatch = lookup(material);
        }
    }
    else
        pBatch = lookup(material);

    bool newlyArmed = false;
    bool armed = false;
    if (lockBuffers())
    {
        if (pBatch && pBatch->isEmpty_)
        {
            // An empty batch is armed again with the totals it still carries plus a quarter: 200
            // vertices ask for room for 250.
            newlyArmed = pBatch->arm(key_, *vertexPool_, *indexPool_, pBatch->totalVertices_ * 5 / 4,
                                     pBatch->totalIndices_ * 5 / 4);
            armed = newlyArmed;
        }
        else if (!pBatch)
        {
            // The map owns the new batch; the destructor deletes it. With no history to go by, it
            // starts with room for 100 vertices and 150 indices, which is 50 triangles.
            pBatch = new RenTriBatch;
            ctl_pvector<RenTriBatch>& batches = batchesByMaterial_[material];
            if (batches.empty())
                batches.setPendingReserve(4);
            batches.push_back(pBatch);
            newlyArmed = pBatch->arm(key_, *vertexPool_, *indexPool_, 100, 150);
            armed = newlyArmed;
        }
        else
            armed = pBatch->vertices_ && pBatch->indices_;
    }

    bool added = false;
    if (pBatch)
    {
        // Counted before the room is checked, so pieces that do not fit are in the totals as well.
        pBatch->totalVertices_ += std::uint32_t(vertices.size());
        pBatch->totalIndices_ += std::uint32_t(indices.size());
        if (armed && pBatch->vertices_->hasRoom(std::uint32_t(vertices.size())) &&
            pBatch->indices_->hasRoom(std::uint32_t(indices.size())))
        {
            // Must be read before writeVertices takes from the same range. The indices of a piece
            // count from its own first vertex, while the buffer is shared: with a range starting
            // at 300 and 8 vertices already in it, index 2 becomes 310.
            const std::uint32_t shift = pBatch->vertices_->startIndex() + pBatch->vertices_->count();
            writeVertices(*pBatch, vertices, world);
            std::uint16_t* pIndices =
                reinterpret_cast<std::uint16_t*>(pBatch->indices_->take(std::uint32_t(indices.size())));
            for (const std::uint16_t i : indices)
                *pIndices++ = std::uint16_t(i + shift);
            pBatch->isEmpty_ = false;
            added = true;
        }
    }
    // Only a batch armed by this very call is listed, so later pieces extend it without listing it
    // twice.
    if (added && newlyArmed)
        drawList_.push_back(pBatch);
    if (!added)
        drawAtOnce(vertices, indices, world, material, withGlobalTexture);
    if (pBatch && pBatch->isEmpty_)
        pBatch->reset();
    // key_ outlives the call, so it lets go of the snapshots rather than hold them until the next
    // piece.
    key_.viewportState_.reset();
    key_.lightState_.reset();
}

// Draws straight from the caller's arrays, with the world matrix set on the device instead of
// applied to each vertex. The arrays need to live only until this returns.
void RenTriBatcherImpl::drawAtOnce(std::span<const RenIBasicVertex> vertices, std::span<const std::uint16_t> indices,
                                   const gfx::Matrix& world, const RenMaterial& material, bool withGlobalTexture)
{
    pOwner_->transformManager().setWorldMatrix(world);
    RenIVertexData<RenIBasicVertex>::selectFormatOf(*pOwner_);
    RenStateManager& renderStateManager = *pOwner_->pStateManager();
    RenIDevice* pDev = pOwner_;
    // Holds the number of vertices, which is what the draw call takes in that position.
    const std::uint32_t nIndices_ = std::uint32_t(vertices.size());
    const std::uint32_t nTriangles_ = std::uint32_t(indices.size() / 3);
    const void* pIxData_ = indices.data();
    const void* pVtx_ = vertices.data();
    const std::uint32_t vtxStride_ = sizeof(RenIBasicVertex);
    renMultiPassDraw(pOwner_, material.body(), withGlobalTexture, [&] {
        // The lambda runs once per pass, so each pass saves the cull mode, draws both sides and
        // puts the mode back.
        std::uint32_t oldCullMode = 0;
        checked(renderStateManager.getState(RS::cullMode, &oldCullMode),
                "TriBatcher:84 renderStateManager.getState(D3DRS_CULLMODE, &oldCullMode)");
        checked(renderStateManager.setState(RS::cullMode, gfx::cull::none),
                "TriBatcher:85 renderStateManager.setState(D3DRS_CULLMODE, D3DCULL_NONE)");
        if (nTriangles_ != 0)
            checked(pDev->d3dDevice()->drawIndexedPrimitiveUP(gfx::PrimitiveType::triangleList, 0, nIndices_,
                                                              nTriangles_, pIxData_, gfx::Format::index16, pVtx_,
                                                              vtxStride_),
                    "TriBatcher:96 pDev->d3dDevice()->DrawIndexedPrimitiveUP( D3DPT_TRIANGLELIST, 0, nIndices_, "
                    "nTriangles_, pIxData_, D3DFMT_INDEX16, pVtx_, vtxStride_ )");
        checked(renderStateManager.setState(RS::cullMode, oldCullMode),
                "TriBatcher:98 renderStateManager.setState(D3DRS_CULLMODE, oldCullMode)");
        // A draw from user memory makes Direct3D drop stream 0 and the index buffer, so the
        // device's record of what is bound no longer holds and must be forgotten.
        pDev->resetStreamCache();
    });
}

void RenTriBatcherImpl::flush()
{
    // With nothing to draw, buffers that are already locked stay locked for the next piece.
    if (drawList_.empty())
        return;
    if (isLocked_)
    {
        // Direct3D does not draw from a locked buffer, so this comes before any batch is drawn.
        checked(pVertexBuffer_->unlock(), "TriBatcher:487 pVertexBuffer_->Unlock()");
        checked(pIndexBuffer_->unlock(), "TriBatcher:488 pIndexBuffer_->Unlock()");
        isLocked_ = false;
    }
    RenStateManager& renderStateManager = *pOwner_->pStateManager();
    std::uint32_t oldCullMode = 0;
    checked(renderStateManager.getState(RS::cullMode, &oldCullMode),
            "TriBatcher:759 renderStateManager.getState(D3DRS_CULLMODE, &oldCullMode)");
    checked(renderStateManager.setState(RS::cullMode, gfx::cull::none),
            "TriBatcher:760 renderStateManager.setState(D3DRS_CULLMODE, D3DCULL_NONE)");
    // writeVertices has already applied the world matrix and the stage 0 texture transform.
    // Leaving either active on the device would apply it twice.
    pOwner_->transformManager().setWorldMatrix(identity_);
    checked(pOwner_->pTextureStateManager()->setState(0, gfx::StageState::textureTransformFlags,
                                                      gfx::transformFlags::disable),
            "TriBatcher:763 pOwner_->pTextureStateManager()->setState(0, D3DTSS_TEXTURETRANSFORMFLAGS, "
            "D3DTTFF_DISABLE)");
    pOwner_->setIndices(pIndexBuffer_.get());
    RenIVertexData<RenIColouredVertex>::selectFormatOf(*pOwner_);
    pOwner_->setStreamSource(0, pVertexBuffer_.get(), sizeof(RenIColouredVertex));
    renSetAlphaFactor(1.0f);
    for (RenTriBatch* pBatch : drawList_)
    {
        pBatch->draw(pOwner_);
        // Resetting empties the batch but keeps the object in the map, where a later addGroup can
        // find and arm it again.
        pBatch->reset();
    }
    drawList_.erase(drawList_.begin(), drawList_.end());
    // A batch's emissiveSrc_ may be the vertex colour, so the sources go back to the material for
    // whatever is drawn next.
    checked(pOwner_->pStateManager()->setState(RS::ambientMaterialSource, gfx::materialSource::material),
            "TriBatcher:782 pOwner_->pStateManager()->setState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL)");
    checked(pOwner_->pStateManager()->setState(RS::emissiveMaterialSource, gfx::materialSource::material),
            "TriBatcher:783 pOwner_->pStateManager()->setState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL)");
    checked(renderStateManager.setState(RS::cullMode, oldCullMode),
            "TriBatcher:785 renderStateManager.setState(D3DRS_CULLMODE, oldCullMode)");
}

// Turning the mode on draws what was collected without regard to order, so the ordered pieces
// start from an empty list. It flushes even when the mode was already on. Turning it off leaves
// the waiting batches for the next flush.
void RenTriBatcherImpl::setAlphaMode(bool on)
{
    alphaMode_ = on;
    if (on)
        flush();
}
