#pragma once
// Vertex data: one graphics vertex buffer of records of one vertex kind, shared through
// CtlIntrusiveCountedPtr. All reads and writes of the buffer go through lock objects, which
// unlock at the latest when destroyed. Growth replaces the buffer (the contents are copied), so
// record addresses taken under a lock are invalid after any append.
//
// Counts are 16-bit: a data holds at most 65,535 records. Usage flags are the engine's own:
// 4 dynamic, 8 software processing, 16 write-only (1 and 2 carry no graphics usage).

#include "render/tolerance.hpp"
#include "render/vertex.hpp"

#include "containers/intrusivecountedptr.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <type_traits>

namespace platform::gfx
{
class VertexBuffer;
}

class MexAlignedBox3d;
class RenColour;
class RenIDevice;

class RenIVertexDataBase
{
public:
    enum UsageFlags : std::uint32_t
    {
        DYNAMIC = 4,
        SOFTWARE_PROCESSING = 8,
        WRITE_ONLY = 16
    };
    // What findOrAddVertex answers when it can give no index (a full data, a failed lock).
    static constexpr std::uint16_t NO_INDEX = 0xFFFF;
    static constexpr std::uint16_t MAX_RECORDS = 65535;

    // The common part of every lock: a range of records of one data, locked from construction
    // (by the kinds below) to destruction or unlock.
    class LockGuard
    {
    public:
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;
        virtual ~LockGuard();

        bool isLocked() const { return vertices_ != nullptr; }
        // The bytes of record i of the locked range; null when not locked.
        std::uint8_t* recordBytes(std::uint16_t i) const;
        std::uint16_t first() const { return first_; }
        std::uint16_t last() const { return last_; }
        std::uint32_t flags() const { return flags_; }
        void unlock();

    protected:
        LockGuard(RenIVertexDataBase& data, std::uint16_t count);
        void lock(std::uint32_t flags, std::uint16_t first, std::uint16_t last);
        void lockAll(std::uint32_t flags);
        // k more records, the buffer grown (and locked again) when they do not fit.
        void grow(std::uint16_t k);

        RenIVertexDataBase* vertexData_;
        std::uint8_t* vertices_ = nullptr;
        std::uint16_t count_;
        std::uint16_t first_ = 0;
        std::uint16_t last_ = 0;
        std::uint32_t flags_ = 0;
    };

    // The kind-independent face of a write lock (what newAppender gives).
    class Appender : public LockGuard
    {
    public:
        virtual bool appendVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv) = 0;
        // The record's bytes (the data's stride of them) after the last record: false, with
        // nothing written, when the data holds 65,535 records or the buffer cannot be locked.
        bool appendBytes(const void* record);

