#pragma once

// Maps a rectangle of UV space onto another: a scale and an offset. Not persistent; written, it
// goes as its base class.

#include "maths/alignedbox2d.hpp"
#include "render/uvtransform.hpp"

class RenUVRectMapper : public RenUVTransform
{
public:
    RenUVRectMapper(const MexAlignedBox2d& source, const MexAlignedBox2d& destination);

    void apply(RenIDevice* pDevice, std::uint32_t stage) const override;
    void print(std::ostream& out) const override;
    Ptr clone() const override;
    const void* perMostDerivedAddress() const override { return this; }

    float uScale() const noexcept { return su_; }
    float vScale() const noexcept { return sv_; }
    float uOffset() const noexcept { return tu_; }
    float vOffset() const noexcept { return tv_; }

private:
    float su_;
    float sv_;
    float tu_;
    float tv_;
};
