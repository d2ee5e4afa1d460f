/*
 * Holds a tile's ground as vertices, triangles and lists of triangles per grid cell, and answers
 * heights and line hits from them. build() snaps a mesh, takes its triangles and has
 * buildCellLists() sort them into cells, so that height() and intersect() test just the triangles
 * of the cells they pass. A cell's entries in cellTriangles_ run from the end of the cell before
 * it to its own value in cellEnds_. weldSeam() moves vertices of two meshes and rebuilds the
 * ground that came from them. The queries index without checks, so loaded data must pass
 * holdsTogether() first.
 */
#include "terrain/tiledata.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/nbvector.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "render/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace
{
// Half the probe's length. height() measures up from z = -100, so a triangle met at distance 112
// lies at height 12.
constexpr float PROBE_TOP = 100.0f;
constexpr float WELD_MARGIN = 0.01f;
// The square of 0.05, compared with squared distances to spare the root: a gap of 0.049 gives
// 0.002401 and welds, 0.051 gives 0.002601 and does not, nor does 0.05 itself.
constexpr float WELD_SQUARED_DISTANCE = 0.0025f;

MexPoint3d pointOf(const TerrainTileData::Vertex& v)
{
    return MexPoint3d(v.x, v.y, v.z);
}

// The cell of an offset into cells of a size; a quotient that is not finite (or is below 0) gives
// the first cell, one beyond the last the last, and nothing is cast that an int cannot hold.
int truncatedCell(float offset, float size, int cells)
{
    const float cell = offset / size;
    // Written as a negation so that NaN, for which the comparison is false, ends up here as well
    // and never reaches the cast.
    if (!(cell >= 0.0f))
        return 0;
    if (cell >= float(cells - 1))
        return std::max(cells - 1, 0);
    return static_cast<int>(cell);
}

void refreshProgress()
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().refresh();
}

// Rounds to the nearest hundredth, halves upwards: 1.236 becomes floor(124.1) = 124 and so 1.24,
// and -4.567 becomes floor(-456.2) = -457 and so -4.57.
float snapped(float value)
{
    return static_cast<float>(std::floor(double(value) * 100.0 + 0.5) * 0.01);
}

struct SeamVertex
{
    std::uint16_t index;
    MexPoint3d position;
};

// The vertices of the mesh whose positions, mapped by the transform, lie near the seam.
ctl_vector<SeamVertex> seamVertices(RenMesh& mesh, const MexTransform3d& transform, float x0, float x1, float y0,
                                    float y1)
{
    ctl_vector<SeamVertex> found;
    for (std::uint16_t i = 0; i < mesh.nVertices(); ++i)
    {
        MexPoint3d position = mesh.vertex(i).position();
        transform.transform(position);
        // Height is not tested here: the seam is a strip in x and y, and weldSeam() judges z as
        // part of the distance between two vertices.
        if (position.x() >= x0 - WELD_MARGIN && position.x() <= x1 + WELD_MARGIN && position.y() >= y0 - WELD_MARGIN &&
            position.y() <= y1 + WELD_MARGIN)
            found.push_back(SeamVertex{i, position});
    }
    return found;
}
} // namespace

TerrainTileData::TerrainTileData(int cellColumns, int cellRows, const MexAlignedBox2d& box, RenMesh* pMesh,
                                 const string& path)
    : cellColumns_(cellColumns), cellRows_(cellRows), box_(box), path_(path)
{
    // Without a mesh the lists are still made, with an end of 0 for each cell, because height()
    // and intersect() read cellEnds_ unconditionally.
    if (pMesh)
        build(*pMesh);
    else
        buildCellLists();
}

