/*
 * Keeps vertex records in a Direct3D vertex buffer and reads, edits, searches, copies, saves and
 * loads them. The untyped base handles bytes by stride and format, and the template on top
 * supplies the record type. Access runs through lock guards that lock when built and unlock when
 * destroyed; a guard may hold nothing, so isLocked() comes before any record. An append that finds
 * no room goes through grow, growTo and copyFrom, which replaces the buffer, so pointers and
 * references to records taken earlier are then dead.
 */
#include "render/vertexdata.hpp"

#include "render/colour.hpp"
#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/statemanager.hpp"

#include "maths/alignedbox3d.hpp"
#include "platform/gfx/device.hpp"
#include "platform/gfx/vertexbuffer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// RenITLVertex has no normal fields, so one value shared by all data of that kind stands in for
// them. It starts as zero.
MexVec3& tlNormal()
{
    static MexVec3 normal(0, 0, 0);
    return normal;
}

// Returns whether the call succeeded. The text names the checked call to the checker.
bool checked(gfx::Result result, const char* text)
{
    return renD3DChecker().checkResult(result, text);
}

// What differs between the kinds beyond the record: the class name and the checked text of
// selectFormat.
struct KindText
{
    // Used both to register the class and as perMostDerivedClassName, so saved objects and the
    // registry agree on one name.
    const char* className;
    const char* selectText;
};

// Depends on the type so that the assertion below fires when a kind without its own texts is used,
// and not for the template itself.
template <class>
[[maybe_unused]] constexpr bool knownKind = false;
template <class T>
constexpr KindText kindText = [] {
    static_assert(knownKind<T>, "a vertex kind without its texts");
    return KindText{};
}();
template <>
constexpr KindText kindText<RenIBasicVertex>{
    "RenIVertexDataTRenIBasicVertex",
    "IVertex:53 pDev->pStateManager()->setState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL)"};
template <>
constexpr KindText kindText<RenIColouredVertex>{
    "RenIVertexDataTRenIColouredVertex",
    "IVertex:95 pDev->pStateManager()->setState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1)"};
template <>
constexpr KindText kindText<RenITLVertex>{
    "RenIVertexDataTRenITLVertex",
    "ITLVertex:54 pDev->pStateManager()->setState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1)"};
template <>
constexpr KindText kindText<RenIBlend1Vertex>{
    "RenIVertexDataTRenIBlend1Vertex",
    "IBlendedVertex:70 pDev->pStateManager()->setState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL)"};
template <>
constexpr KindText kindText<RenIBlend2Vertex>{
    "RenIVertexDataTRenIBlend2Vertex",
    "IBlendedVertex:131 pDev->pStateManager()->setState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL)"};
template <>
constexpr KindText kindText<RenIBlend4Vertex>{
    "RenIVertexDataTRenIBlend4Vertex",
    "IBlendedVertex:198 pDev->pStateManager()->setState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL)"};

// Selects at compile time between fields in the record and the shared normal.
template <class T>
constexpr bool hasNormal = !std::is_same_v<T, RenITLVertex>;
template <class T>
constexpr bool hasColour = std::is_same_v<T, RenIColouredVertex> || std::is_same_v<T, RenITLVertex>;

template <class T>
MexVec3 normalOf(const T& record)
{
    if constexpr (hasNormal<T>)
        return MexVec3(record.nx, record.ny, record.nz);
    else
        return tlNormal();
}

// Returns a reference so that one function serves both reading and writing. It compiles just for
// the kinds that hasColour admits.
template <class T>
std::uint32_t& colourOf(T& record)
{
    if constexpr (std::is_same_v<T, RenITLVertex>)
        return record.diffuse;
    else
        return record.colour;
}

// A record of the kind from a position, normal and uv. The kinds without such a constructor
// take the position and uv and what fields they have of the normal; the rest stays default.
template <class T>
T makeRecord(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv)
{
    // RenITLVertex and the two weighted kinds take the other branch. There a RenITLVertex drops
    // the normal and keeps rhw 1 and white diffuse, and the weights stay 0.
    if constexpr (std::is_constructible_v<T, const MexPoint3d&, const MexVec3&, const MexPoint2d&>)
        return T(position, normal, uv);
    else
    {
        T record;
        record.x = position.x();
        record.y = position.y();
        record.z = position.z();
        if constexpr (hasNormal<T>)
        {
            record.nx = normal.x();
            record.ny = normal.y();
            record.nz = normal.z();
        }
        record.tu = uv.x();
        record.tv = uv.y();
        return record;
    }
}

