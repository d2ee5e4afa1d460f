/*
 * Turns one parsed mesh record into drawable geometry in three passes: face groups become triangle
 * lists over a range of a shared vertex store, then the two polygon kinds are rebuilt and handed
 * to addTTF and addSTF. Scale and axis conversion are settled once at the start and used in all
 * three passes. The source axes may come from the file that RenMeshFileCache holds, so that file
 * must still be the record's own while the mesh is built.
 */
#include "render/mesh.hpp"

#include "base/environment.hpp"
#include "maths/conventionsconverter.hpp"
#include "maths/coordsystem.hpp"
#include "render/impl/tqmgeometry.hpp"
#include "render/importconventions.hpp"
#include "render/material.hpp"
#include "render/meshfilecache.hpp"
#include "render/meshfilematerial.hpp"
#include "render/meshimportscale.hpp"
#include "render/spintfpolygon.hpp"
#include "render/tqmfile.hpp"
#include "render/trigroup.hpp"
#include "render/ttfpolygon.hpp"
#include "render/vertexcacheorder.hpp"
#include "render/vertexdatasubset.hpp"
#include "render/vertexstore.hpp"

#include <utility>

namespace
{
// The axes the mesh is written in: those of the enclosing conventions scope, else those of the
// file the cache holds.
const MexAxisConventions& sourceConventions()
{
    const TqmFile* pFile = RenMeshFileCache::instance().file();
    // With no held file there are no file axes to use, so the current import conventions serve
    // even when nothing has overridden them.
    if (renImportConventionsOverridden() || !pFile)
        return renImportConventionsCurrent();
    return pFile->conventions();
}

// Appends the records to the shared store of their kind: the data they went into (a new one
// when the held one was full) and the index of the first.
template <class Records, class Store>
std::pair<RenIVertexDataPtr, std::uint16_t> appendToStore(Store& store, const Records& records)
{
    // The append must come before data() is asked for: it may start a new vertex data, and the
    // index counts within that one.
    const std::uint16_t first = store.appendRecords(records);
    return {store.data(), first};
}
} // namespace

bool RenMesh::buildFromTqm(const TqmMesh& parsed)
{
    // Material indices are used unchecked below, so a bad reference has to end the build here,
    // before the mesh is changed.
    if (!RenITqmGeometry::referencesAreValid(parsed))
        return false;
    const RenMeshImportScale& importScale = RenMeshImportScale::instance();
    // RenMeshImportScale::clear() leaves the old value behind, so isSet() decides: after set(2.0)
    // and clear(), s is 1.0.
    const double s = importScale.isSet() ? importScale.value() : 1.0;
    const MexConventionsConverter converter(sourceConventions(), MexCoordSystem::instance().conventions());

    if (parsed.hasFaceGroupGeometry())
    {
        const bool preventColour = BaseEnvironment::instance().boolValue("Render", "Prevent Per-Vertex Colour", false);
        const RenITqmGeometry geometry(parsed, converter, static_cast<float>(s), preventColour);
        // Coloured and basic vertices go to separate stores; either way, first is where this
        // mesh's vertices begin in the shared data.
        const auto [data, first] = geometry.usesColouredVertices()
                                       ? appendToStore(renVertexStores().coloured(), geometry.colouredVertices())
                                       : appendToStore(renVertexStores().basic(), geometry.basicVertices());
        pVertices_ = new RenIVertexDataSubSet(data, first, static_cast<std::uint16_t>(parsed.vertices().size()));

        for (std::size_t g = 0; g < parsed.faceGroups().size(); ++g)
        {
            const TqmFaceGroup& group = parsed.faceGroups()[g];
            const TqmMaterial& parsedMaterial = parsed.materials()[group.materialIndex];
            const RenMaterial material = tqmMaterialToRenMaterial(parsedMaterial, geometry.translucent());
            const ctl_vector<std::uint16_t> indices = geometry.groupIndices(g, renVertexCacheSize());
            const std::uint32_t nFaces = static_cast<std::uint32_t>(group.faceIndices.size());
            RenITriList* pGroup = new RenITriList(data.get(), material, 2, nFaces);
            {
                RenITriGroup::Builder builder(*pGroup, false);
                // Group indices count from the mesh's first vertex, but the triangle list
                // addresses the whole vertex data, so each one is shifted: with first at 100, the
                // triangle 0, 1, 2 is stored as 100, 101, 102.
                for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
                    builder.addTriangle(static_cast<std::uint16_t>(first + indices[i]),
                                        static_cast<std::uint16_t>(first + indices[i + 1]),
                                        static_cast<std::uint16_t>(first + indices[i + 2]));
                builder.finish();
            }
            pGroup->setBackFaceCulled(parsedMaterial.flags.sided == 0);
            triGroups_.push_back(pGroup);
        }
    }

    for (const TqmTTF& parsedTTF : parsed.ttfs())
    {
        RenTTFRectangle rectangle;
        MexPoint3d position = parsedTTF.centre;
        converter.convertPoint(position);
        rectangle.setPosition(position);
        rectangle.setWidth(parsedTTF.width);
        rectangle.setHeight(parsedTTF.height);
        rectangle.setDepthOffset(parsedTTF.depth);
        rectangle.setMaterial(tqmMaterialToRenMaterial(parsed.materials()[parsedTTF.materialIndex], false));
        for (std::uint16_t i = 0; i < 4; ++i)
            rectangle.setVertexUV(i, parsedTTF.uvs[i]);
        if (importScale.isSet())
            rectangle.scale(s);
        addTTF(rectangle);
    }

    for (const TqmSTF& parsedSTF : parsed.stfs())
    {
        RenSpinTFPolygon::Points points(parsedSTF.points);
        const RenSpinTFPolygon::Points uvs(parsedSTF.uvs);
        // Exchanging two corners reverses the winding of a triangle. The test looks at the axis as
        // the file gives it, so it must stay ahead of the conversion below.
        if (points.size() == 3 && MexCoordSystem::instance().isRightHanded() &&
            !parsedSTF.axis.isNearlyEqual(MexVec3(0, 1, 0)))
            std::swap(points[1], points[2]);
        MexVec3 centre(parsedSTF.centre.x(), parsedSTF.centre.y(), parsedSTF.centre.z());
        if (importScale.isSet())
        {
            // Corners are only scaled, while the centre is scaled and converted. The axis is a
            // direction, so it is converted but not scaled. At scale 2 a corner (1, 3) becomes (2,
            // 6).
            for (MexPoint2d& point : points)
                point = MexPoint2d(static_cast<float>(point.x() * s), static_cast<float>(point.y() * s));
            centre *= static_cast<float>(s);
        }
        MexVec3 axis = parsedSTF.axis;
        converter.convertVector(centre);
        converter.convertVector(axis);
        const SpinAxis spinAxis(MexPoint3d(centre.x(), centre.y(), centre.z()), axis);
        const RenMaterial material = tqmMaterialToRenMaterial(parsed.materials()[parsedSTF.materialIndex], false);
        addSTF(RenSpinTFPolygon(points, uvs, material, spinAxis, true));
    }
    return true;
}
