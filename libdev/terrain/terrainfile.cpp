// Reading and writing the pre-processed terrain file: three version stamps, then the level in
// place as "Terrain" with its tiles and domains.

#include "terrain/levelingame.hpp"

#include "terrain/flyoverplan.hpp"
#include "terrain/impl/terrainimpl.hpp"
#include "terrain/tile.hpp"
#include "terrain/tiledata.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "render/persistentclasses.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "system/pathresolver.hpp"
#include "utility/textutilities.hpp"
#include "world/domain.hpp"
#include "world/persistentclasses.hpp"
#include "world/physicalobject.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <strings.h>

namespace
{
// perWrite of the file puts these three numbers in front of the level and readPersisted compares
// them in the same order. A file with one differing number is refused before the level object is
// touched.
constexpr std::uint32_t STAMPS[3] = {260, 277, 538};
const char* const TEXTURE_SET = "LevelInGame";
constexpr std::uint32_t MAX_TEXTURE_DIRECTORIES = 65536;
// gridHoldsTogether refuses a larger grid. The cell limit below bounds cellColumns_ and cellRows_
// with one added, so 2 to 257 pass there.
constexpr std::uint32_t MAX_TILES_PER_SIDE = 128;
constexpr std::int32_t MAX_CELLS_PER_SIDE = 256;

void registerTerrainClasses()
{
    // The static initialiser runs the registration once per process, however often this is called.
    // Both readTerrain and writeTerrain call it, because writeTerrain is public and may be the
    // first to need the classes.
    static const bool registered = [] {
        renRegisterPersistentClasses();
        w4dRegisterPersistentClasses();
        Persistence& persistence = Persistence::instance();
        persistence.registerClass<TerrainTile>();
        persistence.registerClass<TerrainFlyOverMotionPlan>();
        return true;
    }();
    (void)registered;
}

// Takes the current progress reporter away for its lifetime.
class WithoutProgressReporter
{
public:
    WithoutProgressReporter()
        : pReporter_(hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr)
    {
        // With no current reporter nothing is cleared, and the null pointer tells the destructor
        // to put nothing back.
        if (pReporter_)
            clearCurrentProgressReporter();
    }
    ~WithoutProgressReporter()
    {
        if (pReporter_)
            setCurrentProgressReporter(pReporter_);
    }
    // A copy would set the reporter a second time when it is destroyed, possibly after someone
    // else had changed it.
    WithoutProgressReporter(const WithoutProgressReporter&) = delete;
    WithoutProgressReporter& operator=(const WithoutProgressReporter&) = delete;

private:
    BaseProgressReporter* pReporter_;
};

// A stored first directory such as "texture32" says that every directory carries the texture
// subdirectory, which is then left out.
bool endsInTextureSubdirectory(const ctl_vector<SysPathName>& directories)
{
    if (directories.empty())
        return false;
    // Only the first directory is examined, and the answer is applied to the whole list.
    // "texture32" has 9 characters, matches the prefix in any case and gives 32, so it counts.
    // "textures" fails because atol finds no digits and returns 0, and plain "texture" fails on
    // its length.
    const string last = directories.front().filename();
    return last.size() > 7 && strncasecmp(last.c_str(), "texture", 7) == 0 && std::atol(last.c_str() + 7) > 0;
}

void warn(const SysPathName& path, const char* what)
{
    BaseUserError::instance().setErrorType(BaseUserError::WARNING);
    BaseUserError::instance().stream() << "Pre-processed terrain file " << path << ' ' << what << '\n';
}
} // namespace

// Reads one stamp in raw mode, as writeTerrain wrote it, and hands it back without judging it. The
// caller does the comparing.
std::uint32_t perSkipVersion(PerIstream& in)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    std::uint32_t version = 0;
    perReadRaw(in, version);
    persistence.setRawMode(in, false);
    return version;
}

// Takes one of two routes to a filled grid. The persisted route reads the grid and then refreshes
// each tile. The text route reads the domains, welds the seams, builds the portals and then writes
// the file, so the stored tiles are already welded. False comes only from the persisted route, and
// then no domain has been attached to the scene by this call.
bool LevelInGame::readTerrain(const TerrainFileSetPtr& fileSet)
{
    registerTerrainClasses();
    parseText_ = fileSet->parseText();
    if (parseText_)
        writePath_ = fileSet->writePath();
    if (fileSet->usePersisted())
    {
        if (!readPersisted(fileSet))
            return false;
        for (TileRow& row : tiles_)
            for (TerrainTile* pTile : row)
                pTile->refreshAfterLoad();
    }
    else
    {
        {
            // The inner scope ends before welding starts, so the reporter is missing only while
            // readDomains runs.
            WithoutProgressReporter quiet;
            readDomains(fileSet);
        }
        weldTileSeams();
        buildPortals();
        writeTerrain();
    }
    // This is needed even after writeTerrain, which returns without attaching anything when the
    // level has no tiles or was not read as text.
    attachDomainsToScene();
    return true;
}