// The record at the index handed to the reader under a read lock; nothing when the data cannot
// be locked or holds no such record.
template <class T, class Read>
void readRecord(const RenIVertexData<T>& data, std::uint16_t index, Read read)
{
    // Locks the whole buffer even for one record, so a loop over many records is cheaper under a
    // single ReadLock of its own.
    const typename RenIVertexData<T>::ReadLock lock(data);
    if (lock.isLocked() && index <= lock.last())
        read(lock[index]);
}

// The record at the index handed to the writer under a lock of that record alone.
template <class T, class Write>
void writeRecord(RenIVertexData<T>& data, std::uint16_t index, Write write)
{
    const typename RenIVertexData<T>::RangeLock lock(data, index, index);
    if (lock.isLocked())
        write(lock[index]);
}

// |p x q|^2 < tolerance^2 |p|^2 |q|^2: parallel, either way round.
bool parallel(const MexVec3& p, const MexVec3& q)
{
    // The squared length of the cross product is |p|^2 |q|^2 sin^2, so this compares the sine of
    // the angle with the tolerance and needs no roots. With p = (2,0,0) and q = (-3,0,0) the cross
    // product is 0, below t * t * 4 * 9, so they match. A zero vector gives 0 < 0 and matches
    // nothing, not even itself.
    MexVec3 cross;
    MexVec3::crossProduct(p, q, cross);
    const float t = renTolerance();
    return cross.dotProduct(cross) < t * t * p.dotProduct(p) * q.dotProduct(q);
}

bool withinTolerance(float a, float b)
{
    return std::fabs(a - b) <= renTolerance();
}
} // namespace

// Translates the flags of this class into those of the device. Bits other than these three are
// dropped.
std::uint32_t renD3DUsage(std::uint32_t flags)
{
    std::uint32_t use = 0;
    if (flags & RenIVertexDataBase::DYNAMIC)
        use |= gfx::usage::dynamic;
    if (flags & RenIVertexDataBase::SOFTWARE_PROCESSING)
        use |= gfx::usage::softwareProcessing;
    if (flags & RenIVertexDataBase::WRITE_ONLY)
        use |= gfx::usage::writeOnly;
    return use;
}

const MexVec3& renTLVertexNormal()
{
    return tlNormal();
}

// Affects every RenITLVertex data at once, including which vertices findOrAddVertex takes as
// equal.
void renSetTLVertexNormal(const MexVec3& normal)
{
    tlNormal() = normal;
}

// ---- locks ----

RenIVertexDataBase::LockGuard::LockGuard(RenIVertexDataBase& data, std::uint16_t count)
    : vertexData_(&data), count_(count == 0 ? data.nVertices_ : count)
{
}

RenIVertexDataBase::LockGuard::~LockGuard()
{
    // Only the lock that holds the buffer unlocks it: a lock that failed leaves another's alone.
    if (vertices_)
        unlock();
}

// The index counts from the start of the buffer, while vertices_ points at record first_. With
// first_ 10 and a stride of 36, record 12 lies 72 bytes in. The index is not checked against the
// locked range.
std::uint8_t* RenIVertexDataBase::LockGuard::recordBytes(std::uint16_t i) const
{
    if (!vertices_)
        return nullptr;
    return vertices_ + std::size_t(i - first_) * vertexData_->stride_;
}

// The range is inclusive at both ends. The members are reset first, so after a failure isLocked()
// is false and the destructor leaves the buffer alone.
void RenIVertexDataBase::LockGuard::lock(std::uint32_t flags, std::uint16_t first, std::uint16_t last)
{
    first_ = first;
    last_ = last;
    flags_ = flags;
    vertices_ = nullptr;
    gfx::VertexBuffer* pBuffer = vertexData_->vertexBuffer_.get();
    if (!pBuffer || last < first)
        return;
    // With a stride of 32, records 4 to 6 give an offset of 128 and a length of 96 bytes.
    const std::uint32_t byteOffset = vertexData_->stride_ * first;
    const std::uint32_t nBytes = vertexData_->stride_ * (std::uint32_t(last) - first + 1);
    std::uint8_t* pBytes = nullptr;
    if (checked(pBuffer->lock(byteOffset, nBytes, &pBytes, flags),
                "VtxData:351 vertexData_->vertexBuffer_->Lock( byteOffset, nBytes, (BYTE**) &vertices_, flags)"))
    {
        // Set after the check, so vertices_ is non-null exactly when this guard owes the buffer an
        // unlock.
        vertices_ = pBytes;
        vertexData_->isLocked_ = true;
    }
}

