#pragma once
// TerrainFileSet: which files one level is read from and written to. A level is read either from
// its level description (a planet file, ".psf") or from the pre-processed terrain file that an
// earlier reading wrote ("pdata\" + the planet file's name with the extension "psb", or
// "<resolution set>.psb"). When the text is read, the set also lists where the tile models, the
// artifact files and the level's textures are. Shared through counted pointers; made by the
// factories below.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <iosfwd>

class TerrainFileSet
{
public:
    using Paths = ctl_vector<SysPathName>;

    virtual ~TerrainFileSet();

    // The pre-processed file when it is read, else the level description.
    virtual const SysPathName& readPath() const = 0;
    virtual bool usePersisted() const = 0;
    virtual bool parseText() const = 0;
    // The pre-processed file to write; unset when it is read.
    virtual const SysPathName& writePath() const = 0;
    virtual const Paths& tileDirectories() const = 0;
    virtual const Paths& artifactFiles() const = 0;
    virtual const Paths& textureDirectories() const = 0;
    // Always "texture32".
    virtual const string& textureSubdirectory() const = 0;
    // Kept in their places; nothing sets or reads them.
    virtual bool reservedFlag() const = 0;
    // Whether the texture manager ran with its memory manager when the set was made.
    virtual bool texturesUnderMemoryManager() const = 0;
    virtual double reservedReal() const = 0;
    virtual bool reservedFlag2() const = 0;
    virtual const string& resolutionSetName() const = 0;
    // The level description the set was made for, also when the pre-processed file is read: a
    // pre-processed file that cannot be read is replaced from it.
    virtual const SysPathName& levelDescriptionPath() const = 0;

    friend std::ostream& operator<<(std::ostream& out, const TerrainFileSet& fileSet);

protected:
    TerrainFileSet() = default;
    TerrainFileSet(const TerrainFileSet&) = delete;
    TerrainFileSet& operator=(const TerrainFileSet&) = delete;
};

using TerrainFileSetPtr = CtlCountedPtr<TerrainFileSet>;

// Flags: 2 lets an existing pre-processed file be read; otherwise the level description is read
// and the pre-processed file written. Other bits change nothing.
enum TerrainFileSetFlags
{
    TERRAIN_PARSE_TEXT = 1,
    TERRAIN_USE_PERSISTED = 2
};

TerrainFileSetPtr makeTerrainFileSet(const SysPathName& levelDescription, const string& resolutionSetName, int flags);
// The texture subdirectory given here has no effect: the set always uses "texture32".
TerrainFileSetPtr makeTerrainFileSet(const SysPathName& levelDescription, const string& textureSubdirectory,
                                     const string& resolutionSetName, int flags);
