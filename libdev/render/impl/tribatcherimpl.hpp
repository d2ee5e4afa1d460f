#pragma once
// The batcher's state: the two dynamic buffers, their pools and the batches.

#include "render/impl/tribatch.hpp"
#include "render/vertex.hpp"

#include "containers/pvector.hpp"
#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <span>

namespace platform::gfx
{
class IndexBuffer;
class VertexBuffer;
}

class RenTriBatcherImpl
{
public:
    explicit RenTriBatcherImpl(RenIDevice* pOwner);
    ~RenTriBatcherImpl();

    void addGroup(std::span<const RenIBasicVertex> vertices, std::span<const std::uint16_t> indices,
                  const platform::gfx::Matrix& world, const RenMaterial& material, bool withGlobalTexture);
    void flush();
    void setAlphaMode(bool on);
    bool alphaMode() const { return alphaMode_; }

    const ctl_pvector<RenTriBatch>& drawList() const { return drawList_; }
    // The batches made for the caller's material (null when none); they hold it prelit.
    const ctl_pvector<RenTriBatch>* batchesOf(const RenMaterial& material) const;

    static constexpr std::uint32_t maxVertices_ = 65000;
    static constexpr std::uint32_t maxIndices_ = 65000;

private:
    void drawAtOnce(std::span<const RenIBasicVertex> vertices, std::span<const std::uint16_t> indices,
                    const platform::gfx::Matrix& world, const RenMaterial& material, bool withGlobalTexture);
    // The first batch of the caller's material that equals the key.
    RenTriBatch* lookup(const RenMaterial& material);
    bool lockBuffers();
    void writeVertices(RenTriBatch& batch, std::span<const RenIBasicVertex> vertices,
                       const platform::gfx::Matrix& world);

    RenIDevice* pOwner_;
    platform::gfx::Ref<platform::gfx::VertexBuffer> pVertexBuffer_;
    platform::gfx::Ref<platform::gfx::IndexBuffer> pIndexBuffer_;
    std::unique_ptr<RenTriBatchPool> vertexPool_;
    std::unique_ptr<RenTriBatchPool> indexPool_;
    bool alphaMode_ = false;
    bool isLocked_ = false;
    std::map<RenMaterial, ctl_pvector<RenTriBatch>> batchesByMaterial_;
    ctl_pvector<RenTriBatch> drawList_;
    platform::gfx::Matrix identity_ = platform::gfx::Matrix::identity();
    // What a new piece is matched against.
    RenTriBatch key_;
};
