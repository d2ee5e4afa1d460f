/*
 * Keeps a record of the states and texture of each stage and compares every request with it before
 * calling the device. The constructor fills the record from the device, and this only works if
 * later changes come through this class. Both setAlphaOp and setTexture send their states through
 * setState, so they share its filtering and its handling of the defaults flag.
 */
#include "render/texturestatemanager.hpp"

#include "render/d3dchecker.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/texture.hpp"

namespace gfx = platform::gfx;

// The extra last stage exists only in the record: its states start at 0 and are not read from the
// device. nStatesPerStage must be at least gfx::stageStateCount, since the read loop writes up to
// that index.
RenTextureStateManager::RenTextureStateManager(gfx::Device* pDevice, UsageTracker tracker, std::uint32_t maxStages,
                                               std::uint32_t nStatesPerStage, std::uint32_t bestMipFilter)
    : pDevice_(pDevice), tracker_(std::move(tracker)), nStatesPerStage_(nStatesPerStage), stages_(maxStages + 1),
      bestMipFilter_(bestMipFilter)
{
    for (std::uint32_t i = 0; i <= maxStages; ++i)
    {
        stages_[i].states.assign(nStatesPerStage_, 0);
        if (i < maxStages)
            for (std::uint32_t s = 1; s < gfx::stageStateCount; ++s)
                pDevice_->getTextureStageState(i, State(s), &stages_[i].states[s]);
    }
    // These are the states applyStageDefaults writes, and the two lists must agree. The alpha
    // operation is left out so that setAlphaOp can change it without losing the defaults.
    for (const State s : {State::colourOp, State::colourArg1, State::colourArg2, State::alphaArg1, State::alphaArg2})
        invalidating_[std::uint32_t(s)] = true;
    const RenITexBody* pNoTexture = RenTexManager::instance().body(0);
    for (Stage& stage : stages_)
        stage.pBody = pNoTexture;
    // Brings the device in line with the "no texture" body just recorded; setTexture would skip
    // that body as unchanged.
    for (std::uint32_t i = 0; i < maxStages; ++i)
        REN_TRY(pDevice_->setTexture(i, nullptr));
}

// The flag is cleared only on a real change, so setting a default value again keeps it.
RenTextureStateManager::Result RenTextureStateManager::setState(std::uint32_t stage, State state, std::uint32_t value)
{
    Stage& s = stages_[stage];
    std::uint32_t& cached = s.states[std::uint32_t(state)];
    if (cached == value)
        return gfx::ok;
    cached = value;
    const Result result = pDevice_->setTextureStageState(stage, state, value);
    if (std::uint32_t(state) < gfx::stageStateCount && invalidating_[std::uint32_t(state)])
        s.defaultsInPlace = false;
    return result;
}

void RenTextureStateManager::applyStageDefaults(std::uint32_t stageNo)
{
    REN_TRY(setState(stageNo, State::colourOp, gfx::textureOp::modulate));
    REN_TRY(setState(stageNo, State::colourArg1, 0x00000002));
    REN_TRY(setState(stageNo, State::colourArg2, 0x00000000));
    REN_TRY(setState(stageNo, State::alphaArg1, 0x00000002));
    REN_TRY(setState(stageNo, State::alphaArg2, 0x00000000));
}

RenTextureStateManager::Result RenTextureStateManager::setAlphaOp(std::uint32_t stageNo, bool modulate)
{
    if (!stages_[stageNo].defaultsInPlace)
    {
        // The flag is raised after the defaults are applied, because setState clears it whenever
        // one of them changes a value.
        applyStageDefaults(stageNo);
        stages_[stageNo].defaultsInPlace = true;
    }
    // With the defaults, modulate multiplies texture alpha by diffuse alpha, and selectArg2 takes
    // the diffuse alpha alone.
    const std::uint32_t alphaOp = modulate ? gfx::textureOp::modulate : gfx::textureOp::selectArg2;
    const Result result = setState(stageNo, State::alphaOp, alphaOp);
    REN_CHECK_WITH(renD3DChecker(), result);
    return result;
}

void RenTextureStateManager::setTexture(std::uint32_t stageNo, RenITexBody& body)
{
    // Told before the early return, so a body that stays on the stage still counts as used.
    if (tracker_)
        tracker_(body);
    Stage& s = stages_[stageNo];
    if (s.pBody == &body)
        return;
    s.pBody = &body;
    const std::uint32_t filterValue = body.hasMipmaps() ? bestMipFilter_ : gfx::filter::none;
    REN_TRY(setState(stageNo, State::mipFilter, filterValue));
    body.apply(pDevice_, stageNo);
}

void RenTextureStateManager::setTexture(std::uint32_t stageNo, const RenTexture& texture)
{
    setTexture(stageNo, texture.body());
}

// Afterwards no stage record points to any other body, which matters because pBody is a plain
// pointer that owns nothing.
void RenTextureStateManager::forgetTextures()
{
    RenITexBody& noTexture = *RenTexManager::instance().body(0);
    for (std::uint32_t i = 0; i < stages_.size(); ++i)
        setTexture(i, noTexture);
}

std::ostream& operator<<(std::ostream& out, const RenTextureStateManager& manager)
{
    out << "RenTextureStateManager: " << manager.stages_.size() << " stages";
    for (std::uint32_t i = 0; i < manager.stages_.size(); ++i)
        out << "; stage " << i << " colour op " << manager.stages_[i].states[1] << " alpha op "
            << manager.stages_[i].states[4] << (manager.stages_[i].defaultsInPlace ? " (defaults)" : "");
    return out;
}