bool LevelInGame::readPersisted(const TerrainFileSetPtr& fileSet)
{
    const SysPathName& path = fileSet->readPath();
    std::ifstream file;
    if (!SysPathResolver::instance().open(file, path.pathname()))
    {
        warn(path, "cannot be opened: the level is built from its description");
        return false;
    }
    utlReportInformation((string("Terrain persisted read (actual filename) ") + path.pathname() + "\n").c_str());
    PerIstream in(file, hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr);
    // Must be set before the level is read, because perRead combines it with the stored texture
    // directories.
    textureSubdirectory_ = fileSet->textureSubdirectory();
    bool stamped = true;
    // The read stands on the left of the && so that it happens on each pass. If the first stamp is
    // 261, stamped becomes false, yet the other two stamps are still consumed.
    for (std::uint32_t expected : STAMPS)
        stamped = perSkipVersion(in) == expected && stamped;
    // Remembered because perRead deletes pTerrain_ at its start. Only when the level read was
    // begun does the failure branch below have to supply a new TerrainImpl.
    const bool readLevel = stamped && !in.failed();
    if (readLevel)
        in >> *this;
    // Done before the outcome is examined, so a failed read gives the search paths back just as a
    // good one does. The flag stays false if perRead used the memory manager or stopped before
    // reaching the paths.
    if (searchPathsChanged_)
    {
        RenTexManager::instance().setSearchPaths(savedSearchPaths_);
        searchPathsChanged_ = false;
    }
    // The stream error is tested first, so the grid is inspected only when the whole level was
    // read without an error.
    if (in.failed() || !stamped || !gridHoldsTogether())
    {
        const string reason = in.failed() ? string("cannot be read (") + in.errorText() + ")"
                              : !stamped  ? string("is of another layout")
                                          : string("does not hold a whole level");
        warn(path, (reason + ": the level is built from its description").c_str());
        if (readLevel)
        {
            // What the read made cannot be taken apart safely: it is left where it lies.
            tiles_.clear();
            domains_.clear();
            pTerrain_ = new TerrainImpl();
        }
        return false;
    }
    for (const TileRow& row : tiles_)
        for (const TerrainTile* pTile : row)
            if (pTile->hasPhysicalObject())
                pTile->physicalObject()->boundingVolume();
    return true;
}

// Checks a freshly read level before other code relies on its pointers and sizes. The counts come
// first, then the outer vectors, then each row, so that no index is used before its range is
// known.
bool LevelInGame::gridHoldsTogether() const
{
    // The tile size tests are written as negated comparisons so that a NaN is refused too, since
    // every comparison with NaN is false.
    if (columns_ == 0 || rows_ == 0 || columns_ > MAX_TILES_PER_SIDE || rows_ > MAX_TILES_PER_SIDE ||
        cellColumns_ < 2 || cellRows_ < 2 || cellColumns_ > MAX_CELLS_PER_SIDE + 1 ||
        cellRows_ > MAX_CELLS_PER_SIDE + 1 || !(tileSize_ > 0.0) || !(tileSize_ < 1.0e6) || !pTerrain_ ||
        !pTerrain_->pRoot() || pTerrain_->pRoot()->pParent())
        return false;
    if (tiles_.size() != rows_ || domains_.size() != rows_)
        return false;
    const W4dRoot* pRoot = pTerrain_->pRoot();
    // Catches one domain stored in two grid places. A repeated tile is caught as well: its parent
    // is a single domain, so the second place would need that same domain again.
    std::set<const W4dEntity*> seen;
    for (std::uint32_t r = 0; r < rows_; ++r)
    {
        if (tiles_[r].size() != columns_ || domains_[r].size() != columns_)
            return false;
        for (std::uint32_t c = 0; c < columns_; ++c)
        {
            const TerrainTile* pTile = tiles_[r][c];
            const W4dDomain* pDomain = domains_[r][c];
            // As written: each domain under the level's root holds its tile and nothing else.
            if (!pTile || !pDomain || !pTile->hasImplementation() || !pDomain->hasImplementation() ||
                pTile->pParent() != pDomain || pDomain->pParent() != pRoot || pDomain->pFirstChild() != pTile ||
                pTile->pNextSibling() || pTile->pFirstChild() || !pTile->dataPtr().isSet() ||
                !seen.insert(pDomain).second)
                return false;
        }
    }
    return true;
}

