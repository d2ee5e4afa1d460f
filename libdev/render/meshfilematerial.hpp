#pragma once
// Materials and textures of mesh files: a parsed material becomes a renderer material, with the
// multi-texture definition file beside its texture when there is one.

#include "render/material.hpp"
#include "render/texture.hpp"

struct TqmTexture;
class TqmMaterial;

// reduceAlpha: the mesh has translucent vertices, so the diffuse alpha is kept just below its
// value (0.99 times it) for the material to sort with them.
RenMaterial tqmMaterialToRenMaterial(const TqmMaterial& material, bool reduceAlpha);
RenTexture loadMeshFileTexture(const TqmTexture& texture);
// The multi-texture definition file beside the texture's file, when there is one, becomes the
// material's effect (reported as information).
void renUseMultiTextureFile(RenMaterial& material, const RenTexture& texture);
