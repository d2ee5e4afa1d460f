#pragma once

// One texture drawn as an environment map on stage 0. Built at run time; not persistent.

#include "render/multitexture.hpp"

class RenMTEnvironmentMap : public RenMultiTexture
{
public:
    explicit RenMTEnvironmentMap(const RenTexture& texture);
    RenMTEnvironmentMap(const RenMTEnvironmentMap&) = default;

    Ptr clone() const override;
    void print(std::ostream& out) const override;
    // Gives the technique a serial: it then equals no other.
    void setStageTexture(std::uint32_t stage, const RenTexture& texture) override;
    const RenTexture& stageTexture(std::uint32_t) const override { return texture(); }
    bool canReplaceStageTexture(std::uint32_t) const override { return true; }
    std::uint32_t texturesUsed() const override { return texture().isNull() ? 0 : 1; }
    bool hasAlpha() const override { return texture().hasAlpha(); }
    bool isTranslucent() const override { return texture().isTranslucent(); }
    std::int32_t quality() const override { return 0; }
    const char* perMostDerivedClassName() const override { return "RenMTEnvironmentMap"; }
    const void* perMostDerivedAddress() const override { return this; }
    void applyStates(RenIDevice* pDevice, bool bilinear, bool withoutAlpha) const override;
};
