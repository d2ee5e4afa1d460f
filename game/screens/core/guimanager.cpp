/*
 * Starts, drives and ends the GUI's process-wide services, all held in one shared implementation
 * object. Startup creates the device, scene manager, string table, cursor and texture groups in
 * dependency order, and shutdown saves what must last and then takes them apart. In between,
 * update is called once per turn to draw a frame, advance the music and update the GUI, while
 * renderFrame can draw an extra frame even from inside that update. The inFrame flag tells the two
 * whether a started frame still has to be ended. The device may be missing, so the drawing code
 * tests for it first.
 */
#include "game/screens/core/guimanager.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/framedumper.hpp"
#include "game/screens/core/impl/guimanagerimpl.hpp"
#include "game/screens/core/impl/databaseimpl.hpp"
#include "game/screens/core/impl/scenariodataimpl.hpp"
#include "game/screens/core/inputeventmanager.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/timepoint.hpp"
#include "game/screens/ingame/scriptedguiactions.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/options.hpp"
#include "game/logic/services/persistence.hpp"

#include "app/win95app.hpp"
#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "devices/mouse.hpp"
#include "gui/fontmanager.hpp"
#include "gui/manager.hpp"
#include "gui/stringtable.hpp"
#include "gui/translatormanager.hpp"
#include "gui/win95cursor.hpp"
#include "motion/persistentclasses.hpp"
#include "music/player.hpp"
#include "music/tracklist.hpp"
#include "render/capabilities.hpp"
#include "render/device.hpp"
#include "render/statistics.hpp"
#include "render/texmanager.hpp"
#include "render/texturegroups.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/particleemitter.hpp"
#include "world/persistentclasses.hpp"
#include "world/scenemanager.hpp"

#include "platform/system/frameshares.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace
{
// What a run that ended without the shutdown leaves (the window was closed), kept for the end of
// the process: the renderer and GUI services that deleting them reaches may be gone by now.
struct LeftToProcessEnd
{
    W4dSceneManager* pDisplay = nullptr;
    GuiWin95Cursor* pCursor = nullptr;
    GuiStringTable* pStringTable = nullptr;
    RenTextureGroups* pTextureGroups = nullptr;
    BaseProgressTaskRepository* pProgressData = nullptr;
};
// Volatile: written once and never read, the stores would otherwise be dropped.
volatile LeftToProcessEnd leftToProcessEnd;

// An option that yields no value reads as 0, because the result of integerValue is not checked.
// Startup relies on this where it takes 0 to mean that no screen size or brightness was given.
std::int32_t gameOption(VLLogOptions::OptionId id)
{
    std::int32_t value = 0;
    VLLogOptions::instance().integerValue(id, value);
    return value;
}
} // namespace

// The music player is deleted here in either case, since shutdown only removes its channels. After
// a shutdown the other pointers are already null, and the stores below record nothing.
VLGuiManagerImpl::~VLGuiManagerImpl()
{
    delete musicPlayer;
    // The rest is released by shutdown; without it, it stays (in static storage, where leak
    // checkers find it).
    leftToProcessEnd.pDisplay = sceneManager;
    leftToProcessEnd.pCursor = cursor;
    leftToProcessEnd.pStringTable = stringTable;
    leftToProcessEnd.pTextureGroups = textureGroups;
    leftToProcessEnd.pProgressData = progressData;
}

// Made at the first call and destroyed with the process's other static objects, which is when the
// implementation's destructor runs.
VLGuiManager& VLGuiManager::instance()
{
    static VLGuiManager manager;
    return manager;
}

VLGuiManager::VLGuiManager() : pImpl_(std::make_unique<VLGuiManagerImpl>()) {}

VLGuiManager::~VLGuiManager() = default;

void VLGuiManager::log(const string& text) const
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(text.c_str(), 0);
}

