#pragma once
// W4dSimpleNonUniformScalePlan: from one non-uniform scale to another over the duration. Made by
// reading a stored plan and as the transformed copy of another.

#include "render/scale.hpp"
#include "world/scaleplan.hpp"

class W4dSimpleNonUniformScalePlan : public W4dScalePlan
{
public:
    using PerBase = W4dScalePlan;

    W4dSimpleNonUniformScalePlan(const RenScale& startScale, const RenScale& endScale, const double& duration);
    explicit W4dSimpleNonUniformScalePlan(PerConstructor);

    bool isNonUniform() const override { return true; }
    void scale(const double& localTime, RenScale* pScale) const override;
    W4dScalePlan* transformedCopy(const MexTransform3d& transform) const override;

    static const char* perClassName() { return "W4dSimpleNonUniformScalePlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dSimpleNonUniformScalePlan&);
    friend void perRead(PerIstream&, W4dSimpleNonUniformScalePlan&);

private:
    RenScale startScale_;
    RenScale endScale_;
};
