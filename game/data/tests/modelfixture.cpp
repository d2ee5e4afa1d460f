/*
 * Makes small models for tests without any model files: materials become triangles, triangles a
 * mesh object, and mesh objects the parts of a composite entity. Such models can be inspected
 * directly through their materials, or sent through a file into the shared entity repository,
 * where code that looks models up by name can find them. A HeadlessDevice also sets the folders
 * that textures are searched in, so textured materials need one to be made first.
 */
#include "game/data/tests/modelfixture.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "render/device.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/persistentclasses.hpp"
#include "render/tests/demotextures.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityholder.hpp"
#include "world/entityrepository.hpp"
#include "world/ientityfiledata.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace gdtest
{
HeadlessDevice::HeadlessDevice() : pDevice_(new RenDevice(nullptr, true, 64, 48))
{
    // The demo's textures and those a battle's level loads beside the props (the health bar's).
    RenTexManager& textures = rentest::searchTexturesIn(rentest::demoTextures());
    textures.searchPaths().push_back(SysPathName((testsupport::demoDir() / "models" / "Texture32").string()));
}

HeadlessDevice::~HeadlessDevice() = default;

RenMaterial textured(const std::string& textureName)
{
    RenMaterial material;
    material.setTexture(RenTexManager::instance().createTexture(textureName));
    return material;
}

RenMaterial coloured(float r, float g, float b)
{
    return RenMaterial(RenColour(r, g, b));
}

// Gives each material one triangle with vertices of its own, in the plane x = 0 and stacked
// upwards: two materials fill z from 0 to 1 and from 1 to 2. The order of the materials is the
// order in which the triangles are added.
CtlCountedPtr<RenMesh> triangles(const std::vector<RenMaterial>& materials)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    float z = 0.0f;
    for (const RenMaterial& material : materials)
    {
        const MexVec3 normal(1, 0, 0);
        const RenMeshVertex a = mesh->addVertex(MexPoint3d(0, -0.5f, z), normal, MexPoint2d(0, 0));
        const RenMeshVertex b = mesh->addVertex(MexPoint3d(0, 0.5f, z), normal, MexPoint2d(1, 0));
        const RenMeshVertex c = mesh->addVertex(MexPoint3d(0, 0, z + 1.0f), normal, MexPoint2d(0, 1));
        mesh->addTriangle(a, b, c, material);
        z += 1.0f;
    }
    return mesh;
}

W4dPhysicalObject* meshObject(const std::vector<RenMaterial>& materials)
{
    // The table has a single level of detail, so level 0 is the one to ask for materials.
    W4dMeshObject::LODTablePtr table(new W4dMeshLODTable(new RenFixedMeshInstance(triangles(materials)), 1000.0f));
    return new W4dMeshObject(table);
}

// Lists the materials of the entity's own object at level 0. Parts below it are not visited, and
// an entity without an object gives an empty list.
std::vector<RenMaterial> drawnMaterials(const W4dEntity& entity)
{
    std::vector<RenMaterial> result;
    if (!entity.hasPhysicalObject())
        return result;
    const CtlCountedPtr<RenMaterialVec> materials = entity.physicalObject()->materials(0);
    for (std::size_t i = 0; i < materials->size(); ++i)
        result.push_back((*materials)[i]);
    return result;
}

W4dEntity* part(W4dEntity* pParent, const std::string& name, const MexTransform3d& local,
                W4dPhysicalObject* pObject)
{
    W4dEntity* pEntity = new W4dEntity(pParent, local);
    pEntity->name(name);
    // Without an object the entity is a bare node that only carries a name and a place.
    if (pObject)
        pEntity->physicalObject(pObject);
    return pEntity;
}

// Builds a model whose parts follow the order of the links, each 0.5 above the last: three links
// stand at 0, 0.5 and 1. A link without materials becomes a part without a mesh.
W4dEntity* compositeModel(W4dEntity* pParent, const std::string& name, const std::vector<LinkSpec>& links,
                          W4dPhysicalObject* pRootObject)
{
    W4dEntity* pModel = part(pParent, name, MexTransform3d(), pRootObject);
    W4dEntity::Entities parts;
    float z = 0.0f;
    for (const LinkSpec& link : links)
    {
        // Made without a parent, since makeComposite below joins the parts to the model.
        parts.push_back(part(nullptr, link.name, MexTransform3d(MexPoint3d(0, 0, z)),
                             link.materials.empty() ? nullptr : meshObject(link.materials)));
        z += 0.5f;
    }
    pModel->makeComposite(parts);
    return pModel;
}

// Writes the models to a file in the work folder and loads that file into the shared repository.
// The models are moved out of whatever parent they had, so the caller's scene no longer contains
// them.
void loadModels(const std::string& fileName, const std::vector<W4dEntity*>& models)
{
    // Both sets of classes are registered before the stream meets an object of theirs.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    const std::filesystem::path path = testsupport::workDir() / fileName;
    {
        W4dEntityHolder holder;
        for (W4dEntity* pModel : models)
        {
            pModel->attachTo(&holder.root(), MexTransform3d());
            string name;
            pModel->nameOut(&name);
            // Each model is listed under its own name with the path of the very file being
            // written.
            holder.add(new W4dIEntityFileData(name, SysPathName(path.string())));
        }
        // The inner block closes the file before the repository opens it; otherwise part of the
        // data could still be in the buffer.
        std::ofstream file(path, std::ios::binary);
        PerOstream out(file);
        out << holder;
    }
    W4dEntityRepository::instance().load(SysPathName(path.string()), true);
}
} // namespace gdtest
