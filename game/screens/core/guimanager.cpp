#include "game/screens/core/guimanager.hpp"

#include "app/win95app.hpp"
#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "devices/mouse.hpp"
#include "gui/fontmanager.hpp"
#include "gui/manager.hpp"
#include "gui/stringtable.hpp"
#include "gui/translatormanager.hpp"
#include "render/device.hpp"
#include "render/statistics.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

#include <ostream>

namespace
{
// A display (scene manager and device) that was not shut down, kept for the end of the process.
W4dSceneManager* pDisplayLeftToProcessEnd = nullptr;
} // namespace

class VLGuiManagerImpl
{
public:
    ~VLGuiManagerImpl()
    {
        // The display is released by shutdown. When the window was closed without it, the device
        // stays to the end of the process: the renderer services that its destruction reaches may
        // already be gone by now. (Kept in static storage, where leak checkers find it.)
        pDisplayLeftToProcessEnd = sceneManager;
    }

    // The display: the scene manager owns the device; the world manager renders through it.
    W4dSceneManager* sceneManager = nullptr;
    RenDevice* device = nullptr;
    // The localised string library, installed as the global string table.
    GuiStringTable* stringTable = nullptr;

    bool statisticsShown = false;
    bool renderEnabled = false;
    bool inFrame = false;
};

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
        // The screen size is the size the main window was made for.
        const int width = pApp->requestedWidth();
        const int height = pApp->requestedHeight();
        impl.device = new RenDevice(pApp->window().sdlWindow(), windowed, width, height, fogOfWar);
        impl.sceneManager = new W4dSceneManager(impl.device);
        W4dManager::instance().sceneManager(impl.sceneManager);
        impl.device->setBackgroundColour(RenColour(0.0f, 0.0f, 0.0f, 1.0f));
        if (RenStatistics* pStatistics = impl.device->statistics())
            impl.statisticsShown = pStatistics->isShown();
    }

    // The game draws its own cursor.
    DevMouse::instance().hideCursor();

    impl.stringTable = new GuiStringTable(SysPathName("vl2strings.dll"));
    installGuiStringTable(impl.stringTable);

    // Read when a translator is first asked for.
    setTranslatorFileName("vl2.tra");
}

void VLGuiManager::shutdown()
{
    VLGuiManagerImpl& impl = *pImpl_;
    log("VLGuiManager::shutdown");
    GuiFontManager::instance().clear();

    removeGuiStringTable();
    delete impl.stringTable;
    impl.stringTable = nullptr;

    // The world manager must not render through a display that has gone.
    if (W4dManager::instance().sceneManager() == impl.sceneManager)
        W4dManager::instance().sceneManager(nullptr);
    delete impl.sceneManager;
    impl.sceneManager = nullptr;
    impl.device = nullptr;
    impl.renderEnabled = false;
    DevMouse::instance().showCursor();
}

void VLGuiManager::update()
{
    VLGuiManagerImpl& impl = *pImpl_;
    bool rendered = false;
    if (impl.renderEnabled && impl.device && impl.device->startFrame())
    {
        rendered = true;
        impl.inFrame = true;
        W4dManager::instance().render();
        GuiManager::instance().update();
        // A renderFrame from inside the update has ended this frame already.
        if (impl.inFrame)
        {
            if (impl.renderEnabled && impl.device)
                impl.device->endFrame();
            impl.inFrame = false;
        }
    }
    if (!rendered)
        GuiManager::instance().update();
}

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

void VLGuiManager::setRenderEnabled(bool enabled)
{
    pImpl_->renderEnabled = enabled;
}

bool VLGuiManager::renderEnabled() const
{
    return pImpl_->renderEnabled;
}

RenDevice* VLGuiManager::renderDevice() const
{
    return pImpl_->device;
}

std::ostream& operator<<(std::ostream& out, const VLGuiManager& manager)
{
    const VLGuiManagerImpl& impl = *manager.pImpl_;
    baseWriteDebugStart(out, "VLGuiManager", &manager);
    out << "pImpl_ ";
    baseWriteAddress(out, manager.pImpl_.get());
    out << std::endl << "sceneManager ";
    baseWriteAddress(out, impl.sceneManager);
    out << std::endl << "device ";
    baseWriteAddress(out, impl.device);
    out << std::endl << "stringTable ";
    baseWriteAddress(out, impl.stringTable);
    out << std::endl
        << "renderEnabled " << impl.renderEnabled << " inFrame " << impl.inFrame << " statisticsShown "
        << impl.statisticsShown << std::endl;
    baseWriteDebugEnd(out, "VLGuiManager", &manager);
    return out;
}
