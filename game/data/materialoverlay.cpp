/*
 * Lays a material over a model by giving each mesh instance a map from its materials to
 * substitutes, and removes it by giving an empty map. One walk over the entity and its links
 * serves both directions. The substitute depends on the material's alpha, the overlay's texture
 * and the device check, so the check has to run before the first overlay for its answer to count.
 */
#include "game/data/materialoverlay.hpp"

#include "render/device.hpp"
#include "render/material.hpp"
#include "render/meshinstance.hpp"
#include "render/mtenvironmentmap.hpp"
#include "render/mtreplacecolour.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/entity.hpp"
#include "world/linkiterator.hpp"
#include "world/physicalobject.hpp"

#include <functional>

namespace
{
bool& replaceColourFlag()
{
    static bool supported = false;
    return supported;
}

// Every mesh instance of every level of the entity's visual, then of its links' visuals.
void forEachMeshInstance(W4dEntity& entity, const std::function<void(RenMeshInstance&)>& visit)
{
    const auto visitObject = [&visit](W4dEntity& holder) {
        if (!holder.hasPhysicalObject())
            return;
        W4dPhysicalObject& object = *holder.physicalObject();
        // Particle emitters are passed over before their levels are asked for meshes.
        if (object.kind() == W4dPhysicalObject::PARTICLE_EMITTER)
            return;
        for (std::uint32_t level = 0; level < object.nLevels(); ++level)
            if (object.meshKind(level) != W4dPhysicalObject::NO_MESH)
                visit(object.meshInstance(level));
    };
    visitObject(entity);
    for (W4dLinkIterator it(entity); !it.isFinished(); ++it)
        visitObject(*it.current());
}

RenMaterial replacementOf(const RenMaterial& material, const RenMaterial& overlay)
{
    // This case is tested first, so a material with alpha gets the colour replacement even when
    // the overlay is an environment map. Without device support it falls through to the cases
    // below, as a material without alpha does.
    if (material.texture().hasAlpha() && replaceColourFlag())
    {
        RenMaterial result(overlay);
        // The copy is detached before its multi-texture is set, so that the caller's overlay keeps
        // its own state.
        result.makeUnique();
        result.setMultiTexture(CtlCountedPtr<RenMultiTexture>(new RenMTReplaceColour(material.texture(), overlay.texture())));
        return result;
    }
    if (overlay.texture().isEnvironmentMap())
    {
        RenMaterial result(overlay);
        result.makeUnique();
        result.setMultiTexture(CtlCountedPtr<RenMultiTexture>(new RenMTEnvironmentMap(overlay.texture())));
        return result;
    }
    return overlay;
}
} // namespace

void probeReplaceColourSupport()
{
    const RenTexture texture = RenTexManager::instance().createTexture("val3_a.tga");
    const RenMTReplaceColour technique(texture, texture);
    // Needs a current device, so the check can run only after one exists.
    replaceColourFlag() = technique.isSupportedBy(RenDevice::current());
}

bool replaceColourSupported()
{
    return replaceColourFlag();
}

void applyMaterialOverlay(W4dEntity* pEntity, const RenMaterial& overlay)
{
    forEachMeshInstance(*pEntity, [&overlay](RenMeshInstance& instance) {
        RenMeshInstance::MaterialSet materials;
        instance.addMaterialsTo(materials);
        RenMeshInstance::MaterialMap substitutes;
        // The choice is made per material, so one mesh instance can mix different kinds of
        // substitute.
        for (const RenMaterial& material : materials)
            substitutes.emplace(material, replacementOf(material, overlay));
        instance.substituteMaterials(substitutes);
    });
}

void removeMaterialOverlay(W4dEntity* pEntity)
{
    forEachMeshInstance(*pEntity, [](RenMeshInstance& instance) { instance.substituteMaterials({}); });
}
