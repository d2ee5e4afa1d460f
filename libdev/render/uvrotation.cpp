/*
 * Builds a texture matrix that turns coordinates about a centre. setAngle stores the sine and
 * cosine with the angle, so the three must change together; the centre enters only in matrix and
 * can be set before or after.
 */
#include "render/uvrotation.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

namespace gfx = platform::gfx;

void RenUVRotation::setAngle(MexRadians angle)
{
    angle_ = angle;
    cos_ = std::cos(angle.asScalar());
    sin_ = std::sin(angle.asScalar());
}

gfx::Matrix RenUVRotation::matrix() const
{
    const float cx = centre_.x();
    const float cy = centre_.y();
    gfx::Matrix m = gfx::Matrix::identity();
    m.m[0][0] = cos_;
    m.m[0][1] = sin_;
    m.m[1][0] = -sin_;
    m.m[1][1] = cos_;
    // This offset keeps the centre in place. At 90 degrees about (0.5, 0.5) it is (1, 0), and the
    // centre maps to (0.5, 0.5) again.
    m.m[2][0] = cx - cx * cos_ + cy * sin_;
    m.m[2][1] = cy - cx * sin_ - cy * cos_;
    return m;
}

void RenUVRotation::apply(RenIDevice* pDevice, std::uint32_t stage) const
{
    static gfx::Matrix shared = gfx::Matrix::identity();
    shared = matrix();
    setStageMatrix(pDevice, stage, &shared,
                   "uvRotation:64 pMgr->setState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
}

void RenUVRotation::print(std::ostream& out) const
{
    out << "UV roation of " << angle_.asScalar() * 180.0 / std::numbers::pi << " (degrees) upon centre " << centre_;
}

RenUVTransform::Ptr RenUVRotation::clone() const
{
    return Ptr(new RenUVRotation(*this));
}
