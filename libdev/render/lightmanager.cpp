#include "render/lightmanager.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/statemanager.hpp"

RenLightManager::RenLightManager(RenIDevice* pDevice, std::uint32_t maxLights)
    : pDevice_(pDevice), packedAmbient_(ambient_.asD3DColour()), maxLights_(maxLights)
{
}

void RenLightManager::setAmbient(const RenColour& colour)
{
    ambient_ = colour;
    packedAmbient_ = colour.asD3DColour();
    REN_TRY(pDevice_->pStateManager()->setState(platform::gfx::RenderState::ambient, packedAmbient_));
}

void RenLightManager::disableLighting()
{
    lightingDisabled_ = true;
}

void RenLightManager::enableLighting()
{
    lightingDisabled_ = false;
}

void RenLightManager::applyForViewport()
{
    REN_TRY(pDevice_->pStateManager()->setState(platform::gfx::RenderState::ambient, packedAmbient_));
}

std::ostream& operator<<(std::ostream& out, const RenLightManager& manager)
{
    return out << "RenLightManager: ambient " << manager.ambient_ << ", lighting "
               << (manager.lightingDisabled_ ? "disabled" : "enabled") << ", max lights " << manager.maxLights_;
}
