#pragma once
// TerrainTileData: the ground of one tile model as a list of triangles sorted into a uniform grid
// of cells, in the model's own coordinates, so that the height under a point looks at the
// triangles of one cell and a line at those of the cells it crosses. Shared by every tile made
// from the same model.
//
// The grid has cellColumns - 1 by cellRows - 1 cells over the box. A triangle packs its three
// vertex indices into 10 bits each, so a tile mesh has at most 1,024 vertices; the cell lists
// hold 16-bit triangle indices, at most 65,535 entries in all. A mesh beyond these limits is
// refused (reported as a user error) and leaves the data without triangles.

#include "containers/nb_vector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "persistence/constructor.hpp"
#include "render/material.hpp"

#include <cmath>
#include <cstdint>
#include <iosfwd>

class MexLine3d;
class MexPoint3d;
class MexTransform3d;
class MexVec3;
class PerIstream;
class PerOstream;
class RenMesh;

class TerrainTileData
{
public:
    // A vertex position as the file holds it: three floats.
    struct Vertex
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        static constexpr std::uint32_t perRawBytes = 12;
    };

    struct Triangle
    {
        Triangle() = default;
        Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const RenMaterial& triangleMaterial)
            : indices((a << 20) | (b << 10) | c), material(triangleMaterial)
        {
        }
        std::uint32_t first() const { return (indices >> 20) & 0x3ff; }
        std::uint32_t second() const { return (indices >> 10) & 0x3ff; }
        std::uint32_t third() const { return indices & 0x3ff; }

        std::uint32_t indices = 0;
        RenMaterial material;

        static const char* perClassName() { return "Triangle"; }
        friend void perWrite(PerOstream& out, const Triangle& triangle);
        friend void perRead(PerIstream& in, Triangle& triangle);
    };

    static constexpr std::uint32_t MAX_VERTICES = 1024;
    static constexpr std::uint32_t MAX_CELL_ENTRIES = 65535;
    // Probe steps towards the box centre before a point without ground takes the lowest height.
    static constexpr int MAX_PROBE_DEPTH = 1400;

    // Builds from the mesh (snapped in place); a null mesh gives no triangles.
    TerrainTileData(int cellColumns, int cellRows, const MexAlignedBox2d& box, RenMesh* pMesh, const string& path);
    explicit TerrainTileData(PerConstructor) {}
    TerrainTileData(const TerrainTileData&) = delete;
    TerrainTileData& operator=(const TerrainTileData&) = delete;

    // The height at (x, y), clamped into the box, from the first triangle of the cell that the
    // vertical probe meets; without one the point moves towards the box centre and tries again,
    // and after MAX_PROBE_DEPTH steps (or at the centre) the answer is the lowest vertex height
    // with an upward normal. The normal and the material are filled when asked for.
    float height(float x, float y, MexVec3* pNormal, RenMaterial* pMaterial, int depth = 0) const;
    // The first triangle facing the segment, searched cell by cell along it; the distance is
    // written on a hit only. Not re-entrant.
    bool intersect(const MexLine3d& line, float* pDistance) const;

    void build(RenMesh& mesh);
    // Rounds every vertex to 0.01 and pulls those within 0.1 of the box's edges onto them.
    void snapMesh(RenMesh& mesh) const;
    void buildCellLists();
    // Merges the vertices of the two meshes that lie within 0.05 of each other near the seam
    // x0..x1, y0..y1 (world coordinates), then rebuilds or snaps both.
    void weldSeam(TerrainTileData& other, const MexTransform3d& transform, RenMesh& mesh,
                  const MexTransform3d& otherTransform, RenMesh& otherMesh, float x0, float x1, float y0, float y1,
                  std::uint32_t level, std::uint32_t otherLevel);

    // Visits the cells that the segment between the points crosses, in order, while the visitor
    // (column, row) answers true.
    template <class Visitor>
    void walkCells(const MexPoint2d& start, const MexPoint2d& end, Visitor&& visit) const;

    int cellColumns() const { return cellColumns_; }
    int cellRows() const { return cellRows_; }
    const MexAlignedBox2d& box() const { return box_; }
    const ctl_nb_vector<Vertex>& vertices() const { return vertices_; }
    const ctl_vector<Triangle>& triangles() const { return triangles_; }
    const ctl_nb_vector<std::uint16_t>& cellTriangles() const { return cellTriangles_; }
    const ctl_nb_vector<std::uint16_t>& cellEnds() const { return cellEnds_; }
    const string& path() const { return path_; }
    float lowestHeight() const { return lowest_; }
    float cellWidth() const { return (box_.xMax() - box_.xMin()) / float(cellColumns_ - 1); }
    float cellHeight() const { return (box_.yMax() - box_.yMin()) / float(cellRows_ - 1); }

    static const char* perClassName() { return "TerrainTileData"; }
    friend void perWrite(PerOstream& out, const TerrainTileData& data);
    friend void perRead(PerIstream& in, TerrainTileData& data);
    friend std::ostream& operator<<(std::ostream& out, const TerrainTileData& data);

private:
    struct CellRange
    {
        int startColumn;
        int startRow;
        int endColumn;
        int endRow;
    };
    CellRange cellRange(const MexPoint2d& start, const MexPoint2d& end) const;
    bool holdsTogether() const;
    void findLowest();
    void clearGround();

    int cellColumns_ = 2;
    int cellRows_ = 2;
    MexAlignedBox2d box_;
    ctl_nb_vector<Vertex> vertices_;
    ctl_vector<Triangle> triangles_;
    ctl_nb_vector<std::uint16_t> cellTriangles_;
    ctl_nb_vector<std::uint16_t> cellEnds_;
    string path_;
    float lowest_ = 0.0f;
};

template <class Visitor>
void TerrainTileData::walkCells(const MexPoint2d& start, const MexPoint2d& end, Visitor&& visit) const
{
    const CellRange range = cellRange(start, end);
    int column = range.startColumn;
    int row = range.startRow;
    if (!visit(column, row))
        return;
    const float dx = end.x() - start.x();
    const float dy = end.y() - start.y();
    const int stepX = dx >= 0.0f ? 1 : -1;
    const int stepY = dy >= 0.0f ? 1 : -1;
    const float width = cellWidth();
    const float height = cellHeight();
    const float extentX = std::fabs(dx);
    const float extentY = std::fabs(dy);
    const int steps = std::abs(range.endColumn - column) + std::abs(range.endRow - row);
    for (int i = 0; i < steps; ++i)
    {
        bool alongX = false;
        if (column != range.endColumn)
        {
            if (row == range.endRow)
                alongX = true;
            else
            {
                // The next boundary on each axis as a fraction of the segment's extent there.
                float fractionX = INFINITY;
                if (extentX > 0.0001f)
                {
                    const float boundary = box_.xMin() + float(stepX > 0 ? column + 1 : column) * width;
                    fractionX = std::fmin(std::fabs(boundary - start.x()), extentX) / extentX;
                }
                float fractionY = INFINITY;
                if (extentY > 0.0001f)
                {
                    const float boundary = box_.yMin() + float(stepY > 0 ? row + 1 : row) * height;
                    fractionY = std::fmin(std::fabs(boundary - start.y()), extentY) / extentY;
                }
                alongX = fractionX < fractionY;
            }
        }
        if (alongX)
            column += stepX;
        else
            row += stepY;
        if (!visit(column, row))
            return;
    }
}
