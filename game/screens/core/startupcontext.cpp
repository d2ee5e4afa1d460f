/*
 * Brings the engine up inside the constructor: the world manager, the persistent classes, the
 * coordinate system and the GUI manager are ready before createNextContext can be called to lead
 * on to preloading.
 */
#include "game/screens/core/startupcontext.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/preloadcontext.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "maths/coordsystem.hpp"
#include "render/persistentclasses.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"

#include <ostream>

VLGuiStartupContext::VLGuiStartupContext()
{
    // A progress reporter is optional, so both messages are sent only when there is one.
    if (hasCurrentProgressReporter())
        currentProgressReporter().information("System is starting up...", 3);
    W4dManager::instance();
    w4dRegisterPersistentClasses();
    MexCoordSystem::instance().readFromRegistry();
    renRegisterPersistentClasses();
    VLGuiManager::instance().Startup();
    if (hasCurrentProgressReporter())
        currentProgressReporter().information("System has started", 4);
}

VLGuiStartupContext::~VLGuiStartupContext() = default;

GuiContext* VLGuiStartupContext::createNextContext()
{
    // Each call makes a new context and keeps no pointer to it, so the caller takes it over.
    return new VLGuiPreloadContext();
}

std::ostream& operator<<(std::ostream& out, const VLGuiStartupContext& context)
{
    baseWriteDebugStart(out, "VLGuiStartupContext", &context);
    baseWriteDebugEnd(out, "VLGuiStartupContext", &context);
    return out;
}
