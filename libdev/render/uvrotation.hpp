#pragma once

// Rotates texture coordinates by an angle about a centre in UV space. Not persistent.

#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "render/uvtransform.hpp"

class RenUVRotation : public RenUVTransform
{
public:
    RenUVRotation() = default;

    void apply(RenIDevice* pDevice, std::uint32_t stage) const override;
    void print(std::ostream& out) const override;
    Ptr clone() const override;
    const char* perMostDerivedClassName() const override { return "RenUVRotation"; }
    const void* perMostDerivedAddress() const override { return this; }

    void setAngle(MexRadians angle);
    void setCentre(const MexPoint2d& centre) { centre_ = centre; }
    MexRadians angle() const noexcept { return angle_; }
    const MexPoint2d& centre() const noexcept { return centre_; }
    // The matrix apply sends for the current values.
    platform::gfx::Matrix matrix() const;

private:
    MexPoint2d centre_ = MexPoint2d(0, 0);
    MexRadians angle_ = 0.0f;
    float cos_ = 1.0f;
    float sin_ = 0.0f;
};
