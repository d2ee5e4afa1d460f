/*
 * Turns a camera-facing polygon into triangles for the device's batcher. The owner polygon
 * computes the local vertices and the matrix that faces the camera, while the vertex records and
 * UVs are kept here between draws. A UV edit only marks the UVs as changed; the next render that
 * finds a camera copies them into the records. A draw goes through vertices, facing matrix, depth
 * shift, UVs and batcher, in that order.
 */
#include "render/impl/ttfimpl.hpp"

#include "render/facingpolygon.hpp"
#include "render/impl/devicei.hpp"
#include "render/lightmanager.hpp"
#include "render/tribatcher.hpp"

#include "render/camera.hpp"
#include "render/impl/viewportmanager.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <cmath>
#include <span>

#include <ostream>

RenTTFImpl::RenTTFImpl(RenIFacingPolygon* pOwner, std::uint16_t nVertices, const Indices* pIndices)
    : pOwner_(pOwner), pIndices_(pIndices)
{
    const RenIBasicVertex start(MexPoint3d(0, 0, 0), MexVec3(0, 0, 1), MexPoint2d(0, 0));
    vertices_.reserve(nVertices);
    uvs_.reserve(nVertices);
    for (std::uint16_t i = 0; i < nVertices; ++i)
    {
        vertices_.push_back(start);
        uvs_.push_back(MexPoint2d(0, 0));
    }
}

// Both copies point at one index list, which neither deletes, so it has to outlive them.
RenTTFImpl::RenTTFImpl(const RenTTFImpl& other, RenIFacingPolygon* pOwner)
    : RenIDeferrableRenderable(other), pOwner_(pOwner), vertices_(other.vertices_), pIndices_(other.pIndices_),
      uvs_(other.uvs_), visible_(other.visible_), uvsChanged_(other.uvsChanged_)
{
}

RenTTFImpl::~RenTTFImpl() = default;

void RenTTFImpl::setUV(std::uint16_t index, const MexPoint2d& uv)
{
    uvs_[index] = uv;
    uvsChanged_ = 1;
}

void RenTTFImpl::print(std::ostream& out) const
{
    out << "TTFImpl nVtx=" << nVertices() << " " << material_ << "\n";
}

std::ostream& operator<<(std::ostream& out, const RenTTFImpl& impl)
{
    impl.print(out);
    return out;
}

void RenTTFImpl::prepareLighting(RenIDevice* pDevice)
{
    RenLightManager& lights = pDevice->lightManager();
    if (!lights.isFlatMode())
        lights.ensureFlatLighting();
}

float RenTTFImpl::depth(RenIDevice* pDevice) const
{
    const MexPoint3d& p = pOwner_->facingPosition();
    return pDevice->depthOf(p.x(), p.y(), p.z()) + pOwner_->depthOffset();
}

void RenTTFImpl::render(RenIDevice* pDevice, const RenMaterial& material, bool withGlobalTexture)
{
    // With a depth offset the records are shifted in place further down, so each draw has to start
    // from fresh local positions or the shifts would add up.
    if (pOwner_->isChanged() || pOwner_->hasDepthOffset())
    {
        pOwner_->computeVertices(vertices_);
        pOwner_->clearChanged();
    }
    const RenCamera* pCamera = pDevice->viewportManager().camera();
    if (!pCamera)
        return;
    platform::gfx::Matrix world;
    pOwner_->faceTransform(*pCamera, world);

    if (pOwner_->hasDepthOffset())
    {
        // Along the line of sight through the origin, by the offset in local depth; a line of
        // sight without depth (the camera level with the origin) cannot carry the offset.
        MexTransform3d frame;
        frame.setFromMatrix4x4(&world.m[0][0]);
        MexPoint3d eye = pCamera->transform().position();
        // Moves the camera position into the polygon's local frame, so that its negation runs from
        // the camera to the local origin.
        frame.transformInverse(eye);
        MexVec3 sight(-eye.x(), -eye.y(), -eye.z());
        sight.normalise();
        if (std::fabs(sight.z()) > 1e-6f)
        {
            // Dividing by the z of the unit vector makes the shift's own z equal the offset: sight
            // (0.6, 0, 0.8) with offset 2 gives (1.5, 0, 2).
            const MexVec3 shift = sight * (pOwner_->depthOffset() / sight.z());
            for (RenIBasicVertex& vertex : vertices_)
            {
                vertex.x += shift.x();
                vertex.y += shift.y();
                vertex.z += shift.z();
            }
        }
    }

    if (uvsChanged_)
    {
        for (std::size_t i = 0; i < uvs_.size(); ++i)
        {
            vertices_[i].tu = uvs_[i].x();
            vertices_[i].tv = uvs_[i].y();
        }
        uvsChanged_ = 0;
    }

    pDevice->triBatcher().addGroup(std::span<const RenIBasicVertex>(vertices_.data(), vertices_.size()),
                                   std::span<const std::uint16_t>(pIndices_->data(), pIndices_->size()), world,
                                   material, withGlobalTexture);
}
