/*
 * Builds a fixed row of materials spread evenly over a particle's life, then answers lookups by
 * life percentage without creating more. Both constructors store their inputs first and finish in
 * build, which reads the count, opacity and textures from the fields. The count is raised to at
 * least 1, so the row is not empty and a lookup has something to return.
 */
#include "world/particlematerialramp.hpp"

#include <algorithm>
#include <cmath>

// Short texture lists get several materials per texture so that the colour still changes in small
// steps: 0 or 1 texture gives 10, 4 give 12, 5 give 10, 7 give 14, and 8 or more get one each.
std::uint32_t W4dParticleMaterialRamp::countFor(std::size_t nTextures)
{
    if (nTextures <= 1)
        return 10;
    if (nTextures <= 4)
        return static_cast<std::uint32_t>(3 * nTextures);
    if (nTextures <= 7)
        return static_cast<std::uint32_t>(2 * nTextures);
    return static_cast<std::uint32_t>(nTextures);
}

W4dParticleMaterialRamp::W4dParticleMaterialRamp(std::uint32_t count, const ctl_vector<RenTexture>& textures,
                                                 double opacity, const RenColour& startColour,
                                                 const RenColour& endColour, const RenColour& middleColour,
                                                 bool additiveAlpha)
    : count_(std::max<std::uint32_t>(count, 1)), opacity_(opacity), textures_(textures)
{
    if (!textures_.empty())
        firstTexture_ = textures_.front();
    build(startColour, endColour, middleColour, additiveAlpha);
}

W4dParticleMaterialRamp::W4dParticleMaterialRamp(std::uint32_t count, double opacity, const RenColour& startColour,
                                                 const RenColour& endColour, const RenColour& middleColour,
                                                 bool additiveAlpha)
    : count_(std::max<std::uint32_t>(count, 1)), opacity_(opacity)
{
    build(startColour, endColour, middleColour, additiveAlpha);
}

void W4dParticleMaterialRamp::build(const RenColour& startColour, const RenColour& endColour,
                                    const RenColour& middleColour, bool additiveAlpha)
{
    baseMaterial_.makeUnique();
    baseMaterial_.setEmissive(startColour);
    // The opacity goes into the base material only; the ramp's materials take their alpha from the
    // colours.
    baseMaterial_.setDiffuse(RenColour(0.0f, 0.0f, 0.0f, static_cast<float>(opacity_)));
    baseMaterial_.setTexture(firstTexture_);

    const std::size_t n = textures_.size();
    materials_.reserve(count_);
    for (std::uint32_t i = 0; i < count_; ++i)
    {
        // Maps the first material to 0 and the last to 100 percent; a single material sits at 0,
        // which avoids dividing by zero.
        const float x = count_ > 1 ? 100.0f * static_cast<float>(i) / static_cast<float>(count_ - 1) : 0.0f;
        RenColour colour;
        if (x <= 10.0f)
            colour = startColour;
        else if (x <= 50.0f)
            colour.interpolate(x, startColour, 10.0f, middleColour, 50.0f);
        else if (x <= 90.0f)
            colour.interpolate(x, middleColour, 50.0f, endColour, 90.0f);
        else
            colour = endColour;

        RenMaterial material;
        material.makeUnique();
        material.setEmissive(RenColour(colour.r(), colour.g(), colour.b(), 1.0f));
        // The visible colour is emissive and the diffuse part is black, carrying only the alpha.
        material.setDiffuse(RenColour(0.0f, 0.0f, 0.0f, colour.alpha()));
        if (n > 0)
        {
            // With 2 textures and 6 materials, x runs 0, 20, 40, 60, 80, 100 and picks 0, 0, 0, 1,
            // 1, 1; the last would be 2 without the limit.
            const std::size_t index =
                std::min(static_cast<std::size_t>(std::floor(static_cast<double>(n) * x / 100.0)), n - 1);
            material.setTexture(textures_[index]);
        }
        else
            material.setTexture(RenTexture());
        material.setAdditiveAlpha(additiveAlpha);
        materials_.push_back(material);
    }
}

const RenMaterial& W4dParticleMaterialRamp::material(double lifePercent) const
{
    const double p = std::clamp(lifePercent, 0.0, 100.0);
    // Dividing by slightly more than 100 keeps full life inside the row: with 10 materials, 100
    // percent gives 9.99 and so index 9.
    const std::uint32_t index = static_cast<std::uint32_t>(std::floor(count_ * p / 100.1));
    return materials_[std::min(index, count_ - 1)];
}
