/*
 * Builds a level on the demo planet for each test and takes it apart again. The planet's files are
 * copied into the work folder first, since the level is loaded by a relative path. Root, scene and
 * level are then made in that order, each resting on the one before, and are destroyed in reverse.
 */
#include "game/data/tests/levelfixture.hpp"

#include "game/data/physpersistence.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <filesystem>

namespace fs = std::filesystem;

namespace gdtest
{
// Defined here, where the level and scene types are complete, because the header only declares
// them and its unique pointers need the full types to delete them.
ActorLevelTest::ActorLevelTest() = default;
ActorLevelTest::~ActorLevelTest() = default;

void ActorLevelTest::SetUp()
{
    ActorTest::SetUp();
    const fs::path models = testsupport::workDir() / "models";
    fs::create_directories(models);
    fs::copy_file(testsupport::demoDir() / "models/ground.tqm", models / "ground.tqm",
                  fs::copy_options::overwrite_existing);
    fs::copy(testsupport::demoDir() / "models/planets", models / "planets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(testsupport::workDir() / "pdata");
    pSceneRoot_ = new W4dRoot(1);
    pScene_ = std::make_unique<W4dScene>(pSceneRoot_);
    pLevel_ = std::make_unique<LevelInGame>(
        pScene_.get(), makeTerrainFileSet(SysPathName("models\\planets\\greenvale\\greenvale.psf"), "mesh_set_low", 0));
    // A failure here skips the test's body, but TearDown still runs.
    ASSERT_TRUE(pLevel_->hasTerrain());
    VLPhysPersistence::instance().setLevel(pLevel_.get());
}

void ActorLevelTest::TearDown()
{
    // Cleared first, so that the shared persistence object never points to a destroyed level.
    VLPhysPersistence::instance().setLevel(nullptr);
    pLevel_.reset();
    pScene_.reset();
    delete pSceneRoot_;
    ActorTest::TearDown();
}
} // namespace gdtest