    protected:
        explicit Appender(RenIVertexDataBase& data);
    };

    RenIVertexDataBase(const RenIVertexDataBase& other);
    RenIVertexDataBase& operator=(const RenIVertexDataBase&) = delete;
    virtual ~RenIVertexDataBase();

    virtual RenIVertexDataBase* clone() const = 0;
    // A new data of the same kind and usage on the current device holding only the count records
    // from first (fewer when the data ends sooner), as its records 0 on.
    virtual RenIVertexDataBase* cloneRange(std::uint16_t first, std::uint16_t count) const = 0;
    virtual void print(std::ostream& out) const = 0;
    virtual void position(std::uint16_t index, MexVec3& out) const = 0;
    virtual void setPosition(std::uint16_t index, const MexPoint3d& position) = 0;
    virtual void normal(std::uint16_t index, MexVec3& out) const = 0;
    virtual void setNormal(std::uint16_t index, const MexVec3& normal) = 0;
    virtual void uv(std::uint16_t index, MexPoint2d& out) const = 0;
    virtual void setUV(std::uint16_t index, const MexPoint2d& uv) = 0;
    virtual void colour(std::uint16_t index, RenColour& out) const = 0;
    virtual void setColour(std::uint16_t index, const RenColour& colour) = 0;
    virtual std::uint16_t findOrAddVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv) = 0;
    // Records first to last inclusive; the box is left as it is when the buffer cannot be read.
    virtual void boundingBox(MexAlignedBox3d& box, std::uint16_t first, std::uint16_t last) const = 0;
    virtual void centroid(MexPoint3d& out, std::uint16_t first, std::uint16_t last) const = 0;
    virtual std::unique_ptr<Appender> newAppender() = 0;
    virtual const char* perMostDerivedClassName() const;
    virtual const void* perMostDerivedAddress() const;
    // Makes the device draw this kind: its vertex shader and diffuse material source.
    virtual void selectFormat(RenIDevice& device) const = 0;

    std::uint16_t nVertices() const { return nVertices_; }
    std::uint16_t capacity() const { return capacity_; }
    // The record count, the buffer untouched.
    void setVertexCount(std::uint16_t n) { nVertices_ = n; }
    std::uint32_t stride() const { return stride_; }
    std::uint32_t fvf() const { return fvf_; }
    std::uint32_t usageFlags() const { return usageFlags_; }
    bool isLocked() const { return isLocked_; }
    // Null when the data has no buffer.
    platform::gfx::VertexBuffer* vertexBuffer() const { return vertexBuffer_.get(); }

    // Room for at least n records: the capacity doubles, up to 65,535.
    void growTo(std::uint32_t n);
    void setSoftwareProcessing(bool on);
    // A new buffer of the capacity (the source's when 0) and flags, with the source's records.
    void copyFrom(const RenIVertexDataBase& source, std::uint16_t capacity, std::uint32_t flags);

    // Binds the buffer as stream 0 of the device.
    void setStreamSource(RenIDevice& device) const;

    // The intrusive count of CtlIntrusiveCountedPtr.
    void addReference() { ++refCount_; }
    std::uint32_t removeReference() { return --refCount_; }
    std::uint32_t referenceCount() const { return refCount_; }

    static const char* perClassName() { return "RenIVertexDataBase"; }
    friend void perWrite(PerOstream& out, const RenIVertexDataBase& data);
    friend void perRead(PerIstream& in, RenIVertexDataBase& data);

    friend std::ostream& operator<<(std::ostream& out, const RenIVertexDataBase& data);

protected:
    RenIVertexDataBase(RenIDevice* pDevice, std::uint16_t capacity, std::uint32_t stride, std::uint32_t fvf,
                       std::uint32_t usageFlags);
    // For reading: no buffer, flags 1.
    RenIVertexDataBase(std::uint32_t stride, std::uint32_t fvf);

private:
    // Creates a buffer of capacity_ records on the device; with lockIt, also locks all of it and
    // gives its bytes (null when either step failed).
    std::uint8_t* createBuffer(RenIDevice* pDevice, bool lockIt);

    std::uint32_t refCount_ = 0;
    bool isLocked_ = false;
    std::uint32_t stride_;
    std::uint32_t fvf_;
    std::uint16_t capacity_ = 0;
    std::uint16_t nVertices_ = 0;
    platform::gfx::Ref<platform::gfx::VertexBuffer> vertexBuffer_;
    std::uint32_t usageFlags_;
};

template <class T>
class RenIVertexData : public RenIVertexDataBase
{
public:
    using PerBase = RenIVertexDataBase;
    using Record = T;

