#pragma once
// The texture-stage cache: texture-stage states and stage textures are sent to the device only
// when they change. Stage count is the device's maximum stages plus one extra stage.
// A stage's "defaults in place" flag tells that its colour and alpha arguments hold the
// defaults that setAlphaOp relies on; changing one of those states clears it.
// A stage texture is a texture body; every body set on a stage, changed or not, goes to the
// usage tracker (the texture memory manager's count of what a frame draws).

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace platform::gfx
{
class Device;
class Texture;
}

class RenITexBody;
class RenTexture;

class RenTextureStateManager
{
public:
    using State = platform::gfx::StageState;
    using Result = platform::gfx::Result;
    // Told of every texture set on a stage, changed or not: it counts as used this frame.
    using UsageTracker = std::function<void(RenITexBody&)>;

    RenTextureStateManager(platform::gfx::Device* pDevice, UsageTracker tracker, std::uint32_t maxStages,
                           std::uint32_t nStatesPerStage, std::uint32_t bestMipFilter);
    virtual ~RenTextureStateManager() = default;
    RenTextureStateManager(const RenTextureStateManager&) = delete;
    RenTextureStateManager& operator=(const RenTextureStateManager&) = delete;

    Result setState(std::uint32_t stage, State state, std::uint32_t value);
    std::uint32_t state(std::uint32_t stage, State state) const { return stages_[stage].states[std::uint32_t(state)]; }

    void applyStageDefaults(std::uint32_t stage);
    Result setAlphaOp(std::uint32_t stage, bool modulate);
    bool defaultsInPlace(std::uint32_t stage) const { return stages_[stage].defaultsInPlace; }

    void setTexture(std::uint32_t stage, RenITexBody& body);
    void setTexture(std::uint32_t stage, const RenTexture& texture);
    const RenITexBody* texture(std::uint32_t stage) const { return stages_[stage].pBody; }
    // Every stage, the extra one included, gets the "no texture" body.
    void forgetTextures();

    void usageTracker(UsageTracker tracker) { tracker_ = std::move(tracker); }
    std::uint32_t nStages() const { return std::uint32_t(stages_.size()); }

    friend std::ostream& operator<<(std::ostream& out, const RenTextureStateManager& manager);

private:
    struct Stage
    {
        std::vector<std::uint32_t> states;
        const RenITexBody* pBody = nullptr;
        bool defaultsInPlace = false;
    };

    platform::gfx::Device* pDevice_;
    UsageTracker tracker_;
    std::uint32_t nStatesPerStage_;
    std::vector<Stage> stages_;
    bool invalidating_[platform::gfx::stageStateCount] = {};
    std::uint32_t bestMipFilter_;
};
