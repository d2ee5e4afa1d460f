#include "game/screens/frontend/campaignescapemenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/frontend/menucontext.hpp"

namespace
{
constexpr std::uint32_t QUIT_QUESTION = 10545;
constexpr int YES = 2;

std::string_view dialogOf(const VLGuiCampaign& campaign)
{
    return campaign.hasIngame() ? "Campaign_Escape_Menu" : "Campaign_Options_Menu";
}
} // namespace

VLGuiCampaignEscapeMenu::VLGuiCampaignEscapeMenu(const VLGuiCampaign& campaign)
    : VLGuiMenuScreen(dialogOf(campaign))
{
    pLoadButton_ = addButton("Load_Game_Button");
    if (dialog().hasItem("Retry_Button"))
    {
        pRetryButton_ = addButton("Retry_Button");
        const VLGuiCampaignDescriptor& retry = campaign.retryDescriptor();
        pRetryButton_->setDisabled(!retry.timePoint().isSet() || !retry.fileExists());
    }
    pReturnButton_ = addButton("Return_Button");
    pReturnButton_->setDisabled(true);
    pQuitButton_ = addButton("Quit_Game_Button");
    pSaveButton_ = addButton("Save_Game_Button");
    pOptionsButton_ = addButton("Options_Button");
    listenTo(pLoadButton_);
    if (pRetryButton_)
        listenTo(pRetryButton_);
    for (VLGuiAnimatedPushButton* pButton : {pReturnButton_, pQuitButton_, pSaveButton_, pOptionsButton_})
        listenTo(pButton);
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
}

VLGuiCampaignEscapeMenu::~VLGuiCampaignEscapeMenu() = default;

void VLGuiCampaignEscapeMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (checkPopup(pWidget) || isFinished())
        return;
    if (pWidget == pLoadButton_)
        finish(LOAD_GAME);
    else if (pRetryButton_ && pWidget == pRetryButton_)
        finish(RETRY);
    else if (pWidget == pReturnButton_)
        finish(RETURN);
    else if (pWidget == pQuitButton_)
        askQuestion(QUIT_QUESTION);
    else if (pWidget == pSaveButton_)
        finish(SAVE_GAME);
    else if (pWidget == pOptionsButton_)
        finish(OPTIONS);
}

void VLGuiCampaignEscapeMenu::popupAnswered(int result)
{
    if (result == YES)
        finish(QUIT);
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEscapeMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignEscapeMenu");
    return out;
}
