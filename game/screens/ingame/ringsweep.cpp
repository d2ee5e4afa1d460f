#include "game/screens/ingame/ringsweep.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
RenMesh* ringMesh(W4dPhysicalObject& ring)
{
    if (ring.nLevels() == 0 || ring.meshKind(0) != W4dPhysicalObject::FIXED_MESH)
        return nullptr;
    // The mesh is edited in place: every copy of the ring model shows the same sweep.
    const auto& instance = static_cast<const RenFixedMeshInstance&>(ring.meshInstance(0));
    return const_cast<RenMesh*>(&instance.mesh());
}

void placeTip(RenMesh& mesh, int tip, double degrees, float radius, float textureRadius)
{
    const double angle = degrees * std::numbers::pi / 180.0;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    RenMeshVertex vertex = mesh.vertex(static_cast<std::uint16_t>(tip));
    const MexPoint3d at = vertex.position();
    vertex.setPosition(MexPoint3d(at.x(), static_cast<float>(-radius * s), static_cast<float>(radius * c)));
    vertex.setUV(MexPoint2d(static_cast<float>(0.5 + textureRadius * s), static_cast<float>(0.5 - textureRadius * c)));
}
} // namespace

int setRingSweep(W4dPhysicalObject& ring, float degrees, int count, float radius, float textureRadius)
{
    if (count < 2)
        return 0;
    const double step = 360.0 / count;
    const int n = std::clamp(static_cast<int>(std::floor(degrees / step + 0.5)), 1, count - 1);
    RenMesh* pMesh = ringMesh(ring);
    if (!pMesh || pMesh->nVertices() < count)
        return n;
    // Within half a segment of its border, so that a clamped sweep leaves its first lit and its
    // last unlit segment half their width rather than none.
    const double end = std::clamp(static_cast<double>(degrees), (n - 0.5) * step, (n + 0.5) * step);
    for (int tip = 0; tip < count; ++tip)
        placeTip(*pMesh, tip, tip == n ? end : tip * step, radius, textureRadius);
    ring.updateBoundingVolume();
    return n;
}
