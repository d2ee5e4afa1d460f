#pragma once

// What every camera-facing polygon shares: a position (held by the derived class), an optional
// depth offset that moves it along the line of sight without moving it on the screen, and the
// implementation object that holds its material, vertices and UVs and draws it.

#include "render/vertex.hpp"

#include "containers/vector.hpp"
#include "platform/gfx/types.hpp"

#include <cstdint>

class MexPoint2d;
class MexPoint3d;
class RenCamera;
class RenMaterial;
class RenTTFImpl;

class RenIFacingPolygon
{
public:
    virtual ~RenIFacingPolygon();

    // The polygon's world matrix for the camera.
    virtual void faceTransform(const RenCamera& camera, platform::gfx::Matrix& out) const = 0;
    // The vertex positions in the polygon's own frame.
    virtual void computeVertices(ctl_vector<RenIBasicVertex>& vertices) const = 0;

    const MexPoint3d& facingPosition() const { return *pPosition_; }

    float depthOffset() const { return depthOffset_; }
    // Offsets within 0.001 of zero count as none.
    void setDepthOffset(float offset);
    bool hasDepthOffset() const { return hasDepthOffset_ != 0; }

    bool isChanged() const { return changed_ != 0; }
    void markChanged() { changed_ = 1; }
    void clearChanged() { changed_ = 0; }

    RenTTFImpl& impl() { return *pImpl_; }
    const RenTTFImpl& impl() const { return *pImpl_; }

    // The implementation's UVs, material and visibility.
    const MexPoint2d& vertexUV(std::uint16_t index) const;
    void setVertexUV(std::uint16_t index, const MexPoint2d& uv);
    const RenMaterial& material() const;
    void setMaterial(const RenMaterial& material);
    bool isVisible() const;
    void setVisible(bool visible);

protected:
    // The implementation is made by the derived class once it knows its vertex count.
    explicit RenIFacingPolygon(const MexPoint3d* pPosition);
    // Copies the depth offset and flags; the derived class copies the implementation.
    RenIFacingPolygon(const RenIFacingPolygon& other, const MexPoint3d* pPosition);
    RenIFacingPolygon(const RenIFacingPolygon&) = delete;
    RenIFacingPolygon& operator=(const RenIFacingPolygon&) = delete;

    void setImpl(RenTTFImpl* pImpl);
    bool hasImpl() const { return pImpl_ != nullptr; }

private:
    float depthOffset_ = 0.0f;
    const MexPoint3d* pPosition_;
    std::uint8_t changed_ = 1;
    std::uint8_t hasDepthOffset_ = 0;
    RenTTFImpl* pImpl_ = nullptr;
};
