/*
 * Hands out a widget's tooltip and later takes the widget out of its life. The first function
 * creates one on demand and remembers it in the caller's raw pointer; the second cuts that link.
 */
#include "game/screens/core/heldtooltip.hpp"

#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/tooltipprovider.hpp"

#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"

CtlCountedPtr<GuiToolTip> vlGuiProvidedToolTip(VLGuiToolTip*& pToolTip, GuiCursorTarget* pWidget, W4dEntity* pEntity,
                                               VLGuiToolTipOwner* pOwner)
{
    if (!pToolTip && pEntity && VLGuiToolTipProvider::exists())
        pToolTip = VLGuiToolTipProvider::current().createToolTip(pWidget, pEntity);
    if (!pToolTip)
        return CtlCountedPtr<GuiToolTip>();
    pToolTip->setOwner(pOwner);
    return CtlCountedPtr<GuiToolTip>(pToolTip);
}

void vlGuiLetGoOfToolTip(VLGuiToolTip*& pToolTip, const VLGuiScaffoldRootBase& root)
{
    if (VLGuiToolTip* pHeld = pToolTip)
    {
        // Pointer and owner are cleared before hideToolTip, which may delete the tooltip; it then
        // has no widget left to tell.
        pToolTip = nullptr;
        pHeld->clearOwner();
        pHeld->attachTo(root.rootEntity());
    }
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
}
