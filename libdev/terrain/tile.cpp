/*
 * Places copies of tile models in a level and answers line tests, seam welds and floor lines for
 * them. The placing constructor copies the prototype cached for the model's path and takes its
 * counted pointer to the ground, so tiles of one model share one TerrainTileData. Line tests and
 * floor lines are carried into the tile's frame before the shared ground or a level's mesh is
 * consulted. The prototypes are held by plain pointers until clearPrototypes() deletes them.
 */
#include "terrain/tile.hpp"

#include "terrain/tiledata.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "render/boundingvolume.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "utility/textutilities.hpp"
#include "world/icomposite.hpp"
#include "world/loading/entityfilereader.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/physicalobject.hpp"
#include "world/root.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>

namespace
{
using Prototypes = std::map<std::string, TerrainTile*>;

Prototypes& prototypes()
{
    static Prototypes cache;
    return cache;
}

// Kept for the program's life: the prototypes live under it while a level is read.
W4dRoot& prototypeRoot()
{
    static W4dRoot* pRoot = new W4dRoot(88);
    return *pRoot;
}

bool readModel(W4dEntity& entity, const SysPathName& path, const string& resolutionSetName)
{
    W4dEntityFileReader reader;
    return path.isSet() && reader.readFile(&entity, path, resolutionSetName);
}
} // namespace

TerrainTile::TerrainTile(W4dEntity* pParent, const SysPathName& modelPath)
    : W4dEntity(pParent, MexTransform3d()), modelPath_(modelPath)
{
}

TerrainTile::TerrainTile(W4dEntity* pDomain, const SysPathName& modelPath, const string& resolutionSetName,
                         const MexTransform3d& localTransform, int cellColumns, int cellRows, float xMin, float xMax,
                         float yMin, float yMax)
    : W4dEntity(prototype(modelPath, resolutionSetName, cellColumns, cellRows, xMin, xMax, yMin, yMax), pDomain,
                localTransform),
      modelPath_(modelPath)
{
    // The entity copy does not bring the ground with it, so the pointer is taken here; the base
    // initialiser has already cached the path, and this call just looks it up.
    data_ = prototype(modelPath, resolutionSetName, cellColumns, cellRows, xMin, xMax, yMin, yMax).data_;
    enlargeFlatVolume();
}

TerrainTile::TerrainTile(PerConstructor constructor) : W4dEntity(constructor)
{
}

TerrainTile::~TerrainTile() = default;

// The path text alone is the key: resolution set, cell counts and box count on the first call for
// a path, and a later call with other values gets the prototype as it was first built.
TerrainTile& TerrainTile::prototype(const SysPathName& modelPath, const string& resolutionSetName, int cellColumns,
                                    int cellRows, float xMin, float xMax, float yMin, float yMax)
{
    const std::string key(modelPath.pathname().c_str());
    Prototypes& cache = prototypes();
    if (auto found = cache.find(key); found != cache.end())
        return *found->second;
    TerrainTile* pPrototype = new TerrainTile(&prototypeRoot(), modelPath);
    readModel(*pPrototype, modelPath, resolutionSetName);
    RenMesh* pMesh = pPrototype->levelMesh(0);
    if (!pMesh)
    {
        BaseUserError::instance().setErrorType(BaseUserError::RECOVERABLE);
        BaseUserError::instance().stream() << "Tile model " << modelPath << " gives no mesh: the tile has no ground\n";
    }
    // Built even without a mesh: the ground is then empty but has its cell lists, so data() can be
    // dereferenced and a height asked for.
    pPrototype->data_ = DataPtr(new TerrainTileData(cellColumns, cellRows, MexAlignedBox2d(xMin, yMin, xMax, yMax),
                                                    pMesh, modelPath.pathname()));
    cache.emplace(key, pPrototype);
    return *pPrototype;
}

void TerrainTile::clearPrototypes()
{
    for (auto& [path, pPrototype] : prototypes())
        delete pPrototype;
    prototypes().clear();
}

std::size_t TerrainTile::prototypeCount()
{
    return prototypes().size();
}

