#pragma once
// VLGuiCampaignBattleLostMenu: the defeat of a campaign battle, on the dialog
// "Campaign_Battle_Lost_Menu": the title, the scenario's conclusion, and the player character
// with up to three party members, each in its portrait with its class's name and its state
// (alive or dead). The player character stands alone on the lone player's slot; with one member
// on slot 2 and the member on slot 4; with two on slots 2, 1 and 3; with three or more on slots
// 2, 1, 3 and 4 (the others are not shown).
//
// Exits: 0 "Main_Menu_Button"; 1 "Retry_Button", offered only while the campaign's retry
// descriptor has a time point and its file exists; 2 "Load_Game_Button", offered only while the
// saved-game store lists a save (the quick save does not count).

#include "game/screens/campaign/partyportrait.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include <iosfwd>
#include <memory>
#include <vector>

class VLGuiCampaign;

class VLGuiCampaignBattleLostMenu : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        MAIN_MENU = 0,
        RETRY = 1,
        LOAD_GAME = 2
    };

    // The campaign is not owned.
    explicit VLGuiCampaignBattleLostMenu(VLGuiCampaign& campaign);
    ~VLGuiCampaignBattleLostMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    VLGuiAnimatedPushButton& mainMenuButton() const { return *pMainMenu_; }
    // Null when not offered.
    VLGuiAnimatedPushButton* retryButton() const { return pRetry_; }
    VLGuiAnimatedPushButton* loadGameButton() const { return pLoadGame_; }
    const VLGuiNameTruncation& truncation() const { return truncation_; }
    // In the order of the party: the player character first.
    const std::vector<std::unique_ptr<VLGuiPartyPortrait>>& portraits() const { return portraits_; }
    // The status texts, in the portraits' order.
    const std::vector<VLGuiDialogText*>& statusTexts() const { return statuses_; }
    // Null without a conclusion.
    const VLGuiDialogText* conclusion() const { return pConclusion_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleLostMenu& menu);

private:
    void buildParty();

    VLGuiCampaign* pCampaign_;
    VLGuiAnimatedPushButton* pMainMenu_ = nullptr;
    VLGuiAnimatedPushButton* pRetry_ = nullptr;
    VLGuiAnimatedPushButton* pLoadGame_ = nullptr;
    VLGuiDialogText* pConclusion_ = nullptr;
    VLGuiNameTruncation truncation_;
    std::vector<std::unique_ptr<VLGuiPartyPortrait>> portraits_;
    std::vector<VLGuiDialogText*> statuses_;
};
