/*
 * Runs the program in one of four modes and connects the window layer to the game's screens.
 * windowRect and initialise read the command line and settle the mode, which the later callbacks
 * consult. In play, initialise makes the context sequencer, loopCycle updates the GUI manager
 * until no context is left, and terminate saves. The other modes do their work inside initialise
 * and then ask to quit.
 */
#include "game/app/gameapp.hpp"

#include "game/app/assettoolreporter.hpp"
#include "game/app/assettoolwalker.hpp"
#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"

#include "base/progressreporter.hpp"
#include "devices/time.hpp"
#include "maths/coordsystem.hpp"
#include "network/network.hpp"
#include "maths/transform3d.hpp"
#include "motion/persistentclasses.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "render/statistics.hpp"
#include "simulation/timesources.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/attributemasksetparser.hpp"
#include "world/camera.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace
{
const char* const versionText = "1.0";

// The folder of the program's own file.
std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed read gives an empty path instead of an exception.
    return error ? std::filesystem::path() : self.parent_path();
}
} // namespace

GameApp& GameApp::instance()
{
    static GameApp app;
    return app;
}

GameApp::GameApp()
{
    SysRegistry& registry = SysRegistry::instance();
    // The names are set before the registry is first read or written here, so the windowed flag
    // and the version are handled under them.
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    windowed_ = registry.queryIntegerValue("display", "windowed mode", SysRegistry::CURRENT_USER) != 0;
    if (hasCurrentProgressReporter())
        currentProgressReporter().information((string("Version: ") + versionText).c_str(), 9);
    registry.setStringValue("", "version", versionText, SysRegistry::LOCAL_MACHINE);
    SysMetaFile::setScrambleMode(1);
    W4dManager::instance();
}

GameApp::~GameApp() = default;

string GameApp::title() const
{
    static string text("Velmora 2");
    static bool suffixed = false;
    // The text is static and keeps its suffix, so without the flag each call would add another
    // one.
    if (!suffixed && (runMode_ == ASSET_TOOL || runMode_ == LOBBY_REGISTRATION))
    {
        text += " - generate all psbs";
        suffixed = true;
    }
    return text;
}

void GameApp::windowStyle(WindowStyle* pStyle) const
{
    if (runMode_ == LOBBY_REGISTRATION)
        *pStyle = POPUP;
    else
        *pStyle = windowed_ ? OVERLAPPED_WINDOW : POPUP;
}

void GameApp::windowRect(int* pX, int* pY, int* pWidth, int* pHeight)
{
    // Window creation comes before initialise, so the lobby registration is known here already.
    if (findOption('r') >= 0)
        runMode_ = LOBBY_REGISTRATION;
    // A 5 by 5 window at -100, -100 ends at -95 on both axes, left of and above the origin.
    if (runMode_ == LOBBY_REGISTRATION)
    {
        *pX = *pY = -100;
        *pWidth = *pHeight = 5;
        return;
    }
    SysRegistry& registry = SysRegistry::instance();
    // Each size falls back on its own: a stored width of 0 with a height of 600 gives 640 by 600.
    const std::uint32_t width = registry.queryIntegerValue("options", "width", SysRegistry::CURRENT_USER);
    const std::uint32_t height = registry.queryIntegerValue("options", "height", SysRegistry::CURRENT_USER);
    // In windowed mode the window layer gives the client area this size.
    *pWidth = width == 0 ? 640 : static_cast<int>(width);
    *pHeight = height == 0 ? 480 : static_cast<int>(height);
}

AfxWin95App::Cursor GameApp::cursor() const
{
    return runMode_ == ASSET_TOOL || runMode_ == LOBBY_REGISTRATION ? ARROW_CURSOR : NO_CURSOR;
}

bool GameApp::initialise()
{
    bool result = true;
    // With both options given, -g wins over -v.
    if (findOption('g') >= 0)
    {
        runMode_ = ASSET_TOOL;
        SysMetaFile::setUseMetaFile(false);
    }
    else if (findOption('v') >= 0)
    {
        runMode_ = STARTUP_CHECK;
        SysMetaFile::setUseMetaFile(false);
    }

    // Tested after the other options, so -r overrides a mode chosen above.
    if (findOption('r') >= 0)
    {
        runMode_ = LOBBY_REGISTRATION;
        const std::filesystem::path folder = programFolder();
        std::error_code ignored;
        std::filesystem::current_path(folder, ignored);
        SysPathName archive(std::string_view(folder.string()));
        archive.combine(SysPathName("vl2.met"));
        SysMetaFile::setMetaFileName(archive);
        // The network's first creation registers the program with the lobbies.
        NetNetwork::instance();
        quit();
        result = false;
    }

    switch (runMode_)
    {
    case ASSET_TOOL:
        result = runAssetTool();
        break;
    case STARTUP_CHECK:
        // The sequencer lives for a single GUI update and is deleted before quitting, so terminate
        // has nothing to do in this mode.
        pSequencer_ = new VLGuiContextSequencer(new VLGuiStartupContext(), this);
        VLGuiManager::instance().update();
        delete pSequencer_;
        pSequencer_ = nullptr;
        quit();
        break;
    case PLAY:
        pSequencer_ = new VLGuiContextSequencer(new VLGuiStartupContext(), this);
        break;
    case LOBBY_REGISTRATION:
        result = false;
        break;
    }
    return result;
}

