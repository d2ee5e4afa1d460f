/*
 * Shortens a flat bar by measuring its extent along one axis, working out how fast the texture
 * runs along it, and rewriting each vertex with that rate. A caller first fetches the uncut mesh
 * with vlGuiBarModelMesh and keeps it, then passes it to vlGuiSetBarMesh for every cut. Source and
 * target are separate meshes, so successive cuts do not add up.
 */
#include "game/screens/core/barmesh.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/entity.hpp"
#include "world/meshobject.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{
// A model's own frame in a dialog: x is the depth, -y the dialog's x and z the dialog's y.
float along(const MexPoint3d& p, std::size_t axis)
{
    return axis == 0 ? -p.y() : p.z();
}

// The inverse of along: the sign is turned back for axis 0, so that along(movedTo(p, axis, v),
// axis) gives v.
MexPoint3d movedTo(MexPoint3d p, std::size_t axis, float value)
{
    if (axis == 0)
        p.setY(-value);
    else
        p.setZ(value);
    return p;
}

const RenFixedMeshInstance* fixedInstance(const W4dEntity& art)
{
    const W4dPhysicalObject* pObject = art.physicalObject();
    if (!pObject || pObject->kind() != W4dPhysicalObject::MESH_OBJECT || pObject->nLevels() == 0 ||
        pObject->meshKind(0) != W4dPhysicalObject::FIXED_MESH)
        return nullptr;
    // The cast relies on the mesh kind tested just above.
    return &static_cast<const RenFixedMeshInstance&>(pObject->meshInstance(0));
}
} // namespace

CtlConstCountedPtr<RenMesh> vlGuiBarModelMesh(const W4dEntity& art)
{
    const RenFixedMeshInstance* pInstance = fixedInstance(art);
    return pInstance ? pInstance->meshPtr() : CtlConstCountedPtr<RenMesh>();
}

bool vlGuiSetBarMesh(W4dEntity& art, const RenMesh& whole, float cut, std::size_t axis)
{
    // An art already cut is recognised by its mesh no longer being `whole`, so callers must keep
    // passing the mesh they fetched before the first cut.
    const RenFixedMeshInstance* pInstance = fixedInstance(art);
    // Equal counts let one index address the same vertex in both meshes, and an empty mesh has no
    // vertex 0 to start the range from.
    if (!pInstance || axis > 1 || pInstance->mesh().nVertices() != whole.nVertices() || whole.nVertices() == 0)
        return false;
    // The first cut gives the art a mesh of its own; the whole one may be shared with its model.
    RenMesh* pOwn = &pInstance->mesh() == &whole
                        ? static_cast<W4dMeshObject*>(art.physicalObject())->useOwnMesh(0)
                        : const_cast<RenMesh*>(&pInstance->mesh());
    if (!pOwn)
        return false;

    // The whole mesh is only read.
    RenMesh& source = const_cast<RenMesh&>(whole);
    const std::uint16_t n = whole.nVertices();
    float low = along(source.vertex(0).position(), axis);
    float high = low;
    for (std::uint16_t i = 1; i < n; ++i)
    {
        const float value = along(source.vertex(i).position(), axis);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // The texture's rate along the axis: from the mean coordinates at the low end to those at the high end.
    std::array<double, 2> lowUV{0, 0}, highUV{0, 0};
    int nLow = 0, nHigh = 0;
    for (std::uint16_t i = 0; i < n; ++i)
    {
        const RenMeshVertex vertex = source.vertex(i);
        const float value = along(vertex.position(), axis);
        const MexPoint2d uv = vertex.uv();
        // Exact comparison works because low and high were copied from these same values; each end
        // matches at least one vertex, so neither count divides by zero below.
        if (value == low)
        {
            lowUV[0] += uv.x();
            lowUV[1] += uv.y();
            ++nLow;
        }
        if (value == high)
        {
            highUV[0] += uv.x();
            highUV[1] += uv.y();
            ++nHigh;
        }
    }
    const float length = high - low;
    std::array<double, 2> rate{0, 0};
    if (length > 0)
        for (std::size_t c = 0; c < 2; ++c)
            rate[c] = (highUV[c] / nHigh - lowUV[c] / nLow) / length;

    const float share = std::clamp(cut, 0.0f, 1.0f);
    // With low 0, high 200 and a cut of 0.25, end is 150. A vertex at 200 with u = 1 and a rate of
    // 0.005 has back = -50, so it moves to 150 and its u becomes 0.75.
    const float end = high - share * length;
    for (std::uint16_t i = 0; i < n; ++i)
    {
        const RenMeshVertex vertex = source.vertex(i);
        const MexPoint3d position = vertex.position();
        const float value = along(position, axis);
        RenMeshVertex target = pOwn->vertex(i);
        if (value > end)
        {
            const double back = double(end) - value;
            target.setPosition(movedTo(position, axis, end));
            target.setUV(MexPoint2d(float(vertex.uv().x() + rate[0] * back), float(vertex.uv().y() + rate[1] * back)));
        }
        else
        {
            // Written even though nothing is cut here, since an earlier, deeper cut may have moved
            // this vertex.
            target.setPosition(position);
            target.setUV(vertex.uv());
        }
    }
    // The vertices have moved, so the old bounds would still describe the previous length.
    art.physicalObject()->updateBoundingVolume();
    return true;
}
