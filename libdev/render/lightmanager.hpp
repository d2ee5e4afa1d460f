#pragma once
// The device's lighting: the ambient colour, the per-viewport lighting switch and the light
// limit. Light handles and light sets come with the scene's lights.

#include "render/colour.hpp"

#include <cstdint>
#include <ostream>

class RenIDevice;

class RenLightManager
{
public:
    RenLightManager(RenIDevice* pDevice, std::uint32_t maxLights);

    void setAmbient(const RenColour& colour);
    const RenColour& ambient() const { return ambient_; }
    void disableLighting();
    void enableLighting();
    bool isLightingEnabled() const { return !lightingDisabled_; }
    std::uint32_t maxLights() const { return maxLights_; }
    void setMaxLights(std::uint32_t n) { maxLights_ = n; }
    // Sends the ambient of the viewport now starting.
    void applyForViewport();

    friend std::ostream& operator<<(std::ostream& out, const RenLightManager& manager);

private:
    RenIDevice* pDevice_;
    RenColour ambient_ = RenColour(0.3f, 0.3f, 0.3f, 1.0f);
    std::uint32_t packedAmbient_;
    bool lightingDisabled_ = false;
    std::uint32_t maxLights_;
};
