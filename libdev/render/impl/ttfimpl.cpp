#include "render/impl/ttfimpl.hpp"

#include "render/facingpolygon.hpp"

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

RenTTFImpl::RenTTFImpl(const RenTTFImpl& other, RenIFacingPolygon* pOwner)
    : material_(other.material_), pOwner_(pOwner), vertices_(other.vertices_), pIndices_(other.pIndices_),
      uvs_(other.uvs_), visible_(other.visible_), uvsChanged_(other.uvsChanged_)
{
}

RenTTFImpl::~RenTTFImpl() = default;

void RenTTFImpl::setUV(std::uint16_t index, const MexPoint2d& uv)
{
    uvs_[index] = uv;
    uvsChanged_ = 1;
}

std::ostream& operator<<(std::ostream& out, const RenTTFImpl& impl)
{
    return out << "TTFImpl nVtx=" << impl.nVertices() << " " << impl.material_ << "\n";
}
