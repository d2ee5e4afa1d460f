/*
 * Keeps triangle indices in a device buffer, together with the span of vertices they touch, and
 * draws them in one or more passes. Indices come in through a Builder, which locks the buffer,
 * grows it when full and at finish sets the span and the centre. render asks the subclass for a
 * draw record and lets renMultiPassDraw repeat the draw call. minIx_, maxIx_, nVertices_ and
 * nIndices_ must match the buffer's contents, as drawing and persistence go by them. Static lists
 * can be saved and read back, while dynamic groups are refilled and can be left to
 * RenFrameEndGroups for deletion.
 */
#include "render/trigroup.hpp"

#include "render/colour.hpp"
#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/lightmanager.hpp"
#include "render/matbody.hpp"
#include "render/statemanager.hpp"
#include "render/vertexdata.hpp"

#include "maths/point3d.hpp"
#include "persistence/fundamental.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/indexbuffer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gfx = platform::gfx;
using RS = gfx::RenderState;

namespace
{
bool checked(gfx::Result result, const char* text)
{
    return renD3DChecker().checkResult(result, text);
}

// Direct3D does not allow a dynamic buffer in the managed pool, so those go to the default pool.
// The rest are managed, which lets the runtime restore them after a lost device.
gfx::Pool poolOf(std::uint32_t flags)
{
    return (flags & RenIVertexDataBase::DYNAMIC) ? gfx::Pool::defaultPool : gfx::Pool::managed;
}

// The most indices a buffer can hold: its size in bytes must fit 32 bits.
constexpr std::uint32_t maxIndexCapacity = 0x7FFFFFFFu;
} // namespace

// ---- multi-pass drawing ----

void renMultiPassDraw(RenIDevice* pDevice, const RenIMatBody& body, bool withGlobalTexture,
                      const std::function<void()>& draw)
{
    // The first pass uses the body's own state. Further passes blend the global texture over it,
    // so with a count of 3 the draw function runs three times, the last two as passes 1 and 2.
    const int n = body.passCount(withGlobalTexture);
    // The body caches what it last sent to the device: applying changes only that cache.
    const_cast<RenIMatBody&>(body).apply(pDevice, withGlobalTexture);
    draw();
    if (n < 2)
        return;
    // Remembered so that blending is switched off afterwards only if it was off before.
    const bool wasBlending = pDevice->isAlphaBlendEnabled();
    pDevice->enableAlphaBlending();
    RenStateManager& renderStateManager = *pDevice->pStateManager();
    const std::uint32_t zFunc = renderStateManager.state(RS::zFunc);
    // Where the first pass can be see-through or leave pixels out, the later ones are limited to
    // pixels of exactly the depth it stored, so they do not spill onto what lies behind.
    if (body.hasAlpha() || body.isTranslucent() || renAlphaFactorChanged())
        checked(renderStateManager.setState(RS::zFunc, gfx::cmp::equal),
                "TriGroup:89 renderStateManager.setState(D3DRS_ZFUNC, D3DCMP_EQUAL)");
    for (int pass = 1; pass < n; ++pass)
    {
        body.applyGlobalTexturePass(pDevice, withGlobalTexture, pass);
        draw();
    }
    checked(renderStateManager.setState(RS::zFunc, zFunc), "TriGroup:97 renderStateManager.setState(D3DRS_ZFUNC, zFunc)");
    if (!wasBlending)
        pDevice->disableAlphaBlending();
}

// ---- the group ----

RenITriGroup::RenITriGroup(const RenMaterial& material, std::uint32_t capacity, std::uint32_t usageFlags)
    : RenIDeferrableRenderable(material), capacity_(std::min(capacity, maxIndexCapacity)), usageFlags_(usageFlags)
{
    // The room counts indices, not triangles, and has been capped before the byte size is worked
    // out from it.
    createBuffer();
}

RenITriGroup::RenITriGroup() = default;

RenITriGroup::~RenITriGroup() = default;