// Without an application object or the fog of war file, the whole display part is skipped: device
// and scene manager stay null, and everything after it is still set up.
void VLGuiManager::Startup()
{
    VLGuiManagerImpl& impl = *pImpl_;
    log("VLGuiManager::Startup");

    log("Setting display");
    const bool windowed = SysRegistry::instance().queryIntegerValue("display", "windowed mode", SysRegistry::CURRENT_USER) == 1;
    AfxWin95App* pApp = AfxWin95App::mainApplication();
    const SysPathName fogOfWar("Models/FoW/FoW.gtd");
    if (pApp && fogOfWar.existsAsFile())
    {
        // The screen options' resolution; full screen shows a frame of that size scaled to the
        // desktop (a window's frame is its client area). Without the options, the size the main
        // window was made for.
        int width = gameOption(VLLogOptions::SCREEN_WIDTH);
        int height = gameOption(VLLogOptions::SCREEN_HEIGHT);
        // One bad dimension discards both, so the two never come from different sources: a width
        // of 1024 with a height of 0 gives the requested width and height.
        if (width <= 0 || height <= 0)
        {
            width = pApp->requestedWidth();
            height = pApp->requestedHeight();
        }
        pApp->window().setFrameSize(width, height);
        impl.device = new RenDevice(pApp->window().sdlWindow(), windowed, width, height, fogOfWar);
        // A gamma of 0 (an options table without the brightness) would black the screen out.
        if (const std::int32_t gamma = gameOption(VLLogOptions::SCREEN_BRIGHTNESS);
            impl.device->capabilities().supportsGamma() && gamma > 0)
            impl.device->setGamma(gamma / 1000.0);
        // Clamped before the cast, since a negative option such as -1 would otherwise turn into
        // 4294967295 lights.
        std::uint32_t maxLights = std::uint32_t(std::max(0, gameOption(VLLogOptions::MAXIMUM_LIGHTS)));
        // A capability of 0 is taken as no limit. With an option of 8, a capability of 4 gives 4,
        // and a capability of 0 leaves 8.
        if (const std::uint32_t capability = impl.device->capabilities().maxLights(); capability != 0 && capability < maxLights)
            maxLights = capability;
        impl.device->setMaxLights(maxLights);

        // The device is passed to the scene manager, which is in turn made known to the world
        // manager. shutdown has to undo that link before it deletes the scene manager.
        impl.sceneManager = new W4dSceneManager(impl.device);
        W4dManager::instance().sceneManager(impl.sceneManager);
        impl.device->setBackgroundColour(RenColour(0.0f, 0.0f, 0.0f, 1.0f));
        if (RenStatistics* pStatistics = impl.device->statistics())
            impl.statisticsShown = pStatistics->isShown();
    }

    // The game draws its own cursor.
    DevMouse::instance().hideCursor();

    // Installing does not end this object's responsibility for the table: the pointer is kept so
    // that shutdown can uninstall and then delete it.
    impl.stringTable = new GuiStringTable(SysPathName("vl2strings.dll"));
    installGuiStringTable(impl.stringTable);

    registerPersistentClasses();
    // The screens' script keywords, before any script is read.
    installScriptedGuiActions();

    // Read when a translator is first asked for.
    setTranslatorFileName("vl2.tra");

    impl.inputEventManager = new VLGuiInputEventManager();
    impl.cursor = new GuiWin95Cursor();
    // The cursor is only lent to the input event manager; shutdown takes it back before deleting
    // it.
    impl.inputEventManager->setCursor(impl.cursor);

    impl.textureGroups = new RenTextureGroups(RenTexManager::instance().textureSetManager());
    impl.loadTextureGroups();

    readProgressData();
    loadGlobalVariables();

    W4dPhysicalParticleEmitter::detailLevel(gameOption(VLLogOptions::PARTICLE_EMISSIONS));
}

// The three instance() calls are made for what constructing those objects does; their results are
// not used. A further class of the GUI that is to be saved is registered in the list below.
void VLGuiManager::registerPersistentClasses()
{
    w4dRegisterPersistentClasses();
    physRegisterPersistentClasses();
    VLPhysPersistence::instance();
    VLLogPersistence::instance();
    VLGuiPersistence::instance();
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<VLGuiDataBase>();
    persistence.registerClass<VLGuiDataBaseImpl>();
    persistence.registerClass<VLGuiScenarioData>();
    persistence.registerClass<VLGuiScenarioDataImpl>();
    persistence.registerClass<VLGuiTimePoint>();
    persistence.registerClass<VLGuiCampaign>();
}

// Saving comes before the data saved is freed, and users go before what they use: fonts and
// entities are cleared while the texture set manager and the device still exist. Pointers are set
// to null once their objects are gone, which is what started and the drawing code test.
void VLGuiManager::shutdown()
{
    VLGuiManagerImpl& impl = *pImpl_;
    log("VLGuiManager::shutdown");
    if (impl.musicPlayer)
        impl.musicPlayer->removeAllChannels();

    saveGlobalVariables();

    VLPhysDataParser::instance().clear();
    GuiFontManager::instance().clear();

    // Must come before the delete, as the timings learnt in this run live in the repository.
    writeProgressData();
    delete impl.progressData;
    impl.progressData = nullptr;

    // Uninstalled first, so that no string lookup can reach a deleted table.
    removeGuiStringTable();
    delete impl.stringTable;
    impl.stringTable = nullptr;

    clearSpellTactics();
    W4dEntityRepository::instance().clearAll();

    // The input event manager stays with the GuiManager.
    if (impl.inputEventManager)
        impl.inputEventManager->clearCursor();
    delete impl.cursor;
    impl.cursor = nullptr;
    impl.inputEventManager = nullptr;

    // The groups were built on the texture set manager, so they are deleted before it.
    delete impl.textureGroups;
    impl.textureGroups = nullptr;
    RenTexManager::instance().deleteTextureSetManager();

    // The world manager must not render through a display that has gone.
    if (W4dManager::instance().sceneManager() == impl.sceneManager)
        W4dManager::instance().sceneManager(nullptr);
    delete impl.sceneManager;
    impl.sceneManager = nullptr;
    // The device is only forgotten here, as it had been handed to the scene manager deleted above.
    impl.device = nullptr;
    impl.renderEnabled = false;

    DevMouse::instance().showCursor();
}

