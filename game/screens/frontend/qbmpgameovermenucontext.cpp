/*
 * Runs the game over menu with the battle still going behind it, and then carries out the player's
 * choice. The menu belongs to the base class, while the battle and the store sit together in
 * pBattle_. Each update serves the menu first and the battle second. nextContext either moves
 * battle and store on to another context or ends the session and starts again from a new store.
 */
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"

#include "game/screens/campaign/qbmpportmanteaucontext.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/gameovermenu.hpp"
#include "game/screens/frontend/qbmpbattle.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <cassert>
#include <ostream>

namespace
{
bool timedGame()
{
    // Asks the scenario, not the store, so nextContext can still use it after the battle is
    // released.
    return VLLogScenario::instance().gameData().winConditions_ == 1;
}
} // namespace

// The base is initialised before the members, so the menu is built from *pStore before the pointer
// is moved into pBattle_. The move changes only the owner: the store stays where it is and the
// menu's reference to it holds.
VLGuiQBMPGameOverMenuContext::VLGuiQBMPGameOverMenuContext(std::unique_ptr<VLGuiIngame> pIngame,
                                                           std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                           const DevTime* pClock)
    : VLGuiMenuContext(std::make_unique<VLGuiGameOverMenu>(*pStore, pClock)),
      pBattle_(std::make_unique<VLGuiQBMPBattle>(std::move(pStore), std::move(pIngame)))
{
    // A battle is a precondition, as update runs it and watching on uses it without a null test.
    assert(pBattle_->ingame());
}

// Members are destroyed before the base. Without this call the store in pBattle_ would be gone
// while the base still held the menu.
VLGuiQBMPGameOverMenuContext::~VLGuiQBMPGameOverMenuContext()
{
    // The menu listens to the store's broker.
    deleteScreen();
}

const VLGuiGameOverMenu* VLGuiQBMPGameOverMenuContext::menu() const
{
    // The cast holds because the constructor gives the base a VLGuiGameOverMenu; a null screen
    // stays null.
    return static_cast<const VLGuiGameOverMenu*>(screen());
}

VLGuiMultiplayerDataStore* VLGuiQBMPGameOverMenuContext::dataStore() const
{
    return pBattle_->store();
}

VLGuiIngame* VLGuiQBMPGameOverMenuContext::ingame() const
{
    return pBattle_->ingame();
}

void VLGuiQBMPGameOverMenuContext::update()
{
    if (isFinished())
        return;
    VLGuiMenuContext::update();
    // Tested again because the base's update can finish the menu; the battle is then left as it is
    // for nextContext.
    if (isFinished())
        return;
    // A timed battle whose time is over stands still; the session's messages still come, so the
    // players' lines and departures show.
    if (timedGame() && VLLogScenario::instance().gameData().timeRemaining_ <= 0.0)
        NetNetwork::instance().processMessages();
    else
        pBattle_->runFrame();
}

GuiContext* VLGuiQBMPGameOverMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiGameOverMenu::EXIT:
    {
        NetNetwork& network = NetNetwork::instance();
        if (network.isLobbiedGame())
        {
            network.closeSession();
            return new VLGuiShutdownContext();
        }
        VLGuiMultiplayerDataStore& store = *pBattle_->store();
        // The broker is told before the battle is deleted, so it does not take a deleted battle
        // for a running one.
        store.messageBroker().setGameRunning(false, nullptr);
        pBattle_->releaseIngame().reset();
        if (timedGame())
            SimManager::instance().simTime().resume();
        // Both values are taken out of the store before leave deletes it; the reference store must
        // not be used after that.
        const std::int32_t connectionType = store.connectionType();
        const string playerName = store.playerName();
        pBattle_->leave();
        auto pFresh = std::make_unique<VLGuiMultiplayerDataStore>();
        pFresh->setConnectionType(connectionType);
        pFresh->setPlayerName(playerName);
        return new VLGuiQBMPGameSelectMenuContext(std::move(pFresh));
    }
    case VLGuiGameOverMenu::WATCH_ON:
    {
        VLGuiIngame& battle = *pBattle_->ingame();
        battle.restoreOverlay();
        // There may be no score sheet, and then there is no outcome to set back.
        if (VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet())
            pSheet->setOutcome(VLLogScoreSheet::NOT_CONCLUDED);
        VLLogScenario::instance().revealMapToLocalRace();
        return new VLGuiQBMPInGameContext(pBattle_->releaseIngame(), pBattle_->releaseStore());
    }
    case VLGuiGameOverMenu::NEW_WIZARD:
    {
        std::unique_ptr<VLGuiMultiplayerDataStore> pStore = pBattle_->releaseStore();
        return new VLGuiQBMPPortmanteauContext(std::move(pStore), pBattle_->releaseIngame());
    }
    default:
        // An unknown exit code yields no context, and pBattle_ keeps battle and store.
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameOverMenuContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
