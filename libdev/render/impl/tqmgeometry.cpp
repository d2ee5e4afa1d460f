/*
 * Checks a parsed mesh's references, then turns its vertices into one list of plain or coloured
 * records and its face groups into index lists. referencesAreValid() must have passed before an
 * object is built, because the constructor and groupIndices() index the mesh's lists without
 * further tests. The records keep the mesh's vertex order, so the face indices fit them unchanged.
 * The mesh is held by reference and must outlive the object.
 */
#include "render/impl/tqmgeometry.hpp"

#include "maths/conventionsconverter.hpp"
#include "render/colour.hpp"
#include "render/tqmmesh.hpp"
#include "render/vertexcacheorder.hpp"
#include "render/vertexdata.hpp"

#include <ostream>

namespace
{
// Accepts 0 to size - 1, so an empty list accepts nothing.
bool inside(std::int32_t index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}
} // namespace

bool RenITqmGeometry::referencesAreValid(const TqmMesh& mesh)
{
    const std::size_t nMaterials = mesh.materials().size();
    // groupIndices() narrows vertex indices to 16 bits with no test of its own, so the number of
    // vertices is bounded here.
    if (mesh.vertices().size() > RenIVertexDataBase::MAX_RECORDS)
        return false;
    for (const TqmVertex& vertex : mesh.vertices())
        if (!inside(vertex.normalIndex, mesh.normals().size()))
            return false;
    for (const TqmFace& face : mesh.faces())
        for (std::int32_t index : face.vertexIndex)
            if (!inside(index, mesh.vertices().size()))
                return false;
    for (const TqmFaceGroup& group : mesh.faceGroups())
    {
        if (!inside(group.materialIndex, nMaterials))
            return false;
        for (std::int32_t index : group.faceIndices)
            if (!inside(index, mesh.faces().size()))
                return false;
    }
    for (const TqmTTF& ttf : mesh.ttfs())
        if (!inside(ttf.materialIndex, nMaterials) || ttf.uvs.size() != 4)
            return false;
    for (const TqmSTF& stf : mesh.stfs())
        if (!inside(stf.materialIndex, nMaterials) || stf.points.size() < 3 || stf.points.size() > 4 ||
            stf.points.size() != stf.uvs.size())
            return false;
    return true;
}

RenITqmGeometry::RenITqmGeometry(const TqmMesh& mesh, const MexConventionsConverter& converter, float scale,
                                 bool preventVertexColour)
    : mesh_(mesh), mirrored_(converter.mirrors())
{
    // A first pass over all vertices is needed because one coloured or translucent vertex puts the
    // whole mesh into coloured records. When colours are prevented both flags stay false, and the
    // plain list is used.
    if (!preventVertexColour)
        for (const TqmVertex& vertex : mesh.vertices())
        {
            // White is compared exactly, so a red of 0.999 makes the mesh coloured, whereas
            // opacity has a tolerance: 0.99995 still counts as opaque and 0.99 does not.
            coloured_ = coloured_ || vertex.diffuse.r != 1.0f || vertex.diffuse.g != 1.0f || vertex.diffuse.b != 1.0f;
            translucent_ = translucent_ || vertex.opacity < 1.0f - 0.0001f;
        }

    if (usesColouredVertices())
        colouredRecords_.reserve(mesh.vertices().size());
    else
        basic_.reserve(mesh.vertices().size());
    for (const TqmVertex& vertex : mesh.vertices())
    {
        MexPoint3d position(vertex.position.x() * scale, vertex.position.y() * scale, vertex.position.z() * scale);
        converter.convertPoint(position);
        MexVec3 normal = mesh.normals()[vertex.normalIndex];
        converter.convertVector(normal);
        // A zero normal has no direction and is kept as it is, since normalising it would divide
        // by zero.
        if (normal.length() != 0.0f)
            normal.normalise();
        if (usesColouredVertices())
        {
            RenIColouredVertex record(position, normal, vertex.uv);
            // The opacity travels as the colour's alpha, so a white but translucent mesh needs
            // coloured records too.
            record.colour =
                RenColour(vertex.diffuse.r, vertex.diffuse.g, vertex.diffuse.b, vertex.opacity).asD3DColour();
            colouredRecords_.push_back(record);
        }
        else
            basic_.push_back(RenIBasicVertex(position, normal, vertex.uv));
    }
}

ctl_vector<std::uint16_t> RenITqmGeometry::groupIndices(std::size_t group, std::size_t cacheSize) const
{
    const TqmFaceGroup& faceGroup = mesh_.faceGroups()[group];
    ctl_vector<std::uint16_t> indices;
    indices.reserve(faceGroup.faceIndices.size() * 3);
    for (std::int32_t faceIndex : faceGroup.faceIndices)
    {
        const TqmFace& face = mesh_.faces()[faceIndex];
        // 3 - second names the remaining corner. A face with vertices 4, 5, 6 gives 4, 6, 5
        // normally and 4, 5, 6 when mirrored.
        const int second = mirrored_ ? 1 : 2;
        for (int corner : {0, second, 3 - second})
            indices.push_back(static_cast<std::uint16_t>(face.vertexIndex[corner]));
    }
    return renOrderForVertexCache(indices, cacheSize);
}

std::ostream& operator<<(std::ostream& out, const RenITqmGeometry& geometry)
{
    return out << "RenITqmGeometry of \"" << geometry.mesh_.name() << "\" coloured " << geometry.coloured_
               << " translucent " << geometry.translucent_ << " vertices "
               << (geometry.usesColouredVertices() ? geometry.colouredRecords_.size() : geometry.basic_.size());
}
