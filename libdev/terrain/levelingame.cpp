/*
 * Builds a level from its files and answers questions about its ground. The constructor sets up
 * the textures and reads either the pre-processed file or the description; from the description,
 * readDomains makes a grid of domains under the level's own root, with one tile in each.
 * weldTileSeams, buildPortals and attachDomainsToScene work over that finished grid. Tiles and
 * domains are indexed row first, and a level whose header is refused has none, so terrainHeight,
 * domainAt and intersectsTerrain test for that. LevelDomainFinder uses the same grid to find the
 * domains a light reaches.
 */
#include "terrain/levelingame.hpp"

#include "terrain/impl/terrainimpl.hpp"
#include "terrain/tile.hpp"
#include "terrain/tiledata.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/gridlinewalker.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/quad3d.hpp"
#include "maths/quaternion.hpp"
#include "maths/sphere3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "utility/linetokeniser.hpp"
#include "world/domain.hpp"
#include "world/light.hpp"
#include "world/scene.hpp"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace
{
const char* const TEXTURE_SET = "LevelInGame";
// A quarter turn as the level description's rotations count it.
constexpr float QUARTER_TURN = -1.57079632675f;
// The largest grids a level description may ask for: their tiles, domains and cells are made
// before anything else of the file is known.
constexpr std::uint32_t MAX_TILES_PER_SIDE = 128;
constexpr std::int32_t MAX_CELLS_PER_SIDE = 256;
constexpr float PORTAL_TOP = 30000.0f;

// The second token as a number; a missing token reads as 0.
double realToken(const UtlLineTokeniser& tokeniser, std::size_t index = 1)
{
    // atof gives 0 for text that is no number but accepts words such as inf and nan, so readHeader
    // and readTile test what they get.
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    return tokens.size() > index ? std::atof(tokens[index].c_str()) : 0.0;
}

long integerToken(const UtlLineTokeniser& tokeniser, std::size_t index)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    return tokens.size() > index ? std::atol(tokens[index].c_str()) : 0;
}

bool firstTokenIs(const UtlLineTokeniser& tokeniser, const char* word)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    return !tokens.empty() && tokens[0] == word;
}

ctl_vector<string> texts(const ctl_vector<SysPathName>& paths)
{
    ctl_vector<string> result;
    result.reserve(paths.size());
    for (const SysPathName& path : paths)
        result.push_back(path.pathname());
    return result;
}
} // namespace

TerrainImpl::TerrainImpl() : pRoot_(new W4dRoot(133))
{
}

TerrainImpl::~TerrainImpl()
{
    delete pRoot_;
}

LevelInGame::LevelInGame(W4dScene* pScene, const TerrainFileSetPtr& givenFileSet)
    : pScene_(pScene), pDomainFinder_(nullptr), textureSubdirectory_(givenFileSet->textureSubdirectory()),
      pTerrain_(new TerrainImpl())
{
    TerrainFileSetPtr fileSet = givenFileSet;
    if (fileSet->parseText())
        levelDescriptionPath_ = fileSet->readPath();
    pDomainFinder_ = new LevelDomainFinder(this);
    artifactFiles_ = fileSet->artifactFiles();
    parseText_ = fileSet->parseText();
    resolutionSetName_ = fileSet->resolutionSetName();
    BaseProgressReporter* pReporter = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    if (pReporter)
        pReporter->pushLimits(0.0f, 0.1f);
    pScene_->domainFinder(pDomainFinder_);
    RenTexManager& textures = RenTexManager::instance();
    // Saved because setUpTextures may append the level's directories, which are wanted only while
    // the terrain is read.
    const Paths searchPaths = textures.searchPaths();
    setUpTextures(*fileSet);
    if (parseText_)
        writePath_ = fileSet->writePath();
    if (pReporter)
        pReporter->changeLimits(0.1f, 1.0f);
    if (!readTerrain(fileSet))
    {
        // The pre-processed file is put aside: the level is built from its description and the
        // file written anew.
        discardPersisted();
        if (!fileSet->texturesUnderMemoryManager())
            textures.setSearchPaths(searchPaths);
        // TERRAIN_PARSE_TEXT lacks the bit that lets a pre-processed file be chosen, so this set
        // reads the text, and one further attempt is all there is.
        fileSet = makeTerrainFileSet(fileSet->levelDescriptionPath(), fileSet->resolutionSetName(), TERRAIN_PARSE_TEXT);
        levelDescriptionPath_ = fileSet->readPath();
        artifactFiles_ = fileSet->artifactFiles();
        parseText_ = true;
        writePath_ = fileSet->writePath();
        setUpTextures(*fileSet);
        readTerrain(fileSet);
    }
    if (!fileSet->texturesUnderMemoryManager())
        textures.setSearchPaths(searchPaths);
    // Takes back the limits pushed above, and only if the same reporter is still the current one
    // after the reading.
    if (pReporter && hasCurrentProgressReporter() && &currentProgressReporter() == pReporter)
        pReporter->popLimits();
}

