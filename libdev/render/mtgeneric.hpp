#pragma once

// The technique of a multi-texture file: any number of texture stages, each described by its
// block. Stage 0 draws the technique's main texture; "alphaoverride" decides the alpha kind
// instead of the stages' textures ("true": translucent alpha, anything else: none).

#include "containers/intrusivecountedptr.hpp"
#include "containers/vector.hpp"
#include "persistence/constructor.hpp"
#include "render/mtalternatives.hpp"
#include "render/multitexture.hpp"

#include <cstdint>

class RenITextureStage;
class UtlLineTokeniser;

class RenMTGeneric : public RenMultiTexture
{
public:
    using PerBase = RenMultiTexture;
    using Stages = ctl_vector<RenITextureStage*>;

    // Reads a "multitexture" block; the tokeniser is on the keyword line and is left on the
    // block's closing line.
    explicit RenMTGeneric(UtlLineTokeniser& tokeniser);
    // Stages copied, textures shared, the alternatives shared.
    RenMTGeneric(const RenMTGeneric& other);
    explicit RenMTGeneric(PerConstructor);
    ~RenMTGeneric() override;

    Ptr clone() const override;
    void print(std::ostream& out) const override;
    void setStageTexture(std::uint32_t stage, const RenTexture& texture) override;
    const RenTexture& stageTexture(std::uint32_t stage) const override;
    bool canReplaceStageTexture(std::uint32_t) const override { return true; }
    const RenTexture& animationTexture(std::uint32_t stage) const override;
    std::uint32_t texturesUsed() const override { return texturedStages_; }
    bool hasAlpha() const override;
    bool isTranslucent() const override;
    // The best of the alternatives it was chosen from, for this device.
    Ptr afterPersistentLoad(RenDevice* pDevice) override;
    std::int32_t quality() const override { return quality_; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void applyStates(RenIDevice* pDevice, bool bilinear, bool withoutAlpha) const override;

    const Stages& stages() const noexcept { return stages_; }
    const CtlIntrusiveCountedPtr<RenIMTAlternatives>& alternativesPtr() const noexcept { return alternatives_; }
    void setAlternatives(const CtlIntrusiveCountedPtr<RenIMTAlternatives>& alternatives) { alternatives_ = alternatives; }
    std::int32_t alphaOverride() const noexcept { return alphaOverride_; }

    static const char* perClassName() { return "RenMTGeneric"; }
    friend void perWrite(PerOstream& out, const RenMTGeneric& technique);
    friend void perRead(PerIstream& in, RenMTGeneric& technique);

private:
    void deleteStages();
    // Stage count, textured count, alpha flags and the main texture from the stages.
    void summariseStages();

    Stages stages_;
    CtlIntrusiveCountedPtr<RenIMTAlternatives> alternatives_;
    bool anyStageHasAlpha_ = false;
    bool anyStageTranslucent_ = false;
    std::int32_t alphaOverride_ = 0;
    std::uint32_t texturedStages_ = 0;
    std::int32_t quality_ = 0;
};
