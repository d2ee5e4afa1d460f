#include "game/screens/ingame/ingameoverlay.hpp"

#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/inventoryview.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/rubberband.hpp"
#include "game/screens/ingame/wizardicon.hpp"
#include "game/screens/ingame/wizardiconbank.hpp"
#include "game/screens/ingame/wizardportraitpanel.hpp"

#include "game/screens/core/dialogdata.hpp"

#include "game/screens/core/scaffoldroot.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "world/scene.hpp"

#include <initializer_list>
#include <ostream>

namespace
{
constexpr std::uint32_t headsUpIds = 500;
} // namespace

class VLGuiIngameOverlayImpl
{
public:
    VLGuiIngameOverlayImpl(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel)
        : inventoryBank_(dialog, "Inventory_Resource_Bank"),
          pScaffold_(&scaffold),
          pDialogData_(&dialog),
          pIdMapper_(new GuiW4dBoundedIdMapper(headsUpIds))
    {
        // The command group owns the mapper from here on.
        scaffold.commandGroup().addPickHandler(scene(), pIdMapper_);
        pRubberBand_ = std::make_unique<VLGuiRubberBand>(scaffold, pLevel);
    }

    W4dScene* scene() const { return pScaffold_->root().scene(); }
    VLGuiIngameCommandGroup& commandGroup() const { return pScaffold_->commandGroup(); }

    // The dialog has every item, or a warning says which it lacks and what is not built.
    bool hasItems(std::initializer_list<std::string_view> tags, std::string_view what) const;
    void buildWizardItems(VLLogWizard& wizard);

    // Declared before the items, so that it outlives them.
    VLGuiResourceBank inventoryBank_;
    VLGuiIngameScaffold* pScaffold_;
    const VLGuiDialogData* pDialogData_;
    GuiW4dBoundedIdMapper* pIdMapper_;
    std::unique_ptr<VLGuiRubberBand> pRubberBand_;

    // The wizard's icons and inventory.
    std::unique_ptr<VLGuiWizardIconBank> pWizardIconBank_;
    std::unique_ptr<VLGuiWizardIcon> pWizardIcon_;
    std::unique_ptr<VLGuiInventoryView> pInventoryView_;
};

bool VLGuiIngameOverlayImpl::hasItems(std::initializer_list<std::string_view> tags, std::string_view what) const
{
    bool all = true;
    for (std::string_view tag : tags)
    {
        if (pDialogData_->hasItem(tag))
            continue;
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The dialog '" << pDialogData_->name() << "' has no item '" << tag << "': the " << what
                        << " is not built" << std::endl;
        all = false;
    }
    return all;
}

void VLGuiIngameOverlayImpl::buildWizardItems(VLLogWizard& wizard)
{
    // The wizard icon bank, the portrait with the class's faces and the wizard's own icon.
    if (hasItems({"Wizard_Icon", "Wizard_Icon_Tooltip", "Ally_Wizard_Icon_Bank", "Party_Member_Wizard_Icon_Bank"},
                 "wizard icon"))
    {
        pWizardIconBank_ = std::make_unique<VLGuiWizardIconBank>(*pIdMapper_, *pDialogData_, *pScaffold_);
        auto pPanel = std::make_unique<VLGuiWizardPortraitPanel>(
            pDialogData_->itemData("Wizard_Icon"), pDialogData_->itemData("Wizard_Icon_Tooltip"), *pScaffold_);
        if (const VLPhysWizardObjectData* pData =
                VLPhysDataParser::instance().wizardObjectData(wizard.physicalClassName().view()))
            pPanel->setFaceTextures(pData->healthyTexture().view(), pData->injuredTexture().view());
        pPanel->setSelected(false);
        pWizardIcon_ = std::make_unique<VLGuiWizardIcon>(wizard, *pWizardIconBank_, pPanel.release(), *pIdMapper_,
                                                         *pScaffold_, commandGroup());
    }

    // The view of the wizard's inventory, in the inventory bank.
    if (hasItems({"Inventory_Object_Icon_Numbering", "Inventory_Object_Icon_Tooltip"}, "inventory view"))
        pInventoryView_ = std::make_unique<VLGuiInventoryView>(wizard.inventory(), inventoryBank_, *pIdMapper_,
                                                               *pDialogData_, *pScaffold_);
}

VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel,
                                       VLLogWizard& wizard)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(dialog, scaffold, pLevel))
{
    pImpl_->buildWizardItems(wizard);
}

VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(dialog, scaffold, pLevel))
{
}

VLGuiIngameOverlay::~VLGuiIngameOverlay()
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
    impl.pRubberBand_.reset();
    impl.pInventoryView_.reset();
    impl.inventoryBank_.deleteAllEntries();
    // The wizard's icon, then the bank of the others.
    impl.pWizardIcon_.reset();
    impl.pWizardIconBank_.reset();
    impl.commandGroup().removePickHandler(impl.scene());
}

VLGuiIngameScaffold& VLGuiIngameOverlay::scaffold() const
{
    return *pImpl_->pScaffold_;
}

GuiW4dBoundedIdMapper& VLGuiIngameOverlay::idMapper() const
{
    return *pImpl_->pIdMapper_;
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

VLGuiResourceBank& VLGuiIngameOverlay::inventoryBank() const
{
    return pImpl_->inventoryBank_;
}

VLGuiWizardIconBank* VLGuiIngameOverlay::wizardIconBank() const
{
    return pImpl_->pWizardIconBank_.get();
}

VLGuiWizardIcon* VLGuiIngameOverlay::wizardIcon() const
{
    return pImpl_->pWizardIcon_.get();
}

VLGuiInventoryView* VLGuiIngameOverlay::inventoryView() const
{
    return pImpl_->pInventoryView_.get();
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameOverlay& overlay)
{
    baseWriteDebugStart(out, "VLGuiIngameOverlay", &overlay);
    baseWriteDebugEnd(out, "VLGuiIngameOverlay", &overlay);
    return out;
}
