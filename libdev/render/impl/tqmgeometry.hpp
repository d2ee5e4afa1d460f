#pragma once
// The vertices and triangles of one parsed mesh, converted to the program's axes and scaled,
// ready for the shared vertex stores: plain vertices, or coloured ones when some vertex is not
// opaque white. Every reference of the mesh is checked first, since the file is outside input.

#include "containers/vector.hpp"
#include "render/vertex.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class MexConventionsConverter;
class TqmMesh;

class RenITqmGeometry
{
public:
    // True when every normal, vertex, face and material reference of the mesh lies inside its
    // list, the mesh's vertices fit in one store, every TTF has four uvs and every STF three or
    // four points.
    static bool referencesAreValid(const TqmMesh& mesh);

    // The mesh's references must be valid. With preventVertexColour the vertices' colours and
    // opacities are ignored.
    RenITqmGeometry(const TqmMesh& mesh, const MexConventionsConverter& converter, float scale,
                    bool preventVertexColour);

    // Some vertex's diffuse is not exactly white / some vertex's opacity is below 1 - 0.0001.
    bool coloured() const { return coloured_; }
    bool translucent() const { return translucent_; }
    bool usesColouredVertices() const { return coloured_ || translucent_; }
    // One of the two is filled, in the order of the mesh's vertices.
    const ctl_vector<RenIBasicVertex>& basicVertices() const { return basic_; }
    const ctl_vector<RenIColouredVertex>& colouredVertices() const { return colouredRecords_; }

    // The triangles of a face group as vertex indices of the mesh: corners 0, 2 and 1 of each face
    // (the file winds the other way), or 0, 1 and 2 when the axis conversion mirrors the mesh (so
    // that its outward faces stay outward), ordered for a vertex cache of that size.
    ctl_vector<std::uint16_t> groupIndices(std::size_t group, std::size_t cacheSize) const;

    friend std::ostream& operator<<(std::ostream& out, const RenITqmGeometry& geometry);

private:
    const TqmMesh& mesh_;
    bool coloured_ = false;
    bool translucent_ = false;
    bool mirrored_ = false;
    ctl_vector<RenIBasicVertex> basic_;
    ctl_vector<RenIColouredVertex> colouredRecords_;
};
