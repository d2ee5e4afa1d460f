/*
 * Declares the technique for a single texture, which is kept in the base class: the stage methods
 * ignore the index and work on that texture, and drawing is left to applyStates. The defaulted
 * copy constructor is enough for clone, since the class has no members of its own to duplicate.
 */
#pragma once

// Plain single texturing: one texture on stage 0, clamped when the clamp value is exactly 1.

#include "persistence/constructor.hpp"
#include "render/multitexture.hpp"

class RenMTSingleTex : public RenMultiTexture
{
public:
    using PerBase = RenMultiTexture;

    RenMTSingleTex();
    explicit RenMTSingleTex(const RenTexture& texture);
    explicit RenMTSingleTex(PerConstructor);
    RenMTSingleTex(const RenMTSingleTex&) = default;

    Ptr clone() const override;
    void print(std::ostream& out) const override;
    // Unlike the same method in RenMTEnvironmentMap, this one makes no call to renewSerial.
    void setStageTexture(std::uint32_t, const RenTexture& texture) override { setTexture(texture); }
    const RenTexture& stageTexture(std::uint32_t) const override { return texture(); }
    bool canReplaceStageTexture(std::uint32_t) const override { return true; }
    // A null texture counts as none used, though the technique still has its one stage.
    std::uint32_t texturesUsed() const override { return texture().isNull() ? 0 : 1; }
    bool hasAlpha() const override { return texture().hasAlpha(); }
    bool isTranslucent() const override { return texture().isTranslucent(); }
    std::int32_t quality() const override { return 0; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void applyStates(RenIDevice* pDevice, bool bilinear, bool withoutAlpha) const override;

    static const char* perClassName() { return "RenMTSingleTex"; }
    friend void perWrite(PerOstream& out, const RenMTSingleTex& technique);
    friend void perRead(PerIstream& in, RenMTSingleTex& technique);
};