// Replaces the buffer with an empty one of capacity_ indices. Without a device, with no room asked
// for, or when creation fails, the group is left without a buffer, so users of indexBuffer_ test
// it first.
void RenITriGroup::createBuffer()
{
    indexBuffer_.reset();
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    gfx::Device* d3dDev = pDevice ? pDevice->d3dDevice() : nullptr;
    if (!d3dDev || capacity_ == 0)
        return;
    const std::uint32_t sz = byteSize();
    const std::uint32_t use = renD3DUsage(usageFlags_);
    const gfx::Pool pool = poolOf(usageFlags_);
    if (!checked(d3dDev->createIndexBuffer(sz, use, gfx::Format::index16, pool, indexBuffer_.address()),
                 "TriGroup:143 d3dDev->CreateIndexBuffer(sz, use, D3DFMT_INDEX16, pool, indexBuffer_.address())"))
        indexBuffer_.reset();
}

// Gives this group a new buffer with the source's indices in it, under a new room and new flags.
// The source may be the group itself, which is how growTo and setSoftwareProcessing use it. A
// capacity of 0 means the room of the source.
void RenITriGroup::copyFrom(const RenITriGroup& source, std::uint32_t capacity, std::uint32_t flags)
{
    // Holding a reference of its own keeps the old buffer alive while the group's members change.
    // The index count is saved early for the same reason, as source and target can be one object.
    const gfx::Ref<gfx::IndexBuffer> ibFrom = source.indexBuffer_;
    const std::uint32_t oldCapacity = capacity_;
    const std::uint32_t oldFlags = usageFlags_;
    const std::uint32_t sourceIndices = source.nIndices_;
    capacity_ = capacity != 0 ? capacity : source.capacity_;
    usageFlags_ = flags;
    if (!ibFrom)
    {
        // Nothing to copy: a fresh buffer.
        createBuffer();
        nIndices_ = 0;
        return;
    }
    // The new buffer comes from the device that made the old one, and takes over its index format.
    gfx::Ref<gfx::Device> dev;
    gfx::IndexBufferDesc d;
    checked(ibFrom->getDevice(dev.address()), "TriGroup:162 ibFrom->GetDevice(dev.address())");
    checked(ibFrom->getDesc(&d), "TriGroup:165 ibFrom->GetDesc(&d)");
    gfx::Ref<gfx::IndexBuffer> result;
    const std::uint32_t sz = byteSize();
    const std::uint32_t use = renD3DUsage(flags);
    const gfx::Pool pool = poolOf(flags);
    if (!dev || !checked(dev->createIndexBuffer(sz, use, d.format, pool, result.address()),
                         "TriGroup:178 dev->CreateIndexBuffer(sz, use, d.Format, pool, ppIndexBuffer)"))
    {
        // The old buffer stays, with its room and flags.
        capacity_ = oldCapacity;
        usageFlags_ = oldFlags;
        return;
    }
    std::uint8_t* fromData = nullptr;
    std::uint8_t* toData = nullptr;
    const std::uint32_t wFlags = 0;
    const bool fromLocked =
        checked(ibFrom->lock(0, d.size, &fromData, 0x00000010L), "TriGroup:184 ibFrom->Lock(0, d.Size, &fromData, 0x00000010L)");
    const bool toLocked = checked(result->lock(0, std::min(d.size, sz), &toData, wFlags),
                                  "TriGroup:185 result->Lock(0, d.Size, &toData, wFlags)");
    // Copies the smaller of the two sizes, so neither buffer is overrun: from 600 bytes into 400,
    // the first 400 go over.
    if (fromLocked && toLocked && fromData && toData)
        std::memcpy(toData, fromData, std::min(d.size, sz));
    if (fromLocked)
        checked(ibFrom->unlock(), "TriGroup:187 ibFrom->Unlock()");
    if (toLocked)
        checked(result->unlock(), "TriGroup:188 result->Unlock()");
    indexBuffer_ = result;
    // Shrinking cuts the count as well: 300 indices put into a room of 200 leave 200.
    nIndices_ = std::min(sourceIndices, capacity_);
}

// Makes room for at least n indices, doubling so that adding triangles one by one does not copy
// the buffer each time. A room of 30 asked for 33 becomes 60; an empty one asked for 3 becomes 3.
// A request above the limit, or a failed creation, leaves the room unchanged, so the caller has to
// check capacity_ again.
void RenITriGroup::growTo(std::uint32_t n)
{
    if (capacity_ >= n || n > maxIndexCapacity)
        return;
    // In 64 bits: doubling a large room must not wrap round.
    const std::uint64_t doubled = 2 * std::uint64_t(capacity_);
    const std::uint32_t newCapacity =
        std::uint32_t(std::min<std::uint64_t>(std::max<std::uint64_t>(n, doubled), maxIndexCapacity));
    copyFrom(*this, newCapacity, usageFlags_);
}

