/*
 * Builds and tears down the world a camera test runs in: a hidden window, a scene manager on a
 * render device, a root with one scene, and a level loaded from files copied into the work
 * directory. SetUp publishes the scene manager, level and root through process-wide singletons,
 * and TearDown withdraws them before the objects go. In between, key() carries a keystroke from
 * the window through the device event queue to the camera controls' static dispatch.
 */
#include "game/logic/cameras/tests/camerasfixture.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "devices/eventsource.hpp"
#include "devices/keyboard.hpp"
#include "devices/keyevent.hpp"
#include "render/device.hpp"
#include "system/registry.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace camtest
{
CamerasTest::CamerasTest() = default;
CamerasTest::~CamerasTest() = default;

void CamerasTest::SetUp()
{
    // The keyboard outlives a test, so a key left down by an earlier one would still count as held
    // here.
    DevKeyboard::instance().clear();
    const fs::path models = testsupport::workDir() / "models";
    fs::create_directories(models);
    fs::copy_file(testsupport::demoDir() / "models/ground.tqm", models / "ground.tqm",
                  fs::copy_options::overwrite_existing);
    fs::copy(testsupport::demoDir() / "models/planets", models / "planets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(testsupport::workDir() / "pdata");

    pWindow_ = std::make_unique<devtest::HiddenWindow>();
    // A failed assertion leaves SetUp at once and gtest still calls TearDown, so the pointers set
    // below may still be null there.
    ASSERT_TRUE(pWindow_->made()) << pWindow_->reason();
    pManager_ = new W4dSceneManager(new RenDevice(nullptr, true, 64, 48));
    W4dManager::instance().sceneManager(pManager_);
    pRoot_ = new W4dRoot(1);
    pScene_ = new W4dScene(pRoot_);
    pManager_->addScene(0, pScene_);
    pLevel_ = std::make_unique<LevelInGame>(
        pScene_, makeTerrainFileSet(SysPathName("models\\planets\\greenvale\\greenvale.psf"), "mesh_set_low", 0));
    ASSERT_TRUE(pLevel_->hasTerrain());
    VLLogGameData& data = VLLogScenario::instance().gameData();
    data.setLevel(pLevel_.get());
    data.setSceneRoot(pRoot_);
}

void CamerasTest::TearDown()
{
    // The cameras singleton outlives the test, so it is emptied while the scene and level still
    // exist.
    VLLogCameras::instance().stopFollowing();
    VLLogCameras::instance().clear();
    VLLogGameData& data = VLLogScenario::instance().gameData();
    data.setLevel(nullptr);
    data.setSceneRoot(nullptr);
    if (pManager_)
    {
        pManager_->removeScene(pScene_);
        pScene_->camera(nullptr);
    }
    // Reverse order of construction: the level was built on the scene, the scene on the root. The
    // manager goes last, once W4dManager no longer points at it.
    pLevel_.reset();
    delete pScene_;
    delete pRoot_;
    W4dManager::instance().sceneManager(nullptr);
    delete pManager_;
    pWindow_.reset();
    DevKeyboard::instance().clear();
}

void CamerasTest::setting(const std::string& name, const std::string& text)
{
    SysRegistry::instance().setStringValue("in game options", name, text, SysRegistry::CURRENT_USER);
}

void CamerasTest::integerSetting(const std::string& name, std::uint32_t value)
{
    SysRegistry::instance().setIntegerValue("in game options", name, value, SysRegistry::CURRENT_USER);
}

std::vector<std::int32_t> CamerasTest::key(SDL_Scancode scancode, bool down)
{
    devtest::pushKey(pWindow_->window(), scancode, down);
    devtest::deliverWindowInput();
    struct Dispatch : DevEventHandler
    {
        std::vector<std::int32_t> commands;
        void processKeyEvent(const DevKeyEvent& event) override
        {
            commands.push_back(VLLogCameraMotionControl::dispatchKeyEvent(event));
        }
        void processCharEvent(const DevCharEvent&) override {}
    } handler;
    // Draining the queue keeps leftover events out of the next call's result.
    while (!DevEventSource::instance().isEmpty())
        DevEventSource::instance().dispatchNext(&handler);
    return handler.commands;
}

float CamerasTest::ground(float x, float y) const
{
    return pLevel_->terrainHeight(x, y);
}

::testing::AssertionResult nearTransform(const MexTransform3d& a, const MexTransform3d& b, float tolerance)
{
    // A difference equal to the tolerance passes, so a tolerance of 0 demands exactly equal
    // elements.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (std::fabs(a.element(row, column) - b.element(row, column)) > tolerance)
                return ::testing::AssertionFailure() << a << " differs from " << b << " at " << row << "," << column;
    return ::testing::AssertionSuccess();
}
} // namespace camtest
