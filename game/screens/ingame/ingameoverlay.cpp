#include "game/screens/ingame/ingameoverlay.hpp"

#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/rubberband.hpp"

#include "game/screens/core/scaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "world/scene.hpp"

#include <ostream>

namespace
{
constexpr std::uint32_t headsUpIds = 500;
} // namespace

class VLGuiIngameOverlayImpl
{
public:
    VLGuiIngameOverlayImpl(VLGuiIngameScaffold& scaffold, LevelInGame* pLevel)
        : pScaffold(&scaffold), pIdMapper(new GuiW4dBoundedIdMapper(headsUpIds))
    {
        // The command group owns the mapper from here on.
        scaffold.commandGroup().addPickHandler(scene(), pIdMapper);
        pRubberBand = std::make_unique<VLGuiRubberBand>(scaffold, pLevel);
    }

    W4dScene* scene() const { return pScaffold->root().scene(); }

    VLGuiIngameScaffold* pScaffold;
    GuiW4dBoundedIdMapper* pIdMapper;
    std::unique_ptr<VLGuiRubberBand> pRubberBand;
};

VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData&, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel,
                                       VLLogWizard&)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(scaffold, pLevel))
{
}

VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData&, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(scaffold, pLevel))
{
}

VLGuiIngameOverlay::~VLGuiIngameOverlay()
{
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
    pImpl_->pRubberBand.reset();
    pImpl_->pScaffold->commandGroup().removePickHandler(pImpl_->scene());
}

VLGuiIngameScaffold& VLGuiIngameOverlay::scaffold() const
{
    return *pImpl_->pScaffold;
}

GuiW4dBoundedIdMapper& VLGuiIngameOverlay::idMapper() const
{
    return *pImpl_->pIdMapper;
}

void VLGuiIngameOverlay::setVisible(bool visible)
{
    pImpl_->scene()->renderEnabled(visible);
}

void VLGuiIngameOverlay::showPauseIcon() {}

void VLGuiIngameOverlay::hidePauseIcon() {}

void VLGuiIngameOverlay::createDiplomacyIcon(VLGuiIngame&) {}

void VLGuiIngameOverlay::createLeagueTable() {}

void VLGuiIngameOverlay::toggleLeagueTable() {}

void VLGuiIngameOverlay::reselectLastSpellIcon() {}

void VLGuiIngameOverlay::startCountdownTimer(std::int32_t, double, double) {}

void VLGuiIngameOverlay::stopCountdownTimer() {}

bool VLGuiIngameOverlay::hasCountdownTimer() const
{
    return false;
}

double VLGuiIngameOverlay::countdownTotal() const
{
    return 0.0;
}

double VLGuiIngameOverlay::countdownRemaining() const
{
    return 0.0;
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameOverlay& overlay)
{
    baseWriteDebugStart(out, "VLGuiIngameOverlay", &overlay);
    baseWriteDebugEnd(out, "VLGuiIngameOverlay", &overlay);
    return out;
}
