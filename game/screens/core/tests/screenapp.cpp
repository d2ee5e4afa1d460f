/*
 * Runs GUI tests inside a real application and feeds them input as SDL events. runScreen repeats
 * the current test in a child process, and there prepares the game root, starts the GUI and calls
 * the test's body from the application's initialisation. Input calls merely queue events; frame
 * then drains the queue through the window procedure and updates the GUI once. The pictures, the
 * dialog files and the working directory all rest on the game root copy, so useDemoGameRoot comes
 * before the rest.
 */
#include "game/screens/core/tests/screenapp.hpp"

#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"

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

#include "platform/gfx/pngfile.hpp"
#include "platform/window/window.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace screentest
{
void useDemoGameRoot()
{
    namespace fs = std::filesystem;
    const fs::path copy = testsupport::testRoot() / "gameroot";
    // An existing copy is used as it stands, with whatever was changed in it. Copying over it
    // would throw, since fs::copy by default refuses files that are already there.
    if (!fs::exists(copy))
        fs::copy(testsupport::gameRootDir(), copy, fs::copy_options::recursive);
    // Relative names such as "Data/Dialog.dat" resolve against the working directory, so from here
    // on they mean the copy.
    fs::current_path(copy);
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
}

namespace
{
// The window of the next ScreenApp, as runScreen asks for it.
int windowWidth = 640;
int windowHeight = 480;
} // namespace

void ScreenApp::windowRect(int* pX, int* pY, int* pWidth, int* pHeight)
{
    *pX = *pY = defaultPosition;
    *pWidth = windowWidth;
    *pHeight = windowHeight;
}

void ScreenApp::handOverWindowEvents()
{
    platform::window::Event event;
    while (platform::window::pollEvent(&event))
        windowProcedure(event);
}

void ScreenApp::frame()
{
    // Events go first, so that input queued before the call reaches this very update.
    handOverWindowEvents();
    VLGuiManager::instance().update();
}

void ScreenApp::frames(int n)
{
    for (int i = 0; i < n; ++i)
        frame();
}

void ScreenApp::moveMouse(int x, int y)
{
    // SDL's own pointer does not move, so the position is kept here for the button events that
    // follow.
    mouseX_ = x;
    mouseY_ = y;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window().id();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void ScreenApp::mouseButton(int button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window().id();
    event.button.button = std::uint8_t(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = mouseX_;
    event.button.y = mouseY_;
    SDL_PushEvent(&event);
}

// The move, press and release are all queued at once and reach the window procedure in the same
// frame, in this order.
void ScreenApp::click(int x, int y)
{
    moveMouse(x, y);
    mouseButton(SDL_BUTTON_LEFT, true);
    mouseButton(SDL_BUTTON_LEFT, false);
}

void ScreenApp::loopCycle()
{
    // Checked before the update, so a missing sequencer, or one whose last context has gone, ends
    // the loop without another GUI frame.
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
    // Only the scancode is filled in. The key symbol stays 0, so code that reads the symbol sees
    // no key.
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
    // Text longer than the event's buffer is cut. In SDL2 that leaves 31 bytes and the terminator.
    SDL_strlcpy(event.text.text, pUtf8, sizeof event.text.text);
    SDL_PushEvent(&event);
}

// The scene is built on the root, so pRoot_ must stay declared before pScene_. Members are
// destroyed in reverse order, which lets the scene go first.
BlankScene::BlankScene() : pRoot_(std::make_unique<W4dRoot>(7)), pScene_(std::make_unique<W4dScene>(pRoot_.get()))
{
    W4dSceneManager* pScenes = W4dManager::instance().sceneManager();
    pScene_->camera(new W4dPerspectiveCamera(pScenes, pRoot_.get(), MexTransform3d()));
    pScenes->addScene(pScenes->scenes().size(), pScene_.get());
}

BlankScene::~BlankScene()
{
    // The scene manager may already be gone at shutdown. Otherwise the scene must leave its list
    // before the members free it.
    if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        pScenes->removeScene(pScene_.get());
}

void writePicture(const std::string& name)
{
    picture(name);
}

rentest::Frame picture(const std::string& name)
{
    // Reads whatever the back buffer holds now, so a frame has to be drawn first.
    const rentest::Frame frame = rentest::readBack();
    const std::string path = (testsupport::testRoot() / (name + ".png")).string();
    EXPECT_TRUE(platform::gfx::writePngFile(path, frame.width, frame.height, frame.pixels, false)) << path;
    return frame;
}

void readDialogs(const std::string& text)
{
    static int files = 0;
    // The counter gives each call a file of its own: "test_dialogs1.dat", then
    // "test_dialogs2.dat".
    const std::string name = "test_dialogs" + std::to_string(++files) + ".dat";
    testsupport::writeFile(name, text);
    // The archive is switched off for this one load, so that the file is found on disk, and then
    // put back to what it was, since the demo's data are read through it.
    const bool archive = SysMetaFile::useMetaFile();
    SysMetaFile::setUseMetaFile(false);
    EXPECT_TRUE(VLGuiDialogDataRepository::instance().load(SysPathName(name))) << name;
    SysMetaFile::setUseMetaFile(archive);
}

void runScreen(const std::function<void(ScreenApp&)>& body, int width, int height,
               const std::function<void()>& beforeDemoDialogs)
{
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    if (!testsupport::inTestChild())
    {
        // The parent only waits for the child running this one test, named as "Suite.Name".
        // Everything below runs in the child.
        EXPECT_TRUE(testsupport::passesInChild(std::string(test.test_suite_name()) + "." + test.name()));
        return;
    }
    useDemoGameRoot();
    // Set before run, because windowRect reads the size when the window is created.
    windowWidth = width;
    windowHeight = height;
    ScreenApp app;
    app.body = [&body, &beforeDemoDialogs](ScreenApp& a) {
        // Lives until the body has returned, so the GUI it started outlasts everything the body
        // builds.
        VLGuiStartupContext startup;
        VLGuiManager& manager = VLGuiManager::instance();
        manager.setRenderEnabled(true);
        EXPECT_NE(manager.renderDevice(), nullptr) << "the display";
        if (!manager.renderDevice())
            return false;
        VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
        // These come before the demo's files, as a dialog read earlier stands in for a later one
        // of the same name.
        if (beforeDemoDialogs)
            beforeDemoDialogs();
        EXPECT_TRUE(dialogs.load(SysPathName("Data/Preload_Dialog.dat")));
        EXPECT_TRUE(dialogs.load(SysPathName("Data/Dialog.dat")));
        body(a);
        // False keeps the application out of its main loop. The run must still end with exit code
        // 0.
        return false;
    };
    EXPECT_EQ(app.run(), 0);
}
} // namespace screentest