void RenITriGroup::setSoftwareProcessing(bool on)
{
    if (on != ((usageFlags_ & RenIVertexDataBase::SOFTWARE_PROCESSING) != 0))
    {
        // The usage of a buffer is fixed when it is created, so a change of this flag means a new
        // buffer with the same room and contents.
        const std::uint32_t flags = on ? usageFlags_ | RenIVertexDataBase::SOFTWARE_PROCESSING
                                       : usageFlags_ & ~std::uint32_t(RenIVertexDataBase::SOFTWARE_PROCESSING);
        copyFrom(*this, capacity_, flags);
    }
    // Passed on even when the group's own flag already matched, so the vertex data ends up in the
    // same mode.
    if (RenIVertexDataBase* pData = vertexData())
        pData->setSoftwareProcessing(on);
}

// The span starts inverted, with the minimum at 0xFFFF and the maximum at 0, so the first index
// added sets both ends. The buffer and its room are kept for refilling.
void RenITriGroup::resetIndices()
{
    nIndices_ = 0;
    maxIx_ = 0;
    minIx_ = 0xFFFF;
    nVertices_ = 0;
}

void RenITriGroup::prepareLighting(RenIDevice* pDevice)
{
    pDevice->lightManager().ensureLights();
}

// Measured at centre_, which Builder::finish or perRead sets, so it is only as current as the last
// of those.
float RenITriGroup::depth(RenIDevice* pDevice) const
{
    return pDevice->depthOf(centre_.x(), centre_.y(), centre_.z());
}

void RenITriGroup::render(RenIDevice* pDevice, const RenMaterial& material, bool withGlobalTexture)
{
    RenStateManager& renderStateManager = *pDevice->pStateManager();
    // A double-sided group draws both faces and then gives the viewport its own culling back.
    const std::uint32_t oldCullMode = renderStateManager.state(RS::cullMode);
    if (!backFaceCulled_)
        checked(renderStateManager.setState(RS::cullMode, gfx::cull::none),
                "TriGroup:298 renderStateManager.setState(D3DRS_CULLMODE, D3DCULL_NONE)");

    // The subclass fills in the vertex data and the triangle count. Without vertex data, or with
    // zero triangles, nothing is bound or drawn, but the cull mode is still put back below.
    RenIDrawRecord record;
    drawRecord(record);
    if (record.pVertexData && record.triangleCount != 0)
    {
        pDevice->setIndices(indexBuffer_.get());
        record.pVertexData->selectFormat(*pDevice);
        record.pVertexData->setStreamSource(*pDevice);
        gfx::Device* pD3d = pDevice->d3dDevice();
        renMultiPassDraw(pDevice, material.body(), withGlobalTexture, [&] {
            // minIx_ and nVertices_ tell the device which vertices the indices can reach: indices
            // from 4 to 7 give 4 and 4.
            checked(pD3d->drawIndexedPrimitive(record.primitiveType, minIx_, nVertices_, 0, record.triangleCount),
                    "TriGroup:72 pDev->device()->DrawIndexedPrimitive(primType_, minIx_, nVertices_, 0, triCount_)");
        });
    }

    if (!backFaceCulled_)
        checked(renderStateManager.setState(RS::cullMode, oldCullMode),
                "TriGroup:319 renderStateManager.setState(D3DRS_CULLMODE, oldCullMode)");
}

// Adds each triangle as a count of 3 followed by its three indices, and one material beside it:
// the triangle 5, 6, 7 adds 3, 5, 6, 7. Without a buffer, or when the lock fails, both lists stay
// as they were.
void RenITriGroup::appendTo(ctl_vector<std::uint32_t>& faces, ctl_vector<RenMaterial>& materials) const
{
    const std::uint32_t n = nTriangles();
    if (n == 0 || !indexBuffer_)
        return;
    std::uint8_t* pBytes = nullptr;
    if (!checked(indexBuffer_->lock(0, byteSize(), &pBytes, gfx::lock::readOnly),
                 "TriGroup:520 indexBuffer_->Lock(0, byteSize(), &indices, D3DLOCK_READONLY)"))
        return;
    const std::uint16_t* indices = reinterpret_cast<const std::uint16_t*>(pBytes);
    // Never reads past the indices written, whatever nTriangles() answers.
    const std::uint32_t written = std::min(n, nIndices_ / 3);
    for (std::uint32_t i = 0; i < written; ++i)
    {
        faces.push_back(3);
        for (int k = 0; k < 3; ++k)
            faces.push_back(indices[3 * i + k]);
        materials.push_back(material_);
    }
    checked(indexBuffer_->unlock(), "TriGroup:527 indexBuffer_->Unlock()");
}

