#pragma once
// A material laid over every mesh of a model (the metallic skin of iron skin, the stone of a
// petrifying spell) and taken away again. Whether textures with alpha keep their pattern under
// the overlay depends on a device check made once at start-up.

class RenMaterial;
class W4dEntity;

// Asks the current device whether it can run the colour-replacing technique, over the texture
// "val3_a.tga"; the answer holds for the rest of the run.
void probeReplaceColourSupport();
// The answer of the check: false until it has run.
bool replaceColourSupported();

// Over the meshes of every level of the entity and of its links; replaces an earlier overlay.
void applyMaterialOverlay(W4dEntity* pEntity, const RenMaterial& overlay);
// The meshes show their own materials again.
void removeMaterialOverlay(W4dEntity* pEntity);