void RenIVertexDataBase::LockGuard::lockAll(std::uint32_t flags)
{
    // Without this case capacity_ - 1 would wrap to 65535. The flags are still stored, because
    // grow locks with them once there is a buffer.
    if (vertexData_->capacity_ == 0)
    {
        first_ = last_ = 0;
        flags_ = flags;
        vertices_ = nullptr;
        return;
    }
    lock(flags, 0, std::uint16_t(vertexData_->capacity_ - 1));
}

// Clears isLocked_ on the data even when this guard holds nothing, which is why the destructor
// tests vertices_ before calling it.
void RenIVertexDataBase::LockGuard::unlock()
{
    if (vertices_)
    {
        checked(vertexData_->vertexBuffer_->unlock(), "VtxData:375 vertexData_->vertexBuffer_->Unlock()");
        vertices_ = nullptr;
    }
    vertexData_->isLocked_ = false;
}

// Makes room for k more records and raises the count. The new records are not written here; that
// is left to the caller.
void RenIVertexDataBase::LockGuard::grow(std::uint16_t k)
{
    const std::uint32_t newCount = std::uint32_t(vertexData_->nVertices_) + k;
    if (vertexData_->capacity_ < newCount)
    {
        // A data without room has no buffer to lock yet: it is locked once it has one.
        const bool relock = vertexData_->isLocked_ || vertices_ == nullptr;
        // growTo locks this same buffer to copy from it and then replaces it, so the guard's own
        // lock has to go first.
        if (vertexData_->isLocked_)
            unlock();
        vertexData_->growTo(newCount);
        // Locks the new buffer with the flags of the first lock and refreshes vertices_ and last_.
        if (relock)
            lockAll(flags_);
    }
    // The count rises even if the growth failed; appendBytes puts it back in that case.
    vertexData_->nVertices_ = std::uint16_t(std::min<std::uint32_t>(newCount, MAX_RECORDS));
}

RenIVertexDataBase::Appender::Appender(RenIVertexDataBase& data) : LockGuard(data, 0)
{
    // noOverwrite promises the driver that records already drawn from stay untouched, which holds
    // for appending past the count. The test is for DYNAMIC alone: with a further flag set, the
    // plain lock is used.
    lockAll(data.usageFlags_ == DYNAMIC ? std::uint32_t(gfx::lock::noOverwrite) : 0u);
}

bool RenIVertexDataBase::Appender::appendBytes(const void* record)
{
    // Being unlocked is a failure only if there is capacity. An empty data has nothing to lock
    // yet, and grow creates its first buffer.
    if (vertexData_->nVertices_ == MAX_RECORDS || (!isLocked() && vertexData_->capacity_ != 0))
        return false;
    const std::uint16_t old = vertexData_->nVertices_;
    // If a full buffer of 4 records cannot grow, it is locked again as it was with last_ 3. Since
    // old is 4, the second test below then catches the failure.
    grow(1);
    // A failed lock after growing: nothing is written and the count stays.
    if (!isLocked() || old > last_)
    {
        vertexData_->nVertices_ = old;
        return false;
    }
    // Copies stride_ bytes, so record must point to a complete record of this data's own kind.
    std::memcpy(recordBytes(old), record, vertexData_->stride_);
    return true;
}

template <class T>
RenIVertexData<T>::ReadLock::ReadLock(const RenIVertexData& data)
    : LockGuard(const_cast<RenIVertexData&>(data), 0)
{
    lockAll(gfx::lock::readOnly);
}

template <class T>
RenIVertexData<T>::RangeLock::RangeLock(RenIVertexData& data, std::uint16_t first, std::uint16_t last)
    : LockGuard(data, std::uint16_t(last - first + 1))
{
    // Locks just this range, without the discard or noOverwrite promises, so the other records
    // keep their contents.
    lock(0, first, last);
}

template <class T>
RenIVertexData<T>::WriteLock::WriteLock(RenIVertexData& data) : Appender(data)
{
}

template <class T>
bool RenIVertexData<T>::WriteLock::appendVertex(const MexPoint3d& position, const MexVec3& normal,
                                                const MexPoint2d& uv)
{
    return appendRecord(makeRecord<T>(position, normal, uv));
}

