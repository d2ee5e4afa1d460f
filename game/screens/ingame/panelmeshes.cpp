/*
 * Moves single vertices of level-0 meshes so that dials and portraits show an amount. The edits
 * first go through one check that the object really has a fixed mesh, then write position and
 * texture coordinates together so that the picture is uncovered and not stretched, and last bring
 * the bounding volume up to date.
 */
#include "game/screens/ingame/panelmeshes.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/entity.hpp"
#include "world/meshobject.hpp"
#include "world/physicalobject.hpp"

#include <cmath>
#include <numbers>

namespace
{
// Returns null unless the kind, the level count and the mesh kind all fit; the cast below depends
// on these tests.
RenMesh* fixedMesh(W4dPhysicalObject& object)
{
    if (object.kind() != W4dPhysicalObject::MESH_OBJECT || object.nLevels() == 0 ||
        object.meshKind(0) != W4dPhysicalObject::FIXED_MESH)
        return nullptr;
    const auto& instance = static_cast<const RenFixedMeshInstance&>(object.meshInstance(0));
    return const_cast<RenMesh*>(&instance.mesh());
}
} // namespace

std::uint32_t setClockBoundary(W4dPhysicalObject& physicalObject, double angleDegrees, std::uint32_t segmentCount,
                               float radius, float textureRadius)
{
    RenMesh* pMesh = fixedMesh(physicalObject);
    if (!pMesh || !vlGuiIsClockSegmentCount(segmentCount))
        return 0;
    // With 24 segments a wedge is 15 degrees: an angle of 100 gives floor(6.67 + 0.5) = 7, which
    // is vertex 1 in the table. An angle of 359 rounds to 24 and is held to 23.
    const double wedge = 360.0 / segmentCount;
    double rounded = std::floor(angleDegrees / wedge + 0.5);
    // The negated test also turns a NaN into 1 before the conversion to an integer.
    if (!(rounded >= 1.0))
        rounded = 1.0;
    if (rounded > segmentCount - 1.0)
        rounded = segmentCount - 1.0;
    const auto b = static_cast<std::uint32_t>(rounded);
    const std::uint16_t index = CLOCK_VERTEX_TABLE[b];
    if (index >= pMesh->nVertices())
        return 0;

    // The position uses the exact angle, not the rounded one, so the edge moves smoothly within a
    // wedge. At 90 degrees the vertex goes to y = -radius, z = 0, and with a texture radius of
    // 0.48 its coordinates are (0.98, 0.5).
    const double theta = angleDegrees * std::numbers::pi / 180.0;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    RenMeshVertex vertex = pMesh->vertex(index);
    vertex.setPosition(MexPoint3d(0.0f, float(-radius * s), float(radius * c)));
    vertex.setUV(MexPoint2d(float(0.5 + textureRadius * s), float(0.5 - textureRadius * c)));
    physicalObject.updateBoundingVolume();
    return b;
}

void setQuadFill(W4dEntity& entity, double fraction, int axis)
{
    W4dPhysicalObject* pObject = entity.physicalObject();
    RenMesh* pMesh = pObject ? fixedMesh(*pObject) : nullptr;
    if (!pMesh || pMesh->nVertices() < 5)
        return;
    // Vertices 4 and 2 are read but not moved, so they stay good references for later calls. With
    // top 10, height 10 and fraction 0.25 the edge goes to z = 2.5 and the coordinate to 0.75. The
    // fraction is not held to 0..1 here.
    const float top = pMesh->vertex(4).position().z();
    const double height = std::fabs(double(pMesh->vertex(2).position().z()) - top);
    const auto z = float(top - height * (1.0 - fraction));
    const auto coordinate = float(1.0 - fraction);
    for (std::uint16_t i = 0; i < 2; ++i)
    {
        RenMeshVertex vertex = pMesh->vertex(i);
        MexPoint3d position = vertex.position();
        position.setZ(z);
        vertex.setPosition(position);
        MexPoint2d uv = vertex.uv();
        if (axis == 1)
            uv.setY(coordinate);
        else
            uv.setX(coordinate);
        vertex.setUV(uv);
    }
    pObject->updateBoundingVolume();
}

bool vlGuiUseOwnMesh(W4dEntity& entity)
{
    W4dPhysicalObject* pObject = entity.physicalObject();
    if (!pObject || !fixedMesh(*pObject))
        return false;
    // fixedMesh has already established the mesh object kind that this cast needs.
    return static_cast<W4dMeshObject*>(pObject)->useOwnMesh(0) != nullptr;
}

std::uint32_t vlGuiMaterialCount(const W4dEntity& entity)
{
    const W4dPhysicalObject* pObject = entity.physicalObject();
    // Any kind of mesh counts here, not just a fixed one.
    if (!pObject || pObject->nLevels() == 0 || pObject->meshKind(0) == W4dPhysicalObject::NO_MESH)
        return 0;
    return static_cast<std::uint32_t>(pObject->materials(0)->size());
}