void TerrainTile::enlargeFlatVolume()
{
    const MexAlignedBox3d& box = boundingVolume().box();
    const MexPoint3d& low = box.minCorner();
    const MexPoint3d& high = box.maxCorner();
    // A tile at z = 2 throughout gets a box from 2 to 3; the bottom stays, so the ground still
    // lies in it. A box 0.0001 high or more is left alone.
    if (std::fabs(high.z() - low.z()) >= 0.0001f)
        return;
    if (!isComposite() && !hasPhysicalObject())
        return;
    if (hasCurrentProgressReporter())
    {
        const string text = string("Tile ") + modelPath_.pathname() + " is completely flat so setting bounding volume bigger.";
        currentProgressReporter().information(text.c_str(), 2);
    }
    const float dx = high.x() - low.x();
    const float dy = high.y() - low.y();
    const float dz = high.z() - low.z();
    const MexAlignedBox3d raised(low, MexPoint3d(high.x(), high.y(), high.z() + 1.0f));
    MexPoint3d centre;
    raised.centroid(centre);
    RenFlexiBoundingVolume* pVolume = new RenFlexiBoundingVolume(false);
    pVolume->setBox(raised);
    pVolume->setSphere(MexSphere3d(centre, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz)));
    if (isComposite())
        compositeBoundingVolume(pVolume);
    else
        physicalObject()->boundingVolume(pVolume);
}

std::uint32_t TerrainTile::nLevels() const
{
    return hasPhysicalObject() ? physicalObject()->nLevels() : 0;
}

// Distances of 0, 30 and 60 give level 1; 0, 0.5 and 1 give level 2, the last, because 1 is not
// beyond 1.0.
std::uint32_t TerrainTile::baseLevel() const
{
    const std::uint32_t levels = nLevels();
    if (levels <= 1)
        return 0;
    const auto* pMeshObject = dynamic_cast<const W4dMeshObject*>(physicalObject());
    if (!pMeshObject)
        return 0;
    for (std::uint32_t level = 0; level < levels; ++level)
        if (pMeshObject->lodTable()->distance(level) > 1.0f)
            return level;
    return levels - 1;
}

RenMesh* TerrainTile::levelMesh(std::uint32_t level) const
{
    if (!hasPhysicalObject() || level >= physicalObject()->nLevels() ||
        physicalObject()->meshKind(level) != W4dPhysicalObject::FIXED_MESH)
        return nullptr;
    const auto* pInstance = dynamic_cast<const RenFixedMeshInstance*>(&physicalObject()->meshInstance(level));
    // The tile code snaps and welds the shared mesh in place.
    return pInstance ? const_cast<RenMesh*>(&pInstance->mesh()) : nullptr;
}

// Clips the line to the tile's box in the tile's own frame, so that the ground walks just the
// cells under the stretch that can hit. pDistance may be null and is written on a hit only.
bool TerrainTile::intersectsLine(const MexLine3d& worldLine, float* pDistance, Accuracy) const
{
    if (!hasPhysicalObject() || !data_.isSet())
        return false;
    MexLine3d line = worldLine;
    line.transformInverse(globalTransform());
    const float length = line.length();
    float entry = 0.0f;
    float exit = 0.0f;
    if (!physicalObject()->boundingVolume().box().intersects(line, entry, exit, true))
        return false;
    // Keeps the stretch within the segment: on a line of length 10 an entry of -2 becomes 0 and an
    // exit of 14 becomes 10.
    entry = std::max(entry, 0.0f);
    exit = std::min(exit, length);
    if (entry != 0.0f || exit != length)
    {
        MexPoint3d from;
        MexPoint3d to;
        line.pointAtDistance(entry, from);
        line.pointAtDistance(exit, to);
        // A line that grazes a corner has entry and exit nearly equal, which would leave a segment
        // without a direction. It is stretched both ways: entry and exit at 4 give 3.999 to 4.001.
        if (std::fabs(from.x() - to.x()) < 0.0001f && std::fabs(from.y() - to.y()) < 0.0001f &&
            std::fabs(from.z() - to.z()) < 0.0001f)
        {
            line.pointAtDistance(entry - 0.001f, from);
            line.pointAtDistance(exit + 0.001f, to);
        }
        line = MexLine3d(from, to);
    }
    float distance = 0.0f;
    if (!data_->intersect(line, &distance))
        return false;
    // The ground measures from the start of the clipped line: a box entered at 4 and ground met
    // 2.5 further on make 6.5.
    if (pDistance)
        *pDistance = distance + entry;
    return true;
}

