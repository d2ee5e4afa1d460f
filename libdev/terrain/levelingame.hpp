#pragma once
// LevelInGame: the loaded level of a battle, a grid of square tiles, each tile a domain holding
// one terrain tile, with portals between neighbouring tiles. It answers where the ground is: the
// height and normal under a point, the domain under a point, the level's extent, whether a point
// is inside it and where a line meets the ground. Points outside the level are clamped onto it.
//
// A level is built from a terrain file set: read from its level description, welded and written
// to its pre-processed file, or read back from that file. A pre-processed file that cannot be
// read (another layout, damaged, cut short) is put aside and the level is built from the text.
// A level description whose header gives no tiles is refused with a user error: the level is then
// empty, every height 0 and every domain null.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "world/root.hpp"

#include <cstdint>
#include <iosfwd>

class MexLine3d;
class MexPoint2d;
class MexPoint3d;
class MexVec3;
class PerIstream;
class PerOstream;
class TerrainImpl;
class TerrainTile;
class UtlLineTokeniser;
class W4dDomain;
class W4dLight;
class W4dScene;
class LevelDomainFinder;

class LevelInGame
{
public:
    using TileRow = ctl_vector<TerrainTile*>;
    using DomainRow = ctl_vector<W4dDomain*>;
    using Paths = ctl_vector<SysPathName>;

    LevelInGame(W4dScene* pScene, const TerrainFileSetPtr& fileSet);
    LevelInGame(const LevelInGame&) = delete;
    LevelInGame& operator=(const LevelInGame&) = delete;
    ~LevelInGame();

    int tileColumn(float x) const { return clampedIndex(x, columns_); }
    int tileRow(float y) const { return clampedIndex(y, rows_); }
    template <class Point>
    int tileColumn(const Point& point) const
    {
        return tileColumn(point.x());
    }
    template <class Point>
    int tileRow(const Point& point) const
    {
        return tileRow(point.y());
    }
    bool contains(float x, float y) const;
    template <class Point>
    bool contains(const Point& point) const
    {
        return contains(point.x(), point.y());
    }
    W4dDomain* domainAt(float x, float y) const;
    template <class Point>
    W4dDomain* domainAt(const Point& point) const
    {
        return domainAt(point.x(), point.y());
    }
    double xLength() const { return double(columns_) * tileSize_; }
    double yLength() const { return double(rows_) * tileSize_; }

    float terrainHeight(float x, float y) const { return terrainHeight(x, y, nullptr); }
    float terrainHeight(float x, float y, MexVec3* pNormal) const;
    // No range check.
    W4dDomain* domain(int column, int row) const;
    TerrainTile* tile(int column, int row) const { return tiles_[std::size_t(row)][std::size_t(column)]; }
    bool intersectsTerrain(const MexLine3d& line, float* pDistance) const;
    void tilesMeshInstanceFlag(bool on);

    // False when reading the pre-processed file failed (nothing of it is kept).
    bool readTerrain(const TerrainFileSetPtr& fileSet);
    void writeTerrain();
    void readDomains(const TerrainFileSetPtr& fileSet);
    void weldTileSeams();
    void buildPortals();

    std::uint32_t columns() const { return columns_; }
    std::uint32_t rows() const { return rows_; }
    std::int32_t cellColumns() const { return cellColumns_; }
    std::int32_t cellRows() const { return cellRows_; }
    float xMin() const { return xMin_; }
    float xMax() const { return xMax_; }
    float yMin() const { return yMin_; }
    float yMax() const { return yMax_; }
    double tileSize() const { return tileSize_; }
    // Whether the level has tiles (a refused header leaves none).
    bool hasTerrain() const { return !tiles_.empty(); }
    float minimumHeight() const;
    W4dRoot& terrainRoot() const;
    const SysPathName& levelDescriptionPath() const { return levelDescriptionPath_; }
    bool parseText() const { return parseText_; }
    const SysPathName& writePath() const { return writePath_; }
    const Paths& textureDirectories() const { return textureDirectories_; }
    const Paths& artifactFiles() const { return artifactFiles_; }
    const string& resolutionSetName() const { return resolutionSetName_; }
    W4dDomainFinder* domainFinder() const;