template <class T>
RenIVertexData<T>::DiscardLock::DiscardLock(RenIVertexData& data)
    requires std::is_same_v<T, RenIColouredVertex>
    : LockGuard(data, 0)
{
    // Discard hands back fresh memory and abandons the old contents, so the user must rewrite
    // whatever will be drawn. Data whose flags are not exactly DYNAMIC gets a plain lock, which
    // keeps the contents.
    lockAll(data.usageFlags() == DYNAMIC ? std::uint32_t(gfx::lock::discard) : 0u);
}

// ---- the base ----

RenIVertexDataBase::RenIVertexDataBase(RenIDevice* pDevice, std::uint16_t capacity, std::uint32_t stride,
                                       std::uint32_t fvf, std::uint32_t usageFlags)
    : stride_(stride), fvf_(fvf), capacity_(capacity), usageFlags_(usageFlags)
{
    // A failed creation shows up later: the buffer stays null, locks hold nothing, and appends
    // return false because the capacity is not 0.
    createBuffer(pDevice, false);
}

// Creates no buffer. perRead replaces the flags and builds the buffer from the stream.
RenIVertexDataBase::RenIVertexDataBase(std::uint32_t stride, std::uint32_t fvf)
    : stride_(stride), fvf_(fvf), usageFlags_(1)
{
}

// Makes a separate buffer with its own copy of the records. If that fails, the new object is
// empty.
RenIVertexDataBase::RenIVertexDataBase(const RenIVertexDataBase& other)
    : stride_(other.stride_), fvf_(other.fvf_), usageFlags_(other.usageFlags_)
{
    copyFrom(other, other.capacity_, other.usageFlags_);
}

RenIVertexDataBase::~RenIVertexDataBase() = default;

const char* RenIVertexDataBase::perMostDerivedClassName() const
{
    return perClassName();
}

const void* RenIVertexDataBase::perMostDerivedAddress() const
{
    return this;
}

// Replaces the buffer with a new one of capacity_ records. Null is also the normal result when
// lockIt is false. A non-null result is a raw lock that no guard knows of, so the caller must
// unlock the buffer itself.
std::uint8_t* RenIVertexDataBase::createBuffer(RenIDevice* pDevice, bool lockIt)
{
    vertexBuffer_.reset();
    gfx::Device* d3dDev = pDevice ? pDevice->d3dDevice() : nullptr;
    if (!d3dDev)
        return nullptr;
    const std::uint32_t sz = std::uint32_t(capacity_) * stride_;
    const std::uint32_t use = renD3DUsage(usageFlags_);
    const gfx::Pool pool = gfx::Pool::defaultPool;
    if (!checked(d3dDev->createVertexBuffer(sz, use, fvf_, pool, vertexBuffer_.address()),
                 "VtxData:88 d3dDev->CreateVertexBuffer(sz, use, fvf_, pool, vertexBuffer_.address())"))
    {
        vertexBuffer_.reset();
        return nullptr;
    }
    if (!lockIt || !vertexBuffer_)
        return nullptr;
    std::uint8_t* vertices = nullptr;
    const std::uint32_t flags = 0;
    // Offset 0 with size 0 locks the whole buffer. If this fails, the buffer stays in place though
    // null is returned; perRead drops it then.
    if (!checked(vertexBuffer_->lock(0, 0, &vertices, flags),
                 "VtxData:95 vertexBuffer_->Lock(0, 0, (BYTE**) &vertices, flags)"))
        return nullptr;
    return vertices;
}

