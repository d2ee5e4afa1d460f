/*
 * Copies the demo planet into the work folder, makes an empty scene and builds levels in it on
 * request. Each load drops the level before it, so a reference from an earlier load is dead after
 * the next. Teardown goes level, reporter, scene, root, because a level's domains hang under the
 * scene's root.
 */
#include "terrainfixture.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <filesystem>

namespace fs = std::filesystem;

bool TerrainRecordingReporter::heard(const std::string& part) const
{
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

TerrainFixture::TerrainFixture() = default;
TerrainFixture::~TerrainFixture() = default;

void TerrainFixture::SetUp()
{
    RenMeshFixture::SetUp();
    SysMetaFile::setUseMetaFile(false);
    const fs::path models = testsupport::workDir() / "models";
    fs::create_directories(models / "planets");
    fs::copy_file(testsupport::demoDir() / "models/ground.tqm", models / "ground.tqm",
                  fs::copy_options::overwrite_existing);
    fs::copy(testsupport::demoDir() / "models/planets", models / "planets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(testsupport::workDir() / "pdata");
    pSceneRoot_ = new W4dRoot(1);
    pScene_ = std::make_unique<W4dScene>(pSceneRoot_);
    // Set before any load, so that the messages of a level being built are recorded.
    setErrorReporter(&errors_);
}

void TerrainFixture::TearDown()
{
    unload();
    clearErrorReporter();
    pScene_.reset();
    delete pSceneRoot_;
    RenMeshFixture::TearDown();
}

LevelInGame& TerrainFixture::load(int flags, const char* planet)
{
    // Without this the new level would be built while the old one still had its domains in the
    // scene.
    unload();
    pLevel_ = std::make_unique<LevelInGame>(pScene_.get(), makeTerrainFileSet(SysPathName(planet), "mesh_set_low", flags));
    return *pLevel_;
}

void TerrainFixture::unload()
{
    pLevel_.reset();
}
