#include "world/entitymaterials.hpp"

#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "world/entity.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"

void w4dCollectMaterials(const W4dEntity& entity, RenMeshInstance::MaterialSet* pMaterials)
{
    if (entity.hasImplementation() && entity.hasPhysicalObject())
    {
        const W4dPhysicalObject& visual = *entity.physicalObject();
        for (std::uint32_t level = 0; level < visual.nLevels(); ++level)
        {
            const CtlCountedPtr<RenMaterialVec> materials = visual.materials(level);
            if (materials.isSet())
                for (const RenMaterial& material : *materials)
                    pMaterials->insert(material);
        }
    }
    if (entity.hasImplementation() && entity.isComposite())
        for (const W4dEntity* pLink : entity.composite().links())
            if (pLink)
                w4dCollectMaterials(*pLink, pMaterials);
}

bool w4dEntityNeedsLighting(const W4dEntity& entity)
{
    RenMeshInstance::MaterialSet materials;
    w4dCollectMaterials(entity, &materials);
    for (const RenMaterial& material : materials)
        if (!material.diffuse().isNearlyEqual(RenColour::black()))
            return true;
    return false;
}
