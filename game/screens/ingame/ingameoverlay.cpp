#include "game/screens/ingame/ingameoverlay.hpp"

#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/creaturecounticon.hpp"
#include "game/screens/ingame/leaguetable.hpp"
#include "game/screens/ingame/rubberband.hpp"
#include "game/screens/ingame/scannermap.hpp"

#include "game/screens/core/dialogdata.hpp"

#include "game/screens/core/scaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "system/registry.hpp"
#include "world/scene.hpp"

#include <ostream>

namespace
{
constexpr std::uint32_t headsUpIds = 500;

// The dialog has the item, or a warning says what is not built.
bool hasItem(const VLGuiDialogData& dialog, std::string_view tag, std::string_view what)
{
    if (dialog.hasItem(tag))
        return true;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "The dialog '" << dialog.name() << "' has no item '" << tag << "': the " << what
                    << " is not built" << std::endl;
    return false;
}
} // namespace

class VLGuiIngameOverlayImpl
{
public:
    VLGuiIngameOverlayImpl(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel)
        : pScaffold(&scaffold), pDialog(&dialog), pIdMapper(new GuiW4dBoundedIdMapper(headsUpIds))
    {
        // The command group owns the mapper from here on.
        scaffold.commandGroup().addPickHandler(scene(), pIdMapper);
        pRubberBand = std::make_unique<VLGuiRubberBand>(scaffold, pLevel);
    }

    W4dScene* scene() const { return pScaffold->root().scene(); }

    // Creature count, scanner map and league table.
    void buildCreatureCount(VLLogWizard& wizard);
    void buildScannerMap(LevelInGame* pLevel);

    VLGuiIngameScaffold* pScaffold;
    const VLGuiDialogData* pDialog;
    GuiW4dBoundedIdMapper* pIdMapper;
    std::unique_ptr<VLGuiRubberBand> pRubberBand;
    std::unique_ptr<VLGuiCreatureCountIcon> pCreatureCountIcon;
    std::unique_ptr<VLGuiScannerMap> pScannerMap;
    std::unique_ptr<VLGuiLeagueTable> pLeagueTable;
};

// Creature count, scanner map and league table.
void VLGuiIngameOverlayImpl::buildCreatureCount(VLLogWizard& wizard)
{
    if (hasItem(*pDialog, "Creature_Count_Icon", "creature count icon") &&
        hasItem(*pDialog, "Creature_Count_Icon_Tooltip", "creature count icon"))
        pCreatureCountIcon = std::make_unique<VLGuiCreatureCountIcon>(wizard, *pIdMapper, *pDialog, pScaffold->root(),
                                                                      pScaffold->commandGroup());
}

void VLGuiIngameOverlayImpl::buildScannerMap(LevelInGame* pLevel)
{
    const bool suppressed = SysRegistry::instance().queryIntegerValue("in game options", "suppress scanner map",
                                                                      SysRegistry::CURRENT_USER) != 0;
    if (suppressed || !pLevel || !hasItem(*pDialog, "Scanner_Map", "scanner map"))
        return;
    pScannerMap = std::make_unique<VLGuiScannerMap>(pScaffold->commandGroup(), *pLevel, pDialog->itemData("Scanner_Map"),
                                                    *pScaffold);
}

VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                       LevelInGame* pLevel, VLLogWizard& wizard)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(dialog, scaffold, pLevel))
{
    pImpl_->buildCreatureCount(wizard);
    pImpl_->buildScannerMap(pLevel);
}

VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                       LevelInGame* pLevel)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(dialog, scaffold, pLevel))
{
    pImpl_->buildScannerMap(pLevel);
}

VLGuiIngameOverlay::~VLGuiIngameOverlay()
{
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
    pImpl_->pLeagueTable.reset();
    pImpl_->pRubberBand.reset();
    pImpl_->pCreatureCountIcon.reset();
    pImpl_->pScannerMap.reset();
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

void VLGuiIngameOverlay::createLeagueTable()
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    if (impl.pLeagueTable || !hasItem(*impl.pDialog, "League_Table", "league table"))
        return;
    impl.pLeagueTable =
        std::make_unique<VLGuiLeagueTable>(*impl.pDialog, impl.pDialog->itemData("League_Table"), impl.pScaffold->root());
}

void VLGuiIngameOverlay::toggleLeagueTable()
{
    if (pImpl_->pLeagueTable)
        pImpl_->pLeagueTable->toggle();
}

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

VLGuiCreatureCountIcon* VLGuiIngameOverlay::creatureCountIcon() const
{
    return pImpl_->pCreatureCountIcon.get();
}

VLGuiScannerMap* VLGuiIngameOverlay::scannerMap() const
{
    return pImpl_->pScannerMap.get();
}

VLGuiLeagueTable* VLGuiIngameOverlay::leagueTable() const
{
    return pImpl_->pLeagueTable.get();
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameOverlay& overlay)
{
    baseWriteDebugStart(out, "VLGuiIngameOverlay", &overlay);
    baseWriteDebugEnd(out, "VLGuiIngameOverlay", &overlay);
    return out;
}
