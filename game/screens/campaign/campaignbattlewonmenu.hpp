#pragma once
// VLGuiCampaignBattleWonMenu: the victory of a campaign battle, on the dialog
// "Campaign_Battle_Won_Menu": the title, the scenario's conclusion, the party's portraits (the
// player character alone on "Portrait_1_Of_3"; with one member on "Portrait_2_Of_4" and
// "Portrait_3_Of_4"; with two on the three "_Of_3"; with three or more on the four "_Of_4"), the
// completed milestones in two columns (their texts and their points, line by line, in black),
// the experience they earned with their number, and the characters released for quick battles
// (the campaign variable "ReleasedForSkirmishCharacterNameList", class names separated by
// commas), one portrait each in a row right of their caption.
//
// "Continue_Button", the only way on, adds the milestones' experience to the campaign's pot and
// removes the cameos and then the dead from the cast.

#include "game/screens/campaign/partyportrait.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include <iosfwd>
#include <memory>
#include <vector>

class VLGuiCampaign;
class VLGuiPortraitModel;
class VLGuiScroll;

class VLGuiCampaignBattleWonMenu : public VLGuiMenuScreen
{
public:
    // The campaign is not owned.
    explicit VLGuiCampaignBattleWonMenu(VLGuiCampaign& campaign);
    ~VLGuiCampaignBattleWonMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    VLGuiAnimatedPushButton& continueButton() const { return *pContinue_; }
    const VLGuiNameTruncation& truncation() const { return truncation_; }
    const std::vector<std::unique_ptr<VLGuiPartyPortrait>>& portraits() const { return portraits_; }
    const VLGuiDialogText& milestoneDescriptions() const { return *pDescriptions_; }
    const VLGuiDialogText& milestonePoints() const { return *pPoints_; }
    const VLGuiDialogText& experienceText() const { return *pExperience_; }
    // Null without released characters.
    const VLGuiDialogText* releasedCaption() const { return pReleasedCaption_; }
    const std::vector<std::unique_ptr<VLGuiPortraitModel>>& releasedPortraits() const { return released_; }
    // Null without a conclusion.
    const VLGuiDialogText* conclusion() const { return pConclusion_; }

    // The names of the list, split at commas.
    static std::vector<string> releasedNames(const string& list);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleWonMenu& menu);

private:
    void buildParty();
    void buildMilestones();
    void buildReleased();

    VLGuiCampaign* pCampaign_;
    VLGuiAnimatedPushButton* pContinue_ = nullptr;
    VLGuiDialogText* pConclusion_ = nullptr;
    VLGuiDialogText* pDescriptions_ = nullptr;
    VLGuiDialogText* pPoints_ = nullptr;
    VLGuiDialogText* pExperience_ = nullptr;
    VLGuiDialogText* pReleasedCaption_ = nullptr;
    VLGuiScroll* pScroll_ = nullptr;
    VLGuiNameTruncation truncation_;
    std::vector<std::unique_ptr<VLGuiPartyPortrait>> portraits_;
    std::vector<std::unique_ptr<VLGuiPortraitModel>> released_;
};