void RenITriGroup::printMaterial(std::ostream& out) const
{
    out << material_;
}

// ---- the builder ----

RenITriGroup::Builder::Builder(RenITriGroup& group, bool reset, std::uint32_t n) : group_(&group)
{
    // An explicit count wins, then the triangles the group already has, then its room: 300 indices
    // make a hint of 100.
    nTrianglesHint_ = n != 0 ? n : group.nTriangles() != 0 ? group.nTriangles() : group.capacity_ / 3;
    if (reset)
    {
        // Discarding throws the old indices away, so it is asked for only when starting over, and
        // only for a group whose sole flag is DYNAMIC. The span is inverted again, as in
        // resetIndices.
        dwLockFlags_ = group.usageFlags_ == RenIVertexDataBase::DYNAMIC ? std::uint32_t(gfx::lock::discard) : 0u;
        group.nIndices_ = 0;
        group.maxIx_ = 0;
        group.minIx_ = 0xFFFF;
        group.nVertices_ = 0;
    }
    lock();
    // Cleared after the first lock, because addTriangle locks again after growing and a second
    // discard would lose the triangles already written.
    dwLockFlags_ = 0;
}

// Covers a builder dropped without finish. After finish there is nothing left to unlock.
RenITriGroup::Builder::~Builder()
{
    unlock();
}

// Leaves indices_ null when there is no buffer or the lock fails; the other methods read that as
// no access.
void RenITriGroup::Builder::lock()
{
    indices_ = nullptr;
    if (!group_->indexBuffer_)
        return;
    std::uint8_t* pBytes = nullptr;
    if (checked(group_->indexBuffer_->lock(0, group_->byteSize(), &pBytes, dwLockFlags_),
                "TriGroup:430 group_->indexBuffer_->Lock(0, group_->byteSize(), (BYTE**) &indices_, dwLockFlags_)"))
        indices_ = reinterpret_cast<std::uint16_t*>(pBytes);
}

void RenITriGroup::Builder::unlock()
{
    if (indices_)
    {
        checked(group_->indexBuffer_->unlock(), "TriGroup:438 group_->indexBuffer_->Unlock()");
        indices_ = nullptr;
    }
}

// Appends one triangle and widens the span to cover it. False means nothing was written: the
// buffer could not be locked, the builder has finished, or no more room could be had.
bool RenITriGroup::Builder::addTriangle(std::uint16_t i0, std::uint16_t i1, std::uint16_t i2)
{
    RenITriGroup& g = *group_;
    // A group without room grows; one without a buffer gets one.
    if (!indices_ && g.indexBuffer_)
        return false;
    // Added in 64 bits so that a count near the top of the range cannot wrap round and seem to
    // fit.
    if (std::uint64_t(g.capacity_) < std::uint64_t(g.nIndices_) + 3)
    {
        // Growing locks the old buffer itself and then replaces it, so the builder lets go first
        // and fetches a new pointer afterwards. With 6 indices in a room of 6, the next triangle
        // needs 9 and the room becomes 12.
        unlock();
        g.growTo(g.nIndices_ + 3);
        lock();
    }
    // growTo reports nothing, so both the pointer and the room are checked again here.
    if (!indices_ || g.capacity_ < g.nIndices_ + 3)
        return false;
    for (const std::uint16_t index : {i0, i1, i2})
    {
        indices_[g.nIndices_++] = index;
        g.maxIx_ = std::max(g.maxIx_, index);
        g.minIx_ = std::min(g.minIx_, index);
    }
    return true;
}