// Changes the mesh as well as this object: the vertices are snapped first so that the collected
// triangles have the positions the mesh keeps. It runs again after a weld, so what an earlier
// build left is cleared before the new ground goes in.
void TerrainTileData::build(RenMesh& mesh)
{
    snapMesh(mesh);
    mesh.boundingVolume();
    ctl_vector<MexPoint3d> positions;
    ctl_vector<int> polygons;
    ctl_vector<RenMaterial> materials;
    positions.reserve(81);
    polygons.reserve(512);
    materials.reserve(64);
    const std::uint32_t count = mesh.collectTriangles(positions, polygons, materials);
    clearGround();
    if (positions.size() > MAX_VERTICES)
    {
        BaseUserError::instance().setErrorType(BaseUserError::RECOVERABLE);
        BaseUserError::instance().stream() << "Tile model " << path_ << " has " << positions.size()
                                           << " vertices, more than " << MAX_VERTICES << ": the tile has no ground\n";
        buildCellLists();
        return;
    }
    vertices_.reserve(positions.size());
    for (const MexPoint3d& p : positions)
        vertices_.push_back(Vertex{p.x(), p.y(), p.z()});
    triangles_.reserve(count);
    // Triangles take four ints each, of which the first is not read here: triangle 2 gets its
    // corners from polygons 9, 11 and 10. The extra conditions stop the loop where either list is
    // shorter than the count says.
    for (std::uint32_t t = 0; t < count && 4 * t + 3 < polygons.size() && t < materials.size(); ++t)
    {
        // The meshes turn their triangles the other way about the outward normal: taken in reverse,
        // a triangle's (second - first) x (third - second) points out of the ground.
        const auto index = [&](std::uint32_t k) { return static_cast<std::uint32_t>(polygons[4 * t + k]); };
        triangles_.push_back(Triangle(index(1), index(3), index(2), materials[t]));
    }
    // The lists come before the lowest height because buildCellLists() may drop the whole ground,
    // after which the lowest height has to be 0.
    buildCellLists();
    findLowest();
}

void TerrainTileData::clearGround()
{
    vertices_.clear();
    triangles_.clear();
    cellTriangles_.clear();
    cellEnds_.clear();
    lowest_ = 0.0f;
}

void TerrainTileData::findLowest()
{
    lowest_ = 0.0f;
    if (vertices_.empty())
        return;
    // Starts from a real vertex: beginning at 0 would give 0 for ground that lies between 15 and
    // 25.
    lowest_ = vertices_[0].z;
    for (const Vertex& v : vertices_)
        lowest_ = std::min(lowest_, v.z);
}

// After rounding, x and y less than 0.1 from an edge of the box go onto it, so that the border is
// straight: with a box from -5 to 5, -4.95 becomes -5 and 4.8 stays. The vertex is a handle, so
// setting its position writes to the mesh.
void TerrainTileData::snapMesh(RenMesh& mesh) const
{
    refreshProgress();
    for (std::uint16_t i = 0; i < mesh.nVertices(); ++i)
    {
        RenMeshVertex vertex = mesh.vertex(i);
        const MexPoint3d p = vertex.position();
        float x = snapped(p.x());
        float y = snapped(p.y());
        const float z = snapped(p.z());
        if (x < box_.xMin() + 0.1f)
            x = box_.xMin();
        if (y < box_.yMin() + 0.1f)
            y = box_.yMin();
        if (x > box_.xMax() - 0.1f)
            x = box_.xMax();
        if (y > box_.yMax() - 0.1f)
            y = box_.yMax();
        vertex.setPosition(MexPoint3d(x, y, z));
    }
}

