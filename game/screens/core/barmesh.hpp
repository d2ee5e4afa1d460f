#pragma once
// Cutting a bar model's mesh to show a share of its length, as loading bars do: the vertices that
// lie beyond the cut along one axis of the mesh move back to it, and their texture coordinates
// follow, so that the part still shown keeps its texture as it was (cut, not squeezed).
//
// The cut is made on the art's own copy of its mesh (the first cut makes it), always from the
// whole mesh of its model, so that a later cut may show more again. The texture is taken to run
// evenly along the axis, as it does on a flat bar.

#include "containers/constcountedptr.hpp"

#include <cstddef>

class RenMesh;
class W4dEntity;

// The level-0 fixed mesh the art draws; null when it has none.
CtlConstCountedPtr<RenMesh> vlGuiBarModelMesh(const W4dEntity& art);

// Cuts the share `cut` (clamped to 0..1) off the high end of the axis (0 or 1) of the whole mesh
// (the right or the top end), so that the art shows the rest from the other end; false, with
// nothing changed, for an art without a fixed mesh of the whole mesh's vertex count.
bool vlGuiSetBarMesh(W4dEntity& art, const RenMesh& whole, float cut, std::size_t axis);
