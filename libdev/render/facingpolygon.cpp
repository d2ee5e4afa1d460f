/*
 * Base part of the camera-facing polygons: it owns the implementation object and passes UV,
 * material and visibility calls on to it. Those calls use pImpl_ unchecked, so the derived class
 * must call setImpl before any of them.
 */
#include "render/facingpolygon.hpp"

#include "render/impl/ttfimpl.hpp"

#include "maths/point3d.hpp"

RenIFacingPolygon::RenIFacingPolygon(const MexPoint3d* pPosition) : pPosition_(pPosition)
{
}

// Takes the new object's own position, since the other's pointer would tie the copy to the other
// polygon. pImpl_ stays null here.
RenIFacingPolygon::RenIFacingPolygon(const RenIFacingPolygon& other, const MexPoint3d* pPosition)
    : depthOffset_(other.depthOffset_), pPosition_(pPosition), changed_(other.changed_),
      hasDepthOffset_(other.hasDepthOffset_)
{
}

RenIFacingPolygon::~RenIFacingPolygon()
{
    delete pImpl_;
}

void RenIFacingPolygon::setDepthOffset(float offset)
{
    depthOffset_ = offset;
    // An offset of 0.0005 is stored but leaves the flag at 0; 0.002 sets it.
    hasDepthOffset_ = (offset > 0.001f || offset < -0.001f) ? 1 : 0;
}

void RenIFacingPolygon::setImpl(RenTTFImpl* pImpl)
{
    // The old implementation is deleted first, so the pointer passed in must not be the one
    // already held.
    delete pImpl_;
    pImpl_ = pImpl;
}

const MexPoint2d& RenIFacingPolygon::vertexUV(std::uint16_t index) const
{
    return impl().uv(index);
}

void RenIFacingPolygon::setVertexUV(std::uint16_t index, const MexPoint2d& uv)
{
    impl().setUV(index, uv);
}

const RenMaterial& RenIFacingPolygon::material() const
{
    return impl().material();
}

void RenIFacingPolygon::setMaterial(const RenMaterial& material)
{
    impl().setMaterial(material);
}

bool RenIFacingPolygon::isVisible() const
{
    return impl().isVisible();
}

void RenIFacingPolygon::setVisible(bool visible)
{
    impl().setVisible(visible);
}