void LevelInGame::setUpTextures(const TerrainFileSet& fileSet)
{
    RenTexManager& textures = RenTexManager::instance();
    // With a memory manager the description's textures are loaded as one named set. It is locked
    // before releaseUnused is called and stays so until the destructor unlocks and removes it.
    if (fileSet.texturesUnderMemoryManager() && fileSet.parseText())
    {
        textureDirectories_ = fileSet.textureDirectories();
        RenTextureSetManager& sets = textures.textureSetManager();
        sets.defineSet(TEXTURE_SET, texts(textureDirectories_));
        sets.loadSet(TEXTURE_SET);
        sets.setLocked(TEXTURE_SET, true);
        sets.releaseUnused();
        return;
    }
    // Also reached under the memory manager when the pre-processed file is read; that file set
    // lists no texture directories, so the search paths stay as they were.
    Paths searchPaths = textures.searchPaths();
    for (const SysPathName& directory : fileSet.textureDirectories())
    {
        searchPaths.push_back(directory);
        textureDirectories_.push_back(directory);
    }
    textures.setSearchPaths(searchPaths);
}

LevelInGame::~LevelInGame()
{
    // The domains go before pTerrain_, whose root they were made under.
    for (DomainRow& row : domains_)
        for (W4dDomain* pDomain : row)
            delete pDomain;
    domains_.clear();
    tiles_.clear();
    TerrainTile::clearPrototypes();
    // The scene must not keep a pointer to the finder deleted below. If another finder has been
    // registered since, that one is left in place.
    if (pScene_->domainFinder() == pDomainFinder_)
        pScene_->domainFinder(nullptr);
    delete pDomainFinder_;
    RenMeshManager::clear();
    delete pTerrain_;
    RenTexManager& textures = RenTexManager::instance();
    if (textures.hasMemoryManager() && textures.hasTextureSetManager())
    {
        RenTextureSetManager& sets = textures.textureSetManager();
        sets.setLocked(TEXTURE_SET, false);
        sets.removeSet(TEXTURE_SET);
    }
}

float LevelInGame::minimumHeight() const
{
    return pTerrain_->minimumHeight();
}

W4dRoot& LevelInGame::terrainRoot() const
{
    return *pTerrain_->pRoot();
}

W4dDomainFinder* LevelInGame::domainFinder() const
{
    return pDomainFinder_;
}

// Reading the level description

void LevelInGame::readDomains(const TerrainFileSetPtr& fileSet)
{
    // The header fixes the grid's size, so without a valid one no tile or domain is made. After it
    // the file gives the tiles row by row, and the tokeniser is shared with readTile, so each tile
    // has to take exactly its own lines.
    UtlLineTokeniser tokeniser(fileSet->readPath());
    if (!readHeader(tokeniser))
        return;
    tiles_.reserve(rows_);
    domains_.reserve(rows_);
    for (std::uint32_t r = 0; r < rows_; ++r)
    {
        tiles_.push_back(TileRow());
        domains_.push_back(DomainRow());
        tiles_.back().reserve(columns_);
        domains_.back().reserve(columns_);
        for (std::uint32_t c = 0; c < columns_; ++c)
        {
            // A domain's origin is the lower corner of its square: with a tile size of 20, column
            // 2 of row 1 lies at (40, 20).
            const MexTransform3d placed(MexPoint3d(float(c * tileSize_), float(r * tileSize_), 0.0f));
            W4dDomain* pDomain = new W4dDomain(pTerrain_->pRoot(), placed);
            domains_.back().push_back(pDomain);
            readTile(fileSet, tokeniser, pDomain);
            const char name[] = {'d', 'o', 'm', 'a', 'i', 'n', char('0' + c), char('0' + r), '\0'};
            pDomain->name(name);
        }
    }
    // readTile leaves its model line current, so the last tile's line is stepped over here.
    if (!tokeniser.finished())
        tokeniser.parseNextLine();
}

