#pragma once
// A window of consecutive records on a shared vertex data: the vertices of one mesh in a store
// that several meshes share.

#include "render/vertexdata.hpp"

#include "containers/vector.hpp"
#include "persistence/constructor.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <ostream>

class MexAlignedBox3d;

class RenIVertexDataSubSet
{
public:
    RenIVertexDataSubSet(const RenIVertexDataPtr& data, std::uint16_t first, std::uint16_t count);
    // For reading: no data, both numbers 0.
    explicit RenIVertexDataSubSet(PerConstructor);

    // Finds or adds the vertex in the data and widens the window to it; the index is absolute
    // in the data (RenIVertexDataBase::NO_INDEX when the data can take no more).
    std::uint16_t addVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv);
    // Appends the positions of the window's records.
    void collectPositions(ctl_vector<MexPoint3d>& positions) const;
    void boundingBox(MexAlignedBox3d& box) const;
    // Eight records, uv (0, 0), for the two crossed quads of a line of the width from `from` to
    // `to`: from ± u·width and to ± u·width with normal c, then the same with c·width and
    // normal u. Returns the index of the first new record.
    std::uint16_t addLineBox(const MexPoint3d& from, const MexPoint3d& to, const MexVec3& u, const MexVec3& c,
                             float width);

    const RenIVertexDataPtr& vertexData() const { return vertexData_; }
    std::uint16_t first() const { return first_; }
    std::uint16_t count() const { return count_; }

    static const char* perClassName() { return "RenIVertexDataSubSet"; }
    friend void perWrite(PerOstream& out, const RenIVertexDataSubSet& subset);
    friend void perRead(PerIstream& in, RenIVertexDataSubSet& subset);

    friend std::ostream& operator<<(std::ostream& out, const RenIVertexDataSubSet& subset);

private:
    RenIVertexDataPtr vertexData_;
    std::uint16_t first_ = 0;
    std::uint16_t count_ = 0;
};
