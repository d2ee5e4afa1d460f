/*
 * Small helpers without state of their own: one gives a widget a mesh it may edit, the others read
 * the pixel size and texture size from which a layout works out borders.
 */
#include "game/screens/core/stretchedmesh.hpp"

#include "render/camera.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/texture.hpp"
#include "render/viewportstate.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/meshobject.hpp"
#include "world/scene.hpp"

#include <memory>

RenMesh* vlGuiOwnMesh(W4dEntity& entity, std::uint16_t nVertices, CtlConstCountedPtr<RenMesh>* pModelMesh)
{
    W4dPhysicalObject* pObject = entity.physicalObject();
    // The order matters: level 0 is asked about only once it is known to exist, and the kind
    // checks are what make both static casts below valid.
    if (!pObject || pObject->kind() != W4dPhysicalObject::MESH_OBJECT || pObject->nLevels() == 0 ||
        pObject->meshKind(0) != W4dPhysicalObject::FIXED_MESH || pObject->meshInstance(0).nVertices() < nVertices)
        return nullptr;
    *pModelMesh = static_cast<const RenFixedMeshInstance&>(pObject->meshInstance(0)).meshPtr();
    return static_cast<W4dMeshObject*>(pObject)->useOwnMesh(0);
}

double vlGuiPixelSize(const W4dScene& scene)
{
    const W4dCamera* pCamera = scene.pCamera();
    const int height = scene.viewportState().viewportHeight();
    // A half-height of 240 over 480 pixels gives 2.0 * 240 / 480 = 1 dialog unit.
    return pCamera && height > 0 ? 2.0 * pCamera->pRenCamera().viewExtent() / height : 0.0;
}

void vlGuiFirstTextureSize(const RenMesh& mesh, double* pWidth, double* pHeight)
{
    std::unique_ptr<RenMaterialVec> pMaterials;
    mesh.materials(pMaterials);
    *pWidth = *pHeight = 0.0;
    // Element 0 may be read only past this check.
    if (pMaterials->empty())
        return;
    const RenTexture& texture = (*pMaterials)[0].texture();
    *pWidth = texture.width();
    *pHeight = texture.height();
}