// Reads a triangle back while the buffer is locked. Any index beyond those written, or read
// without a lock, comes back as 0.
void RenITriGroup::Builder::triangle(std::uint32_t i, std::uint16_t* pIndices) const
{
    for (int k = 0; k < 3; ++k)
        pIndices[k] = indices_ && 3 * i + k < group_->nIndices_ ? indices_[3 * i + k] : 0;
}

void RenITriGroup::Builder::finish()
{
    RenITriGroup& g = *group_;
    if (g.nIndices_ != 0)
    {
        // Counts the whole span, used or not: indices 4, 6 and 9 give 6 vertices.
        g.nVertices_ = std::uint16_t(g.maxIx_ - g.minIx_ + 1);
        if (RenIVertexDataBase* pData = g.vertexData())
            pData->centroid(g.centre_, g.minIx_, g.maxIx_);
    }
    else
        g.nVertices_ = 0;
    // Afterwards indices_ is null, so addTriangle refuses until a new builder is made.
    unlock();
}

// ---- the static list ----

RenITriList::RenITriList(RenIVertexDataBase* pVertexData, const RenMaterial& material, std::uint32_t usageFlags,
                         std::uint32_t nTriangles)
    : RenITriGroup(material, std::uint32_t(std::min<std::uint64_t>(3 * std::uint64_t(nTriangles), maxIndexCapacity)),
                   usageFlags),
      vertexData_(pVertexData)
{
}

RenITriList::RenITriList(PerConstructor)
{
}

void RenITriList::print(std::ostream& out) const
{
    out << "Static indexed triangle list, nTris=" << nTriangles() << ", ";
    printMaterial(out);
}

// The count comes from the indices actually written, not from the room, so a partly filled list
// draws only its finished triangles.
void RenITriList::drawRecord(RenIDrawRecord& out) const
{
    out.pVertexData = vertexData_;
    out.primitiveType = primitiveType();
    out.triangleCount = nIndices_ / 3;
}

// ---- the dynamic groups ----

RenIDynamicTriGroup::RenIDynamicTriGroup(RenIVertexDataBase* pVertexData, std::uint32_t size)
    : RenITriGroup(RenMaterial(), size, RenIVertexDataBase::DYNAMIC), vertexData_(pVertexData), size_(size)
{
}

void RenIDynamicTriGroup::print(std::ostream& out) const
{
    out << "Dynamic triangle group, nTris=" << nTriangles_ << ", ";
    printMaterial(out);
}

// Dynamic groups keep a triangle count of their own, and drawing uses it, so it has to be cleared
// together with the indices.
void RenIDynamicTriGroup::resetIndices()
{
    RenITriGroup::resetIndices();
    nTriangles_ = 0;
}

// Replaces all indices of the group. A tail of fewer than three is dropped, so 8 indices make 2
// triangles.
void RenIDynamicTriGroup::fill(std::span<const std::uint16_t> indices)
{
    // Provisional, as a hint to the builder; the last line replaces it with what really got in.
    nTriangles_ = std::uint32_t(indices.size() / 3);
    Builder builder(*this, true, nTriangles_);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        builder.addTriangle(indices[i], indices[i + 1], indices[i + 2]);
    builder.finish();
    // Only what was written is drawn.
    nTriangles_ = nIndices_ / 3;
}

// The base is given no vertex data because ownVertices_ is constructed after it; the vertexData
// override hands out the group's own data instead.
RenIColouredTriGroup::RenIColouredTriGroup(std::uint16_t nVertices, std::uint32_t size)
    : RenIDynamicTriGroup(nullptr, size), nOwnVertices_(nVertices),
      ownVertices_(std::make_unique<RenIVertexData<RenIColouredVertex>>(RenIDevice::pRenIDev(), nVertices,
                                                                         RenIVertexDataBase::DYNAMIC))
{
    // Default records fill the data up front, and setVertices later writes over them in place.
    RenIVertexData<RenIColouredVertex>::WriteLock appender(*ownVertices_);
    for (std::uint16_t i = 0; i < nVertices; ++i)
        appender.appendRecord(RenIColouredVertex());
}

RenIColouredTriGroup::~RenIColouredTriGroup() = default;

// Sorts by the first vertex last set rather than by the centroid the builder works out.
float RenIColouredTriGroup::depth(RenIDevice* pDevice) const
{
    return pDevice->depthOf(position_.x(), position_.y(), position_.z());
}

RenIVertexDataBase* RenIColouredTriGroup::vertexData() const
{
    return ownVertices_.get();
}

