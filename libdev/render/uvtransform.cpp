/*
 * Decides stage by stage whether a transform acts or is switched off, and gives derived classes
 * the calls that do either. applyToStage compares textures and calls the virtual apply, which can
 * come back through setStageMatrix or disableStage. Those two update both the UV transform manager
 * and the stage's transform flags, so that matrix and flags change together.
 */
#include "render/uvtransform.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/uvtransformstatemanager.hpp"
#include "render/multitexture.hpp"
#include "render/texturestatemanager.hpp"

#include "persistence/persistence.hpp"

#include <algorithm>
#include <ostream>

namespace gfx = platform::gfx;

RenUVTransform::~RenUVTransform() = default;

bool RenUVTransform::appliesTo(const RenTexture& texture) const
{
    return texture_.isNull() || texture_ == texture;
}

void RenUVTransform::applyToStage(RenIDevice* pDevice, const RenMultiTexture& technique) const
{
    const std::uint32_t n = technique.stageCount();
    // With a single stage, an identity transform goes straight to disableStage. The loop below
    // does not look at the flag, so there an identity kind must switch the stage off in its own
    // apply.
    if (n == 1)
    {
        if (!identity_ && appliesTo(technique.texture()))
            apply(pDevice, 0);
        else
            disableStage(pDevice, 0);
        return;
    }
    // A technique read from a file may have more stages than the device.
    const std::uint32_t stages = std::min(n, pDevice->uvTransformStateManager().nStages());
    for (std::uint32_t i = 0; i < stages; ++i)
    {
        if (appliesTo(technique.animationTexture(i)))
            apply(pDevice, i);
        else
            disableStage(pDevice, i);
    }
}

void RenUVTransform::disableStage(RenIDevice* pDevice, std::uint32_t stage)
{
    renD3DChecker().checkResult(
        pDevice->pTextureStateManager()->setState(stage, gfx::StageState::textureTransformFlags,
                                                  gfx::transformFlags::disable),
        "Uvanim:39 pMgr->setState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE)");
    pDevice->uvTransformStateManager().resetStage(stage);
}

void RenUVTransform::setStageMatrix(RenIDevice* pDevice, std::uint32_t stage, const gfx::Matrix* pMatrix,
                                    const char* callText)
{
    pDevice->uvTransformStateManager().setTransform(stage, pMatrix, true);
    // count2 tells the device to use two transformed coordinates, u and v.
    renD3DChecker().checkResult(pDevice->pTextureStateManager()->setState(
                                    stage, gfx::StageState::textureTransformFlags, gfx::transformFlags::count2),
                                callText);
}

// The base part is the texture, then the identity flag. Reading replaces the flag that the
// constructor set.
void perWrite(PerOstream& out, const RenUVTransform& transform)
{
    out << transform.texture_;
    out << transform.identity_;
}

void perRead(PerIstream& in, RenUVTransform& transform)
{
    in >> transform.texture_;
    in >> transform.identity_;
}

std::ostream& operator<<(std::ostream& out, const RenUVTransform& transform)
{
    transform.print(out);
    return out;
}
