#pragma once
// Triangle groups: indexed triangles of one vertex data drawn with one material, through an
// index buffer of 16-bit indices. RenITriList is the static, persistent kind that meshes keep;
// the dynamic kinds are refilled every frame (the GUI, the screen overlay). Groups made for one
// frame go to renFrameEndGroups, which deletes them after the frame.

#include "render/deferrable.hpp"
#include "render/vertex.hpp"

#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "persistence/constructor.hpp"
#include "persistence/persistence.hpp"
#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <span>

namespace platform::gfx
{
class IndexBuffer;
}

class RenIMatBody;
class RenIVertexDataBase;
template <class T>
class RenIVertexData;

// What a group draws: its vertex data, primitive type and triangle count.
struct RenIDrawRecord
{
    RenIVertexDataBase* pVertexData = nullptr;
    platform::gfx::PrimitiveType primitiveType = platform::gfx::PrimitiveType::triangleList;
    std::uint32_t triangleCount = 0;
};

class RenITriGroup : public RenIDeferrableRenderable
{
public:
    // Writes a group's indices: the buffer is locked from construction to finish. Triangles
    // offered while the buffer cannot be locked are dropped (addTriangle answers false).
    class Builder
    {
    public:
        // With reset, the group's indices start again (a dynamic group discards its buffer).
        // n: the expected number of triangles (0: the group's own count, else its room).
        Builder(RenITriGroup& group, bool reset, std::uint32_t n = 0);
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        bool addTriangle(std::uint16_t i0, std::uint16_t i1, std::uint16_t i2);
        // The three indices of triangle i.
        void triangle(std::uint32_t i, std::uint16_t* pIndices) const;
        // Sets the vertex range and centre of the group and unlocks its buffer.
        void finish();
        bool isLocked() const { return indices_ != nullptr; }
        std::uint32_t nTrianglesHint() const { return nTrianglesHint_; }

    private:
        void lock();
        void unlock();

        RenITriGroup* group_;
        std::uint16_t* indices_ = nullptr;
        std::uint32_t nTrianglesHint_;
        std::uint32_t dwLockFlags_ = 0;
    };

    ~RenITriGroup() override;

    void render(RenIDevice* pDevice, const RenMaterial& material, bool withGlobalTexture) override;
    void prepareLighting(RenIDevice* pDevice) override;
    float depth(RenIDevice* pDevice) const override;
    virtual std::uint32_t nTriangles() const = 0;
    virtual std::uint16_t minIndex() const { return minIx_; }
    virtual RenIVertexDataBase* vertexData() const = 0;
    virtual platform::gfx::PrimitiveType primitiveType() const { return platform::gfx::PrimitiveType::triangleList; }
    virtual void drawRecord(RenIDrawRecord& out) const = 0;
    virtual void resetIndices();

    // Room for at least n indices (the room doubles).
    void growTo(std::uint32_t n);
    void setSoftwareProcessing(bool on);
    bool lightingFlag() const { return lightingFlag_; }
    void setLightingFlag(bool on) { lightingFlag_ = on; }
    bool backFaceCulled() const { return backFaceCulled_; }
    void setBackFaceCulled(bool on) { backFaceCulled_ = on; }
    // Per triangle: 3, then its three indices; and the group's material once per triangle.
    void appendTo(ctl_vector<std::uint32_t>& faces, ctl_vector<RenMaterial>& materials) const;

