/*
 * Builds and takes down the 3D world that the GUI tests pick and draw in. A screen makes the
 * device and scene manager and installs them in the world manager; views are then made against
 * that scene manager, each with its own root, domain, camera and scene. The test fixture creates
 * the screen after its base is set up and drops it before the base is torn down, so views must end
 * within the test body.
 */
#include "w4dfixture.hpp"

#include "gui/fontmanager.hpp"

#include "containers/vector.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/texmanager.hpp"
#include "render/viewportstate.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/specialentities.hpp"

namespace guitest
{
W4dView::W4dView(W4dSceneManager* pManager, bool perspective, double orthographicViewHeight)
    : pRoot(new W4dRoot(10)), pDomain(new W4dDomain(pRoot, MexTransform3d()))
{
    if (perspective)
        pCamera = new W4dPerspectiveCamera(pManager, pDomain, MexTransform3d());
    else
    {
        auto* pOrthographic = new W4dOrthographicCamera(pManager, pDomain, MexTransform3d());
        pOrthographic->viewHeight(orthographicViewHeight);
        pCamera = pOrthographic;
    }
    pScene = std::make_unique<W4dScene>(pRoot);
    pScene->camera(pCamera);
}

W4dView::~W4dView()
{
    // The scene was made over the root, so it goes first. Domain and camera get no delete of their
    // own, as they were created beneath the root.
    pScene.reset();
    delete pRoot;
}

MexPoint2d W4dView::pixelOf(const MexPoint3d& point) const
{
    const RenViewportState& state = pScene->viewportState();
    const RenRect viewport{float(state.viewportX()), float(state.viewportY()), float(state.viewportWidth()),
                           float(state.viewportHeight())};
    // A copy, because transformInverse changes its argument: the world point becomes a point in
    // the camera's space, which is what project expects.
    MexPoint3d inCamera = point;
    pCamera->globalTransform().transformInverse(inCamera);
    return pCamera->pRenCamera().project(inCamera, viewport);
}

W4dScreen::W4dScreen() : pSceneManager(new W4dSceneManager(new RenDevice(nullptr, true, WIDTH, HEIGHT)))
{
    W4dManager::instance().sceneManager(pSceneManager);
    pSceneManager->backgroundColour(RenColour(0, 0, 0));
}

W4dScreen::~W4dScreen()
{
    GuiFontManager::instance().clear();
    // Uninstalled before the deletion, so the world manager never holds a pointer to a deleted
    // scene manager. The time goes back to 0 for the next test.
    W4dManager::instance().sceneManager(nullptr);
    delete pSceneManager;
    W4dManager::instance().setTime(0);
}

RenDevice& W4dScreen::device() const
{
    return *pSceneManager->pDevice();
}

rentest::Frame W4dScreen::renderFrame()
{
    EXPECT_TRUE(device().startFrame());
    W4dManager::instance().render();
    rentest::Frame result = rentest::readBack();
    device().endFrame();
    return result;
}

void W4dTest::SetUp()
{
    InputTest::SetUp();
    pScreen_ = std::make_unique<W4dScreen>();
    pSceneManager = pScreen_->pSceneManager;
}

void W4dTest::TearDown()
{
    pScreen_.reset();
    InputTest::TearDown();
}

GuiFont& W4dTest::dejaVu()
{
    SysMetaFile::setUseMetaFile(false);
    const std::filesystem::path fonts = testsupport::demoDir() / "gui" / "fonts";
    ctl_vector<SysPathName> paths;
    paths.push_back(SysPathName((fonts / "Texture32").string()));
    RenTexManager::instance().setSearchPaths(paths);
    // The font belongs to the font manager, which the screen's destructor clears; the reference
    // must not be used after that.
    return *GuiFontManager::instance().font(SysPathName((fonts / "dejavu16.fnt").string()));
}
} // namespace guitest
