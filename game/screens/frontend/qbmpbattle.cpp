/*
 * Holds a running battle together with its session store and ends them in a fixed order: the
 * broker lets go of the battle, then the battle is deleted, then the store. Either part may have
 * been released to another owner, so each step that uses one checks for null.
 */
#include "game/screens/frontend/qbmpbattle.hpp"

#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "network/network.hpp"

VLGuiQBMPBattle::VLGuiQBMPBattle(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                 std::unique_ptr<VLGuiIngame> pIngame)
    : pStore_(std::move(pStore)), pIngame_(std::move(pIngame))
{
}

VLGuiQBMPBattle::~VLGuiQBMPBattle()
{
    if (pIngame_)
        forgetBattle();
    pIngame_.reset();
}

void VLGuiQBMPBattle::runFrame()
{
    if (pIngame_)
        pIngame_->update();
    NetNetwork::instance().processMessages();
}

std::unique_ptr<VLGuiMultiplayerDataStore> VLGuiQBMPBattle::releaseStore()
{
    return std::move(pStore_);
}

std::unique_ptr<VLGuiIngame> VLGuiQBMPBattle::releaseIngame()
{
    return std::move(pIngame_);
}

void VLGuiQBMPBattle::forgetBattle()
{
    // The broker is cleared only if it still points at this battle; one that has since been given
    // another is left alone.
    if (pStore_ && pStore_->messageBroker().ingame() == pIngame_.get())
        pStore_->messageBroker().setGameRunning(false, nullptr);
}

void VLGuiQBMPBattle::leave()
{
    if (pStore_)
        pStore_->messageBroker().setGameRunning(false, nullptr);
    pIngame_.reset();
    pStore_.reset();
    NetNetwork::instance().shutdown();
}

GuiContext* VLGuiQBMPBattle::abandonSession()
{
    if (pStore_)
        pStore_->messageBroker().setGameRunning(false, nullptr);
    pIngame_.reset();
    pStore_.reset();
    NetNetwork& network = NetNetwork::instance();
    // Asked before the session closes, while the answer still describes it; it picks the context
    // returned below.
    const bool lobbied = network.isLobbiedGame();
    network.closeSession();
    if (lobbied)
        return new VLGuiShutdownContext();
    return new VLGuiMainMenuContext();
}
