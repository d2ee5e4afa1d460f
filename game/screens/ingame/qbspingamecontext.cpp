/*
 * Runs the battle screen as a one-way choice: the constructor puts the battle back on show, update
 * either runs a battle frame or records an exit, and createNextContext turns that exit into the
 * following screen. The campaign is the one object passed along, and releasing it leaves this
 * context without a battle. setPaused therefore must not be called after the hand-over.
 */
#include "game/screens/ingame/qbspingamecontext.hpp"

#include "game/screens/ingame/battlepause.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/lastracestanding.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/gamesavingcontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbspescapemenucontext.hpp"
#include "game/screens/frontend/qbspgameovermenucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"

#include <cassert>

VLGuiQBSPInGameContext::VLGuiQBSPInGameContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign)
{
    // setPaused and update reach through the campaign to the battle without a check of their own,
    // so both have to be there from the start.
    assert(pCampaign_ && pCampaign_->hasIngame());
    VLGuiIngame& battle = *pCampaign_->ingame();
    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
        manager.stopMusic();
    if (!battle.isScaffoldActive())
        battle.activateScaffold();
    battle.reinstateBackground();
    // A request left raised would make the first update finish at once with the same exit, sending
    // the player straight back to the screen just left.
    if (battle.escapeMenuRequested())
        battle.requestEscapeMenu(false);
    if (battle.quickSaveRequested())
        battle.requestQuickSave(false);
    reloadScoringSystemOption();
    // Undoes the pause that update sets when it leaves for the escape menu or the saving screen.
    setPaused(false);
}

VLGuiQBSPInGameContext::~VLGuiQBSPInGameContext() = default;

void VLGuiQBSPInGameContext::setPaused(bool paused)
{
    vlGuiPauseBattle(*pCampaign_->ingame(), paused, &pausableRealTimeSource());
}

void VLGuiQBSPInGameContext::finish(ExitCode code)
{
    finished_ = true;
    exitCode_ = code;
}

void VLGuiQBSPInGameContext::update()
{
    // The first exit stands: later calls neither change the code nor run the battle.
    if (finished_)
        return;
    VLGuiIngame& battle = *pCampaign_->ingame();
    // May be null; the outcome test is then passed over and only the race count can end the game.
    const VLLogScoreSheet* pSheet = pCampaign_->scoreSheet();
    if (battle.mainMenuRequested())
        finish(MAIN_MENU);
    else if (battle.escapeMenuRequested())
    {
        finish(ESCAPE_MENU);
        setPaused(true);
    }
    else if (battle.quickSaveRequested())
    {
        finish(QUICK_SAVE);
        setPaused(true);
    }
    else if (battle.quickLoadRequested() && VLGuiSavedGameStore::instance().hasQuickSave())
        finish(QUICK_LOAD);
    else if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        finish(GAME_OVER);
    else if (VLLogScenario::instance().gameData().winConditions_ == 0 && lastRaceStanding())
        finish(GAME_OVER);
    else
        battle.update();
}

GuiContext* VLGuiQBSPInGameContext::createNextContext()
{
    // The code starts at 0, which is MAIN_MENU, so asking before the context has finished would
    // delete the campaign.
    switch (exitCode_)
    {
    case MAIN_MENU:
        // The campaign and its battle are gone before the main menu is constructed.
        pCampaign_.reset();
        return new VLGuiMainMenuContext();
    case ESCAPE_MENU:
        return new VLGuiQBSPEscapeMenuContext(pCampaign_.release());
    case GAME_OVER:
        return new VLGuiQBSPGameOverMenuContext(pCampaign_.release());
    case QUICK_SAVE:
        return new VLGuiGameSavingContext(pCampaign_.release());
    case QUICK_LOAD:
        // An unset time point: the quick save. The campaign stays until the load has succeeded.
        return new VLGuiGameLoadingContext(VLGuiTimePoint(), pCampaign_.release());
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPInGameContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPInGameContext");
    return out;
}
