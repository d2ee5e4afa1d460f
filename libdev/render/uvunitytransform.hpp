/*
 * Declares the transform that leaves coordinates alone. It passes true to the base as its identity
 * flag, which lets applyToStage skip the virtual call when a technique has one stage.
 */
#pragma once

// No change of texture coordinates: the stages' texture transforms are switched off.

#include "persistence/constructor.hpp"
#include "render/uvtransform.hpp"

class RenUVUnityTransform : public RenUVTransform
{
public:
    using PerBase = RenUVTransform;

    RenUVUnityTransform() : RenUVTransform(true) {}
    // Sets the flag as the default constructor does; perRead later replaces it with the stored
    // one.
    explicit RenUVUnityTransform(PerConstructor) : RenUVTransform(true) {}

    void apply(RenIDevice* pDevice, std::uint32_t stage) const override;
    void print(std::ostream& out) const override;
    Ptr clone() const override;
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    static const char* perClassName() { return "RenUVUnityTransform"; }
    friend void perWrite(PerOstream& out, const RenUVUnityTransform& transform);
    friend void perRead(PerIstream& in, RenUVUnityTransform& transform);
};