// The cursor serves as the sign because Startup makes it even when there is no display; testing
// the device would report such a run as not started.
bool VLGuiManager::started() const
{
    return pImpl_->cursor != nullptr;
}

// The GUI is updated exactly once per call: within the frame when one could be started, otherwise
// near the end without one. Input and dialogs therefore keep working while rendering is off or the
// device gives no frame.
void VLGuiManager::update()
{
    VLGuiManagerImpl& impl = *pImpl_;
    bool rendered = false;
    if (impl.renderEnabled && impl.device && impl.device->startFrame())
    {
        rendered = true;
        // Set before any drawing, so that a renderFrame called from the GUI update below knows
        // there is an open frame to end.
        impl.inFrame = true;
        W4dManager::instance().render();
        VLGuiFrameDumper::instance().checkKeys();
        {
            const platform::system::FrameShareScope share(platform::system::FrameShare::overlay);
            GuiManager::instance().update();
        }
        // A renderFrame from inside the update has ended this frame already; a shutdown inside it
        // took the device.
        if (impl.inFrame)
        {
            if (impl.renderEnabled && impl.device)
                impl.device->endFrame();
            impl.inFrame = false;
        }
    }
    // Runs whether or not a frame was drawn, so music goes on while rendering is disabled.
    if (impl.musicPlayer)
        impl.musicPlayer->update();
    if (!rendered)
        GuiManager::instance().update();
    VLGuiFrameDumper::instance().dumpFrame();
}

// Draws the world without updating the GUI, so it cannot re-enter the update that may have called
// it. In that case it ends the open frame, draws and ends one of its own, and leaves inFrame
// false; update then sees the flag and does not end a frame a second time.
void VLGuiManager::renderFrame()
{
    VLGuiManagerImpl& impl = *pImpl_;
    if (!impl.renderEnabled || !impl.device)
        return;
    if (impl.inFrame)
    {
        impl.device->endFrame();
        impl.inFrame = false;
    }
    if (impl.device->startFrame())
    {
        impl.inFrame = true;
        W4dManager::instance().render();
        impl.device->endFrame();
        impl.inFrame = false;
    }
}

// Only sets the flag; drawing starts or stops when update or renderFrame next tests it. shutdown
// clears it.
void VLGuiManager::setRenderEnabled(bool enabled)
{
    pImpl_->renderEnabled = enabled;
}

bool VLGuiManager::renderEnabled() const
{
    return pImpl_->renderEnabled;
}

// Null when Startup skipped the display, and again after shutdown, so callers have to test it.
RenDevice* VLGuiManager::renderDevice() const
{
    return pImpl_->device;
}

// Usable only between Startup and shutdown, since the pointer behind the reference is null after
// that.
RenTextureGroups& VLGuiManager::textureGroups() const
{
    return *pImpl_->textureGroups;
}

// Must not be used after shutdown, which deletes the repository.
BaseProgressTaskRepository& VLGuiManager::progressData() const
{
    return *pImpl_->progressData;
}

SimVariableHolder& VLGuiManager::globalVariables() const
{
    return pImpl_->globalVariables;
}

// Can be null, so callers test it, as update does.
MusicPlayer* VLGuiManager::musicPlayer() const
{
    return pImpl_->musicPlayer;
}

std::ostream& operator<<(std::ostream& out, const VLGuiManager& manager)
{
    const VLGuiManagerImpl& impl = *manager.pImpl_;
    baseWriteDebugStart(out, "VLGuiManager", &manager);
    // Owned objects are shown by address alone, not by content; the global variables, held by
    // value, are written out in full.
    const auto address = [&out](const char* name, const void* pObject) {
        out << name << ' ';
        baseWriteAddress(out, pObject);
        out << std::endl;
    };
    address("pImpl_", manager.pImpl_.get());
    address("textureGroups", impl.textureGroups);
    address("sceneManager", impl.sceneManager);
    address("device", impl.device);
    address("inputEventManager", impl.inputEventManager);
    address("cursor", impl.cursor);
    address("stringTable", impl.stringTable);
    address("progressData", impl.progressData);
    address("musicPlayer", impl.musicPlayer);
    out << impl.globalVariables;
    out << "statisticsShown " << impl.statisticsShown << " renderEnabled " << impl.renderEnabled << " inFrame "
        << impl.inFrame << std::endl;
    baseWriteDebugEnd(out, "VLGuiManager", &manager);
    return out;
}