    std::uint16_t maxIndex() const { return maxIx_; }
    std::uint16_t nVertices() const { return nVertices_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t nIndices() const { return nIndices_; }
    std::uint32_t usageFlags() const { return usageFlags_; }
    const MexPoint3d& centre() const { return centre_; }
    platform::gfx::IndexBuffer* indexBuffer() const { return indexBuffer_.get(); }

protected:
    RenITriGroup(const RenMaterial& material, std::uint32_t capacity, std::uint32_t usageFlags);
    // For reading: no buffer, flags 1.
    RenITriGroup();

    // Creates a buffer of capacity_ indices on the current device.
    void createBuffer();
    std::uint32_t byteSize() const { return 2 * capacity_; }
    void copyFrom(const RenITriGroup& source, std::uint32_t capacity, std::uint32_t flags);
    void printMaterial(std::ostream& out) const;

    platform::gfx::Ref<platform::gfx::IndexBuffer> indexBuffer_;
    std::uint16_t maxIx_ = 0;
    std::uint16_t minIx_ = 0xFFFF;
    std::uint16_t nVertices_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t nIndices_ = 0;
    bool backFaceCulled_ = true;
    bool lightingFlag_ = true;
    std::uint32_t usageFlags_ = 1;
    MexPoint3d centre_;
};

// The static group of a mesh: persistent; draws from a vertex data that the mesh holds.
class RenITriList : public RenITriGroup
{
public:
    // Room for n triangles.
    RenITriList(RenIVertexDataBase* pVertexData, const RenMaterial& material, std::uint32_t usageFlags,
                std::uint32_t nTriangles);
    explicit RenITriList(PerConstructor);

    void print(std::ostream& out) const override;
    std::uint32_t nTriangles() const override { return nIndices_ / 3; }
    RenIVertexDataBase* vertexData() const override { return vertexData_; }
    void drawRecord(RenIDrawRecord& out) const override;

    static const char* perClassName() { return "RenITriList"; }
    friend void perWrite(PerOstream& out, const RenITriList& group);
    friend void perRead(PerIstream& in, RenITriList& group);

private:
    RenIVertexDataBase* vertexData_ = nullptr;
};

// A group refilled every frame: dynamic buffer, default material.
class RenIDynamicTriGroup : public RenITriGroup
{
public:
    void print(std::ostream& out) const override;
    std::uint32_t nTriangles() const override { return nTriangles_; }
    void resetIndices() override;
    // The indices, three a triangle, in place of the group's.
    void fill(std::span<const std::uint16_t> indices);

protected:
    // Room for size indices.
    RenIDynamicTriGroup(RenIVertexDataBase* pVertexData, std::uint32_t size);

    RenIVertexDataBase* vertexData_;
    std::uint32_t size_;
    std::uint32_t nTriangles_ = 0;
};

// A dynamic group with coloured vertices of its own.
class RenIColouredTriGroup : public RenIDynamicTriGroup
{
public:
    // Room for n vertices (n default records to begin with) and size indices.
    RenIColouredTriGroup(std::uint16_t nVertices, std::uint32_t size);
    ~RenIColouredTriGroup() override;

    float depth(RenIDevice* pDevice) const override;
    RenIVertexDataBase* vertexData() const override;
    void drawRecord(RenIDrawRecord& out) const override;

    // The first count records (at most the group's vertex count) in place of its own; the
    // group's position becomes the first one's.
    void setVertices(const RenIColouredVertex* pRecords, std::uint16_t count);
    void setQuad(const RenIColouredVertex* pRecords, std::uint16_t count, std::span<const std::uint16_t> indices);
    const MexPoint3d& position() const { return position_; }

private:
    std::uint16_t nOwnVertices_;
    std::unique_ptr<RenIVertexData<RenIColouredVertex>> ownVertices_;
    MexPoint3d position_;
};

// The dynamic groups made for one frame, deleted at its end.
class RenFrameEndGroups
{
public:
    static RenFrameEndGroups& instance();
    // The list owns the group from now on.
    void add(RenIDynamicTriGroup* pGroup);
    void deleteAll();
    std::size_t size() const { return groups_.size(); }

private:
    RenFrameEndGroups();
    ~RenFrameEndGroups();
    ctl_pvector<RenIDynamicTriGroup> groups_;
};

inline RenFrameEndGroups& renFrameEndGroups()
{
    return RenFrameEndGroups::instance();
}

// The passes of a material: pass 0 applies the body, later passes blend over it with the
// depth test on equal where the body or the device alpha factor makes it translucent. The
// draw is called once per pass.
void renMultiPassDraw(RenIDevice* pDevice, const RenIMatBody& body, bool withGlobalTexture,
                      const std::function<void()>& draw);
