#pragma once
// What the widgets whose models stretch around their text share (the black board's plate, the
// scroll's parchment): a mesh of the widget's own to lay out, the size of a screen pixel in
// dialog units and the size of the mesh's texture, from which their borders keep their pixels.

#include "containers/constcountedptr.hpp"

#include <cstdint>

class RenMesh;
class W4dEntity;
class W4dScene;

// The entity's level-0 mesh copied for the entity alone to edit, when it is a fixed mesh of at
// least nVertices vertices; the model's own mesh, which copies of the model share, goes to
// pModelMesh (the key of what is worked out once for each model). Null, with nothing changed,
// for any other entity.
RenMesh* vlGuiOwnMesh(W4dEntity& entity, std::uint16_t nVertices, CtlConstCountedPtr<RenMesh>* pModelMesh);

// The dialog size of one screen pixel: twice the half-height of the scene camera's orthographic
// view over the viewport's height in pixels; 0 without a camera or a viewport.
double vlGuiPixelSize(const W4dScene& scene);

// The width and height in texels of the texture of the mesh's first material; 0 and 0 for a
// mesh without materials.
void vlGuiFirstTextureSize(const RenMesh& mesh, double* pWidth, double* pHeight);
