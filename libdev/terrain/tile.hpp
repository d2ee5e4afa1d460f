#pragma once
// TerrainTile: one tile of a level, a copy of a tile model placed in its domain, with the model's
// ground (TerrainTileData) shared by every tile of that model. The models are read once into
// prototypes, kept by the text of their path under one root of their own (id 88) until the level
// that made them is gone.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "system/pathname.hpp"
#include "world/entity.hpp"

#include <cstdint>
#include <iosfwd>

class MexAlignedBox2d;
class MexLine3d;
class RenMesh;
class TerrainTileData;

class TerrainTile : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    using DataPtr = CtlCountedPtr<TerrainTileData>;

    // A copy of the model's prototype under the domain at the local transform.
    TerrainTile(W4dEntity* pDomain, const SysPathName& modelPath, const string& resolutionSetName,
                const MexTransform3d& localTransform, int cellColumns, int cellRows, float xMin, float xMax,
                float yMin, float yMax);
    explicit TerrainTile(PerConstructor);
    ~TerrainTile() override;

    // The cached prototype of the model file, read and given its ground on first use.
    static TerrainTile& prototype(const SysPathName& modelPath, const string& resolutionSetName, int cellColumns,
                                  int cellRows, float xMin, float xMax, float yMin, float yMax);
    static void clearPrototypes();
    static std::size_t prototypeCount();

    // The line in world coordinates; the accuracy is not used.
    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    static const char* perClassName() { return "TerrainTile"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void debugPrint(std::ostream& out) const override;

    const TerrainTileData& data() const { return *data_; }
    TerrainTileData& data() { return *data_; }
    const DataPtr& dataPtr() const { return data_; }
    const SysPathName& modelPath() const { return modelPath_; }

    std::uint32_t nLevels() const;
    // The level welds and floor lines use: 0 with one level, else the first level switching
    // beyond 1.0, at most the last.
    std::uint32_t baseLevel() const;
    // The mesh drawn at the level; null when the tile has none there.
    RenMesh* levelMesh(std::uint32_t level) const;

    // Welds this tile's seam x0..x1, y0..y1 (world coordinates) to the neighbour's at the weld level
    // above each one's base level; tiles of the same model are never welded.
    void weldSeam(TerrainTile& neighbour, float x0, float x1, float y0, float y1, std::uint32_t weldLevel);
    // The edge (world x and y) at the lowest height of the tile mesh's vertices along it.
    void edgeFloorLine(const MexAlignedBox2d& edge, MexLine3d* pLine) const;

    friend void perWrite(PerOstream& out, const TerrainTile& tile);
    friend void perRead(PerIstream& in, TerrainTile& tile);

private:
    // A prototype under the prototype root.
    TerrainTile(W4dEntity* pParent, const SysPathName& modelPath);
    void enlargeFlatVolume();

    DataPtr data_;
    SysPathName modelPath_;
};
