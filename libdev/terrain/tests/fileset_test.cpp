// Which files a level is read from and written to, and where its tiles and textures are.

#include "terrain/fileset.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Plain strings let one EXPECT_EQ compare a whole list, including its order and repeats, and print
// it on failure.
std::vector<std::string> texts(const TerrainFileSet::Paths& paths)
{
    std::vector<std::string> result;
    for (const SysPathName& path : paths)
        result.emplace_back(path.pathname().c_str());
    return result;
}

std::string text(const SysPathName& path)
{
    return path.pathname().c_str();
}
} // namespace

TEST(TerrainFileSet, ThePreProcessedFileIsNamedAfterThePlanetAndTheResolutionSet)
{
    // The directory gives way to pdata and the extension to psb. A resolution set name is inserted
    // between stem and extension, and an empty one adds no extra dot.
    EXPECT_EQ(text(makeTerrainFileSet(SysPathName("maps\\isle.psf"), "", 1)->writePath()), "pdata\\isle.psb");
    EXPECT_EQ(text(makeTerrainFileSet(SysPathName("maps\\isle.psf"), "mesh_set_low", 1)->writePath()),
              "pdata\\isle.mesh_set_low.psb");
    EXPECT_EQ(text(makeTerrainFileSet(SysPathName("models/planets/ice/ice.psf"), "texture16", "mesh_set_low", 1)
                       ->writePath()),
              "pdata\\ice.mesh_set_low.psb");

    std::filesystem::create_directories("pdata");
    // The file exists for all four cases, so flags 0 and 1 show that its presence alone does not
    // select it. Its single byte shows that making the set does not check the contents.
    testsupport::writeFile("pdata/isle.psb", "x");
    struct Case
    {
        int flags;
        bool persisted;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{0, false}})
    {
        const TerrainFileSetPtr set = makeTerrainFileSet(SysPathName("maps\\isle.psf"), "", c.flags);
        EXPECT_EQ(set->usePersisted(), c.persisted) << c.flags;
        EXPECT_EQ(set->parseText(), !c.persisted);
        EXPECT_EQ(text(set->readPath()), c.persisted ? "pdata\\isle.psb" : "maps\\isle.psf");
        // A set that reads the pre-processed file has no path to write one to.
        EXPECT_EQ(set->writePath().isSet(), !c.persisted);
        EXPECT_EQ(text(set->levelDescriptionPath()), "maps\\isle.psf");
        EXPECT_EQ(text(set->textureSubdirectory()), "texture32");
    }
}

TEST(TerrainFileSet, TileDirectoriesArtifactFilesAndTheirTextureDirectories)
{
    SysMetaFile::setUseMetaFile(false);
    for (const char* folder : {"maps/tiles", "maps/lod", "maps/sub"})
        std::filesystem::create_directories(folder);
    testsupport::writeFile("maps/isle.psf", "");
    // The entry "Extra" comes back in lower case, and is listed although no such folder is
    // created.
    testsupport::writeFile("maps/tiles.lst", "..\\common\\tiles\nExtra\n");
    // Written in reverse order, so the expected a before b cannot come from the order of creation.
    testsupport::writeFile("maps/b.enf", "");
    testsupport::writeFile("maps/a.enf", "");
    // The listed file is never created and is still expected, after the files found in the folder
    // and without its trailing comment.
    testsupport::writeFile("maps/artifacts.lst", "sub\\c.enf // beside\n");
    const TerrainFileSetPtr set = makeTerrainFileSet(SysPathName("maps\\isle.psf"), "mesh_set_low", 1);
    EXPECT_EQ(texts(set->tileDirectories()),
              (std::vector<std::string>{"maps\\tiles", "maps\\lod", "maps\\..\\common\\tiles", "maps\\extra"}));
    EXPECT_EQ(texts(set->artifactFiles()), (std::vector<std::string>{"maps\\a.enf", "maps\\b.enf", "maps\\sub\\c.enf"}));
    // The texture manager runs with its memory manager: the tile and artifact folders' parents,
    // repeats of tile folders kept, of artifact folders not.
    EXPECT_TRUE(set->texturesUnderMemoryManager());
    // The four tile directories give maps, maps, maps\..\common and maps. Of the artifact folders,
    // maps is already present, so only maps\sub is added.
    EXPECT_EQ(texts(set->textureDirectories()),
              (std::vector<std::string>{"maps", "maps", "maps\\..\\common", "maps", "maps\\sub"}));
}
