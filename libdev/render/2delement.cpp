/*
 * Puts an element's drawing between the alpha steps it needs. The result of beginAlpha has to
 * reach endAlpha, so that blending is switched off only where it was switched on. drawGroup runs
 * both around an immediate draw.
 */
#include "render/2delement.hpp"

#include "render/colour.hpp"
#include "render/impl/devicei.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/trigroup.hpp"

bool Ren2dElement::beginAlpha(const RenMaterial& material)
{
    renSetAlphaFactor(1.0f);
    if (!material.body().needsSeparatePass(false, false))
        return false;
    RenIDevice::pRenIDev()->enableAlphaBlending();
    return true;
}

void Ren2dElement::endAlpha(bool blendingSwitchedOn)
{
    if (blendingSwitchedOn)
        RenIDevice::pRenIDev()->disableAlphaBlending();
}

void Ren2dElement::drawGroup(RenIDynamicTriGroup& group, const RenMaterial& material,
                             const RenUVTransform* pUVTransform)
{
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    const bool blending = beginAlpha(material);
    const bool sorting = pDevice->hasAlphaSortList();
    // The old setting is read before this line and put back after the draw, so the caller's
    // sorting carries on as before.
    pDevice->setAlphaSortingActive(false);
    group.renderOrDefer(pDevice, material, pUVTransform, false);
    pDevice->setAlphaSortingActive(sorting);
    endAlpha(blending);
}

void Ren2dElement::retire(RenIDynamicTriGroup* pGroup)
{
    // A null group is skipped.
    if (pGroup)
        renFrameEndGroups().add(pGroup);
}
