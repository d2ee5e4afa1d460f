#include "render/facingpolygon.hpp"

#include "render/impl/ttfimpl.hpp"

#include "maths/point3d.hpp"

RenIFacingPolygon::RenIFacingPolygon(const MexPoint3d* pPosition) : pPosition_(pPosition)
{
}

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
    hasDepthOffset_ = (offset > 0.001f || offset < -0.001f) ? 1 : 0;
}

void RenIFacingPolygon::setImpl(RenTTFImpl* pImpl)
{
    delete pImpl_;
    pImpl_ = pImpl;
}