bool GameApp::runAssetTool()
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information("System is starting up...", 3);
    w4dRegisterPersistentClasses();
    physRegisterPersistentClasses();
    MexCoordSystem::instance().readFromRegistry();
    renRegisterPersistentClasses();
    // Depends on the argument count alone; the steps below run either way, and the value is
    // returned at the end.
    const bool result = arguments_.size() >= 2;

    // The order follows the dependencies: the scene needs the root, the camera needs the scene
    // manager and root, and the reporter needs the device and camera.
    pToolRoot_ = new W4dRoot(555);
    W4dSceneManager* pSceneManager = new W4dSceneManager(new RenDevice(window().sdlWindow(), windowed_, 640, 480));
    W4dManager::instance().sceneManager(pSceneManager);
    pToolScene_ = new W4dScene(pToolRoot_);
    // The current scene count as index puts the new scene after those already there.
    pSceneManager->addScene(pSceneManager->scenes().size(), pToolScene_);
    pToolCamera_ = new W4dPerspectiveCamera(pSceneManager, pToolRoot_, MexTransform3d());
    pToolScene_->camera(pToolCamera_);
    pToolDevice_ = pSceneManager->pDevice();
    pToolReporter_ =
        AssetToolProgressReporter::install("generate_all_psbs Processing...", *pToolDevice_, pToolCamera_->pRenCamera());

    // An option's value is the argument after it, when there is one.
    const auto valueOf = [this](char letter) {
        const int index = findOption(letter);
        // With two arguments, an option at index 0 takes argument 1, while one at index 1 has
        // nothing after it and gives an empty string.
        return index >= 0 && std::size_t(index) + 1 < arguments_.size() ? arguments_[std::size_t(index) + 1]
                                                                         : string();
    };
    // The default path applies only when -a is absent, not when its value is missing.
    const string attributes = findOption('a') >= 0 ? valueOf('a') : string("data/attributes.lst");
    const SysPathName attributePath(attributes);
    // The attribute file is optional: without it the manager's mask set is left as it was.
    if (attributePath.existsAsFile())
    {
        // On success the set is handed to the world manager; after a failed parse it is still ours
        // and is deleted here.
        UtlAttributeMaskSet* pSet = new UtlAttributeMaskSet();
        if (UtlAttributeMaskSetParser().parse(attributePath, *pSet))
            W4dManager::instance().attributeMaskSet(pSet);
        else
            delete pSet;
    }
    SysPathName root;
    if (const string directory = valueOf('g'); !directory.empty())
        root = SysPathName(directory);
    AssetToolPlanetWalker walker(root, *pToolScene_, *pToolReporter_, findOption('p') >= 0);
    // The whole job happens in this call, which runs processFile for the files found.
    walker.find();

    // Removed before the last message, so that "Done" reaches the reporter that was current before
    // the tool's. The member is cleared because remove normally deletes the object.
    AssetToolProgressReporter::remove();
    pToolReporter_ = nullptr;
    if (hasCurrentProgressReporter())
        currentProgressReporter().information("Done", 4);
    quit();
    return result;
}

void GameApp::terminate()
{
    // The other modes leave no sequencer behind and have no game progress to save.
    if (runMode_ != PLAY)
        return;
    delete pSequencer_;
    pSequencer_ = nullptr;
    // Closing the window ends the game from any screen: what the Quit button's way out saves is
    // saved too. The rest goes with the process, as objects that singletons still hold need it.
    if (VLGuiManager::instance().started())
    {
        VLGuiManager::instance().saveGlobalVariables();
        VLGuiManager::instance().writeProgressData();
    }
}

void GameApp::loopCycle()
{
    // Running out of contexts is how the game ends from its own screens; the return keeps the GUI
    // manager from another update.
    if (!pSequencer_ || !pSequencer_->hasContext())
    {
        quit();
        return;
    }
    VLGuiManager::instance().update();
    if (VLGuiManager::instance().renderEnabled() && windowed_)
        showFrameRate();
}

void GameApp::showFrameRate()
{
    static PhysTimer timer(&DevTime::instance());
    // Starts at the timer's start, so the first title comes no sooner than a second after the
    // first call.
    static double lastUpdate = timer.startTime();
    const double now = timer.time();
    if (now - lastUpdate < 1.0)
        return;
    const RenDevice* pDevice = VLGuiManager::instance().renderDevice();
    // Leaving here keeps lastUpdate unchanged, so the next frame tries again without waiting
    // another second.
    const RenStatistics* pStatistics = pDevice ? pDevice->statistics() : nullptr;
    if (!pStatistics)
        return; // without a device there are no rates to show
    char buffer[256];
    // The rates are padded on the right to a minimum width: 59.94 prints as "59.9" and two blanks.
    // A longer title is cut to fit the buffer.
    std::snprintf(buffer, sizeof(buffer), "%s - FPS: %-6.1f TPS: %-10.1f", title().c_str(),
                  pStatistics->framesPerSecond(), pStatistics->trianglesPerSecond());
    window().setTitle(buffer);
    // Read again after setting the title, so the time that took does not count towards the next
    // second.
    lastUpdate = timer.time();
}

bool GameApp::onActivate(bool)
{
    return true;
}

bool GameApp::onActivateApp(bool active)
{
    // Losing the focus turns rendering off, which also stops the frame-rate title, but loopCycle
    // goes on updating the GUI manager. The two excluded modes do not use that manager.
    if (runMode_ != ASSET_TOOL && runMode_ != LOBBY_REGISTRATION)
        VLGuiManager::instance().setRenderEnabled(active);
    return true;
}
