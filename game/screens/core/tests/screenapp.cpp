#include "game/screens/core/tests/screenapp.hpp"

#include "game/screens/core/guimanager.hpp"

#include "gui/contextsequencer.hpp"
#include "maths/transform3d.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/camera.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include "libdev/render/tests/readback.hpp"
#include "platform/gfx/tests/imagefiles.hpp"
#include "platform/window/window.hpp"
#include "testsupport/testfolder.hpp"

#include <filesystem>

namespace screentest
{
void useDemoGameRoot()
{
    std::filesystem::current_path(testsupport::gameRootDir());
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
}

void ScreenApp::windowRect(int* pX, int* pY, int* pWidth, int* pHeight)
{
    *pX = *pY = defaultPosition;
    *pWidth = 640;
    *pHeight = 480;
}

void ScreenApp::handOverWindowEvents()
{
    platform::window::Event event;
    while (platform::window::pollEvent(&event))
        windowProcedure(event);
}

void ScreenApp::frame()
{
    handOverWindowEvents();
    VLGuiManager::instance().update();
}

void ScreenApp::frames(int n)
{
    for (int i = 0; i < n; ++i)
        frame();
}

void ScreenApp::loopCycle()
{
    if (!pSequencer || !pSequencer->hasContext())
    {
        quit();
        return;
    }
    if (beforeFrame)
        beforeFrame(loopFrames_);
    ++loopFrames_;
    VLGuiManager::instance().update();
}

void ScreenApp::key(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window().id();
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

void ScreenApp::tap(SDL_Scancode scancode)
{
    key(scancode, true);
    key(scancode, false);
}

void ScreenApp::text(const char* pUtf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window().id();
    SDL_strlcpy(event.text.text, pUtf8, sizeof event.text.text);
    SDL_PushEvent(&event);
}

BlankScene::BlankScene() : pRoot_(std::make_unique<W4dRoot>(7)), pScene_(std::make_unique<W4dScene>(pRoot_.get()))
{
    W4dSceneManager* pScenes = W4dManager::instance().sceneManager();
    pScene_->camera(new W4dPerspectiveCamera(pScenes, pRoot_.get(), MexTransform3d()));
    pScenes->addScene(pScenes->scenes().size(), pScene_.get());
}

BlankScene::~BlankScene()
{
    if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        pScenes->removeScene(pScene_.get());
}

void writePicture(const std::string& name)
{
    const rentest::Frame frame = rentest::readBack();
    std::vector<std::uint32_t> texels(frame.pixels.size());
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | frame.pixels[i];
    platform::gfx::test::writePng((testsupport::testRoot() / (name + ".png")).string(), frame.width, frame.height,
                                  texels, false);
}
} // namespace screentest
