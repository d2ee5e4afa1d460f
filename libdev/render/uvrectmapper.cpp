/*
 * Turns two boxes into a scale and an offset per axis, worked out once in the constructor.
 * Applying it copies the four numbers into a texture matrix, with the offsets in the third row.
 */
#include "render/uvrectmapper.hpp"

#include <ostream>

namespace gfx = platform::gfx;

RenUVRectMapper::RenUVRectMapper(const MexAlignedBox2d& source, const MexAlignedBox2d& destination)
{
    const MexPoint2d& s0 = source.minCorner();
    const MexPoint2d& s1 = source.maxCorner();
    const MexPoint2d& d0 = destination.minCorner();
    const MexPoint2d& d1 = destination.maxCorner();
    // The source box needs a nonzero width and height. Mapping u from 0.5..1 to 0..0.25 gives
    // scale 0.5 and offset -0.25, so 1 goes to 0.25.
    su_ = (d1.x() - d0.x()) / (s1.x() - s0.x());
    sv_ = (d1.y() - d0.y()) / (s1.y() - s0.y());
    tu_ = d0.x() - s0.x() * su_;
    tv_ = d0.y() - s0.y() * sv_;
}

void RenUVRectMapper::apply(RenIDevice* pDevice, std::uint32_t stage) const
{
    static gfx::Matrix matrix = gfx::Matrix::identity();
    matrix.m[0][0] = su_;
    matrix.m[1][1] = sv_;
    matrix.m[2][0] = tu_;
    matrix.m[2][1] = tv_;
    setStageMatrix(pDevice, stage, &matrix,
                   "UVRectMapper:77 pMgr->setState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
}

void RenUVRectMapper::print(std::ostream& out) const
{
    out << "UV rect mapping: scale (" << su_ << "," << sv_ << "), translation (" << tu_ << "," << tv_ << ")";
}

RenUVTransform::Ptr RenUVRectMapper::clone() const
{
    return Ptr(new RenUVRectMapper(*this));
}
