/*
 * Decides which paths one level is read from and written to, and gathers them once, during
 * construction. locate picks the pre-processed file or the level description; only for the
 * description does it fill the tile directories and artifact files, from fixed names, a wildcard
 * search and optional list files. collectTextureDirectories then derives the texture directories
 * from those two lists, so it has to run after locate. Nothing changes the object afterwards, and
 * callers see it through the TerrainFileSet interface and a counted pointer.
 */
#include "terrain/fileset.hpp"

#include "base/debugprint.hpp"
#include "render/texmanager.hpp"
#include "system/directorycollector.hpp"
#include "utility/linetokeniser.hpp"

#include <algorithm>
#include <ostream>

namespace
{
const char* const TEXTURE_SUBDIRECTORY = "texture32";

class TerrainFileSetImpl : public TerrainFileSet
{
public:
    TerrainFileSetImpl(const SysPathName& levelDescription, const string& resolutionSetName, int flags);

    const SysPathName& readPath() const override { return readPath_; }
    bool usePersisted() const override { return usePersisted_; }
    bool parseText() const override { return !usePersisted_; }
    const SysPathName& writePath() const override { return writePath_; }
    const Paths& tileDirectories() const override { return tileDirectories_; }
    const Paths& artifactFiles() const override { return artifactFiles_; }
    const Paths& textureDirectories() const override { return textureDirectories_; }
    const string& textureSubdirectory() const override { return textureSubdirectory_; }
    bool reservedFlag() const override { return false; }
    bool texturesUnderMemoryManager() const override { return texturesUnderMemoryManager_; }
    double reservedReal() const override { return 0.0; }
    bool reservedFlag2() const override { return false; }
    const string& resolutionSetName() const override { return resolutionSetName_; }
    const SysPathName& levelDescriptionPath() const override { return levelDescription_; }

private:
    void locate(const SysPathName& levelDescription, int flags);
    void collectTileDirectories(const SysPathName& directory);
    void collectArtifactFiles(const SysPathName& directory);
    void collectTextureDirectories();
    // Each line's first token, lower-cased, combined with the directory.
    static void readListFile(const SysPathName& directory, const char* name, Paths& out);

