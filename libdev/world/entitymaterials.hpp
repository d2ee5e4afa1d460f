#pragma once
// The materials of a model: those of every level of its visual and of its links' visuals.

#include "render/meshinstance.hpp"

class W4dEntity;

// Adds every material of every level of detail of the entity's visual, then of each of its
// composite links, recursively.
void w4dCollectMaterials(const W4dEntity& entity, RenMeshInstance::MaterialSet* pMaterials);

// True when a material of the model has a diffuse colour that is not black: a model without one
// is drawn without lighting.
bool w4dEntityNeedsLighting(const W4dEntity& entity);
