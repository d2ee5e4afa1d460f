/*
 * Runs a multiplayer battle until something ends or interrupts it, then hands over to the next
 * screen. The constructor takes over the battle and the data store and puts clock, music and
 * scaffold in order for play. Each update either records an exit code or advances the battle and
 * the network. createNextContext turns that code into a new context and passes battle and store
 * on, or tears them down when the game is left.
 */
#include "game/screens/ingame/qbmpingamecontext.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/diplomacysetupscreencontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpchateditingscreencontext.hpp"
#include "game/screens/frontend/qbmpescapemenucontext.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/lastracestanding.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <ostream>

namespace
{
constexpr std::uint32_t sessionLostText = 10015;

// A concluded score sheet decides the battle whatever the win conditions are. Without one, a last
// race standing counts only when winConditions_ is 0.
bool battleDecided()
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    const VLLogScoreSheet* pSheet = scenario.scoreSheet();
    if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        return true;
    return scenario.gameData().winConditions_ == 0 && lastRaceStanding();
}
} // namespace

VLGuiQBMPInGameContext::VLGuiQBMPInGameContext(std::unique_ptr<VLGuiIngame> pIngame,
                                               std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                               const DevTime* pPopupClock)
    : pStore_(std::move(pStore)), pIngame_(std::move(pIngame)), pPopupClock_(pPopupClock)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.resume();
    clock.maxFrameTime(0.0);
    VLGuiManager& gui = VLGuiManager::instance();
    if (gui.musicPlayer())
        gui.stopMusic();
    // The battle may come from another screen with its scaffold already active, so it is activated
    // only when needed.
    if (!pIngame_->isScaffoldActive())
        pIngame_->activateScaffold();
    pIngame_->reinstateBackground();
    // A request still set from before would make the first update leave this context again at
    // once.
    if (pIngame_->escapeMenuRequested())
        pIngame_->requestEscapeMenu(false);
    if (pIngame_->diplomacyRequested())
        pIngame_->requestDiplomacy(false);
}

VLGuiQBMPInGameContext::~VLGuiQBMPInGameContext()
{
    // The popup was given this context to notify, so it goes first. The battle goes next, before
    // the store, which is released with the members.
    pPopup_.reset();
    pIngame_.reset();
}

// Only records the result; the change of screen is made by createNextContext. Once finished_ is
// set, update does nothing more.
void VLGuiQBMPInGameContext::finish(ExitCode code)
{
    finished_ = true;
    exitCode_ = code;
}

void VLGuiQBMPInGameContext::update()
{
    if (finished_)
        return;
    VLGuiIngame& battle = *pIngame_;
    // The order of the tests is the order of precedence: if chat is requested in the same update
    // in which the battle is decided, the exit is CHAT. The battle runs only when none of the
    // tests holds, so a lost session stops both its updates and the message processing.
    if (battle.mainMenuRequested())
        finish(MAIN_MENU);
    else if (battle.escapeMenuRequested())
        finish(ESCAPE_MENU);
    else if (battle.diplomacyRequested())
        finish(DIPLOMACY);
    else if (battle.chatRequested())
        finish(CHAT);
    else if (battleDecided())
        finish(GAME_OVER);
    else if (battle.sessionLost())
    {
        // Later updates find the popup already there and leave it alone.
        if (!pPopup_)
        {
            pPopup_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup",
                                                          GuiResourceString(sessionLostText).text().view(), this,
                                                          pPopupClock_);
            // Lets the message close by itself, so the exit does not depend on a click.
            pPopup_->closeAfterTimeout(VLGuiMessagePopup::OK);
        }
    }
    else
    {
        battle.update();
        NetNetwork::instance().processMessages();
    }
}

void VLGuiQBMPInGameContext::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Notifications from other widgets, or from the popup before it has closed, are ignored.
    if (!pPopup_ || pWidget != static_cast<VLGuiNotifyingWidget*>(pPopup_.get()) || !pPopup_->isClosed())
        return;
    pPopup_.reset();
    // Set here and not in update, so that the player sees the message before the screen changes.
    finish(SESSION_LOST);
}

GuiContext* VLGuiQBMPInGameContext::leaveGame()
{
    // The broker is told while the battle still exists, since it is given the battle's pointer.
    // Then the battle goes before the store, and the network is shut down after both.
    pStore_->messageBroker().setGameRunning(false, pIngame_.get());
    pIngame_.reset();
    pStore_.reset();
    NetNetwork::instance().shutdown();
    return new VLGuiMainMenuContext();
}

GuiContext* VLGuiQBMPInGameContext::createNextContext()
{
    // The cases that continue elsewhere move battle and store out, leaving both members null, so
    // this can be called only once for a finished context.
    switch (exitCode_)
    {
    case ESCAPE_MENU:
        return new VLGuiQBMPEscapeMenuContext(std::move(pStore_), std::move(pIngame_));
    case DIPLOMACY:
        return new VLGuiDiplomacySetupScreenContext(std::move(pStore_), std::move(pIngame_));
    case CHAT:
        return new VLGuiQBMPChatEditingScreenContext(std::move(pStore_), std::move(pIngame_));
    case MAIN_MENU:
        return leaveGame();
    case GAME_OVER:
        return new VLGuiQBMPGameOverMenuContext(std::move(pIngame_), std::move(pStore_));
    case SESSION_LOST:
    {
        NetNetwork& network = NetNetwork::instance();
        // Asked before closeSession, while the session it concerns is still open.
        const bool lobbied = network.isLobbiedGame();
        network.closeSession();
        // A game that was not started from a lobby returns to the main menu; a lobbied one drops
        // battle and store and goes to the shutdown context.
        if (!lobbied)
            return leaveGame();
        pIngame_.reset();
        pStore_.reset();
        return new VLGuiShutdownContext();
    }
    // A code without a screen of its own gives null.
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPInGameContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