bool LevelInGame::readHeader(UtlLineTokeniser& tokeniser)
{
    // The tokeniser already holds the first line. Four lines are compulsory and come in this
    // order: tile counts, tile size, cell counts, and the extent as xMin, yMin, xMax, yMax.
    const long columns = integerToken(tokeniser, 1);
    const long rows = integerToken(tokeniser, 2);
    tokeniser.parseNextLine();
    const double tileSize = realToken(tokeniser);
    tokeniser.parseNextLine();
    // One more than the number in the file, since a row of cells has one more edge than cells: 16
    // is kept as 17, and the cell size below divides by the count less 1.
    const long cellColumns = integerToken(tokeniser, 1) + 1;
    const long cellRows = integerToken(tokeniser, 2) + 1;
    tokeniser.parseNextLine();
    xMin_ = float(realToken(tokeniser, 1));
    yMin_ = float(realToken(tokeniser, 2));
    xMax_ = float(realToken(tokeniser, 3));
    yMax_ = float(realToken(tokeniser, 4));
    // The optional lines, each tried in its turn.
    tokeniser.parseNextLine();
    // repeatCurrentLine makes the next parseNextLine give the same line again, so a line without
    // this keyword is offered to the next test and at last to the first readTile. The keywords
    // therefore work only in this order: a BACKGROUND_FILE line after GRAVITY would be taken for a
    // tile's rotation.
    if (!firstTokenIs(tokeniser, "BACKGROUND_FILE"))
        tokeniser.repeatCurrentLine();
    tokeniser.parseNextLine();
    if (!firstTokenIs(tokeniser, "GRAVITY"))
        tokeniser.repeatCurrentLine();
    tokeniser.parseNextLine();
    if (firstTokenIs(tokeniser, "MIN_MACHINE_HEIGHT") || firstTokenIs(tokeniser, "GROUND_LEVEL_HEIGHT"))
        pTerrain_->minimumHeight(float(realToken(tokeniser)));
    else
        tokeniser.repeatCurrentLine();

    // The tile size and the cells' sizes must be finite and above 0.
    const auto finiteAndAbove0 = [](double size) { return std::isfinite(size) && size > 0.0; };
    // An extent from 0 to 20 over 16 cells gives cells of 1.25. An extent that is empty, reversed
    // or not a number fails here, before any tile is made with it.
    const bool sized = columns > 0 && rows > 0 && finiteAndAbove0(tileSize) && cellColumns > 1 && cellRows > 1 &&
                       finiteAndAbove0(float(xMax_ - xMin_) / float(cellColumns - 1)) &&
                       finiteAndAbove0(float(yMax_ - yMin_) / float(cellRows - 1));
    const bool bounded = columns <= long(MAX_TILES_PER_SIDE) && rows <= long(MAX_TILES_PER_SIDE) &&
                         cellColumns <= MAX_CELLS_PER_SIDE + 1 && cellRows <= MAX_CELLS_PER_SIDE + 1 &&
                         tileSize < 1.0e6;
    // A refused header leaves the counts and the tile size untouched, but the extent and the
    // minimum height have been stored by now.
    if (!sized || !bounded)
    {
        BaseUserError::instance().setErrorType(BaseUserError::RECOVERABLE);
        BaseUserError::instance().stream()
            << "Level description " << tokeniser.fileName() << ": "
            << (sized ? "the header asks for more than " + std::to_string(MAX_TILES_PER_SIDE) + " tiles or " +
                            std::to_string(MAX_CELLS_PER_SIDE) + " cells a side"
                      : std::string("the header gives sizes or counts that are zero or not finite"))
            << "; the level has no tiles\n";
        return false;
    }
    columns_ = std::uint32_t(columns);
    rows_ = std::uint32_t(rows);
    tileSize_ = tileSize;
    inverseTileSize_ = 1.0 / tileSize;
    cellColumns_ = std::int32_t(cellColumns);
    cellRows_ = std::int32_t(cellRows);
    return true;
}

