#pragma once

// Two stages: the main texture's alpha with the colour of a second texture (which may be an
// environment map). Built at run time; not persistent.

#include "render/multitexture.hpp"

class RenMTReplaceColour : public RenMultiTexture
{
public:
    RenMTReplaceColour(const RenTexture& texture, const RenTexture& colourTexture);
    RenMTReplaceColour(const RenMTReplaceColour&) = default;

    Ptr clone() const override;
    void print(std::ostream& out) const override;
    void setStageTexture(std::uint32_t stage, const RenTexture& texture) override;
    const RenTexture& stageTexture(std::uint32_t stage) const override;
    bool canReplaceStageTexture(std::uint32_t stage) const override { return stage == 0; }
    std::uint32_t texturesUsed() const override { return 2; }
    bool hasAlpha() const override;
    bool isTranslucent() const override;
    std::int32_t quality() const override { return 1; }
    const char* perMostDerivedClassName() const override { return "RenMTReplaceColour"; }
    const void* perMostDerivedAddress() const override { return this; }
    void applyStates(RenIDevice* pDevice, bool bilinear, bool withoutAlpha) const override;

    const RenTexture& colourTexture() const noexcept { return colourTexture_; }
    // The device (null for none) has the texture stages the technique needs.
    bool isSupportedBy(const RenDevice* pDevice) const;

private:
    RenTexture colourTexture_;
};