// Rebuilds this data's buffer with the given capacity and flags and the records of source, which
// may be this object. A capacity of 0 means that of the source.
void RenIVertexDataBase::copyFrom(const RenIVertexDataBase& source, std::uint16_t capacity, std::uint32_t flags)
{
    // Read before any member changes, because source may be *this. The reference also keeps the
    // old buffer alive while it is copied.
    const gfx::Ref<gfx::VertexBuffer> vbFrom = source.vertexBuffer_;
    const std::uint16_t sourceCount = source.nVertices_;
    const std::uint16_t sourceCapacity = source.capacity_;
    const std::uint32_t oldFlags = usageFlags_;
    usageFlags_ = flags;
    capacity_ = capacity != 0 ? capacity : sourceCapacity;
    if (!vbFrom)
    {
        // Nothing to copy: a fresh buffer on the current device.
        createBuffer(RenIDevice::pRenIDev(), false);
        nVertices_ = 0;
        return;
    }
    gfx::Ref<gfx::Device> dev;
    gfx::VertexBufferDesc d;
    // The copy is made on the source buffer's own device, with its format and pool, rather than on
    // the current device.
    checked(vbFrom->getDevice(dev.address()), "VtxData:136 vbFrom->GetDevice(dev.address())");
    checked(vbFrom->getDesc(&d), "VtxData:139 vbFrom->GetDesc(&d)");

    gfx::Ref<gfx::VertexBuffer> result;
    const std::uint32_t sz = stride_ * std::uint32_t(capacity_);
    const std::uint32_t use = renD3DUsage(flags);
    if (!dev || !checked(dev->createVertexBuffer(sz, use, d.fvf, d.pool, result.address()),
                         "VtxData:150 dev->CreateVertexBuffer(sz, use, d.FVF, d.Pool, result.address())"))
    {
        // The old buffer stays, with its capacity and flags.
        capacity_ = sourceCapacity;
        usageFlags_ = oldFlags;
        // A copy from another data has no earlier state worth keeping, so it ends empty instead of
        // claiming a capacity without a buffer.
        if (&source != this)
        {
            vertexBuffer_.reset();
            capacity_ = 0;
            nVertices_ = 0;
        }
        return;
    }
    const std::uint32_t wFlags = (d.usage & gfx::usage::dynamic) ? gfx::lock::discard | gfx::lock::noOverwrite : 0;
    std::uint8_t* fromData = nullptr;
    std::uint8_t* toData = nullptr;
    const bool fromLocked =
        checked(vbFrom->lock(0, d.size, &fromData, 0x00000010L), "VtxData:156 vbFrom->Lock(0, d.Size, &fromData, 0x00000010L)");
    const bool toLocked = checked(result->lock(0, d.size, &toData, wFlags), "VtxData:157 result->Lock(0, d.Size, &toData, wFlags)");
    // Growing from 4 to 8 records of 32 bytes gives d.size 128 and sz 256: 128 bytes are copied
    // and the rest stays unwritten.
    const std::uint32_t copied = std::min(d.size, sz);
    if (fromLocked && toLocked && fromData && toData)
        std::memcpy(toData, fromData, copied);
    if (fromLocked)
        checked(vbFrom->unlock(), "VtxData:159 vbFrom->Unlock()");
    if (toLocked)
        checked(result->unlock(), "VtxData:160 result->Unlock()");
    // Replaced last, so the old buffer remains in use up to the point where the new one has been
    // filled and unlocked.
    vertexBuffer_ = result;
    nVertices_ = std::min(sourceCount, capacity_);
}

void RenIVertexDataBase::growTo(std::uint32_t n)
{
    if (capacity_ >= n)
        return;
    // At least doubling keeps repeated appends from copying each time: a capacity of 100 asked for
    // 101 becomes 200, and 0 asked for 1 becomes 1. The result stops at MAX_RECORDS.
    const std::uint32_t newCapacity = std::min<std::uint32_t>(std::max<std::uint32_t>(n, 2u * capacity_), MAX_RECORDS);
    copyFrom(*this, std::uint16_t(newCapacity), usageFlags_);
}

void RenIVertexDataBase::setSoftwareProcessing(bool on)
{
    // Usage is fixed when a buffer is created, so a change means a new buffer and a full copy; an
    // unchanged setting returns early to avoid that.
    if (on == ((usageFlags_ & SOFTWARE_PROCESSING) != 0))
        return;
    const std::uint32_t flags = on ? usageFlags_ | SOFTWARE_PROCESSING : usageFlags_ & ~std::uint32_t(SOFTWARE_PROCESSING);
    copyFrom(*this, capacity_, flags);
}

void RenIVertexDataBase::setStreamSource(RenIDevice& device) const
{
    device.setStreamSource(0, vertexBuffer_.get(), stride_);
}

std::ostream& operator<<(std::ostream& out, const RenIVertexDataBase& data)
{
    data.print(out);
    return out;
}