    // Typed access to the records of a lock; the lock must hold (isLocked).
    class ReadLock : public LockGuard
    {
    public:
        explicit ReadLock(const RenIVertexData& data);
        const T& operator[](std::uint16_t i) const { return *reinterpret_cast<const T*>(recordBytes(i)); }
    };
    class RangeLock : public LockGuard
    {
    public:
        RangeLock(RenIVertexData& data, std::uint16_t first, std::uint16_t last);
        T& operator[](std::uint16_t i) const { return *reinterpret_cast<T*>(recordBytes(i)); }
    };
    // Appends records; no-overwrite locking on dynamic data.
    class WriteLock : public Appender
    {
    public:
        explicit WriteLock(RenIVertexData& data);
        bool appendRecord(const T& record) { return appendBytes(&record); }
        bool appendVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv) override;
        T& operator[](std::uint16_t i) const { return *reinterpret_cast<T*>(recordBytes(i)); }
    };
    // Rewrites every record; discarding on dynamic data. Coloured data only.
    class DiscardLock : public LockGuard
    {
    public:
        explicit DiscardLock(RenIVertexData& data)
            requires std::is_same_v<T, RenIColouredVertex>;
        T& operator[](std::uint16_t i) const { return *reinterpret_cast<T*>(recordBytes(i)); }
    };

    RenIVertexData(RenIDevice* pDevice, std::uint16_t capacity, std::uint32_t usageFlags);
    // Capacity the record count; every record appended in order.
    template <class Vector>
        requires requires(const Vector& v) { v.size(); v.begin(); }
    RenIVertexData(RenIDevice* pDevice, const Vector& records, std::uint32_t usageFlags)
        : RenIVertexData(pDevice, static_cast<std::uint16_t>(records.size() < MAX_RECORDS ? records.size() : MAX_RECORDS),
                         usageFlags)
    {
        WriteLock appender(*this);
        for (const T& record : records)
            appender.appendRecord(record);
    }
    explicit RenIVertexData(PerConstructor);
    RenIVertexData(const RenIVertexData& other) = default;

    RenIVertexData* clone() const override;
    RenIVertexData* cloneRange(std::uint16_t first, std::uint16_t count) const override;
    void print(std::ostream& out) const override;
    void position(std::uint16_t index, MexVec3& out) const override;
    void setPosition(std::uint16_t index, const MexPoint3d& position) override;
    void normal(std::uint16_t index, MexVec3& out) const override;
    void setNormal(std::uint16_t index, const MexVec3& normal) override;
    void uv(std::uint16_t index, MexPoint2d& out) const override;
    void setUV(std::uint16_t index, const MexPoint2d& uv) override;
    void colour(std::uint16_t index, RenColour& out) const override;
    void setColour(std::uint16_t index, const RenColour& colour) override;
    std::uint16_t findOrAddVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv) override;
    void boundingBox(MexAlignedBox3d& box, std::uint16_t first, std::uint16_t last) const override;
    void centroid(MexPoint3d& out, std::uint16_t first, std::uint16_t last) const override;
    std::unique_ptr<Appender> newAppender() override;
    const char* perMostDerivedClassName() const override;
    const void* perMostDerivedAddress() const override { return this; }
    void selectFormat(RenIDevice& device) const override;
    // The same for records of the kind that are not in a vertex data.
    static void selectFormatOf(RenIDevice& device);

    static const char* perClassName() { return "RenIVertexDataT"; }
    friend void perWrite(PerOstream& out, const RenIVertexData& data)
    {
        out << static_cast<const RenIVertexDataBase&>(data);
    }
    friend void perRead(PerIstream& in, RenIVertexData& data)
    {
        in >> static_cast<RenIVertexDataBase&>(data);
    }
};

using RenIBasicVertexData = RenIVertexData<RenIBasicVertex>;
using RenIColouredVertexData = RenIVertexData<RenIColouredVertex>;
using RenITLVertexData = RenIVertexData<RenITLVertex>;
using RenIBlend1VertexData = RenIVertexData<RenIBlend1Vertex>;
using RenIBlend2VertexData = RenIVertexData<RenIBlend2Vertex>;
using RenIBlend4VertexData = RenIVertexData<RenIBlend4Vertex>;

extern template class RenIVertexData<RenIBasicVertex>;
extern template class RenIVertexData<RenIColouredVertex>;
extern template class RenIVertexData<RenITLVertex>;
extern template class RenIVertexData<RenIBlend1Vertex>;
extern template class RenIVertexData<RenIBlend2Vertex>;
extern template class RenIVertexData<RenIBlend4Vertex>;

using RenIVertexDataPtr = CtlIntrusiveCountedPtr<RenIVertexDataBase>;

// The graphics usage of the engine's usage flags (dynamic, software processing, write-only).
std::uint32_t renD3DUsage(std::uint32_t usageFlags);

// The normal that every TL vertex data answers (TL records carry none); initially (0, 0, 0).
const MexVec3& renTLVertexNormal();
void renSetTLVertexNormal(const MexVec3& normal);

// Registers the six kinds with the persistence, so that vertex data behind a
// RenIVertexDataBase pointer can be read; in the order basic, coloured, TL, blend 1, 2, 4.
void renRegisterVertexDataClasses();
