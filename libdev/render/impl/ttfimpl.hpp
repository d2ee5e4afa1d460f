#pragma once

// The drawing side of a camera-facing polygon: its material, its vertex records and UVs, its
// triangle list (shared by all polygons of a kind), and whether it is visible. Drawing goes
// through the deferrable render entry, so translucent polygons join the alpha-sorted list.

#include "render/deferrable.hpp"
#include "render/material.hpp"
#include "render/vertex.hpp"

#include "containers/vector.hpp"
#include "maths/point2d.hpp"

#include <cstdint>
#include <iosfwd>

class RenIDevice;
class RenIFacingPolygon;

class RenTTFImpl : public RenIDeferrableRenderable
{
public:
    using Indices = ctl_vector<std::uint16_t>;

    RenTTFImpl(RenIFacingPolygon* pOwner, std::uint16_t nVertices, const Indices* pIndices);
    // A deep copy for another owner: vertices, UVs and flags copied, material and index list shared.
    RenTTFImpl(const RenTTFImpl& other, RenIFacingPolygon* pOwner);
    RenTTFImpl(const RenTTFImpl&) = delete;
    RenTTFImpl& operator=(const RenTTFImpl&) = delete;
    ~RenTTFImpl() override;

    void print(std::ostream& out) const override;
    // Recomputes the vertices when the polygon changed (every time with a depth offset), faces
    // the camera, and hands the triangles to the device's batcher.
    void render(RenIDevice* pDevice, const RenMaterial& material, bool withGlobalTexture) override;
    // Flat lighting.
    void prepareLighting(RenIDevice* pDevice) override;
    // The camera-space depth of the polygon's position plus its depth offset.
    float depth(RenIDevice* pDevice) const override;

    void setMaterial(const RenMaterial& material) { material_ = material; }

    std::uint16_t nVertices() const { return static_cast<std::uint16_t>(uvs_.size()); }
    const MexPoint2d& uv(std::uint16_t index) const { return uvs_[index]; }
    void setUV(std::uint16_t index, const MexPoint2d& uv);
    bool isVisible() const { return visible_ != 0; }
    void setVisible(bool visible) { visible_ = visible ? 1 : 0; }
    bool uvsChanged() const { return uvsChanged_ != 0; }

    const ctl_vector<RenIBasicVertex>& vertices() const { return vertices_; }
    const Indices& indices() const { return *pIndices_; }
    // The list of another kind, for a polygon that learns its vertex count when it is read.
    void setIndices(const Indices* pIndices) { pIndices_ = pIndices; }

    friend std::ostream& operator<<(std::ostream& out, const RenTTFImpl& impl);

private:
    RenIFacingPolygon* pOwner_;
    ctl_vector<RenIBasicVertex> vertices_;
    const Indices* pIndices_;
    ctl_vector<MexPoint2d> uvs_;
    std::uint8_t visible_ = 1;
    std::uint8_t uvsChanged_ = 1;
};