// Draws the two ends 0.001 towards each other, so that a line ending on a cell border does not
// count the cell beyond. With cells 1 wide from -5, a line from x = 0 to 1 has offsets 5.001 and
// 5.999, both column 5; unmoved, its end would be in column 6. Spans of 0.0021 or less are left
// alone, so the ends cannot cross.
TerrainTileData::CellRange TerrainTileData::cellRange(const MexPoint2d& start, const MexPoint2d& end) const
{
    const auto nudge = [](float d) { return d > 0.0021f ? 0.001f : d < -0.0021f ? -0.001f : 0.0f; };
    const float nx = nudge(end.x() - start.x());
    const float ny = nudge(end.y() - start.y());
    const int columns = cellColumns_ - 1;
    const int rows = cellRows_ - 1;
    const float width = cellWidth();
    const float height = cellHeight();
    return CellRange{truncatedCell(start.x() + nx - box_.xMin(), width, columns),
                     truncatedCell(start.y() + ny - box_.yMin(), height, rows),
                     truncatedCell(end.x() - nx - box_.xMin(), width, columns),
                     truncatedCell(end.y() - ny - box_.yMin(), height, rows)};
}

// Walks the three edges of a triangle, noting the leftmost and rightmost column met in each row,
// then enters the triangle in the columns between, so that cells wholly inside it are covered too.
// The column and row members count grid lines: 11 of them make 10 cells.
void TerrainTileData::buildCellLists()
{
    cellTriangles_.clear();
    cellEnds_.clear();
    const int columns = cellColumns_ - 1;
    const int rows = cellRows_ - 1;
    const std::size_t cells = std::size_t(columns) * std::size_t(rows);
    ctl_vector<ctl_vector<std::uint16_t>> owners(cells);
    ctl_vector<int> minColumn(static_cast<std::size_t>(rows));
    ctl_vector<int> maxColumn(static_cast<std::size_t>(rows));
    std::size_t entries = 0;
    bool tooMany = triangles_.size() > std::size_t(MAX_CELL_ENTRIES) + 1;
    for (std::size_t t = 0; t < triangles_.size() && !tooMany; ++t)
    {
        // An empty span to begin with: with 10 columns it runs from 10 to -1, so a row that no
        // edge touches adds nothing.
        std::fill(minColumn.begin(), minColumn.end(), columns);
        std::fill(maxColumn.begin(), maxColumn.end(), -1);
        const Triangle& triangle = triangles_[t];
        const MexPoint3d corners[3] = {pointOf(vertices_[triangle.first()]), pointOf(vertices_[triangle.second()]),
                                       pointOf(vertices_[triangle.third()])};
        for (int edge = 0; edge < 3; ++edge)
        {
            walkCells(MexPoint2d(corners[edge]), MexPoint2d(corners[(edge + 1) % 3]), [&](int column, int row) {
                minColumn[std::size_t(row)] = std::min(minColumn[std::size_t(row)], column);
                maxColumn[std::size_t(row)] = std::max(maxColumn[std::size_t(row)], column);
                return true;
            });
        }
        for (int row = 0; row < rows; ++row)
            for (int column = minColumn[std::size_t(row)]; column <= maxColumn[std::size_t(row)]; ++column)
            {
                owners[std::size_t(row) * std::size_t(columns) + std::size_t(column)].push_back(
                    static_cast<std::uint16_t>(t));
                ++entries;
            }
        // The ends are stored in 16 bits, so the total is limited. Testing after each triangle
        // stops the work early on a model that is far too large.
        tooMany = entries > MAX_CELL_ENTRIES;
    }
    if (tooMany)
    {
        BaseUserError::instance().setErrorType(BaseUserError::RECOVERABLE);
        BaseUserError::instance().stream() << "Tile model " << path_ << " needs more than " << MAX_CELL_ENTRIES
                                           << " cell entries: the tile has no ground\n";
        // The lists are half filled by now, so they are remade empty along with the ground; the
        // loop below then still writes one end per cell.
        vertices_.clear();
        triangles_.clear();
        owners.clear();
        owners.resize(cells);
    }
    cellTriangles_.reserve(tooMany ? 0 : entries);
    cellEnds_.reserve(cells);
    // Joins the lists in row order: cells with 2, 0 and 3 triangles give the ends 2, 2 and 5.
    for (const ctl_vector<std::uint16_t>& cell : owners)
    {
        for (std::uint16_t t : cell)
            cellTriangles_.push_back(t);
        cellEnds_.push_back(static_cast<std::uint16_t>(cellTriangles_.size()));
    }
}