// Writes flags, format, stride, count, capacity and then the bytes, in raw mode. perRead takes
// them in the same order, so the two must change together.
void perWrite(PerOstream& out, const RenIVertexDataBase& data)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, data.usageFlags_);
    perWriteRaw(out, data.fvf_);
    perWriteRaw(out, data.stride_);
    // The whole capacity is written, not just the used records, and perRead expects that many
    // bytes.
    const std::uint32_t nBytes = std::uint32_t(data.capacity_) * data.stride_;
    std::uint8_t* verts = nullptr;
    const bool locked = data.vertexBuffer_ &&
                        checked(data.vertexBuffer_->lock(0, nBytes, &verts, 0x00000010L),
                                "VtxData:290 data.vertexBuffer_->Lock(0, nBytes, &verts, 0x00000010L)");
    if (locked && verts)
    {
        perWriteRaw(out, static_cast<std::uint16_t>(data.nVertices_));
        perWriteRaw(out, static_cast<std::uint16_t>(data.capacity_));
        persistence.writeRaw(out, verts, nBytes);
    }
    else
    {
        // Zero count and capacity stand for data that could not be locked. perRead then expects no
        // bytes to follow, and the stream stays readable.
        perWriteRaw(out, std::uint16_t(0));
        perWriteRaw(out, std::uint16_t(0));
    }
    if (locked)
        checked(data.vertexBuffer_->unlock(), "VtxData:296 data.vertexBuffer_->Unlock()");
    persistence.setRawMode(out, false);
}

// Loads what perWrite saved, replacing the present contents. The header is checked before anything
// is allocated; a header that does not fit fails the stream and leaves the data empty.
void perRead(PerIstream& in, RenIVertexDataBase& data)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    std::uint32_t flags = 0;
    std::uint32_t fvf = 0;
    std::uint32_t stride = 0;
    std::uint16_t count = 0;
    std::uint16_t capacity = 0;
    perReadRaw(in, flags);
    perReadRaw(in, fvf);
    perReadRaw(in, stride);
    perReadRaw(in, count);
    perReadRaw(in, capacity);

    // Emptied before the checks, so that no failure leaves old records behind.
    data.vertexBuffer_.reset();
    data.nVertices_ = 0;
    data.capacity_ = 0;
    // The layout is the kind's, and the records must be in the file: the sizes come from it.
    if (!in.failed())
    {
        // stride_ and fvf_ were set from the record type by the constructor. Bytes of another
        // layout would be read as the wrong fields, so a mismatch is refused rather than
        // converted.
        char text[200];
        if (stride != data.stride_ || fvf != data.fvf_)
        {
            std::snprintf(text, sizeof text, "vertex data of stride %u and format 0x%x where %u and 0x%x were expected",
                          stride, fvf, data.stride_, data.fvf_);
            in.fail(text);
        }
        else if (count > capacity)
        {
            std::snprintf(text, sizeof text, "vertex data of %u records in a capacity of %u", unsigned(count),
                          unsigned(capacity));
            in.fail(text);
        }
        else if (!in.hasBytes(std::uint64_t(capacity) * stride))
        {
            std::snprintf(text, sizeof text, "vertex data of %u records does not fit in the data left",
                          unsigned(capacity));
            in.fail(text);
        }
    }
    if (!in.failed())
    {
        // createBuffer works from usageFlags_ and capacity_, so both are set before it is called.
        data.usageFlags_ = flags;
        if (capacity != 0)
        {
            const std::uint32_t nBytes = std::uint32_t(capacity) * stride;
            data.capacity_ = capacity;
            std::uint8_t* vertices = data.createBuffer(RenIDevice::pRenIDev(), true);
            if (vertices)
            {
                persistence.readRaw(in, vertices, nBytes);
                checked(data.vertexBuffer_->unlock(), "VtxData:264 data.vertexBuffer_->Unlock()");
                // The count is set once the bytes are in the buffer; until then the data counts as
                // empty.
                data.nVertices_ = count;
            }
            else
            {
                // Read and dropped, so the stream stays in step.
                std::vector<std::uint8_t> dropped(nBytes);
                persistence.readRaw(in, dropped.data(), nBytes);
                // createBuffer may have made a buffer that it could not lock. It goes too, so that
                // buffer and capacity agree.
                data.vertexBuffer_.reset();
                data.capacity_ = 0;
            }
        }
    }
    // Reached on failure as well, which is why the checks above do not return early: raw mode must
    // not stay on for the next reader.
    persistence.setRawMode(in, false);
}

// ---- the kinds ----

template <class T>
RenIVertexData<T>::RenIVertexData(RenIDevice* pDevice, std::uint16_t capacity, std::uint32_t usageFlags)
    : RenIVertexDataBase(pDevice, capacity, sizeof(T), T::fvf, usageFlags)
{
}

template <class T>
RenIVertexData<T>::RenIVertexData(PerConstructor) : RenIVertexDataBase(sizeof(T), T::fvf)
{
}

// The caller owns the result.
template <class T>
RenIVertexData<T>* RenIVertexData<T>::clone() const
{
    return new RenIVertexData(*this);
}