void LevelInGame::readTile(const TerrainFileSetPtr& fileSet, UtlLineTokeniser& tokeniser, W4dDomain* pDomain)
{
    // A tile takes three lines: rotation, height offset and model name, each with its value as the
    // second token. The first step moves on from the line that the header or the previous tile
    // ended with.
    if (!tokeniser.finished())
        tokeniser.parseNextLine();
    double rotation = realToken(tokeniser);
    tokeniser.parseNextLine();
    double heightOffset = realToken(tokeniser);
    tokeniser.parseNextLine();
    // A turn or height beyond any number would place the whole tile nowhere.
    const bool finiteTurn = std::isfinite(float(rotation) * QUARTER_TURN);
    // The product is tested, not just the number read: 3e38 fits a float, but times the quarter
    // turn it overflows to infinity. Of the two values only the bad one is replaced by 0.
    if (!finiteTurn || !std::isfinite(float(heightOffset)))
    {
        BaseUserError::instance().setErrorType(BaseUserError::RECOVERABLE);
        BaseUserError::instance().stream() << "Level description " << tokeniser.fileName()
                                           << ": a tile's rotation or height is not a finite number; 0 is used\n";
        rotation = finiteTurn ? rotation : 0.0;
        heightOffset = std::isfinite(float(heightOffset)) ? heightOffset : 0.0;
    }
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    const SysPathName modelName(tokens.size() > 1 ? tokens[1] : string());

    const MexQuaternion turn(MexVec3(0.0f, 0.0f, 1.0f), MexRadians(float(rotation) * QUARTER_TURN));
    // The offset brings the model's lower corner to the domain's origin: an extent from -10 to 10
    // comes to lie from 0 to 20.
    const MexTransform3d local(turn, MexPoint3d(-xMin_, -yMin_, float(heightOffset)));

    SysPathName modelPath;
    // The model name takes the place of the directory's last component, so it has to name its own
    // subfolder. The first existing file wins; if none exists the last candidate is passed on, and
    // with no tile directories an empty path.
    for (const SysPathName& directory : fileSet->tileDirectories())
    {
        SysPathName candidate = directory;
        candidate.removeLastComponent();
        candidate.combine(modelName);
        modelPath = candidate;
        if (candidate.existsAsFile())
            break;
    }
    tiles_.back().push_back(new TerrainTile(pDomain, modelPath, resolutionSetName_, local, cellColumns_, cellRows_,
                                            xMin_, xMax_, yMin_, yMax_));
}

// Queries

bool LevelInGame::contains(float x, float y) const
{
    // The small margin lets points on the outer edge, or just past it by rounding, count as
    // inside.
    const float width = float(double(columns_) * tileSize_) + 0.0001f;
    const float depth = float(double(rows_) * tileSize_) + 0.0001f;
    return -0.0001f < x && x < width && -0.0001f < y && y < depth;
}

W4dDomain* LevelInGame::domainAt(float x, float y) const
{
    if (tiles_.empty())
        return nullptr;
    return tile(tileColumn(x), tileRow(y))->containingDomain();
}

W4dDomain* LevelInGame::domain(int column, int row) const
{
    return tile(column, row)->containingDomain();
}

