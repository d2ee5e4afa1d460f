#pragma once
// The render-state cache: a state is sent to the device only when its value changes. The table
// is filled from the device at construction and trusted from then on. The alpha reference and
// the destination blend are remembered apart from the table.

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <ostream>
#include <vector>

namespace platform::gfx
{
class Device;
}

class RenIMatBody;

class RenStateManager
{
public:
    using State = platform::gfx::RenderState;
    using Result = platform::gfx::Result;

    RenStateManager(platform::gfx::Device* pDevice, std::uint32_t nStates);
    virtual ~RenStateManager() = default;
    RenStateManager(const RenStateManager&) = delete;
    RenStateManager& operator=(const RenStateManager&) = delete;

    Result setState(State state, std::uint32_t value);
    // The cached value; the device is never asked.
    Result getState(State state, std::uint32_t* pValue) const;
    std::uint32_t state(State state) const { return table_[std::uint32_t(state)]; }

    Result setAlphaRefState(std::uint32_t value);
    Result setDestBlendState(std::uint32_t value);

    // The material last applied and the alpha factor it was applied with.
    void forgetMaterial();
    const RenIMatBody* lastMaterial() const { return pLastMaterial_; }
    float lastMaterialAlphaFactor() const { return lastMaterialAlphaFactor_; }
    void lastMaterial(const RenIMatBody* pBody, float alphaFactor);

    friend std::ostream& operator<<(std::ostream& out, const RenStateManager& manager);

private:
    platform::gfx::Device* pDevice_;
    std::uint32_t nStates_;
    std::vector<std::uint32_t> table_;
    std::uint32_t alphaRef_ = 0;
    std::uint32_t destBlend_ = 0;
    const RenIMatBody* pLastMaterial_ = nullptr;
    float lastMaterialAlphaFactor_ = 1.0f;
};