// Copies up to count records from first on into new data that the caller owns.
template <class T>
RenIVertexData<T>* RenIVertexData<T>::cloneRange(std::uint16_t first, std::uint16_t count) const
{
    // Clips the range to the records in use: with 10 vertices, first 8 and count 5 give 2 records,
    // and a first of 10 or more gives none.
    const std::uint16_t available = first < nVertices() ? std::uint16_t(nVertices() - first) : 0;
    const std::uint16_t n = std::min(count, available);
    auto* pCopy = new RenIVertexData(RenIDevice::pRenIDev(), n, usageFlags());
    // If the source cannot be locked, the copy is still returned, with room for n records but none
    // in it.
    const ReadLock source(*this);
    if (!source.isLocked())
        return pCopy;
    WriteLock appender(*pCopy);
    for (std::uint16_t i = 0; i < n; ++i)
        appender.appendRecord(source[std::uint16_t(first + i)]);
    return pCopy;
}

template <class T>
void RenIVertexData<T>::print(std::ostream& out) const
{
    out << "RenIVertexData<" << T::kindName << ">, length=" << nVertices() << "\n";
}

// Leaves out unchanged when the record cannot be read, so callers that need to know should set it
// beforehand. uv and, for kinds with a colour, colour behave the same.
template <class T>
void RenIVertexData<T>::position(std::uint16_t index, MexVec3& out) const
{
    readRecord(*this, index, [&](const T& record) { out.set(record.x, record.y, record.z); });
}

template <class T>
void RenIVertexData<T>::setPosition(std::uint16_t index, const MexPoint3d& position)
{
    writeRecord(*this, index, [&](T& record) {
        record.x = position.x();
        record.y = position.y();
        record.z = position.z();
    });
}

template <class T>
void RenIVertexData<T>::normal(std::uint16_t index, MexVec3& out) const
{
    if constexpr (hasNormal<T>)
        readRecord(*this, index, [&](const T& record) { out = normalOf(record); });
    else
        out = tlNormal();
}

// For RenITLVertex the index is ignored and the shared normal changes, for all records of all data
// of that kind.
template <class T>
void RenIVertexData<T>::setNormal(std::uint16_t index, const MexVec3& normal)
{
    if constexpr (hasNormal<T>)
        writeRecord(*this, index, [&](T& record) {
            record.nx = normal.x();
            record.ny = normal.y();
            record.nz = normal.z();
        });
    else
        tlNormal() = normal;
}

template <class T>
void RenIVertexData<T>::uv(std::uint16_t index, MexPoint2d& out) const
{
    readRecord(*this, index, [&](const T& record) { out.set(record.tu, record.tv); });
}

template <class T>
void RenIVertexData<T>::setUV(std::uint16_t index, const MexPoint2d& uv)
{
    writeRecord(*this, index, [&](T& record) {
        record.tu = uv.x();
        record.tv = uv.y();
    });
}

template <class T>
void RenIVertexData<T>::colour(std::uint16_t index, RenColour& out) const
{
    if constexpr (hasColour<T>)
        readRecord(*this, index,
                   [&](const T& record) { out = RenColour::fromD3DColour(colourOf(const_cast<T&>(record))); });
    else
        out = RenColour(1, 1, 1, 1);
}

// Kinds without a colour ignore the call, and colour() reports opaque white for them.
template <class T>
void RenIVertexData<T>::setColour(std::uint16_t index, const RenColour& colour)
{
    if constexpr (hasColour<T>)
        writeRecord(*this, index, [&](T& record) { colourOf(record) = colour.asD3DColourWithAlpha(1.0f); });
}

// Returns the index of the first record that matches, or appends a new one. Position may differ by
// the tolerance on each axis and normals need only be parallel, but uv must be exactly equal. The
// search is linear, so building a mesh this way slows down as it grows. NO_INDEX means that
// locking or appending failed.
template <class T>
std::uint16_t RenIVertexData<T>::findOrAddVertex(const MexPoint3d& position, const MexVec3& normal,
                                                 const MexPoint2d& uv)
{
    // One lock covers both search and append. With capacity 0 it holds nothing: the loop is
    // skipped and the append creates the buffer.
    WriteLock lock(*this);
    if (!lock.isLocked() && capacity() != 0)
        return NO_INDEX;
    for (std::uint16_t i = 0; lock.isLocked() && i < nVertices(); ++i)
    {
        const T& record = lock[i];
        if (withinTolerance(record.x, position.x()) && withinTolerance(record.y, position.y()) &&
            withinTolerance(record.z, position.z()) && parallel(normalOf(record), normal) && record.tu == uv.x() &&
            record.tv == uv.y())
            return i;
    }
    if (!lock.appendRecord(makeRecord<T>(position, normal, uv)))
        return NO_INDEX;
    return std::uint16_t(nVertices() - 1);
}

