/*
 * Cuts the links between a widget and its tooltip before hiding it, because hiding may delete the
 * tooltip, whose destructor would otherwise call the widget back.
 */
#include "game/screens/core/tooltiprelease.hpp"

#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltip.hpp"

#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"

void vlGuiLetGoOfToolTip(VLGuiToolTip*& pToolTip, const VLGuiScaffoldRootBase& root)
{
    if (VLGuiToolTip* pHeld = pToolTip)
    {
        pToolTip = nullptr;
        pHeld->clearOwner();
        pHeld->attachTo(root.rootEntity());
    }
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
}