    // Written and read in place as "Terrain".
    static const char* perClassName() { return "Terrain"; }
    friend void perWrite(PerOstream& out, const LevelInGame& level);
    friend void perRead(PerIstream& in, LevelInGame& level);
    friend std::ostream& operator<<(std::ostream& out, const LevelInGame& level);

private:
    friend class LevelDomainFinder;

    // Truncated towards zero, clamped into 0 .. count - 1 (also for coordinates far outside).
    int clampedIndex(float coordinate, std::uint32_t count) const
    {
        const double index = double(coordinate) / tileSize_;
        if (!(index >= 1.0))
            return 0;
        return index >= double(count) ? int(count) - 1 : static_cast<int>(index);
    }
    float heightAt(float x, float y, MexVec3* pNormal) const;
    bool readHeader(UtlLineTokeniser& tokeniser);
    void readTile(const TerrainFileSetPtr& fileSet, UtlLineTokeniser& tokeniser, W4dDomain* pDomain);
    void addPortal(const TerrainTile& tile, W4dDomain* pDomain, W4dDomain* pNeighbour, const MexPoint2d& from,
                   const MexPoint2d& to);
    // Texture directories of a level read as text, before the terrain is read.
    void setUpTextures(const TerrainFileSet& fileSet);
    bool readPersisted(const TerrainFileSetPtr& fileSet);
    // After a failed read: forgets the grid and what the read made, with a fresh TerrainImpl.
    void discardPersisted();
    bool gridHoldsTogether() const;
    void attachDomainsToScene();

    std::uint32_t columns_ = 0;
    std::uint32_t rows_ = 0;
    std::int32_t cellColumns_ = 0;
    std::int32_t cellRows_ = 0;
    float xMin_ = 0.0f;
    float xMax_ = 0.0f;
    float yMin_ = 0.0f;
    float yMax_ = 0.0f;
    ctl_vector<TileRow> tiles_;
    ctl_vector<DomainRow> domains_;
    double tileSize_ = 1.0;
    double inverseTileSize_ = 1.0;
    W4dScene* pScene_;
    SysPathName levelDescriptionPath_;
    SysPathName secondPath_;
    LevelDomainFinder* pDomainFinder_;
    Paths textureDirectories_;
    string textureSubdirectory_;
    Paths artifactFiles_;
    bool parseText_ = false;
    SysPathName writePath_;
    string resolutionSetName_;
    TerrainImpl* pTerrain_;
    // The search directories while a pre-processed file is read, given back at its end.
    Paths savedSearchPaths_;
    bool searchPathsChanged_ = false;
};

// Marks the domains that a bounded light's sphere overlaps.
class LevelDomainFinder : public W4dDomainFinder
{
public:
    explicit LevelDomainFinder(LevelInGame* pLevel) : pLevel_(pLevel) {}
    void assign(W4dRoot* pRoot, W4dLight* pLight) override;

private:
    LevelInGame* pLevel_;
};

// The level's ground as the world asks for it.
class LevelInGameTerrainQuery : public LevelTerrainQuery
{
public:
    explicit LevelInGameTerrainQuery(LevelInGame* pLevel) : pLevel_(pLevel) {}
    void heightAndNormal(MexPoint3d& point, MexVec3* pNormal) const override;
    float reservedScalar1() const override { return 0.0f; }
    float reservedScalar2() const override { return 0.0f; }
    float xLength() const override { return float(pLevel_->xLength()); }
    float yLength() const override { return float(pLevel_->yLength()); }
    W4dDomain* domainAt(const MexPoint3d& point) const override;

private:
    LevelInGame* pLevel_;
};
