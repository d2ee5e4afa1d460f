/*
 * Shows a push button as a model whose material follows two flags, pressed and cursor over, and
 * tells its listeners of clicks. The press and cursor callbacks only set a flag and call
 * showState, the one place that chooses the material. There is no model until setModel is called,
 * and calling it again replaces the model at the same placement. The tooltip and the cursor target
 * both refer to the model, so wherever a model is deleted they must let go of it first.
 */
#include "game/screens/core/togglebutton.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/tooltipprovider.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform3d.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"

#include <ostream>

namespace
{
// Only the model's own entity picks the button.
constexpr bool EXACT_MATCH = true;

// The look of a property: the white material of its first value's texture; white alone, with a
// warning, when the item lacks it.
RenMaterial lookOf(const VLGuiDialogItemData& item, std::string_view property)
{
    if (!item.hasProperty(property))
    {
        vlGuiWarnAboutItem(item) << " lacks the property " << property << ": its toggle button shows white there"
                                 << std::endl;
        return vlGuiTextureMaterial("");
    }
    return vlGuiTextureMaterial(vlGuiFirstValue(item, property).view());
}
} // namespace

class VLGuiToggleButtonImpl
{
public:
    VLGuiToggleButtonImpl(VLGuiDialogScaffold& scaffold, const MexTransform3d& placement)
        : pScaffold(&scaffold), placement(placement)
    {
    }

    // Not owned. Kept after construction because setModel needs the scaffold's root for each new
    // model.
    VLGuiDialogScaffold* pScaffold;
    VLGuiNotifyingWidgetHelper listeners;
    // Owned; under the scaffold root's entity.
    W4dEntity* pModel = nullptr;
    // Kept so that every model set later stands where the first one did.
    MexTransform3d placement;
    std::unique_ptr<GuiW4dCursorTarget> pCursorTarget;
    RenMaterial normalMaterial{RenColour::white()};
    RenMaterial cursorOverMaterial{RenColour::white()};
    RenMaterial pressedMaterial{RenColour::white()};
    // Two separate flags, since they change independently: a button released under the cursor goes
    // back to the cursor-over look, not to the normal one.
    bool pressed = false;
    bool cursorOver = false;
    // Handed out; valid until it tells the button that it was deleted.
    VLGuiToolTip* pToolTip = nullptr;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiToggleButtonImpl& impl)
    {
        baseWriteDebugStart(out, "VLGuiToggleButtonImpl", &impl);
        out << "model ";
        baseWriteAddress(out, impl.pModel);
        out << " pressed " << impl.pressed << " cursor over " << impl.cursorOver << " tooltip ";
        baseWriteAddress(out, impl.pToolTip);
        out << std::endl << impl.listeners;
        baseWriteDebugEnd(out, "VLGuiToggleButtonImpl", &impl);
        return out;
    }
};

VLGuiToggleButton::VLGuiToggleButton(const MexTransform3d& placement, VLGuiDialogScaffold& scaffold)
    : GuiPushButton(&scaffold.navigator()), pImpl_(std::make_unique<VLGuiToggleButtonImpl>(scaffold, placement))
{
    // The target starts without an entity, so the cursor cannot find the button until setModel
    // adds a model.
    pImpl_->pCursorTarget = std::make_unique<GuiW4dCursorTarget>(scaffold.commandGroup(), this, EXACT_MATCH);
}

VLGuiToggleButton::~VLGuiToggleButton()
{
    VLGuiToggleButtonImpl& impl = *pImpl_;
    // It hangs under the model.
    vlGuiLetToolTipGo(impl.pToolTip);
    // The target still has the model as its entity, so it goes before the model is deleted.
    impl.pCursorTarget.reset();
    delete impl.pModel;
    impl.pModel = nullptr;
}

void VLGuiToggleButton::setModel(const VLGuiDialogItemData& item)
{
    VLGuiToggleButtonImpl& impl = *pImpl_;
    // No tooltip may hang under the model that goes: the button's goes, and the toolkit shows none.
    vlGuiLetToolTipGo(impl.pToolTip);
    // There may be no input event manager, in which case there is nothing to hide.
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();

    if (impl.pModel)
    {
        // Taken out of the target while the pointer is still valid; the target must not be left
        // with a deleted entity.
        impl.pCursorTarget->removeEntity(impl.pModel);
        delete impl.pModel;
        impl.pModel = nullptr;
    }
    VLGuiScaffoldRoot& root = impl.pScaffold->root();
    // Made under the root's entity, but deleted by this class when the model is replaced or the
    // button goes.
    impl.pModel = new W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(), impl.placement);
    VLPhysEntityIdRegistry::instance().assignGuiId(*impl.pModel);
    impl.normalMaterial = lookOf(item, "Tex_Normal");
    impl.cursorOverMaterial = lookOf(item, "Tex_Cursor_Over");
    impl.pressedMaterial = lookOf(item, "Tex_Pressed");
    // The flags outlive a change of model, so a new model set while the button is pressed shows
    // the pressed look at once. The three materials must be in place before this call.
    showState();
    impl.pCursorTarget->addEntity(impl.pModel);
}

W4dEntity* VLGuiToggleButton::model() const
{
    return pImpl_->pModel;
}

void VLGuiToggleButton::showState()
{
    VLGuiToggleButtonImpl& impl = *pImpl_;
    // The flags may change before there is a model; setModel calls this again and catches up.
    if (!impl.pModel)
        return;
    // Pressed wins over cursor over, as both are usually set during a click.
    vlGuiShowMaterial(*impl.pModel, impl.pressed      ? impl.pressedMaterial
                                    : impl.cursorOver ? impl.cursorOverMaterial
                                                      : impl.normalMaterial);
}

void VLGuiToggleButton::addListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners.addListener(pListener);
}

void VLGuiToggleButton::removeListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners.removeListener(pListener);
}

CtlCountedPtr<GuiToolTip> VLGuiToggleButton::toolTip()
{
    VLGuiToggleButtonImpl& impl = *pImpl_;
    // The button is passed both as the widget that asks and as the owner to tell when the tooltip
    // is deleted.
    return vlGuiProvidedToolTip(impl.pToolTip, this, impl.pModel, this);
}

void VLGuiToggleButton::toolTipDeleted()
{
    // Only forgets the pointer, as the tooltip is already being deleted. Otherwise setModel or the
    // destructor would later let go of a tooltip that no longer exists.
    pImpl_->pToolTip = nullptr;
}

void VLGuiToggleButton::pressed()
{
    pImpl_->pressed = true;
    showState();
}

void VLGuiToggleButton::released()
{
    // The cursor flag is left alone, so the look after a release depends on where the cursor is.
    pImpl_->pressed = false;
    showState();
}

void VLGuiToggleButton::buttonCursorEntered()
{
    pImpl_->cursorOver = true;
    showState();
}

void VLGuiToggleButton::buttonCursorLeft()
{
    pImpl_->cursorOver = false;
    showState();
}

// Touches nothing of the button after the listeners: one of them may delete it.
void VLGuiToggleButton::clicked()
{
    pImpl_->listeners.notifyListeners(this);
}

std::ostream& operator<<(std::ostream& out, const VLGuiToggleButton& button)
{
    baseWriteDebugStart(out, "VLGuiToggleButton", &button);
    // The cast picks the base class's output operator; without it this operator would call itself.
    out << static_cast<const GuiPushButton&>(button) << std::endl << *button.pImpl_;
    baseWriteDebugEnd(out, "VLGuiToggleButton", &button);
    return out;
}