void RenIColouredTriGroup::drawRecord(RenIDrawRecord& out) const
{
    out.pVertexData = ownVertices_.get();
    out.primitiveType = primitiveType();
    out.triangleCount = nTriangles_;
}

// Takes at most as many records as the group was made with; the surplus is ignored. A count of
// zero changes neither the vertices nor the position.
void RenIColouredTriGroup::setVertices(const RenIColouredVertex* pRecords, std::uint16_t count)
{
    count = std::min(count, nOwnVertices_);
    if (count == 0)
        return;
    // Taken from the caller's records, so the position moves even if the lock below fails.
    position_.set(pRecords[0].x, pRecords[0].y, pRecords[0].z);
    const RenIVertexData<RenIColouredVertex>::DiscardLock lock(*ownVertices_);
    if (lock.isLocked())
        std::memcpy(lock.recordBytes(0), pRecords, std::size_t(count) * sizeof(RenIColouredVertex));
}

void RenIColouredTriGroup::setQuad(const RenIColouredVertex* pRecords, std::uint16_t count,
                                   std::span<const std::uint16_t> indices)
{
    // The vertices go first, since fill ends in Builder::finish, which asks the vertex data for
    // the centroid of the vertices used.
    setVertices(pRecords, count);
    fill(indices);
}

// ---- the frame-end list ----

RenFrameEndGroups::RenFrameEndGroups()
{
    groups_.setPendingReserve(128);
}

RenFrameEndGroups::~RenFrameEndGroups()
{
    deleteAll();
}

RenFrameEndGroups& RenFrameEndGroups::instance()
{
    // Never destroyed: the groups it may still hold at exit use the material manager, whose
    // lifetime ends with the process too.
    static RenFrameEndGroups* pInstance = new RenFrameEndGroups;
    return *pInstance;
}

// The list takes ownership and deletes the group later, so a group must be added only once and not
// be deleted by the caller. Null is ignored.
void RenFrameEndGroups::add(RenIDynamicTriGroup* pGroup)
{
    if (pGroup)
        groups_.push_back(pGroup);
}

void RenFrameEndGroups::deleteAll()
{
    // Each group leaves the list before it is deleted, so the list never holds a dead pointer.
    while (!groups_.empty())
    {
        RenIDynamicTriGroup* pGroup = groups_.back();
        groups_.pop_back();
        delete pGroup;
    }
    groups_.setPendingReserve(128);
}

// ---- persistence of the static list ----

void perWrite(PerOstream& out, const RenITriList& group)
{
    // The order of the fields is the file format, and perRead takes them in the same sequence; a
    // change here needs the same change there.
    Persistence& persistence = Persistence::instance();
    out << group.material_;
    out << group.minIx_ << group.maxIx_ << group.nVertices_;
    out << group.backFaceCulled_ << group.lightingFlag_;
    out << group.centre_;
    persistence.setRawMode(out, true);
    perWriteRaw(out, group.usageFlags_);
    std::uint8_t* indices = nullptr;
    const bool locked = group.indexBuffer_ &&
                        checked(group.indexBuffer_->lock(0, group.byteSize(), &indices, 0x00000010L),
                                "TriGroup:641 indexBuffer_->Lock(0, byteSize(), &indices, 0x00000010L)");
    if (locked && indices)
    {
        perWriteRaw(out, group.nIndices_);
        perWriteRaw(out, group.capacity_);
        // Writes the whole room, not just the indices in use, because the reader takes its byte
        // count from the capacity.
        persistence.writeRaw(out, indices, group.byteSize());
    }
    else
    {
        // Without readable indices, a count and a room of zero tell the reader that no index bytes
        // follow.
        perWriteRaw(out, std::uint32_t(0));
        perWriteRaw(out, std::uint32_t(0));
    }
    if (locked)
        checked(group.indexBuffer_->unlock(), "TriGroup:647 indexBuffer_->Unlock()");
    persistence.setRawMode(out, false);
    // Written as a pointer to the base class, the type perRead reads it back as, and only after
    // raw mode is off again.
    out << static_cast<const RenIVertexDataBase*>(group.vertexData_);
}

