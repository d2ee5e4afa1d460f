/*
 * Mirrors the loading screen's completion in its own flag and then passes the campaign on. The
 * flag turns true in the first update that finds the screen done, and createNextContext relies on
 * it.
 */
#include "game/screens/frontend/qbspgameloadingcontext.hpp"

#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbspgameloadingscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"

#include "game/logic/scenario/characterdata.hpp"

#include <cassert>

VLGuiQBSPGameLoadingContext::VLGuiQBSPGameLoadingContext(std::unique_ptr<VLLogCharacterData> pCharacter,
                                                         const VLGuiQBSPOptions& options)
{
    assert(pCharacter);
    // Has to come before the move below, which leaves pCharacter null.
    if (options.statisticsAndTalisman_ == 1)
        pCharacter->commitStatistics();
    pScreen_ = std::make_unique<VLGuiQBSPGameLoadingScreen>(std::move(pCharacter), options);
}

VLGuiQBSPGameLoadingContext::~VLGuiQBSPGameLoadingContext() = default;

void VLGuiQBSPGameLoadingContext::update()
{
    if (!finished_ && pScreen_ && pScreen_->isFinished())
        finished_ = true;
}

GuiContext* VLGuiQBSPGameLoadingContext::createNextContext()
{
    assert(finished_ && pScreen_);
    // Taken before the reset, since the screen's destructor deletes a campaign it still holds.
    VLGuiCampaign* pCampaign = pScreen_->takeCampaign();
    pScreen_.reset();
    return new VLGuiQBSPInGameContext(pCampaign);
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameLoadingContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPGameLoadingContext");
    return out;
}
