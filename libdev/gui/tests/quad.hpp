#pragma once
// A square in the plane x = the centre's x, facing a camera that looks along +x, in one glowing
// colour: the pick target of the 3D GUI tests and benchmark.

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "world/specialentities.hpp"

namespace guitest
{
inline W4dCustom* makeQuad(W4dEntity* pParent, const MexPoint3d& centre, float side, const RenColour& colour)
{
    auto* pQuad = new W4dCustom(pParent, MexTransform3d(centre), false, 1000000.0f);
    RenMesh& mesh = pQuad->mesh(0);
    RenMaterial material(RenColour(0, 0, 0));
    material.setEmissive(colour);
    const float h = side / 2;
    const MexVec3 normal(-1, 0, 0);
    const RenMeshVertex v0 = mesh.addVertex(MexPoint3d(0, -h, h), normal, MexPoint2d(0, 0));
    const RenMeshVertex v1 = mesh.addVertex(MexPoint3d(0, h, h), normal, MexPoint2d(1, 0));
    const RenMeshVertex v2 = mesh.addVertex(MexPoint3d(0, h, -h), normal, MexPoint2d(1, 1));
    const RenMeshVertex v3 = mesh.addVertex(MexPoint3d(0, -h, -h), normal, MexPoint2d(0, 1));
    mesh.addTriangle(v0, v2, v1, material);
    mesh.addTriangle(v0, v3, v2, material);
    pQuad->updateBoundingVolume();
    return pQuad;
}
} // namespace guitest
