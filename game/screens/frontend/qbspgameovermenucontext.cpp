/*
 * Holds the battle's campaign while the game over menu is shown, keeps the battle running behind
 * it and decides where the campaign goes next. The base context drives the menu, and update adds
 * the battle's frame after it. On leaving, nextContext either deletes the campaign or releases it
 * to the following context, so pCampaign_ is null after each of the three known exits.
 */
#include "game/screens/frontend/qbspgameovermenucontext.hpp"

#include "game/screens/campaign/qbspportmanteaucontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/gameovermenu.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include <cassert>

namespace
{
// The context that takes the running battle on once the player's wizard fell with lives left.
GuiContext* newWizardContext(VLGuiCampaign* pCampaign)
{
    return new VLGuiQBSPPortmanteauContext(pCampaign);
}
} // namespace

VLGuiQBSPGameOverMenuContext::VLGuiQBSPGameOverMenuContext(VLGuiCampaign* pCampaign, const DevTime* pClock)
    : VLGuiMenuContext(std::make_unique<VLGuiGameOverMenu>(pClock)), pCampaign_(pCampaign)
{
    assert(pCampaign_ && pCampaign_->hasIngame());
}

VLGuiQBSPGameOverMenuContext::~VLGuiQBSPGameOverMenuContext() = default;

const VLGuiGameOverMenu* VLGuiQBSPGameOverMenuContext::menu() const
{
    return static_cast<const VLGuiGameOverMenu*>(screen());
}

void VLGuiQBSPGameOverMenuContext::update()
{
    // Remembered before the base update to tell the frame of the change from later ones: false
    // then true returns at once, true then true still runs the battle.
    const bool wasFinished = isFinished();
    VLGuiMenuContext::update();
    if (isFinished() && !wasFinished)
        return;
    if (!pCampaign_ || !pCampaign_->hasIngame())
        return;
    const VLLogGameData& data = VLLogScenario::instance().gameData();
    // A timed battle whose time is over stands still.
    if (data.winConditions_ == 1 && data.timeRemaining_ <= 0.0)
        return;
    pCampaign_->ingame()->update();
}

GuiContext* VLGuiQBSPGameOverMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiGameOverMenu::EXIT:
        pCampaign_.reset();
        return new VLGuiMainMenuContext();
    case VLGuiGameOverMenu::WATCH_ON:
    {
        // The overlay and the score sheet are reached through pCampaign_, so they are dealt with
        // before the release below empties it.
        pCampaign_->ingame()->restoreOverlay();
        if (VLLogScoreSheet* pSheet = pCampaign_->scoreSheet())
            pSheet->setOutcome(VLLogScoreSheet::NOT_CONCLUDED);
        VLLogScenario::instance().revealMapToLocalRace();
        return new VLGuiQBSPInGameContext(pCampaign_.release());
    }
    case VLGuiGameOverMenu::NEW_WIZARD:
        return newWizardContext(pCampaign_.release());
    default:
        // An unknown exit code yields no context and leaves the campaign owned here.
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameOverMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPGameOverMenuContext");
    return out;
}
