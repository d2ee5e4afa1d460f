/*
 * Shifts texture coordinates by a stored offset, sent as the third row of a texture matrix. The
 * constructor and setTranslation share one reduction of the value, and persistence puts the base
 * part before the offset.
 */
#include "render/uvtranslation.hpp"

#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

namespace gfx = platform::gfx;

RenUVTranslation::RenUVTranslation(const MexVec2& translation)
{
    setTranslation(translation);
}

void RenUVTranslation::setTranslation(const MexVec2& v)
{
    // Dropping whole hundreds leaves a repeating texture looking the same and saves float
    // precision for the fraction: 250.5 becomes 50.5 and -130 becomes -30.
    translation_ = MexVec2(std::fmod(v.x(), 100.0f), std::fmod(v.y(), 100.0f));
}

void RenUVTranslation::apply(RenIDevice* pDevice, std::uint32_t stage) const
{
    static gfx::Matrix matrix = gfx::Matrix::identity();
    matrix.m[2][0] = translation_.x();
    matrix.m[2][1] = translation_.y();
    setStageMatrix(pDevice, stage, &matrix,
                   "Uvtrans:54 pMgr->setState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
}

void RenUVTranslation::print(std::ostream& out) const
{
    out << "UV translation of " << translation_;
}

RenUVTransform::Ptr RenUVTranslation::clone() const
{
    return Ptr(new RenUVTranslation(*this));
}

void perWrite(PerOstream& out, const RenUVTranslation& transform)
{
    out << static_cast<const RenUVTransform&>(transform);
    out << transform.translation_;
}

// Fills translation_ directly, without the reduction in setTranslation.
void perRead(PerIstream& in, RenUVTranslation& transform)
{
    in >> static_cast<RenUVTransform&>(transform);
    in >> transform.translation_;
}