// Sends a vertical probe through the triangles of the point's cell and takes the first one hit, in
// list order. On a miss it moves towards the centre and tries again; depth counts the tries and
// sets the size of the step.
float TerrainTileData::height(float x, float y, MexVec3* pNormal, RenMaterial* pMaterial, int depth) const
{
    const float centreX = 0.5f * (box_.xMin() + box_.xMax());
    const float centreY = 0.5f * (box_.yMin() + box_.yMax());
    const int columns = cellColumns_ - 1;
    const int rows = cellRows_ - 1;
    const float width = cellWidth();
    const float cellH = cellHeight();
    // No ground found: the lowest height, facing up.
    const auto lowest = [&] {
        if (pNormal)
            pNormal->set(0.0f, 0.0f, 1.0f);
        if (pMaterial && !triangles_.empty())
            *pMaterial = triangles_.front().material;
        return lowest_;
    };
    // Clamping would let NaN through and turn an infinity into a point on the edge, so both are
    // answered before the search.
    if (!std::isfinite(x) || !std::isfinite(y))
        return lowest();
    for (;; ++depth)
    {
        x = std::clamp(x, box_.xMin(), box_.xMax());
        y = std::clamp(y, box_.yMin(), box_.yMax());
        const int column = truncatedCell(x - box_.xMin(), width, columns);
        const int row = truncatedCell(y - box_.yMin(), cellH, rows);
        const std::size_t cell = std::size_t(row) * std::size_t(columns) + std::size_t(column);
        const std::uint32_t begin = cell == 0 ? 0 : cellEnds_[cell - 1];
        const std::uint32_t end = cellEnds_[cell];
        const MexLine3d probe(MexPoint3d(x, y, -PROBE_TOP), MexPoint3d(x, y, PROBE_TOP), 2.0f * PROBE_TOP);
        for (std::uint32_t k = begin; k < end; ++k)
        {
            const Triangle& triangle = triangles_[cellTriangles_[k]];
            const MexPoint3d a = pointOf(vertices_[triangle.first()]);
            const MexPoint3d b = pointOf(vertices_[triangle.second()]);
            const MexPoint3d c = pointOf(vertices_[triangle.third()]);
            float distance = 0.0f;
            float length = 0.0f;
            if (!probe.intersectsTriangle(a, b, c, distance, length, MexLine3d::BOTH_SIDES))
                continue;
            if (pNormal)
            {
                // The stored corner order makes this point out of the ground: (0,0), (1,0), (1,1)
                // on the flat give (1,0,0) x (0,1,0) = (0,0,1).
                MexVec3::crossProduct(MexVec3(a, b), MexVec3(b, c), *pNormal);
                pNormal->normalise();
            }
            if (pMaterial)
                *pMaterial = triangle.material;
            return distance - PROBE_TOP;
        }
        // No ground here: a step towards the centre, never past it.
        const float step = depth <= 100 ? 0.001f : depth <= 400 ? 0.01f : 1.0f;
        // The steps are fine near the start and grow later: from depth 0, 101 of them cover 0.101
        // and the next 300 cover 3, after which each is 1. Both axes move at once and stop at the
        // centre; when neither can move, the search ends.
        const float nextX = x < centreX ? std::min(x + step, centreX) : std::max(x - step, centreX);
        const float nextY = y < centreY ? std::min(y + step, centreY) : std::max(y - step, centreY);
        const bool stuck = nextX == x && nextY == y;
        if (stuck || depth >= MAX_PROBE_DEPTH)
            return lowest();
        x = nextX;
        y = nextY;
    }
}

