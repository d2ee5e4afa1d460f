#pragma once
// Small models for the actor tests: a headless device with the demo's textures, mesh objects of
// one triangle in a material, composites of named links, and persisted entity files of such
// models loaded into the model repository.

#include "containers/countedptr.hpp"
#include "maths/transform3d.hpp"
#include "render/material.hpp"

#include <memory>
#include <string>
#include <vector>

class RenDevice;
class RenMesh;
class W4dEntity;
class W4dMeshObject;
class W4dPhysicalObject;

namespace gdtest
{
// A headless 64 by 48 device, current while it lives; the demo's texture folder is searched.
class HeadlessDevice
{
public:
    HeadlessDevice();
    ~HeadlessDevice();
    RenDevice& device() { return *pDevice_; }

private:
    std::unique_ptr<RenDevice> pDevice_;
};

RenMaterial textured(const std::string& textureName);
RenMaterial coloured(float r, float g, float b);

// One triangle in each material.
CtlCountedPtr<RenMesh> triangles(const std::vector<RenMaterial>& materials);
W4dPhysicalObject* meshObject(const std::vector<RenMaterial>& materials);
// The materials of level 0 of the entity's visual, as drawn (its override when it has one).
std::vector<RenMaterial> drawnMaterials(const W4dEntity& entity);

// A named entity under the parent, with the visual when one is given.
W4dEntity* part(W4dEntity* pParent, const std::string& name, const MexTransform3d& local,
                W4dPhysicalObject* pObject);

struct LinkSpec
{
    std::string name;
    std::vector<RenMaterial> materials; // none: a link without a visual
};
// A composite named after the model whose top-level links are the given ones, in order.
W4dEntity* compositeModel(W4dEntity* pParent, const std::string& name, const std::vector<LinkSpec>& links,
                          W4dPhysicalObject* pRootObject = nullptr);

// Writes the models (each made under the given root) into a persisted entity file of the work
// folder and loads it fully into the repository.
void loadModels(const std::string& fileName, const std::vector<W4dEntity*>& models);
} // namespace gdtest
