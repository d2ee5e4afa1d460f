#pragma once

// Spherical environment coordinates from the camera-space normals; no texture transform.
// Not persistent.

#include "render/uvtransform.hpp"

class RenUVSphericalEnvMap : public RenUVTransform
{
public:
    // The value is kept with the transform and not used by it.
    explicit RenUVSphericalEnvMap(double value = 0.0) : value_(value) {}

    void apply(RenIDevice* pDevice, std::uint32_t stage) const override;
    void print(std::ostream& out) const override;
    Ptr clone() const override;
    const char* perMostDerivedClassName() const override { return "RenUVSphericalEnvMap"; }
    const void* perMostDerivedAddress() const override { return this; }

    double value() const noexcept { return value_; }

private:
    double value_;
};
