/*
 * Runs the map view on a store it owns and turns the screen's exit code into the next context.
 * Exits that carry the session or the menus on move the store out, after which dataStore is null.
 */
#include "game/screens/frontend/qbmpviewmapsmenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/changemapmenu.hpp"
#include "game/screens/frontend/qbmpconntypemenucontext.hpp"
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"
#include "game/screens/frontend/qbmpsetup.hpp"

#include "network/network.hpp"

// The base class is built first and gets *pStore while the parameter still owns it. Moving the
// pointer afterwards leaves the store at the same address.
VLGuiQBMPViewMapsMenuContext::VLGuiQBMPViewMapsMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore)
    : VLGuiMenuContext(std::make_unique<VLGuiChangeMapMenu>(VLGuiChangeMapMenu::MULTIPLAYER_VIEW, *pStore)),
      pStore_(std::move(pStore))
{
}

VLGuiQBMPViewMapsMenuContext::~VLGuiQBMPViewMapsMenuContext()
{
    // The screen listens to the store.
    deleteScreen();
}

void VLGuiQBMPViewMapsMenuContext::update()
{
    NetNetwork::instance().processMessages();
    VLGuiMenuContext::update();
}

GuiContext* VLGuiQBMPViewMapsMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiChangeMapMenu::GAME_STARTING:
        return vlGuiStartMultiplayerSetUp(std::move(pStore_));
    case VLGuiChangeMapMenu::CANCEL:
        // The false makes it a client's options menu, not a host's.
        return new VLGuiQBMPOptionsMenuContext(std::move(pStore_), false);
    case VLGuiChangeMapMenu::SESSION_LOST:
        if (NetNetwork::instance().isLobbiedGame())
            return new VLGuiShutdownContext();
        return new VLGuiQBMPConnTypeMenuContext(std::move(pStore_));
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPViewMapsMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPViewMapsMenuContext");
    return out;
}
