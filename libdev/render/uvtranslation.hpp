/*
 * Declares a persistent scroll of texture coordinates. A caller sets the offset as often as it
 * likes, and the next apply sends the current value to the stage.
 */
#pragma once

// Scrolls texture coordinates by (u, v), each kept within (-100, 100).

#include "maths/vec2.hpp"
#include "persistence/constructor.hpp"
#include "render/uvtransform.hpp"

class RenUVTranslation : public RenUVTransform
{
public:
    using PerBase = RenUVTransform;

    // The identity flag stays false, so even a zero shift is sent as a matrix.
    RenUVTranslation() = default;
    explicit RenUVTranslation(const MexVec2& translation);
    // Starts with a zero shift and the null texture, which perRead then overwrites.
    explicit RenUVTranslation(PerConstructor) {}

    void apply(RenIDevice* pDevice, std::uint32_t stage) const override;
    void print(std::ostream& out) const override;
    Ptr clone() const override;
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    // Each component's remainder after division by 100, with the value's sign.
    void setTranslation(const MexVec2& translation);
    const MexVec2& translation() const noexcept { return translation_; }

    // Static, so the name is available without an object; the virtual function above returns the
    // same text.
    static const char* perClassName() { return "RenUVTranslation"; }
    friend void perWrite(PerOstream& out, const RenUVTranslation& transform);
    friend void perRead(PerIstream& in, RenUVTranslation& transform);

private:
    MexVec2 translation_ = MexVec2(0, 0);
};
