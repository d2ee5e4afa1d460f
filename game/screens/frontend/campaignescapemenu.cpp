/*
 * Builds the campaign's escape menu from the dialog that suits the campaign's situation, giving
 * its buttons the exit codes that the owning context later turns into the next screen. The
 * campaign is consulted during construction alone, so the disabled states are not refreshed
 * afterwards.
 */
#include "game/screens/frontend/campaignescapemenu.hpp"

#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/frontend/menucontext.hpp"

namespace
{
constexpr std::uint32_t QUIT_QUESTION = 10545;

// A free function because its result is needed for the base class, before the menu itself exists.
// The views refer to string literals and stay valid.
std::string_view dialogOf(const VLGuiCampaign& campaign)
{
    return campaign.hasIngame() ? "Campaign_Escape_Menu" : "Campaign_Options_Menu";
}
} // namespace

VLGuiCampaignEscapeMenu::VLGuiCampaignEscapeMenu(const VLGuiCampaign& campaign)
    : VLGuiEscapeMenuScreen(dialogOf(campaign))
{
    addRow("Load_Game_Button", LOAD_GAME);
    if (dialog().hasItem("Retry_Button"))
    {
        pRetryButton_ = addRow("Retry_Button", RETRY);
        const VLGuiCampaignDescriptor& retry = campaign.retryDescriptor();
        pRetryButton_->setDisabled(!retry.timePoint().isSet() || !retry.fileExists());
    }
    // Unlike Retry, this row is added without asking the dialog first, since returnButton()
    // dereferences the pointer unconditionally.
    pReturnButton_ = addRow("Return_Button", RETURN);
    // Between battles Return leads to the realm map, which an empty campaign does not have.
    pReturnButton_->setDisabled(!campaign.hasIngame() && !VLGuiRealmMapContext::canShow(campaign));
    addQuitRow("Quit_Game_Button", QUIT_QUESTION, QUIT);
    addRow("Save_Game_Button", SAVE_GAME);
    addRow("Options_Button", OPTIONS);
    addDecorations();
}

VLGuiCampaignEscapeMenu::~VLGuiCampaignEscapeMenu() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEscapeMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignEscapeMenu");
    return out;
}
