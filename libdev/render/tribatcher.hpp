#pragma once
// The triangle batcher: small pieces of geometry (a few vertices with their own world matrix)
// are transformed on the processor into one large dynamic vertex buffer and one index buffer,
// grouped into batches by material and render state, and drawn one call per batch at the next
// flush. Pieces it cannot take (multi-pass materials, multi-stage texture effects, no room
// left) are drawn at once from the caller's memory. In alpha mode a piece joins only the last
// batch, so the order of the alpha-sorted list holds.

#include "render/vertex.hpp"

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>

class RenIDevice;
class RenMaterial;
class RenTriBatcherImpl;

class RenTriBatcher
{
public:
    explicit RenTriBatcher(RenIDevice* pDevice);
    ~RenTriBatcher();
    RenTriBatcher(const RenTriBatcher&) = delete;
    RenTriBatcher& operator=(const RenTriBatcher&) = delete;

    // Three indices a triangle, into the vertices.
    void addGroup(std::span<const RenIBasicVertex> vertices, std::span<const std::uint16_t> indices,
                  const platform::gfx::Matrix& world, const RenMaterial& material, bool withGlobalTexture);
    void flush();
    // On also flushes.
    void setAlphaMode(bool on);
    bool alphaMode() const;

    RenTriBatcherImpl& impl() { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const RenTriBatcher& batcher);

private:
    std::unique_ptr<RenTriBatcherImpl> pImpl_;
};