    SysPathName levelDescription_;
    SysPathName readPath_;
    SysPathName writePath_;
    Paths tileDirectories_;
    Paths artifactFiles_;
    Paths textureDirectories_;
    string textureSubdirectory_;
    string resolutionSetName_;
    bool usePersisted_ = false;
    bool texturesUnderMemoryManager_ = false;
};

SysPathName combined(const SysPathName& directory, const string& relative)
{
    SysPathName path = directory;
    path.combine(SysPathName(relative));
    return path;
}

SysPathName withoutLastComponent(const SysPathName& path)
{
    SysPathName result = path;
    result.removeLastComponent();
    return result;
}

TerrainFileSetImpl::TerrainFileSetImpl(const SysPathName& levelDescription, const string& resolutionSetName,
                                       int flags)
    : levelDescription_(levelDescription), textureSubdirectory_(TEXTURE_SUBDIRECTORY),
      resolutionSetName_(resolutionSetName)
{
    locate(levelDescription, flags);
    collectTextureDirectories();
}

void TerrainFileSetImpl::locate(const SysPathName& levelDescription, int flags)
{
    // The file greenvale.psf with the set mesh_set_low gives pdata\greenvale.mesh_set_low.psb, and
    // with an empty set name pdata\greenvale.psb. The level's own directory is dropped, so levels
    // are told apart here by file name alone.
    SysPathName persisted(string("pdata\\") + levelDescription.filename());
    persisted.setExtension(resolutionSetName_.empty() ? string("psb") : resolutionSetName_ + ".psb");
    // Both the file and the flag are needed. The early return leaves writePath_ unset and the tile
    // and artifact lists empty, since the pre-processed file takes the place of the text.
    if (persisted.existsAsFile() && (flags & TERRAIN_USE_PERSISTED) != 0)
    {
        usePersisted_ = true;
        readPath_ = persisted;
        return;
    }
    usePersisted_ = false;
    readPath_ = levelDescription;
    writePath_ = persisted;
    const SysPathName directory = levelDescription.directory();
    collectTileDirectories(directory);
    collectArtifactFiles(directory);
}

void TerrainFileSetImpl::collectTileDirectories(const SysPathName& directory)
{
    // A directory is listed only if it exists, in this fixed order, with the entries of tiles.lst
    // behind. The order counts: a level looks for a tile's model along this list and takes the
    // first file it finds.
    for (const char* name : {"tiles", "lod"})
    {
        const SysPathName candidate = combined(directory, name);
        if (candidate.existsAsDirectory())
            tileDirectories_.push_back(candidate);
    }
    readListFile(directory, "tiles.lst", tileDirectories_);
}

void TerrainFileSetImpl::collectArtifactFiles(const SysPathName& directory)
{
    // The .enf files found in the level's directory come first, then those that artifacts.lst
    // names; a file named both ways is listed twice.
    SysDirectoryCollector collector(directory, SysPathName("*.enf"));
    collector.find();
    for (const SysFileInfo& info : collector.entries())
        artifactFiles_.push_back(info.pathname());
    readListFile(directory, "artifacts.lst", artifactFiles_);
}

void TerrainFileSetImpl::readListFile(const SysPathName& directory, const char* name, Paths& out)
{
    const SysPathName list = combined(directory, name);
    if (!list.existsAsFile())
        return;
    UtlLineTokeniser tokeniser(list, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    // The tokeniser holds the first line as soon as it is made, so the tokens are read before the
    // first parseNextLine.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
        out.push_back(combined(directory, tokeniser.tokens()[0]));
}

void TerrainFileSetImpl::collectTextureDirectories()
{
    // Asked once and kept, so that the directories below and later readers of the flag agree even
    // if the manager changes afterwards.
    texturesUnderMemoryManager_ = RenTexManager::instance().hasMemoryManager();
    const auto textureDirectoryOf = [this](const SysPathName& path) {
        // The last component is the tile directory or the artifact's file name. For
        // greenvale\tiles the result is greenvale under the memory manager and greenvale\texture32
        // without it.
        SysPathName directory = withoutLastComponent(path);
        if (!texturesUnderMemoryManager_)
            directory.combine(SysPathName(TEXTURE_SUBDIRECTORY));
        return directory;
    };
    // One entry for each tile directory, in the same order, so tiles and lod side by side give the
    // same texture directory twice.
    for (const SysPathName& tiles : tileDirectories_)
        textureDirectories_.push_back(textureDirectoryOf(tiles));
    for (const SysPathName& artifact : artifactFiles_)
    {
        const SysPathName directory = textureDirectoryOf(artifact);
        // Artifacts in one directory share a texture directory; the search keeps it from being
        // listed once for each of them, and also skips one that the tiles already gave.
        if (std::find(textureDirectories_.begin(), textureDirectories_.end(), directory) == textureDirectories_.end())
            textureDirectories_.push_back(directory);
    }
}
} // namespace

TerrainFileSet::~TerrainFileSet() = default;

std::ostream& operator<<(std::ostream& out, const TerrainFileSet& fileSet)
{
    baseWriteDebugStart(out, "TerrainFileSet", &fileSet);
    out << "readPath " << fileSet.readPath() << " usePersisted " << fileSet.usePersisted() << " writePath "
        << fileSet.writePath() << '\n';
    const auto list = [&out](const char* title, const TerrainFileSet::Paths& paths) {
        out << title << ' ' << paths.size() << '\n';
        for (const SysPathName& path : paths)
            out << "  " << path << '\n';
    };
    list("tileDirectories", fileSet.tileDirectories());
    list("artifactFiles", fileSet.artifactFiles());
    list("textureDirectories", fileSet.textureDirectories());
    out << "texturesUnderMemoryManager " << fileSet.texturesUnderMemoryManager() << " resolutionSetName \""
        << fileSet.resolutionSetName() << "\"\n";
    baseWriteDebugEnd(out, "TerrainFileSet", &fileSet);
    return out;
}

TerrainFileSetPtr makeTerrainFileSet(const SysPathName& levelDescription, const string& resolutionSetName, int flags)
{
    return TerrainFileSetPtr(new TerrainFileSetImpl(levelDescription, resolutionSetName, flags));
}

TerrainFileSetPtr makeTerrainFileSet(const SysPathName& levelDescription, const string&,
                                     const string& resolutionSetName, int flags)
{
    return makeTerrainFileSet(levelDescription, resolutionSetName, flags);
}
