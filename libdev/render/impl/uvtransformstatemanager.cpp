/*
 * Remembers which matrix pointer each texture stage was last given and skips the device call when
 * the same pointer comes again. The stages start at the manager's own identity matrix, which is
 * recorded but not sent.
 */
#include "render/impl/uvtransformstatemanager.hpp"

#include "render/d3dchecker.hpp"

#include "platform/gfx/device.hpp"

#include <ostream>

namespace gfx = platform::gfx;

RenUVTransformStateManager::RenUVTransformStateManager(gfx::Device* pDevice, std::uint32_t maxStages)
    : pDevice_(pDevice), current_(maxStages, &identity_)
{
}

void RenUVTransformStateManager::setTransform(std::uint32_t stage, const gfx::Matrix* pMatrix, bool force)
{
    // A stage past the end is ignored, even with force.
    if (stage >= current_.size() || (!force && current_[stage] == pMatrix))
        return;
    current_[stage] = pMatrix;
    renD3DChecker().checkResult(pDevice_->setTransform(gfx::textureMatrix(stage), pMatrix),
                                "\\libdev\\render\\Internal/UVTransformStateManager:23 "
                                "pDevice_->SetTransform((static_cast< D3DTRANSFORMSTATETYPE "
                                ">(D3DTS_TEXTURE0+nStage)),pUVTrans)");
}

void RenUVTransformStateManager::resetStage(std::uint32_t stage)
{
    // The record now differs from a caller's matrix, so the next setTransform reaches the device
    // even with the pointer used before the reset.
    if (stage < current_.size())
        current_[stage] = &identity_;
}

std::ostream& operator<<(std::ostream& out, const RenUVTransformStateManager& manager)
{
    out << "RenUVTransformStateManager: " << manager.current_.size() << " stages";
    for (std::size_t i = 0; i < manager.current_.size(); ++i)
        if (manager.current_[i] != &manager.identity_)
            out << "; stage " << i << " transformed";
    return out;
}