void perRead(PerIstream& in, RenITriList& group)
{
    Persistence& persistence = Persistence::instance();
    in >> group.material_;
    in >> group.minIx_ >> group.maxIx_ >> group.nVertices_;
    in >> group.backFaceCulled_ >> group.lightingFlag_;
    in >> group.centre_;
    persistence.setRawMode(in, true);
    std::uint32_t flags = 0;
    std::uint32_t nIndices = 0;
    std::uint32_t capacity = 0;
    perReadRaw(in, flags);
    perReadRaw(in, nIndices);
    perReadRaw(in, capacity);

    // Emptied before anything is checked, so a failure at any later step does not leave old
    // indices behind.
    group.indexBuffer_.reset();
    group.capacity_ = 0;
    group.nIndices_ = 0;
    char text[200];
    // The sizes come from the file: the indices must be in it, and the range they claim must
    // be the one they span.
    if (!in.failed())
    {
        // Checked before any buffer is made: a claimed room of 1000 indices needs 2000 bytes still
        // in the stream.
        if (capacity > maxIndexCapacity || !in.hasBytes(std::uint64_t(capacity) * 2))
        {
            std::snprintf(text, sizeof text, "triangle list of %u indices does not fit in the data left", capacity);
            in.fail(text);
        }
        else if (nIndices > capacity)
        {
            std::snprintf(text, sizeof text, "triangle list of %u indices in a room of %u", nIndices, capacity);
            in.fail(text);
        }
        else if (nIndices != 0 && (group.minIx_ > group.maxIx_ || group.nVertices_ != group.maxIx_ - group.minIx_ + 1))
        {
            // A list from vertex 10 to 13 must claim 4 vertices. An empty list is not held to
            // this, as its span is still inverted.
            std::snprintf(text, sizeof text, "triangle list spanning %u vertices from %u to %u",
                          unsigned(group.nVertices_), unsigned(group.minIx_), unsigned(group.maxIx_));
            in.fail(text);
        }
    }
    if (!in.failed())
    {
        group.usageFlags_ = flags;
        group.capacity_ = capacity;
        // A room of zero has no index bytes behind it, so neither a buffer nor a read is needed.
        if (capacity != 0)
        {
            group.createBuffer();
            std::uint8_t* indices = nullptr;
            const bool locked = group.indexBuffer_ &&
                                checked(group.indexBuffer_->lock(0, group.byteSize(), &indices, 0),
                                        "TriGroup:682 indexBuffer_->Lock(0, byteSize(), &indices, 0)");
            if (locked && indices)
            {
                persistence.readRaw(in, indices, group.byteSize());
                const std::uint16_t* pIndex = reinterpret_cast<const std::uint16_t*>(indices);
                const auto outside = [&](std::uint16_t i) { return i < group.minIx_ || i > group.maxIx_; };
                // Only the indices in use are tested; the rest of the room may hold anything.
                if (std::any_of(pIndex, pIndex + nIndices, outside))
                {
                    in.fail("triangle list with an index outside the range it claims");
                }
                checked(group.indexBuffer_->unlock(), "TriGroup:685 indexBuffer_->Unlock()");
                group.nIndices_ = nIndices;
            }
            else
            {
                // Read and dropped, so the stream stays in step; the group draws nothing.
                if (locked)
                    group.indexBuffer_->unlock();
                std::vector<std::uint8_t> dropped(std::size_t(capacity) * 2);
                persistence.readRaw(in, dropped.data(), std::uint32_t(dropped.size()));
                group.indexBuffer_.reset();
                group.capacity_ = 0;
            }
        }
    }
    persistence.setRawMode(in, false);

    RenIVertexDataBase* pData = nullptr;
    in >> pData;
    group.vertexData_ = pData;
    // The vertices the group draws must be in its data.
    if (!in.failed() && group.nIndices_ != 0 && pData && pData->vertexBuffer() && group.maxIx_ >= pData->nVertices())
    {
        // Reaching vertex 24 takes a data of at least 25 vertices.
        std::snprintf(text, sizeof text, "triangle list reaching vertex %u of a data of %u", unsigned(group.maxIx_),
                      unsigned(pData->nVertices()));
        in.fail(text);
    }
    // Whichever check failed, the list ends up with no indices, so drawRecord reports zero
    // triangles and nothing is drawn.
    if (in.failed())
    {
        group.nIndices_ = 0;
        group.nVertices_ = 0;
    }
}
