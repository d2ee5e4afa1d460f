/*
 * Runs a campaign battle as one screen and chooses the screen that follows. The constructor shows
 * the battle and starts its clock, update polls the battle's request flags each frame and turns
 * the first raised one into an exit code, and createNextContext maps that code to a new context
 * that receives the campaign by released pointer. The flags live in the battle, not here, so a
 * context built later for the same campaign lowers the escape-menu, portmanteau and quick-save
 * flags first. When the battle is over, it is ended before the score sheet is read.
 */
#include "game/screens/ingame/ingamecontext.hpp"

#include "game/screens/ingame/battlepause.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameconversationcontext.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/screens/campaign/campaignbattlelostmenucontext.hpp"
#include "game/screens/campaign/campaignbattlewonmenucontext.hpp"
#include "game/screens/campaign/campaignoutrocontext.hpp"
#include "game/screens/campaign/ingamescrolldisplaycontext.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/gamesavingcontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/wizard.hpp"

#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

#include <cassert>

namespace
{
// Statistics 2 to 4: hit points, mana, control.
bool canSpendOn(const VLLogCharacterData& character, const VLLogExperiencePot& pot)
{
    // One affordable upgrade settles the answer, so the loop stops at the first statistic that the
    // pot can pay for.
    for (const VLLogCharacterStatistic which : {MAX_HIT_POINTS, MAX_MANA, CONTROL_LIMIT})
        if (character.canBuyUpgrade(which, pot))
            return true;
    return false;
}

// Tries milestone experience, then the player character, then the party. Milestone experience
// above 0 is enough by itself, even when no upgrade is affordable or the cast has no player
// character.
bool experienceToSpend(const VLGuiCampaign& campaign)
{
    const VLLogScoreSheet* pSheet = campaign.scoreSheet();
    if (pSheet && pSheet->completedMilestonesExperience() > 0)
        return true;
    const VLLogCastOfCharacters& cast = campaign.castOfCharacters();
    const VLLogExperiencePot& pot = campaign.experiencePot();
    // This test comes before pcCharacter() is called and also ends the search: without a player
    // character the party is not asked.
    if (!cast.hasPcCharacter())
        return false;
    if (canSpendOn(cast.pcCharacter(), pot))
        return true;
    // Party members are those toward the player character.
    if (pSheet)
        for (const VLLogCharacterData* pMember : cast.partyMembers(*pSheet))
            if (canSpendOn(*pMember, pot))
                return true;
    return false;
}

void setVariable(const string& name, std::int32_t value)
{
    // A name that the simulation manager does not know is skipped silently.
    if (SimMetaVariable* pVariable = SimManager::instance().variable(name))
        pVariable->value(value);
}
} // namespace

VLGuiInGameContext::VLGuiInGameContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign)
{
    // A precondition on the caller: the campaign is dereferenced right below, and the assert
    // disappears in builds with NDEBUG.
    assert(pCampaign_ && pCampaign_->hasIngame());
    VLGuiIngame& battle = *pCampaign_->ingame();
    if (!battle.isScaffoldActive())
        battle.activateScaffold();
    battle.reinstateBackground();
    // A flag still raised here would finish this context in its first update and send the player
    // straight back to the screen just left.
    if (battle.escapeMenuRequested())
        battle.requestEscapeMenu(false);
    if (battle.portmanteauRequested())
    {
        battle.requestPortmanteau(false);
        VLLogScenario& scenario = VLLogScenario::instance();
        // The controller is asked for only when the local race has one, and its wizard only when
        // it exists; otherwise just the AI reset is skipped and the overlay is still restored.
        if (scenario.localRaceHasController() && scenario.localController().hasWizard())
            static_cast<VLLogWizard*>(scenario.localController().wizard())->clearAIState();
        battle.restoreOverlay();
    }
    if (battle.quickSaveRequested())
        battle.requestQuickSave(false);
    // Undoes the pause that update sets before leaving for the escape menu, the portmanteau, the
    // saving screen or a scroll.
    setPaused(false);
    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
        manager.stopMusic();
}

VLGuiInGameContext::~VLGuiInGameContext() = default;

// Needs the campaign, so it must not be called once createNextContext has handed it on.
void VLGuiInGameContext::setPaused(bool paused)
{
    vlGuiPauseBattle(*pCampaign_->ingame(), paused);
}

