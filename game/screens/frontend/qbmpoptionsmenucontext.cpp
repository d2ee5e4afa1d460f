/*
 * Runs the network while the options screen is up and picks the context that follows it. Starting,
 * changing the map and viewing maps keep the connection and move the store on; leaving or a lost
 * session shuts the network down first. The store must outlive the screen, which refers to it and
 * listens to it.
 */
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/qbmpchangemapmenucontext.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/qbmpoptionsmenu.hpp"
#include "game/screens/frontend/qbmpsetup.hpp"
#include "game/screens/frontend/qbmpviewmapsmenucontext.hpp"

#include "network/network.hpp"
#include "utility/textutilities.hpp"

#include <string>

VLGuiQBMPOptionsMenuContext::VLGuiQBMPOptionsMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, bool host)
    : VLGuiMenuContext(std::make_unique<VLGuiQBMPOptionsMenu>(*pStore, host)), pStore_(std::move(pStore))
{
}

VLGuiQBMPOptionsMenuContext::~VLGuiQBMPOptionsMenuContext()
{
    // The screen listens to the store.
    deleteScreen();
}

void VLGuiQBMPOptionsMenuContext::update()
{
    // Messages are processed before the screen's update, so that update already sees what they
    // changed.
    NetNetwork::instance().processMessages();
    VLGuiMenuContext::update();
}

GuiContext* VLGuiQBMPOptionsMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiQBMPOptionsMenu::START:
        return vlGuiStartMultiplayerSetUp(std::move(pStore_));
    case VLGuiQBMPOptionsMenu::SESSION_ENDED:
    case VLGuiQBMPOptionsMenu::LEFT:
    {
        NetNetwork& network = NetNetwork::instance();
        // Read before shutdown(), because the choice of the next context below still needs it.
        const bool lobbied = network.isLobbiedGame();
        const std::string report = std::string("QBMP Options menu context - pExitContext lobbied? ") + (lobbied ? "1" : "0");
        utlReportInformation(report.c_str());
        if (network.isConnectionInitialised())
            network.shutdown();
        // A lobbied game goes to the shutdown context instead of the game list. The store is not
        // handed on and stays owned here.
        if (lobbied)
            return new VLGuiShutdownContext();
        // The store is used again for the next game, so the AI players of this one are taken out
        // first.
        pStore_->removeAIPlayers();
        return new VLGuiQBMPGameSelectMenuContext(std::move(pStore_));
    }
    case VLGuiQBMPOptionsMenu::CHANGE_MAP:
        return new VLGuiQBMPChangeMapMenuContext(std::move(pStore_));
    case VLGuiQBMPOptionsMenu::VIEW_MAPS:
        return new VLGuiQBMPViewMapsMenuContext(std::move(pStore_));
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPOptionsMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPOptionsMenuContext");
    return out;
}
