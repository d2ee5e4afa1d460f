// The game GUI manager's screenshots and diagnostics.

#include "game/screens/core/guimanager.hpp"

#include "game/screens/core/impl/guimanagerimpl.hpp"

#include "devices/keyboard.hpp"
#include "network/network.hpp"
#include "render/device.hpp"
#include "render/statistics.hpp"
#include "system/pathname.hpp"
#include "world/scenemanager.hpp"

#include "platform/system/userfolders.hpp"

#include <cstdio>
#include <filesystem>
#include <ostream>

namespace
{
// The methods below that use it treat a missing device and a device without statistics alike: both
// come back as null, and they do nothing.
RenStatistics* statisticsOf(RenDevice* pDevice)
{
    return pDevice ? pDevice->statistics() : nullptr;
}
} // namespace

void VLGuiManager::takeScreenshot()
{
    RenDevice* pDevice = RenDevice::current();
    if (!pDevice)
        return;
    const std::filesystem::path folder = platform::system::dataFolder() / "screenshots";
    std::filesystem::path path;
    std::error_code error;
    // Takes the first free number, gaps included: with 0000 and 0002 in the folder the next shot
    // is 0001. A failed lookup goes into error instead of throwing and counts as a free name, so
    // the loop ends there.
    for (long n = 0;; ++n)
    {
        char name[40];
        std::snprintf(name, sizeof name, "vl2_ScreenShot%04ld.tga", n);
        path = folder / name;
        if (!std::filesystem::exists(path, error))
            break;
    }
    pDevice->captureScreen(SysPathName(std::string_view(path.string())));
}

void VLGuiManager::toggleStatistics()
{
    RenStatistics* pStatistics = statisticsOf(pImpl_->device);
    if (!pStatistics)
        return;
    // The choice follows what the device shows now, not the flag. The flag reaches the device only
    // at the next showDiagnostics, whereas the time bars switch at once.
    if (pStatistics->isShown())
    {
        pImpl_->statisticsShown = false;
        pStatistics->setTimeBars(true, 0);
    }
    else if (pStatistics->timeBarsOn())
        pStatistics->setTimeBars(false, 0);
    else
        pImpl_->statisticsShown = true;
}

void VLGuiManager::cycleStatisticsLevel()
{
    // Steps through levels 0 to 5 and wraps: 4 goes to 5, and 5 or anything above goes back to 0.
    if (RenStatistics* pStatistics = statisticsOf(pImpl_->device))
        pStatistics->setDisplayLevel(pStatistics->displayLevel() >= 5 ? 0 : pStatistics->displayLevel() + 1);
}

void VLGuiManager::scaleTargetRate(double factor)
{
    // The factor applies to the rate in force at the call, so calls build on each other: 30 scaled
    // by 2 gives 60, and 0.5 then brings it back to 30.
    if (RenStatistics* pStatistics = statisticsOf(pImpl_->device))
        pStatistics->setTargetRates(pStatistics->targetRate() * factor);
}

bool VLGuiManager::statisticsShown() const
{
    return pImpl_->statisticsShown;
}

void VLGuiManager::showDiagnostics()
{
    const VLGuiManagerImpl& impl = *pImpl_;
    RenStatistics* pStatistics = statisticsOf(impl.device);
    if (!pStatistics)
        return;
    if (!impl.statisticsShown)
    {
        // Repeated in each frame with the flag off; this is how a flag cleared by toggleStatistics
        // takes the text off the display.
        pStatistics->hide();
        return;
    }
    pStatistics->show();
    std::ostream& out = RenDevice::currentOut();
    if (impl.sceneManager && impl.sceneManager->isAdaptive())
    {
        char line[96];
        std::snprintf(line, sizeof line, "Minimum frame rate: %.1f; Maximum frame rate: %.1f;\n",
                      impl.sceneManager->minTargetFrameRate(), impl.sceneManager->maxTargetFrameRate());
        out << line;
    }
    NetNetwork& network = NetNetwork::instance();
    if (network.isSessionOpen())
    {
        network.print(out);
        for (const NetPlayerInfo& player : network.players())
            out << player << '\n';
        out << '\n';
    }
    else
        out << "not a network game" << '\n';
    const DevKeyboard& keyboard = DevKeyboard::instance();
    out << "Alt " << keyboard.altPressed() << " ctrl " << keyboard.ctrlPressed() << " shift "
        << keyboard.shiftPressed() << '\n';
    out << "Render stream " << "disabled" << '\n';
}
