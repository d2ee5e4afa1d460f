#pragma once
// VLGuiRegionPreviewScreen: the screen before a campaign battle. It shows the current region's
// scenario (its preview picture on the disabled "Region_Preview" button, string 10207 with its
// name), the dialog's title (the string its "DisplayString" names), a progress hoop at 0 and,
// when the dialog has "Difficulty_Level_List_Box", the four difficulties (strings 10238 to 10241),
// the game data's difficulty selected. Cancel finishes with 1. Enter builds the battle within its
// notification and finishes with 0: the screen freezes (Enter's text emptied, both buttons and the
// list disabled, string 10237 on "Enter_Region_Button_Text", the pointer hidden), the hoop goes to
// a loading indicator that does not poll, the released-characters variable is emptied, the
// characters' statistics are committed, the campaign's battle is set up for the chosen difficulty
// (1 without a list) and started under the "Load_Campaign_Game" steps.
//
// A region whose scenario the data base lacks shows no picture and no prompt, and its Enter stays
// disabled: there is no battle to build without the scenario's data.
//
// The screen holds the campaign until takeCampaign. The preview's texture group stays locked while
// the screen lives.

#include "game/screens/frontend/menuscreen.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class BaseProgressTaskSequence;
class VLGuiCampaign;
class VLGuiListBox;
class VLGuiProgressHoop;

class VLGuiRegionPreviewScreen : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        ENTER = 0,
        CANCEL = 1
    };

    VLGuiRegionPreviewScreen(std::string_view dialogName, std::unique_ptr<VLGuiCampaign> pCampaign);
    ~VLGuiRegionPreviewScreen() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // Hands the campaign back and forgets it.
    VLGuiCampaign* takeCampaign();

    VLGuiAnimatedPushButton& enterButton() const { return *pEnterButton_; }
    VLGuiAnimatedPushButton& cancelButton() const { return *pCancelButton_; }
    // Null without the dialog's list.
    VLGuiListBox* difficultyList() const { return pDifficultyList_.get(); }
    // Null when the scenario is unknown.
    const VLGuiDialogText* promptText() const { return pPromptText_; }
    const VLGuiDialogText& enterText() const { return *pEnterText_; }
    const VLGuiDialogText& titleText() const { return *pTitleText_; }
    // Null once the battle's load has taken it.
    const VLGuiProgressHoop* hoop() const { return pHoop_.get(); }
    bool scenarioKnown() const { return scenarioKnown_; }

    // The steps of a campaign battle's build, "Load_Campaign_Game" version 1, from the GUI
    // manager's progress data (stored there when missing).
    static BaseProgressTaskSequence& campaignLoadSequence();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRegionPreviewScreen& screen);

private:
    void showScenario();
    void buildBattle();

    std::unique_ptr<VLGuiCampaign> pCampaign_;
    VLGuiAnimatedPushButton* pPreviewButton_ = nullptr;
    VLGuiAnimatedPushButton* pCancelButton_ = nullptr;
    VLGuiAnimatedPushButton* pEnterButton_ = nullptr;
    VLGuiDialogText* pEnterText_ = nullptr;
    VLGuiDialogText* pPromptText_ = nullptr;
    VLGuiDialogText* pTitleText_ = nullptr;
    std::unique_ptr<VLGuiProgressHoop> pHoop_;
    std::unique_ptr<VLGuiListBox> pDifficultyList_;
    bool scenarioKnown_ = false;
    bool previewLocked_ = false;
    string previewGroup_;
};
