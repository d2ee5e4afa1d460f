/*
 * Takes a network quick battle from loading into play. Its constructor builds the screen, and the
 * screen's constructor does the whole load, so by the first update the battle is made and only the
 * wait for the other players is left. update then dispatches messages until the screen reports
 * that it is finished. createNextContext takes the exit code and the battle out of the screen,
 * deletes the screen, and passes store and battle on or leaves the session. The screen refers to
 * the store, so it must be deleted before the store goes.
 */
#include "game/screens/frontend/qbmpgameloadingcontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/timedgameaction.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"
#include "game/screens/frontend/qbmpsetup.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "network/network.hpp"
#include "system/helpers.hpp"

#include <ostream>

namespace
{
constexpr std::uint32_t boughtStatistics = 1;
constexpr std::uint32_t timedGame = 1;
constexpr std::int32_t timedGameCountdown = 2;
} // namespace

VLGuiQBMPGameLoadingContext::VLGuiQBMPGameLoadingContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                         const DevTime* pClock)
    : pStore_(std::move(pStore))
{
    // Must come before the screen is made, whose constructor fills the game data from this store.
    if (pStore_->statisticsAndTalisman() == boughtStatistics && pStore_->castOfCharacters().hasPcCharacter())
        pStore_->castOfCharacters().pcCharacter().commitStatistics();
    pScreen_ = std::make_unique<VLGuiQBMPGameLoadingScreen>(*pStore_, pClock);
}

VLGuiQBMPGameLoadingContext::~VLGuiQBMPGameLoadingContext()
{
    // The screen listens to the store.
    pScreen_.reset();
}

void VLGuiQBMPGameLoadingContext::update()
{
    sysSleep(0);
    NetNetwork::instance().processMessages();
    // isFinished also looks at the players again, so this poll can itself end the wait. Once set,
    // finished_ stays true.
    if (!finished_ && pScreen_ && pScreen_->isFinished())
        finished_ = true;
}

GuiContext* VLGuiQBMPGameLoadingContext::createNextContext()
{
    // A second call finds the screen gone and hands on nothing.
    if (!pScreen_)
        return nullptr;
    // The exit code and the battle are both taken out before the screen is deleted.
    const int exitCode = pScreen_->exitCode();
    std::unique_ptr<VLGuiIngame> pIngame = pScreen_->releaseIngame();
    pScreen_.reset();
    if (exitCode != VLGuiQBMPGameLoadingScreen::ALL_LOADED || !pIngame)
    {
        // The battle was built on the store, so it goes first, while the store is still held here.
        pIngame.reset();
        return vlGuiLeaveMultiplayerSession(std::move(pStore_));
    }
    if (pStore_->winConditions() == timedGame)
    {
        // One limit, read from the scenario's game data, feeds both the end rule and the
        // countdown, so the two agree.
        const double limit = VLLogScenario::instance().gameData().timeLimit_;
        startMultiplayerTimedGame(&pStore_->messageBroker(), limit);
        if (VLGuiIngameOverlay* pOverlay = pIngame->overlay())
        {
            if (VLGuiCountdownTimer* pTimer = pOverlay->countdownTimer())
                pTimer->restart(limit);
            else
                pOverlay->startCountdownTimer(timedGameCountdown, limit, limit);
        }
    }
    return new VLGuiQBMPInGameContext(std::move(pIngame), std::move(pStore_));
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameLoadingContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
