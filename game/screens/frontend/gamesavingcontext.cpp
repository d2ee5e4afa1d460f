/*
 * Shows a saving message, writes the quick save and passes the campaign on to the battle that
 * follows. The constructor draws the frame itself because the context counts as finished at once
 * and cannot rely on a later frame to show the message. The save and the handover both happen in
 * createNextContext, which gives pCampaign_ away and so can run only once.
 */
#include "game/screens/frontend/gamesavingcontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"

#include "game/logic/scenario/gamedata.hpp"

#include "gui/resourcestring.hpp"

#include <cassert>

namespace
{
constexpr std::uint32_t SAVING = 10550;
constexpr bool DRIVES_WORLD_CLOCK = true;
} // namespace

VLGuiGameSavingContext::VLGuiGameSavingContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign)
{
    assert(pCampaign_);
    const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Game_Saving_Screen");
    pScaffold_ = std::make_unique<VLGuiDialogScaffold>(dialog, DRIVES_WORLD_CLOCK);
    pScaffold_->hide();
    // The scaffold's root owns the text, so it goes when pScaffold_ is reset.
    new VLGuiDialogText(dialog.itemData("Message"), pScaffold_->root(), GuiResourceString(SAVING).text().view());
    VLGuiManager::instance().renderFrame();
}

VLGuiGameSavingContext::~VLGuiGameSavingContext() = default;

GuiContext* VLGuiGameSavingContext::createNextContext()
{
    VLGuiSavedGameStore::instance().quickSave(*pCampaign_);
    pScaffold_.reset();
    assert(pCampaign_->hasIngame());
    // The game type is read while pCampaign_ still holds the campaign; release then leaves it
    // null.
    if (pCampaign_->gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME)
        return new VLGuiInGameContext(pCampaign_.release());
    return new VLGuiQBSPInGameContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiGameSavingContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameSavingContext");
    return out;
}