// Both ends of the range are inclusive. The box is left as it was when the data cannot be locked.
template <class T>
void RenIVertexData<T>::boundingBox(MexAlignedBox3d& box, std::uint16_t first, std::uint16_t last) const
{
    const ReadLock lock(*this);
    if (!lock.isLocked())
        return;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The inverted start makes the first record set both corners. A range without records passes
    // these infinities on to setCorners.
    float lo[3] = {inf, inf, inf};
    float hi[3] = {-inf, -inf, -inf};
    const std::uint32_t end = std::min<std::uint32_t>(last, lock.last());
    // The counter is wider than the indices, because a 16-bit one would wrap at 65535 and might
    // never pass end.
    for (std::uint32_t i = first; i <= end; ++i)
    {
        const T& record = lock[std::uint16_t(i)];
        const float p[3] = {record.x, record.y, record.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], p[axis]);
            hi[axis] = std::max(hi[axis], p[axis]);
        }
    }
    box.setCorners(MexPoint3d(lo[0], lo[1], lo[2]), MexPoint3d(hi[0], hi[1], hi[2]));
}

template <class T>
void RenIVertexData<T>::centroid(MexPoint3d& out, std::uint16_t first, std::uint16_t last) const
{
    const ReadLock lock(*this);
    // A reversed range or data that cannot be locked gives the origin, so out is set on every
    // path.
    if (!lock.isLocked() || last < first)
    {
        out.set(0, 0, 0);
        return;
    }
    float sum[3] = {0, 0, 0};
    const std::uint32_t end = std::min<std::uint32_t>(last, lock.last());
    for (std::uint32_t i = first; i <= end; ++i)
    {
        const T& record = lock[std::uint16_t(i)];
        sum[0] += record.x;
        sum[1] += record.y;
        sum[2] += record.z;
    }
    const float scale = 1.0f / float(std::uint32_t(last) - first + 1);
    out.set(sum[0] * scale, sum[1] * scale, sum[2] * scale);
}

// Lets code that knows only the base append records. The data stays locked until the returned
// appender is destroyed.
template <class T>
std::unique_ptr<RenIVertexDataBase::Appender> RenIVertexData<T>::newAppender()
{
    return std::make_unique<WriteLock>(*this);
}

template <class T>
const char* RenIVertexData<T>::perMostDerivedClassName() const
{
    return kindText<T>.className;
}

// The format depends on the type alone, so the work sits in selectFormatOf, which needs no data
// object.
template <class T>
void RenIVertexData<T>::selectFormat(RenIDevice& device) const
{
    selectFormatOf(device);
}

template <class T>
void RenIVertexData<T>::selectFormatOf(RenIDevice& device)
{
    device.setVertexShader(T::fvf);
    // Vertex colours count in lighting only when the source is colour 1, so the state has to
    // change along with the format when kinds alternate.
    checked(device.pStateManager()->setState(gfx::RenderState::diffuseMaterialSource, T::diffuseMaterialSource),
            kindText<T>.selectText);
}

// The member templates are defined in this file, so other files can link only to the kinds
// instantiated here. A new kind needs a line here, its KindText and a registerKind call.
template class RenIVertexData<RenIBasicVertex>;
template class RenIVertexData<RenIColouredVertex>;
template class RenIVertexData<RenITLVertex>;
template class RenIVertexData<RenIBlend1Vertex>;
template class RenIVertexData<RenIBlend2Vertex>;
template class RenIVertexData<RenIBlend4Vertex>;

namespace
{
template <class T>
void registerKind()
{
    using Data = RenIVertexData<T>;
    // Ties the class name to the functions that write, create and test objects of the kind.
    Persistence::instance().registerClass(kindText<T>.className, &perWriteFunctionOf<Data>,
                                          &perCreateFunctionOf<Data>, &perIsKindOf<Data>);
}
} // namespace

// Has to run before vertex data is saved or loaded by class name through Persistence.
void renRegisterVertexDataClasses()
{
    registerKind<RenIBasicVertex>();
    registerKind<RenIColouredVertex>();
    registerKind<RenITLVertex>();
    registerKind<RenIBlend1Vertex>();
    registerKind<RenIBlend2Vertex>();
    registerKind<RenIBlend4Vertex>();
}
