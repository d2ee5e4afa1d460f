#pragma once
// W4dParticleMaterialRamp: ready-made materials that colour and texture particles by their
// percentage of life, from the start colour through the middle colour to the end colour, the
// textures following one another over the life. Drawing only picks one per particle.

#include "containers/vector.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/texture.hpp"

#include <cstdint>

class W4dParticleMaterialRamp
{
public:
    // How many materials a ramp over that many textures has.
    static std::uint32_t countFor(std::size_t nTextures);

    W4dParticleMaterialRamp(std::uint32_t count, const ctl_vector<RenTexture>& textures, double opacity,
                            const RenColour& startColour, const RenColour& endColour, const RenColour& middleColour,
                            bool additiveAlpha);
    // With the null texture.
    W4dParticleMaterialRamp(std::uint32_t count, double opacity, const RenColour& startColour,
                            const RenColour& endColour, const RenColour& middleColour, bool additiveAlpha);
    W4dParticleMaterialRamp(const W4dParticleMaterialRamp&) = delete;
    W4dParticleMaterialRamp& operator=(const W4dParticleMaterialRamp&) = delete;

    // The material for a life percentage 0 to 100; 100 gives the last.
    const RenMaterial& material(double lifePercent) const;
    std::uint32_t count() const { return count_; }
    const RenMaterial& materialAt(std::uint32_t index) const { return materials_[index]; }
    const RenMaterial& baseMaterial() const { return baseMaterial_; }

private:
    void build(const RenColour& startColour, const RenColour& endColour, const RenColour& middleColour,
               bool additiveAlpha);

    ctl_vector<RenMaterial> materials_;
    std::uint32_t count_ = 0;
    RenMaterial baseMaterial_;
    double opacity_ = 1.0;
    RenTexture firstTexture_;
    ctl_vector<RenTexture> textures_;
};
