/*
 * Skips redundant device writes by comparing each new render-state value with the one remembered
 * from before. The constructor seeds that memory from the device, so a state changed there by
 * another route leaves it stale. Setting the alpha reference or the destination blend updates its
 * own copy and not the table, so setState and the special setter should not be mixed for one
 * state.
 */
#include "render/statemanager.hpp"

#include "platform/gfx/device.hpp"

RenStateManager::RenStateManager(platform::gfx::Device* pDevice, std::uint32_t nStates)
    : pDevice_(pDevice), nStates_(nStates), table_(nStates, 0)
{
    // The state's number is the table index, and no access checks it, so nStates must exceed the
    // highest state used.
    for (std::uint32_t i = 0; i < nStates_; ++i)
        pDevice_->getRenderState(State(i), &table_[i]);
    pDevice_->getRenderState(State::alphaRef, &alphaRef_);
    pDevice_->getRenderState(State::destBlend, &destBlend_);
}

RenStateManager::Result RenStateManager::setState(State state, std::uint32_t value)
{
    std::uint32_t& cached = table_[std::uint32_t(state)];
    if (cached == value)
        return platform::gfx::ok;
    cached = value;
    return pDevice_->setRenderState(state, value);
}

RenStateManager::Result RenStateManager::getState(State state, std::uint32_t* pValue) const
{
    *pValue = table_[std::uint32_t(state)];
    return platform::gfx::ok;
}

RenStateManager::Result RenStateManager::setAlphaRefState(std::uint32_t value)
{
    if (alphaRef_ == value)
        return platform::gfx::ok;
    alphaRef_ = value;
    return pDevice_->setRenderState(State::alphaRef, value);
}

RenStateManager::Result RenStateManager::setDestBlendState(std::uint32_t value)
{
    if (destBlend_ == value)
        return platform::gfx::ok;
    destBlend_ = value;
    return pDevice_->setRenderState(State::destBlend, value);
}

void RenStateManager::forgetMaterial()
{
    pLastMaterial_ = nullptr;
    lastMaterialAlphaFactor_ = 1.0f;
}

void RenStateManager::lastMaterial(const RenIMatBody* pBody, float alphaFactor)
{
    pLastMaterial_ = pBody;
    lastMaterialAlphaFactor_ = alphaFactor;
}

std::ostream& operator<<(std::ostream& out, const RenStateManager& manager)
{
    return out << "RenStateManager: " << manager.nStates_ << " states, alpha ref " << manager.alphaRef_
               << ", dest blend " << manager.destBlend_;
}
