/*
 * Ties a push button and a model in the heads-up scene to one wizard. The constructor starts
 * observing the wizard, registers the button for picking and builds the model, and the destructor
 * takes each of these back. The input handlers reach the wizard through a pointer that beNotified
 * clears, so each tests it first. Orders and cursor choice are passed on to whichever resource is
 * current at that moment.
 */
#include "game/screens/ingame/wizardspottedicon.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityidregistry.hpp"
#include "game/data/objectdata.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/materialvariant.hpp"

#include <ostream>

namespace
{
constexpr std::int32_t RIGHT_MOUSE = 257;
} // namespace

VLGuiWizardSpottedIcon::VLGuiWizardSpottedIcon(VLLogWizard& wizard, GuiW4dBoundedIdMapper& idMapper,
                                               const MexTransform2d& slot, const VLGuiDialogItemData& iconItem,
                                               const VLGuiDialogItemData& toolTipItem, VLGuiIngameScaffold& scaffold)
    : GuiPushButton(&scaffold.commandGroup().navigator()),
      pWizard_(&wizard),
      pIdMapper_(&idMapper),
      pScaffold_(&scaffold),
      pToolTipItem_(&toolTipItem),
      classNameId_(wizard.physicalData().stringId())
{
    wizard.attach(this);
    // The id is put on the model as client data below, which links a pick on the model to this
    // button, so it must be obtained first.
    pickId_ = idMapper.add(this);
    const VLGuiScaffoldRoot& root = scaffold.root();
    pModelEntity_ = new W4dEntity(vlGuiArtPrototype(iconItem.model(), &iconItem), root.rootEntity(),
                                  root.itemTransform(slot, iconItem.depth()));
    pModelEntity_->clientData(pickId_);
    VLPhysEntityIdRegistry::instance().assignGuiId(*pModelEntity_);
    if (iconItem.hasProperty("Texture_Override_Key"))
    {
        const VLPhysWizardObjectData* pData =
            VLPhysDataParser::instance().wizardObjectData(wizard.physicalData().name().view());
        // Without class data or a portrait name the model keeps its own textures.
        if (pData && !pData->portraitTexture().empty())
            replaceTexturesWithPrefix(*pModelEntity_, vlGuiFirstValue(iconItem, "Texture_Override_Key").view(),
                                      RenTexManager::instance().createTexture(pData->portraitTexture().view()));
    }
}

VLGuiWizardSpottedIcon::~VLGuiWizardSpottedIcon()
{
    // Let go before the model is deleted, because the tooltip was built on that model.
    vlGuiLetToolTipGo(pToolTip_);
    // The icon may go while the cursor is over it, with no buttonCursorLeft to withdraw it as the
    // cursor's source.
    pScaffold_->cursorManager().clearCursorModeSource(this);
    if (pickId_ != 0)
        pIdMapper_->remove(pickId_);
    delete pModelEntity_;
    // Null here means the wizard went first and the observation has already ended.
    if (pWizard_)
        pWizard_->detach(this);
}

void VLGuiWizardSpottedIcon::clicked()
{
    if (!pWizard_)
        return;
    MexPoint3d at;
    // Read at the click, so the camera goes to where the wizard is now, not where it was first
    // seen.
    pWizard_->position(&at);
    VLLogCameras::instance().currentMotionControl().moveTo(at);
}

bool VLGuiWizardSpottedIcon::unhandledButtonCursorKeyEvent(const DevKeyEvent& event)
{
    // Presses and other keys are reported as unhandled. A right release is reported as handled
    // even when the wizard is gone, though no order is given then.
    if (event.scanCode() != RIGHT_MOUSE || event.action() != DevButtonEvent::RELEASE)
        return false;
    if (pWizard_)
        pScaffold_->commandGroup().resourceManager().resource().orderOntoActor(*pWizard_);
    return true;
}

void VLGuiWizardSpottedIcon::buttonCursorEntered()
{
    pScaffold_->cursorManager().setCursorModeSource(this);
}

void VLGuiWizardSpottedIcon::buttonCursorLeft()
{
    pScaffold_->cursorManager().clearCursorModeSource(this);
}

std::int32_t VLGuiWizardSpottedIcon::cursorMode()
{
    if (!pWizard_)
        return DEFAULT_CURSOR;
    return pScaffold_->commandGroup().resourceManager().resource().cursorForActor(*pWizard_);
}

// Makes the tooltip on first use and hands out the same one until toolTipDeleted reports it gone.
// The member is a plain pointer that keeps nothing alive; the counted pointer returned does that.
CtlCountedPtr<GuiToolTip> VLGuiWizardSpottedIcon::toolTip()
{
    if (!pToolTip_)
        pToolTip_ = new VLGuiToolTip(pModelEntity_, pScaffold_->root(), *pToolTipItem_);
    pToolTip_->setOwner(this);
    // Uses the string id copied at construction, so the text can still be set after the wizard has
    // gone.
    pToolTip_->setText(GuiResourceString(static_cast<std::uint32_t>(classNameId_)).text().view());
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiWizardSpottedIcon::toolTipDeleted()
{
    pToolTip_ = nullptr;
}

// Returning true keeps the observation for other events, false ends it. Nulling the pointer also
// stops the destructor from detaching a second time.
bool VLGuiWizardSpottedIcon::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    pWizard_ = nullptr;
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLGuiWizardSpottedIcon& icon)
{
    baseWriteDebugStart(out, "VLGuiWizardSpottedIcon", &icon);
    baseWriteDebugEnd(out, "VLGuiWizardSpottedIcon", &icon);
    return out;
}