// Empties the grid and zeroes its counts, after which hasTerrain() is false and both lengths are
// 0. It also removes the texture set that perRead defines under the same name, if there is a
// texture set manager, and drops the directory list.
void LevelInGame::discardPersisted()
{
    tiles_.clear();
    domains_.clear();
    columns_ = 0;
    rows_ = 0;
    RenTexManager& textures = RenTexManager::instance();
    if (textures.hasTextureSetManager())
        textures.textureSetManager().removeSet(TEXTURE_SET);
    textureDirectories_.clear();
}

// Reduces the scene tree to the form gridHoldsTogether demands, writes it, then puts the other
// children back. Extra children of domains and tiles wait under temporary holders meanwhile, and
// each domain hangs under the level's root instead of the scene.
void LevelInGame::writeTerrain()
{
    if (!parseText_ || tiles_.empty())
        return;
    registerTerrainClasses();
    struct Holders
    {
        W4dEntity* pDomainChildren;
        W4dEntity* pTileChildren;
    };
    // One entry per tile in row order, so the restoring loop can count along with index. With 3
    // columns, row 1 and column 2 is entry 5.
    ctl_vector<Holders> holders;
    holders.reserve(std::size_t(rows_) * columns_);
    for (std::uint32_t r = 0; r < rows_; ++r)
        for (std::uint32_t c = 0; c < columns_; ++c)
        {
            const Holders holder{new W4dEntity(), new W4dEntity()};
            holders.push_back(holder);
            W4dDomain* pDomain = domains_[r][c];
            TerrainTile* pTile = tiles_[r][c];
            for (W4dEntity* pChild = pDomain->pFirstChild(); pChild;)
            {
                // Fetched before attachTo, which moves the child to another parent and so changes
                // its sibling links.
                W4dEntity* pNext = pChild->pNextSibling();
                if (pChild != pTile)
                    pChild->attachTo(holder.pDomainChildren);
                pChild = pNext;
            }
            for (W4dEntity* pChild = pTile->pFirstChild(); pChild;)
            {
                W4dEntity* pNext = pChild->pNextSibling();
                pChild->attachTo(holder.pTileChildren);
                pChild = pNext;
            }
            pDomain->attachTo(pTerrain_->pRoot());
        }

    // Written beside its place and renamed into it, so that a cut-short write leaves no file.
    const std::filesystem::path target = SysPathResolver::instance().resolve(writePath_.pathname());
    std::filesystem::path temporary = target;
    // Appends to the whole name, so isle.psb becomes isle.psb.tmp in the same directory and the
    // rename stays within one folder.
    temporary += ".tmp";
    bool written = false;
    {
        // The stream lives in its own block so that the file is closed before it is renamed.
        std::ofstream file(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
        if (file)
        {
            PerOstream out(file);
            Persistence& persistence = Persistence::instance();
            for (std::uint32_t stamp : STAMPS)
            {
                persistence.setRawMode(out, true);
                perWriteRaw(out, stamp);
                persistence.setRawMode(out, false);
            }
            out << *this;
            // Flushed before the state is tested, so that an error in writing out buffered data is
            // noticed while the temporary file can still be rejected.
            file.flush();
            written = !out.failed() && file.good();
        }
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, target, error);
    // Covers a failed write as well as a failed rename. The previous file at the target is not
    // removed here, and the level in memory stays usable.
    if (!written || error)
    {
        std::filesystem::remove(temporary, error);
        warn(writePath_, "cannot be written");
    }

    std::size_t index = 0;
    for (std::uint32_t r = 0; r < rows_; ++r)
        for (std::uint32_t c = 0; c < columns_; ++c, ++index)
        {
            const Holders& holder = holders[index];
            const auto moveBack = [](W4dEntity* pHolder, W4dEntity* pTo) {
                W4dEntity* pLast = pHolder->pFirstChild();
                while (pLast && pLast->pNextSibling())
                    pLast = pLast->pNextSibling();
                for (W4dEntity* pChild = pLast; pChild;)
                {
                    W4dEntity* pPrevious = pChild->pPreviousSibling();
                    pChild->attachTo(pTo);
                    pChild = pPrevious;
                }
            };
            moveBack(holder.pDomainChildren, domains_[r][c]);
            moveBack(holder.pTileChildren, tiles_[r][c]);
            // Both holders have been emptied by now, so deleting them takes none of the level's
            // entities along.
            delete holder.pDomainChildren;
            delete holder.pTileChildren;
        }
    attachDomainsToScene();
}

// Height first, then root: perRead below takes them in this order, and a change to one needs the
// same change to the other.
void perWrite(PerOstream& out, const TerrainImpl& terrain)
{
    out << terrain.minimumHeight_;
    out << static_cast<const W4dRoot*>(terrain.pRoot_);
}

void perRead(PerIstream& in, TerrainImpl& terrain)
{
    in >> terrain.minimumHeight_;
    perReadOwnedPointer(in, terrain.pRoot_);
}

void perWrite(PerOstream& out, const LevelInGame& level)
{
    Persistence& persistence = Persistence::instance();
    // With "maps\texture32" first in the list, "maps" is stored. The texture subdirectory can then
    // be chosen anew when the file is read.
    const bool strip = endsInTextureSubdirectory(level.textureDirectories_);
    persistence.setRawMode(out, true);
    perWriteCount(out, static_cast<std::uint32_t>(level.textureDirectories_.size()));
    // perRead discards this value and the capacity after it, but both are part of the layout and
    // must stay between the count and the directories.
    perWriteCount(out, static_cast<std::uint32_t>(level.textureDirectories_.pendingReserve()));
    perWriteCount(out, static_cast<std::uint32_t>(level.textureDirectories_.capacity()));
    for (const SysPathName& directory : level.textureDirectories_)
    {
        SysPathName stored = directory;
        if (strip)
            stored.removeLastComponent();
        out << stored;
    }
    persistence.setRawMode(out, false);
    out << level.artifactFiles_;
    out << static_cast<unsigned int>(level.columns_) << static_cast<unsigned int>(level.rows_)
        << static_cast<unsigned int>(level.cellColumns_) << static_cast<unsigned int>(level.cellRows_);
    out << level.xMin_ << level.xMax_ << level.yMin_ << level.yMax_;
    out << level.tiles_ << level.domains_;
    out << level.levelDescriptionPath_;
    out << level.tileSize_ << level.inverseTileSize_;
    out << level.secondPath_;
    out << level.resolutionSetName_;
    out << static_cast<const TerrainImpl*>(level.pTerrain_);
}

void perRead(PerIstream& in, LevelInGame& level)
{
    // The level's own TerrainImpl makes way for the stored one. The null pointer stays if the read
    // stops early, and readPersisted replaces it then.
    delete level.pTerrain_;
    level.pTerrain_ = nullptr;
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    const std::uint32_t count = persistence.readCount(in, 1, MAX_TEXTURE_DIRECTORIES, "texture directory count");
    std::uint32_t pendingReserve = 0;
    std::uint32_t capacity = 0;
    perReadRaw(in, pendingReserve);
    perReadRaw(in, capacity);
    level.textureDirectories_.clear();
    // Stops at the first stream error, so a damaged count cannot keep adding empty paths up to the
    // limit.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        level.textureDirectories_.emplace_back();
        in >> level.textureDirectories_.back();
    }
    persistence.setRawMode(in, false);
    in >> level.artifactFiles_;
    // Returns before the texture manager is touched, so directories from a broken stream are never
    // handed to it.
    if (in.failed())
        return;

    RenTexManager& textures = RenTexManager::instance();
    // Either branch makes the level's textures reachable before the tiles and domains are read
    // further down.
    if (textures.hasMemoryManager())
    {
        ctl_vector<string> directories;
        for (const SysPathName& directory : level.textureDirectories_)
            directories.push_back(directory.pathname());
        RenTextureSetManager& sets = textures.textureSetManager();
        sets.defineSet(TEXTURE_SET, directories);
        {
            WithoutProgressReporter quiet;
            sets.loadSet(TEXTURE_SET);
        }
        sets.setLocked(TEXTURE_SET, true);
        sets.releaseUnused();
    }
    else
    {
        level.savedSearchPaths_ = textures.searchPaths();
        level.searchPathsChanged_ = true;
        ctl_vector<SysPathName> searchPaths = level.savedSearchPaths_;
        // The loop changes textureDirectories_ itself, so in this branch the level keeps the
        // combined paths after the read. The memory manager branch leaves them as stored.
        for (SysPathName& directory : level.textureDirectories_)
        {
            directory.combine(SysPathName(level.textureSubdirectory_));
            searchPaths.push_back(directory);
        }
        textures.setSearchPaths(searchPaths);
    }

    unsigned int columns = 0;
    unsigned int rows = 0;
    unsigned int cellColumns = 0;
    unsigned int cellRows = 0;
    in >> columns >> rows >> cellColumns >> cellRows;
    // The numbers are taken over unchecked here. gridHoldsTogether judges them once the whole
    // level has been read.
    level.columns_ = columns;
    level.rows_ = rows;
    level.cellColumns_ = static_cast<std::int32_t>(cellColumns);
    level.cellRows_ = static_cast<std::int32_t>(cellRows);
    in >> level.xMin_ >> level.xMax_ >> level.yMin_ >> level.yMax_;
    in >> level.tiles_ >> level.domains_;
    in >> level.levelDescriptionPath_;
    in >> level.tileSize_ >> level.inverseTileSize_;
    in >> level.secondPath_;
    in >> level.resolutionSetName_;
    perReadOwnedPointer(in, level.pTerrain_);
}
