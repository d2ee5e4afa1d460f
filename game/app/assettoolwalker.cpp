/*
 * Finds planet files below a folder and builds each one's level once. The base class does the
 * walking and hands matching files to processFile, which records the path, updates the progress
 * display and creates and destroys a level. The constructor only prepares the walk; the caller
 * starts it with find. Scene and reporter are held by reference and must outlive the walker.
 */
#include "game/app/assettoolwalker.hpp"

#include "game/app/assettoolreporter.hpp"

#include "base/debugprint.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

AssetToolPlanetWalker::AssetToolPlanetWalker(const SysPathName& root, W4dScene& scene,
                                             AssetToolProgressReporter& reporter, bool keepExisting)
    : SysDirectoryWalker(root, SysPathName("*.psf")), scene_(scene), reporter_(reporter), keepExisting_(keepExisting)
{
    setRecursive(true);
    planetFiles_.setPendingReserve(40);
    utlReportInformation("Examining subdirectories");
}

AssetToolPlanetWalker::~AssetToolPlanetWalker() = default;

SysDirectoryWalker::ProcessFileResult AssetToolPlanetWalker::processFile(const SysFileInfo& info)
{
    const SysPathName& path = info.pathname();
    utlReportInformation((string("Found PSF file ") + path.pathname() + "\n").c_str());
    planetFiles_.push_back(path);
    // This only stores the line; it appears with the display's next draw.
    reporter_.display().text(string("Processing planet ") + path.filename());
    // keepExisting_ decides between the persisted data and parsing the text again. The level is
    // deleted before the next file, so levels do not pile up over a long walk.
    const TerrainFileSetPtr fileSet =
        makeTerrainFileSet(path, "texture32", "mesh_set_low", keepExisting_ ? TERRAIN_USE_PERSISTED : TERRAIN_PARSE_TEXT);
    // Building the level writes its pre-processed file; the level itself is not kept.
    delete new LevelInGame(&scene_, fileSet);
    return CONTINUE;
}

std::ostream& operator<<(std::ostream& out, const AssetToolPlanetWalker& walker)
{
    baseWriteDebugStart(out, "AssetToolPlanetWalker", &walker);
    out << static_cast<const SysDirectoryWalker&>(walker) << "keepExisting_ " << walker.keepExisting_ << std::endl
        << "planetFiles_ " << walker.planetFiles_.size() << std::endl;
    for (const SysPathName& path : walker.planetFiles_)
        out << path << std::endl;
    baseWriteDebugEnd(out, "AssetToolPlanetWalker", &walker);
    return out;
}