float LevelInGame::terrainHeight(float x, float y, MexVec3* pNormal) const
{
    if (tiles_.empty())
    {
        if (pNormal)
            pNormal->set(0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    const float width = float(double(columns_) * tileSize_);
    const float depth = float(double(rows_) * tileSize_);
    // A point outside the grid takes the height at the nearest edge: with four columns of 20, an x
    // of 95 is read as 80.
    x = x < 0.0f ? 0.0f : x > width ? width : x;
    y = y < 0.0f ? 0.0f : y > depth ? depth : y;
    return heightAt(x, y, pNormal);
}

float LevelInGame::heightAt(float x, float y, MexVec3* pNormal) const
{
    // The height is looked up in the tile's own frame. Tiles are turned about z only, so adding
    // the z of the tile's position gives the world height, while the normal has to be turned back
    // as well.
    const TerrainTile& ground = *tile(tileColumn(x), tileRow(y));
    const MexTransform3d& global = ground.globalTransform();
    MexPoint3d local(x, y, 0.0f);
    global.transformInverse(local);
    const float height = ground.data().height(local.x(), local.y(), pNormal, nullptr, 0);
    if (pNormal)
        global.transform(*pNormal);
    return height + global.position().z();
}

bool LevelInGame::intersectsTerrain(const MexLine3d& line, float* pDistance) const
{
    if (tiles_.empty())
        return false;
    const float size = float(tileSize_);
    MexGridLineWalker walker(size, size, line.end1().x(), line.end1().y(), line.end2().x(), line.end2().y());
    for (;;)
    {
        const int column = walker.cellX();
        const int row = walker.cellY();
        // Cells outside the grid are passed over rather than ending the walk, because a line may
        // start outside and enter later. The first tile that is hit ends it, and the distance is
        // the one that tile gave.
        if (column >= 0 && row >= 0 && column < int(columns_) && row < int(rows_) &&
            tile(column, row)->intersectsLine(line, pDistance, W4dEntity::LOW))
            return true;
        walker.next();
        if (walker.done())
            return false;
    }
}

void LevelInGame::tilesMeshInstanceFlag(bool on)
{
    for (TileRow& row : tiles_)
        for (TerrainTile* pTile : row)
            pTile->meshInstanceFlag(on, 1);
}

// Seams and portals

void LevelInGame::weldTileSeams()
{
    // Tiles may differ in their number of levels, so the largest is used, and weldSeam can be
    // asked for a level that one of its two tiles does not have.
    std::uint32_t levels = 0;
    for (const TileRow& row : tiles_)
        for (const TerrainTile* pTile : row)
            levels = std::max(levels, pTile->nLevels());
    const float s = float(tileSize_);
    for (std::uint32_t w = 0; w < levels; ++w)
        for (std::uint32_t r = 0; r < rows_; ++r)
            for (std::uint32_t c = 0; c < columns_; ++c)
            {
                // Each tile is welded only to the next row and the next column, so an inner seam
                // is done once per level. With a size of 20, column 1 of row 0 meets row 1 along x
                // 20 to 40 at y 20, and column 2 at x 40 along y 0 to 20.
                TerrainTile& here = *tile(int(c), int(r));
                if (r + 1 < rows_)
                    here.weldSeam(*tile(int(c), int(r + 1)), float(c) * s, float(c + 1) * s, float(r + 1) * s,
                                  float(r + 1) * s, w);
                if (c + 1 < columns_)
                    here.weldSeam(*tile(int(c + 1), int(r)), float(c + 1) * s, float(c + 1) * s, float(r) * s,
                                  float(r + 1) * s, w);
            }
}

void LevelInGame::buildPortals()
{
    const float s = float(tileSize_);
    for (std::uint32_t r = 0; r < rows_; ++r)
        for (std::uint32_t c = 0; c < columns_; ++c)
        {
            W4dDomain* pDomain = domains_[r][c];
            const TerrainTile& here = *tile(int(c), int(r));
            if (c + 1 < columns_)
                addPortal(here, pDomain, domains_[r][c + 1], MexPoint2d(float(c + 1) * s, float(r) * s),
                          MexPoint2d(float(c + 1) * s, float(r + 1) * s));
            if (r + 1 < rows_)
                addPortal(here, pDomain, domains_[r + 1][c], MexPoint2d(float(c) * s, float(r + 1) * s),
                          MexPoint2d(float(c + 1) * s, float(r + 1) * s));
        }
}

void LevelInGame::addPortal(const TerrainTile& tile, W4dDomain* pDomain, W4dDomain* pNeighbour, const MexPoint2d& from,
                            const MexPoint2d& to)
{
    MexLine3d floor;
    tile.edgeFloorLine(MexAlignedBox2d(from, to), &floor);
    MexPoint3d end1 = floor.end1();
    MexPoint3d end2 = floor.end2();
    // The portal is given in the domain's frame: for column 1 and a tile size of 20, the edge at x
    // 40 becomes x 20.
    const MexTransform3d& frame = pDomain->globalTransform();
    frame.transformInverse(end1);
    frame.transformInverse(end2);
    // An upright wall over the tile's edge, with its corners in order round the outline: the two
    // floor ends, then the points above them in reverse.
    const MexQuad3d quad(end1, end2, MexPoint3d(end2.x(), end2.y(), PORTAL_TOP),
                         MexPoint3d(end1.x(), end1.y(), PORTAL_TOP));
    pDomain->addPortalTo(pNeighbour, quad, MexTransform3d());
}

void LevelInGame::attachDomainsToScene()
{
    // The level keeps its pointers in domains_ after the move, and its destructor still deletes
    // the domains.
    W4dRoot* pSceneRoot = pScene_->pRoot();
    for (DomainRow& row : domains_)
        for (W4dDomain* pDomain : row)
            pDomain->attachTo(pSceneRoot);
}

// The domain finder and the terrain query

void LevelDomainFinder::assign(W4dRoot*, W4dLight* pLight)
{
    if (!pLight->isBounded())
        return;
    const LevelInGame& level = *pLevel_;
    const MexSphere3d& sphere = pLight->boundingVolume();
    const MexPoint3d& centre = sphere.centre();
    const float radius = sphere.radius();
    W4dDomain* pOwn = nullptr;
    // The light's own domain is left out of the marking below, and the old entries are cleared so
    // that a light that has moved does not keep domains it has left.
    pLight->findContainingDomain(&pOwn);
    pLight->clearIntersectingDomains();
    // Truncated towards zero; only the indices inside the grid matter.
    const auto index = [&level](float coordinate, std::uint32_t count) {
        // The value is limited before the cast, so a huge radius neither overflows nor makes the
        // loops long. With four columns of 20, a centre at 35 and a radius of 10 give columns 1 to
        // 2; -0.25 gives 0, while -1 and the count itself stand for outside.
        const double value = double(coordinate) / level.tileSize_;
        return value >= double(count) ? long(count) : value > -1.0 ? static_cast<long>(value) : -1L;
    };
    const long firstColumn = index(centre.x() - radius, level.columns_);
    const long lastColumn = index(centre.x() + radius, level.columns_);
    const long firstRow = index(centre.y() - radius, level.rows_);
    const long lastRow = index(centre.y() + radius, level.rows_);
    // Covers the square around the sphere, so a domain near one of its corners may be marked
    // without the sphere touching it.
    for (long i = firstColumn; i <= lastColumn; ++i)
        for (long j = firstRow; j <= lastRow; ++j)
        {
            if (i < 0 || j < 0 || i >= long(level.columns_) || j >= long(level.rows_))
                continue;
            W4dDomain* pDomain = level.domains_[std::size_t(j)][std::size_t(i)];
            if (pDomain != pOwn)
                pLight->intersects(pDomain, true);
        }
}

void LevelInGameTerrainQuery::heightAndNormal(MexPoint3d& point, MexVec3* pNormal) const
{
    // Only z is replaced; for a point outside the grid it is the height at the nearest edge.
    point.setZ(pLevel_->terrainHeight(point.x(), point.y(), pNormal));
}

W4dDomain* LevelInGameTerrainQuery::domainAt(const MexPoint3d& point) const
{
    return pLevel_->domainAt(point);
}

std::ostream& operator<<(std::ostream& out, const LevelInGame& level)
{
    baseWriteDebugStart(out, "LevelInGame", &level);
    out << "tiles " << level.columns_ << " x " << level.rows_ << " cells " << level.cellColumns_ << " x "
        << level.cellRows_ << " extent (" << level.xMin_ << ", " << level.yMin_ << ") to (" << level.xMax_ << ", "
        << level.yMax_ << ") tileSize " << level.tileSize_ << '\n';
    out << "levelDescriptionPath " << level.levelDescriptionPath_ << " parseText " << level.parseText_
        << " writePath " << level.writePath_ << " resolutionSetName \"" << level.resolutionSetName_ << "\"\n";
    out << "textureDirectories " << level.textureDirectories_.size() << " artifactFiles "
        << level.artifactFiles_.size() << " minimumHeight " << level.minimumHeight() << '\n';
    baseWriteDebugEnd(out, "LevelInGame", &level);
    return out;
}