bool TerrainTileData::intersect(const MexLine3d& line, float* pDistance) const
{
    // Each triangle is tested once per call.
    static ctl_vector<std::uint16_t> tested = [] {
        ctl_vector<std::uint16_t> list;
        list.reserve(64);
        return list;
    }();
    // The list keeps its storage between calls and is shared by them, so two calls must not run at
    // the same time. It is needed because a large triangle is listed in several cells.
    tested.clear();
    bool hit = false;
    float hitDistance = 0.0f;
    walkCells(MexPoint2d(line.end1()), MexPoint2d(line.end2()), [&](int column, int row) {
        const std::size_t cell = std::size_t(row) * std::size_t(cellColumns_ - 1) + std::size_t(column);
        const std::uint32_t begin = cell == 0 ? 0 : cellEnds_[cell - 1];
        for (std::uint32_t k = begin; k < cellEnds_[cell]; ++k)
        {
            const std::uint16_t index = cellTriangles_[k];
            if (std::find(tested.begin(), tested.end(), index) != tested.end())
                continue;
            tested.push_back(index);
            const Triangle& triangle = triangles_[index];
            float distance = 0.0f;
            // Front sides only: the corners are stored so that the front faces out of the ground,
            // and a line coming from below passes through.
            if (line.segmentIntersectsTriangle(pointOf(vertices_[triangle.first()]),
                                               pointOf(vertices_[triangle.second()]),
                                               pointOf(vertices_[triangle.third()]), distance, MexLine3d::FRONT_ONLY))
            {
                hit = true;
                hitDistance = distance;
                // False ends the walk over the cells, so the first hit found is the answer and no
                // later triangle is compared with it.
                return false;
            }
        }
        return true;
    });
    tested.clear();
    if (hit && pDistance)
        *pDistance = hitDistance;
    return hit;
}

// Moves each close pair of vertices to the point midway between them and gives both the mean of
// their normals, worked out in world coordinates and carried back into each tile's frame. The
// positions are collected before anything moves, so a vertex with several partners is measured
// from its old place, and its last pair decides where it ends.
void TerrainTileData::weldSeam(TerrainTileData& other, const MexTransform3d& transform, RenMesh& mesh,
                               const MexTransform3d& otherTransform, RenMesh& otherMesh, float x0, float x1, float y0,
                               float y1, std::uint32_t level, std::uint32_t otherLevel)
{
    refreshProgress();
    const ctl_vector<SeamVertex> first = seamVertices(mesh, transform, x0, x1, y0, y1);
    const ctl_vector<SeamVertex> second = seamVertices(otherMesh, otherTransform, x0, x1, y0, y1);
    bool welded = false;
    for (const SeamVertex& a : first)
        for (const SeamVertex& b : second)
        {
            if (a.position.sqrEuclideanDistance(b.position) >= WELD_SQUARED_DISTANCE)
                continue;
            welded = true;
            const MexPoint3d middle(0.5f * (a.position.x() + b.position.x()), 0.5f * (a.position.y() + b.position.y()),
                                    0.5f * (a.position.z() + b.position.z()));
            RenMeshVertex vertexA = mesh.vertex(a.index);
            RenMeshVertex vertexB = otherMesh.vertex(b.index);
            MexVec3 normalA = vertexA.normal();
            MexVec3 normalB = vertexB.normal();
            transform.transform(normalA);
            otherTransform.transform(normalB);
            MexVec3 normal = normalA;
            normal += normalB;
            normal *= 0.5f;
            normal.normalise();
            const auto place = [&middle, &normal](RenMeshVertex& vertex, const MexTransform3d& frame) {
                MexPoint3d position = middle;
                frame.transformInverse(position);
                MexVec3 localNormal = normal;
                frame.transformInverse(localNormal);
                vertex.setPosition(position);
                vertex.setNormal(localNormal);
            };
            place(vertexA, transform);
            place(vertexB, otherTransform);
        }
    if (!welded)
        return;
    // TerrainTile::prototype() builds the ground from the level 0 mesh, so a weld there needs a
    // rebuild, which also snaps; other levels are just snapped. Heights of 0 and 0.049 meet at
    // 0.0245 and come out as 0.02.
    if (level == 0)
        build(mesh);
    else
        snapMesh(mesh);
    if (otherLevel == 0)
        other.build(otherMesh);
    else
        snapMesh(otherMesh);
    mesh.boundingVolume();
    otherMesh.boundingVolume();
}

