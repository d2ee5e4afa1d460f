/*
 * Builds a renderer material from a parsed one: texture first, then colours, then sorting and
 * blending flags. The texture step also looks for a multi-texture definition and attaches the
 * effect it yields. A material without a texture skips that step and gets colours and flags alone.
 */
#include "render/meshfilematerial.hpp"

#include "render/device.hpp"
#include "render/matbody.hpp"
#include "render/multitexture.hpp"
#include "render/texmanager.hpp"
#include "render/tqmrecords.hpp"
#include "system/pathname.hpp"
#include "utility/textutilities.hpp"

#include <string>

void renUseMultiTextureFile(RenMaterial& material, const RenTexture& texture)
{
    SysPathName path(texture.fileName());
    if (!path.isSet() || !path.hasExtension() || !path.existsAsFile())
        return;
    // Only the extension changes, so "brick.bmp" leads to "brick.mtd" in the same directory.
    path.setExtension("mtd");
    if (!path.existsAsFile())
        return;
    const std::string text = std::string("Found multi-texturing definition file ") + path.c_str() + "\n";
    // Reported before the definition is read, so the message appears even when no effect comes of
    // it and the material stays as it was.
    utlReportInformation(text.c_str());
    const RenMultiTexture::Ptr effect = RenMultiTexture::fromFile(path, RenDevice::current());
    if (effect.isSet())
        material.setMultiTexture(effect);
}

RenTexture loadMeshFileTexture(const TqmTexture& texture)
{
    RenTexture result = RenTexManager::instance().createTexture(
        std::string_view(texture.fileName.c_str(), texture.fileName.size()), false);
    result.setBilinear(texture.blend == 1);
    return result;
}

RenMaterial tqmMaterialToRenMaterial(const TqmMaterial& parsed, bool reduceAlpha)
{
    RenMaterial material;
    if (parsed.pTexture)
    {
        const RenTexture texture = loadMeshFileTexture(*parsed.pTexture);
        material.setTexture(texture);
        material.setBilinear(parsed.pTexture->blend == 1);
        if (parsed.pTexture->uMode == 0)
            material.setTextureClamp(1);
        renUseMultiTextureFile(material, texture);
    }

    RenColour diffuse(parsed.diffuse.r, parsed.diffuse.g, parsed.diffuse.b, 1.0f);
    const RenColour specular(parsed.specular.r, parsed.specular.g, parsed.specular.b, 1.0f);
    const RenColour black;
    RenColour emissive;
    // Illumination blends from black at 0 to the diffuse colour at 1: at 0.5, a diffuse of (0.8,
    // 0.4, 0.2) emits (0.4, 0.2, 0.1). It needs the diffuse colour before that may be blackened
    // below.
    emissive.interpolate(parsed.illumination, black, 0.0f, diffuse, 1.0f);
    // A glowing material takes its colour from the emission alone.
    if (!emissive.isNearlyEqual(black))
        diffuse = black;
    // Alpha is set last because assigning black replaces the whole colour. With reduceAlpha, an
    // opacity of 1.0 becomes 0.99 and 0.5 becomes 0.495.
    diffuse.alpha(reduceAlpha ? parsed.opacity * 0.99f : parsed.opacity);
    material.setDiffuse(diffuse);
    material.setSpecular(specular);
    material.setEmissive(emissive);

    const TqmMaterialFlags& flags = parsed.flags;
    material.setInterMeshCoplanar(flags.coplanar != 0);
    material.setCoplanarPriority(flags.coplanar != 0 ? flags.coplanarPriority : 0);
    // A sort flag of 0 gives neither absolute sorting nor a priority, 1 gives the priority alone,
    // and other values give both.
    material.setAbsoluteAlphaSort(flags.sort != 0 && flags.sort != 1);
    material.setSortPriority(static_cast<std::int16_t>(flags.sort != 0 ? flags.sortPriority : 0));
    material.setAdditiveAlpha(flags.alphaOp == 1);

    if (flags.textureAlphaOverride >= 1 && flags.textureAlphaOverride <= 3)
    {
        // The override is made on a body of the material's own.
        material.makeUnique();
        // Flag values 1 to 3 are passed on as 0 to 2; values outside that range make no override.
        material.privateBody().setTextureAlphaOverride(flags.textureAlphaOverride - 1);
    }
    return material;
}
