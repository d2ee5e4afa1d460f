#include "render/2delement.hpp"

#include "render/colour.hpp"
#include "render/impl/devicei.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"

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