bool TerrainTileData::holdsTogether() const
{
    // Two grid lines are needed for one cell, so the cell count below is at least 1 and back() has
    // an element to read.
    if (cellColumns_ < 2 || cellRows_ < 2 || cellColumns_ > 4097 || cellRows_ > 4097)
        return false;
    // The negated comparisons turn away NaN as well as an empty or reversed box, and the
    // differences show up infinite edges.
    if (!(box_.xMax() > box_.xMin()) || !(box_.yMax() > box_.yMin()) || !std::isfinite(box_.xMax() - box_.xMin()) ||
        !std::isfinite(box_.yMax() - box_.yMin()))
        return false;
    if (vertices_.size() > MAX_VERTICES || triangles_.size() > std::size_t(MAX_CELL_ENTRIES) + 1)
        return false;
    for (const Triangle& t : triangles_)
        if ((t.indices >> 30) != 0 || t.first() >= vertices_.size() || t.second() >= vertices_.size() ||
            t.third() >= vertices_.size())
            return false;
    const std::size_t cells = std::size_t(cellColumns_ - 1) * std::size_t(cellRows_ - 1);
    if (cellEnds_.size() != cells || cellEnds_.back() != cellTriangles_.size())
        return false;
    // Ends that never fall, with the last equal to the number of entries, keep the range of each
    // cell inside cellTriangles_.
    for (std::size_t k = 1; k < cellEnds_.size(); ++k)
        if (cellEnds_[k] < cellEnds_[k - 1])
            return false;
    for (std::uint16_t t : cellTriangles_)
        if (t >= triangles_.size())
            return false;
    return true;
}

void perWrite(PerOstream& out, const TerrainTileData::Triangle& triangle)
{
    out << static_cast<unsigned long>(triangle.indices) << triangle.material;
}

// The packed indices are taken as read; holdsTogether() checks them once the vertices they refer
// to are known.
void perRead(PerIstream& in, TerrainTileData::Triangle& triangle)
{
    unsigned long indices = 0;
    in >> indices >> triangle.material;
    triangle.indices = static_cast<std::uint32_t>(indices);
}

void perWrite(PerOstream& out, const TerrainTileData& data)
{
    out << static_cast<signed int>(data.cellColumns_) << static_cast<signed int>(data.cellRows_);
    out << data.box_ << data.vertices_ << data.triangles_ << data.cellTriangles_ << data.cellEnds_ << data.path_;
}

void perRead(PerIstream& in, TerrainTileData& data)
{
    signed int columns = 0;
    signed int rows = 0;
    in >> columns >> rows;
    data.cellColumns_ = columns;
    data.cellRows_ = rows;
    in >> data.box_ >> data.vertices_ >> data.triangles_ >> data.cellTriangles_ >> data.cellEnds_ >> data.path_;
    if (in.failed())
        return;
    if (!data.holdsTogether())
    {
        in.fail("a tile's height data whose cells, triangles and vertices do not agree");
        return;
    }
    // The lowest height is not in the stream, so it is worked out again from the vertices.
    data.findLowest();
}

std::ostream& operator<<(std::ostream& out, const TerrainTileData& data)
{
    baseWriteDebugStart(out, "TerrainTileData", &data);
    out << "cells " << data.cellColumns_ << " x " << data.cellRows_ << " box " << data.box_ << " vertices "
        << data.vertices_.size() << " triangles " << data.triangles_.size() << " cell entries "
        << data.cellTriangles_.size() << " path \"" << data.path_ << "\"\n";
    baseWriteDebugEnd(out, "TerrainTileData", &data);
    return out;
}
