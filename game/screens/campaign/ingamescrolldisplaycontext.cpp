/*
 * Shows a scroll over a battle and then hands the campaign back to it. The constructor claims the
 * text file from the battle and builds the screen, update polls that screen, and createNextContext
 * passes the campaign on. The campaign has one owner at a time, this context or its successor.
 */
#include "game/screens/campaign/ingamescrolldisplaycontext.hpp"

#include "game/screens/campaign/ingamescrolldisplay.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"

#include "simulation/timesources.hpp"
#include "system/pathname.hpp"

namespace
{
constexpr std::string_view DIALOG = "Scroll_Display_Menu";
} // namespace

VLGuiIngameScrollDisplayContext::VLGuiIngameScrollDisplayContext(VLGuiCampaign* pCampaign)
    : VLGuiIngameScrollDisplayContext(pCampaign, physRealTimeSource())
{
}

VLGuiIngameScrollDisplayContext::VLGuiIngameScrollDisplayContext(VLGuiCampaign* pCampaign, const DevTime& clock)
    : pCampaign_(pCampaign)
{
    const SysPathName textFile = pCampaign_->ingame()->takeScrollToDisplay();
    pScreen_ = std::make_unique<VLGuiIngameScrollDisplay>(DIALOG, textFile, clock);
}

VLGuiIngameScrollDisplayContext::~VLGuiIngameScrollDisplayContext() = default;

void VLGuiIngameScrollDisplayContext::update()
{
    // finished_ latches: isFinished reads the flag and not the screen, so the answer still holds
    // after the screen is deleted.
    if (!finished_ && pScreen_ && pScreen_->isFinished())
        finished_ = true;
}

GuiContext* VLGuiIngameScrollDisplayContext::createNextContext()
{
    // A null screen means the campaign has already been released, so a second call yields null
    // instead of a context without a campaign.
    if (!pScreen_)
        return nullptr;
    pScreen_.reset();
    return new VLGuiInGameContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameScrollDisplayContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiIngameScrollDisplayContext");
    return out;
}
