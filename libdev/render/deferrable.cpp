/*
 * Decides whether a renderable is drawn plainly, drawn at once with blending, or queued as a
 * RenDeferredTTF. A material without alpha takes the short path while the alpha factor is
 * unchanged; otherwise the material body says whether a separate pass is needed, and the device's
 * list, if there is one, takes the piece.
 */
#include "render/deferrable.hpp"

#include "render/alphasortlist.hpp"
#include "render/deferreditem.hpp"
#include "render/impl/devicei.hpp"
#include "render/matbody.hpp"
#include "render/multitexture.hpp"
#include "render/uvtransform.hpp"

void renApplyUVTransform(RenIDevice* pDevice, const RenIMatBody& body, const RenUVTransform* pUVTransform)
{
    if (pUVTransform && body.textureEffect().isSet())
        pUVTransform->applyToStage(pDevice, *body.textureEffect());
}

void RenIDeferrableRenderable::renderOrDefer(RenIDevice* pDevice, const RenMaterial& material,
                                             const RenUVTransform* pUVTransform, bool withGlobalTexture)
{
    // Must come before the push below, since the deferred item captures the light state in its
    // constructor.
    prepareLighting(pDevice);
    const RenIMatBody& body = material.body();
    const bool changed = renAlphaFactorChanged();
    if (!body.hasAlpha() && !changed)
    {
        renApplyUVTransform(pDevice, body, pUVTransform);
        render(pDevice, material, withGlobalTexture);
        return;
    }
    const bool sortIt = body.needsSeparatePass(withGlobalTexture, changed);
    RenAlphaSortList* pList = pDevice->alphaSortList();
    if (pList && sortIt)
    {
        // The item keeps a bare pointer to this object, which must still exist when the item is
        // drawn. The UV transform is not applied here, as the item clones it for its own draw.
        pList->push(std::make_unique<RenDeferredTTF>(this, depth(pDevice), material, pUVTransform, withGlobalTexture));
        return;
    }
    renApplyUVTransform(pDevice, body, pUVTransform);
    if (!sortIt)
        render(pDevice, material, withGlobalTexture);
    else
    {
        // Without a list the piece is blended in call order, whatever its depth.
        pDevice->enableAlphaBlending();
        render(pDevice, material, withGlobalTexture);
        pDevice->disableAlphaBlending();
    }
}

void renPrintDeferrable(std::ostream& out, const RenIDeferrableRenderable* pRenderable)
{
    if (pRenderable)
        pRenderable->print(out);
    else
        out << "null RenIDeferrableRenderable ptr";
}
