/*
 * Runs the host's map choice within a multiplayer session, dispatching network messages before
 * each screen update. On exit the store either moves to the next context or stays here and is
 * deleted with this one.
 */
#include "game/screens/frontend/qbmpchangemapmenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/changemapmenu.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"

#include "network/network.hpp"

// The base is initialised before the members, so the screen is built from *pStore while the
// argument still owns it; pStore must not be null.
VLGuiQBMPChangeMapMenuContext::VLGuiQBMPChangeMapMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore)
    : VLGuiMenuContext(std::make_unique<VLGuiChangeMapMenu>(VLGuiChangeMapMenu::MULTIPLAYER_HOST, *pStore)),
      pStore_(std::move(pStore))
{
}

VLGuiQBMPChangeMapMenuContext::~VLGuiQBMPChangeMapMenuContext()
{
    // The screen listens to the store.
    deleteScreen();
}

void VLGuiQBMPChangeMapMenuContext::update()
{
    NetNetwork::instance().processMessages();
    VLGuiMenuContext::update();
}

GuiContext* VLGuiQBMPChangeMapMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    // Both exits return to the options with the same store.
    case VLGuiChangeMapMenu::SELECT:
    case VLGuiChangeMapMenu::CANCEL:
        return new VLGuiQBMPOptionsMenuContext(std::move(pStore_), true);
    case VLGuiChangeMapMenu::SESSION_LOST:
    {
        NetNetwork& network = NetNetwork::instance();
        const bool lobbied = network.isLobbiedGame();
        network.closeSession();
        if (lobbied)
            return new VLGuiShutdownContext();
        // Only this path keeps the store for a new game selection; the shutdown above leaves it
        // here.
        return new VLGuiQBMPGameSelectMenuContext(std::move(pStore_));
    }
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPChangeMapMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPChangeMapMenuContext");
    return out;
}
