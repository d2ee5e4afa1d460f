/*
 * Offers a key that no control took to the camera motion control first and then to a table of
 * game-wide commands, and stops at the first taker. Both constructors register the object with
 * GuiManager. The game-wide commands act through VLGuiManager, so apart from the cached translator
 * this class keeps no state of its own between keys.
 */
#include "game/screens/core/inputeventmanager.hpp"

#include "game/screens/core/dialogscaffoldstack.hpp"
#include "game/screens/core/guimanager.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"

#include "base/debugprint.hpp"
#include "gui/manager.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include <cstdint>
#include <ostream>

namespace
{
// The global commands of the translator "GlobalCommands".
enum GlobalCommand : std::int32_t
{
    TOGGLE_STATISTICS = 7,
    UNUSED_8 = 8,
    SCREENSHOT = 10,
    UNUSED_37 = 37,
    CYCLE_STATISTICS_LEVEL = 57,
    RAISE_TARGET_RATE = 58,
    LOWER_TARGET_RATE = 59
};

// Camera commands after which the cameras go on following their actor.
bool keepsFollowing(std::int32_t command)
{
    return command == 2 || command == 3 || command == 8 || command == 9;
}
} // namespace

VLGuiInputEventManager::VLGuiInputEventManager()
{
    GuiManager::instance().setInputEventManager(this);
}

VLGuiInputEventManager::VLGuiInputEventManager(const DevTime& clock) : GuiInputEventManager(clock)
{
    GuiManager::instance().setInputEventManager(this);
}

VLGuiInputEventManager::~VLGuiInputEventManager() = default;

// The sound flag is cleared before any branch, so a declined key is silent too. A nonzero camera
// command ends the search: a key bound in both places never reaches the global commands.
bool VLGuiInputEventManager::unhandledKeyEvent(const DevKeyEvent& event, bool& playSound)
{
    playSound = false;
    if (const std::int32_t command = VLLogCameraMotionControl::dispatchKeyEvent(event); command != 0)
    {
        if (!keepsFollowing(command))
            VLLogCameras::instance().stopFollowing();
        return true;
    }

    // The flag is separate from the pointer so that a missing translator, which leaves the pointer
    // null, is not looked up again at every key.
    if (!translatorLookedUp_)
    {
        pGlobalCommands_ = GuiTranslatorManager::instance().translator("GlobalCommands");
        translatorLookedUp_ = true;
    }
    std::int32_t command = 0;
    if (!pGlobalCommands_ || !pGlobalCommands_->translate(event, &command))
        return false;

    VLGuiManager& manager = VLGuiManager::instance();
    switch (command)
    {
    case TOGGLE_STATISTICS:
        manager.toggleStatistics();
        return true;
    // Answering true consumes the key, whereas a command without a case is reported as not taken.
    case UNUSED_8:
    case UNUSED_37:
        return true;
    case SCREENSHOT:
        manager.takeScreenshot();
        return true;
    case CYCLE_STATISTICS_LEVEL:
        manager.cycleStatisticsLevel();
        return true;
    // The two factors are reciprocal, 2.0 * 0.5 = 1.
    case RAISE_TARGET_RATE:
        manager.scaleTargetRate(2.0);
        return true;
    case LOWER_TARGET_RATE:
        manager.scaleTargetRate(0.5);
        return true;
    default:
        return false;
    }
}

bool VLGuiInputEventManager::unhandledCharEvent(const DevCharEvent&, bool& playSound)
{
    playSound = false;
    return false;
}

void VLGuiInputEventManager::commandGroupDestroyed(const GuiCommandGroup* pGroup)
{
    VLGuiDialogScaffoldStack::commandGroupDestroyed(pGroup);
}

std::ostream& operator<<(std::ostream& out, const VLGuiInputEventManager& manager)
{
    baseWriteDebugStart(out, "VLGuiInputEventManager", &manager);
    out << static_cast<const GuiInputEventManager&>(manager) << std::endl << "GlobalCommands ";
    baseWriteAddress(out, manager.pGlobalCommands_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiInputEventManager", &manager);
    return out;
}
