/*
 * Joins a push button to a model in the heads-up scene. The constructor builds the model,
 * registers the button for picking and scales the art; the destructor gives these back. The
 * tooltip is made on demand and shared with the caller through a counted pointer, while the button
 * keeps only a plain pointer to it. The tooltip item is kept by address, so the dialog data must
 * outlive the button.
 */
#include "game/screens/ingame/overlaybutton.hpp"

#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/data/entityidregistry.hpp"

#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "maths/transform3d.hpp"

VLGuiOverlayButton::VLGuiOverlayButton(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogItemData& item,
                                       const VLGuiDialogItemData& toolTipItem, VLGuiIngameScaffold& scaffold,
                                       VLGuiIngameCommandGroup& commandGroup, std::int32_t shortcutScanCode,
                                       bool guiId)
    : GuiPushButton(&commandGroup.navigator()),
      pIdMapper_(&idMapper),
      pScaffold_(&scaffold),
      pToolTipItem_(&toolTipItem),
      shortcutScanCode_(shortcutScanCode)
{
    const VLGuiScaffoldRoot& root = scaffold.root();
    pEntity_ = new W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(),
                             root.itemTransform(item.position(), item.depth()));
    if (guiId)
        VLPhysEntityIdRegistry::instance().assignGuiId(*pEntity_);
    pickId_ = idMapper.add(this);
    // The model carries the id under which the mapper knows this button, which links a pick on the
    // model to the button.
    pEntity_->clientData(pickId_);
    vlGuiScaleArt(*pEntity_, item.scale(), root);
}

VLGuiOverlayButton::~VLGuiOverlayButton()
{
    // Zero stands for no registration, so there is nothing to take out.
    if (pickId_ != 0)
        pIdMapper_->remove(pickId_);
    // The tooltip was built on pEntity_, so it is let go before the model is deleted.
    vlGuiLetToolTipGo(pToolTip_);
    delete pEntity_;
}

bool VLGuiOverlayButton::isShortcutKey(const DevKeyEvent& event) const
{
    if (event.scanCode() == shortcutScanCode_ && event.action() == DevButtonEvent::RELEASE)
        return true;
    // Any other key, or another action of the same key, is left to the base class.
    return GuiPushButton::isShortcutKey(event);
}

CtlCountedPtr<GuiToolTip> VLGuiOverlayButton::toolTip()
{
    // An open tooltip is reused; its owner and text are set again on each call.
    if (!pToolTip_)
        pToolTip_ = new VLGuiToolTip(pEntity_, pScaffold_->root(), *pToolTipItem_);
    pToolTip_->setOwner(this);
    pToolTip_->setText(toolTipText().view());
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiOverlayButton::toolTipDeleted()
{
    // The plain pointer does not keep the tooltip alive. Left set, it would make toolTip and
    // refreshToolTip use a deleted object.
    pToolTip_ = nullptr;
}

void VLGuiOverlayButton::refreshToolTip() const
{
    if (pToolTip_)
        pToolTip_->setText(toolTipText().view());
}