void TerrainTile::weldSeam(TerrainTile& neighbour, float x0, float x1, float y0, float y1, std::uint32_t weldLevel)
{
    // Tiles with the same ground share its mesh as well, so moving a vertex for one side would
    // move it on the other tile too.
    if (!data_.isSet() || !neighbour.data_.isSet() || &*data_ == &*neighbour.data_)
        return;
    // Base level 1 and weld level 2 on a tile of three levels make 3, held to 2. A tile without
    // levels gets 0, where levelMesh() answers null and the weld is left.
    const auto capped = [](const TerrainTile& tile, std::uint32_t level) {
        const std::uint32_t levels = tile.nLevels();
        return levels == 0 ? 0 : std::min(level, levels - 1);
    };
    const std::uint32_t level = capped(*this, baseLevel() + weldLevel);
    const std::uint32_t otherLevel = capped(neighbour, neighbour.baseLevel() + weldLevel);
    RenMesh* pMesh = levelMesh(level);
    RenMesh* pOtherMesh = neighbour.levelMesh(otherLevel);
    if (!pMesh || !pOtherMesh)
        return;
    data_->weldSeam(*neighbour.data_, globalTransform(), *pMesh, neighbour.globalTransform(), *pOtherMesh, x0, x1, y0,
                    y1, level, otherLevel);
}

void TerrainTile::edgeFloorLine(const MexAlignedBox2d& edge, MexLine3d* pLine) const
{
    // An edge may have no width, so it is widened by 0.01 each way to take in vertices slightly
    // off it, then brought into the frame the vertices are in.
    MexAlignedBox2d area(edge.xMin() - 0.01f, edge.yMin() - 0.01f, edge.xMax() + 0.01f, edge.yMax() + 0.01f);
    const MexTransform3d& global = globalTransform();
    global.transformInverse(area);
    float lowest = std::numeric_limits<float>::infinity();
    if (RenMesh* pMesh = levelMesh(baseLevel()))
    {
        for (std::uint16_t i = 0; i < pMesh->nVertices(); ++i)
        {
            const MexPoint3d p = pMesh->vertex(i).position();
            if (area.contains(MexPoint2d(p)))
                lowest = std::min(lowest, p.z());
        }
    }
    else
    {
        // A tile without a mesh lies at its own height.
        lowest = 0.0f;
    }
    // Only the z of the moved point is used, which holds for the whole edge as long as the tile's
    // transform leaves the z axis upright.
    MexPoint3d floor(0.0f, 0.0f, lowest);
    global.transform(floor);
    *pLine = MexLine3d(MexPoint3d(edge.xMin(), edge.yMin(), floor.z()), MexPoint3d(edge.xMax(), edge.yMax(), floor.z()));
}

void TerrainTile::debugPrint(std::ostream& out) const
{
    out << "Start TerrainTile ";
    baseWriteAddress(out, this);
    out << "\nmodelPath " << modelPath_ << '\n';
    out << "End   TerrainTile ";
    baseWriteAddress(out, this);
    out << '\n';
}

void perWrite(PerOstream& out, const TerrainTile& tile)
{
    out << static_cast<const W4dEntity&>(tile);
    out << tile.data_ << tile.modelPath_;
}

void perRead(PerIstream& in, TerrainTile& tile)
{
    in >> static_cast<W4dEntity&>(tile);
    in >> tile.data_ >> tile.modelPath_;
    // data() dereferences the pointer without a test, so a tile read without ground fails the
    // stream here.
    if (!in.failed() && !tile.data_.isSet())
        in.fail("a terrain tile without its height data");
}