// Only records the result. The battle is left as it is, and the next screen is built when
// createNextContext is called.
void VLGuiInGameContext::finish(ExitCode code)
{
    finished_ = true;
    exitCode_ = code;
}

// The order of the branches is the priority: with the main-menu and escape-menu requests both
// raised, the exit code is 0 and the battle is not paused. A frame that finishes the context does
// not run the battle's own update.
void VLGuiInGameContext::update()
{
    // Keeps the first exit code, and keeps a call made after the campaign was handed on from
    // dereferencing the null pointer below.
    if (finished_)
        return;
    VLGuiIngame& battle = *pCampaign_->ingame();
    const VLLogScoreSheet* pSheet = pCampaign_->scoreSheet();
    if (battle.mainMenuRequested())
        finish(MAIN_MENU);
    else if (battle.escapeMenuRequested())
    {
        finish(ESCAPE_MENU);
        setPaused(true);
    }
    else if (battle.portmanteauRequested())
    {
        finish(PORTMANTEAU);
        setPaused(true);
    }
    else if (battle.quickSaveRequested())
    {
        finish(QUICK_SAVE);
        setPaused(true);
    }
    else if (battle.quickLoadRequested() && VLGuiSavedGameStore::instance().hasQuickSave())
        finish(QUICK_LOAD);
    else if (battle.conversationPending())
    {
        // A drag in progress ends before the conversation takes the screen.
        battle.ingameScaffold().commandGroup().cancelRubberBand();
        // No pause here, because the conversation's context goes on updating the battle while it
        // plays.
        finish(CONVERSATION);
    }
    else if (battle.scrollPending())
    {
        finish(SCROLL);
        setPaused(true);
    }
    else if (battle.localWizardDead() || battle.leftViaPortal())
        finish(BATTLE_OVER);
    else if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        finish(BATTLE_OVER);
    else
        battle.update();
}

// Each handled exit code gives the campaign up, so a second call would have none to pass on. Any
// other code yields null and the campaign stays here.
GuiContext* VLGuiInGameContext::createNextContext()
{
    switch (exitCode_)
    {
    case MAIN_MENU:
        // The campaign, with its battle, is destroyed before the main menu's context is
        // constructed.
        pCampaign_.reset();
        return new VLGuiMainMenuContext();
    case ESCAPE_MENU:
        return new VLGuiCampaignEscapeMenuContext(pCampaign_.release());
    case CONVERSATION:
        return new VLGuiIngameConversationContext(pCampaign_.release());
    case SCROLL:
        return new VLGuiIngameScrollDisplayContext(pCampaign_.release());
    case BATTLE_OVER:
        return battleOverContext();
    case PORTMANTEAU:
        return new VLGuiSPPortmanteauContext(pCampaign_.release());
    case QUICK_LOAD:
        // An unset time point: the quick save. The campaign stays until the load has succeeded.
        return new VLGuiGameLoadingContext(VLGuiTimePoint(), pCampaign_.release());
    case QUICK_SAVE:
        return new VLGuiGameSavingContext(pCampaign_.release());
    default:
        return nullptr;
    }
}

// Tests completion before defeat, so a completed campaign goes to the outro whatever the sheet
// says. The local reference stays usable until the release, which gives up the pointer without
// deleting the campaign.
GuiContext* VLGuiInGameContext::battleOverContext()
{
    VLGuiCampaign& campaign = *pCampaign_;
    // The battle's teardown settles the score sheet's outcome: victory when the local race
    // achieved, else defeat.
    campaign.endBattle();
    const VLLogCampaignState* pState = campaign.campaignState();
    if (pState && pState->isCampaignComplete())
        return new VLGuiCampaignOutroContext(pCampaign_.release());
    // Read only after endBattle, which settles the outcome. A campaign without a score sheet takes
    // the battle-won path.
    const VLLogScoreSheet* pSheet = campaign.scoreSheet();
    if (pSheet && pSheet->outcome() == VLLogScoreSheet::DEFEAT)
        return new VLGuiCampaignBattleLostMenuContext(pCampaign_.release());
    // Both variables are set before the menu is constructed, and while the campaign is still held
    // here to be examined.
    setVariable(VLGuiCampaign::wantsToSpendXpsVariable(), experienceToSpend(campaign) ? 1 : 0);
    setVariable(VLGuiCampaign::wantsAutoSaveVariable(), 1);
    return new VLGuiCampaignBattleWonMenuContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiInGameContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiInGameContext");
    return out;
}
