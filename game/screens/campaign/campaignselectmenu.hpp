#pragma once
// VLGuiCampaignSelectMenu: the list of the campaign files that the game data base names, the dialog
// "Campaign_Select_Menu" on its backdrop with the watchful head. Each entry shows a file's path
// (with "/" between its folders), in the data base's order. OK with an
// entry selected chooses that file and finishes with 1; OK without one tells the player so
// (string 10204) and waits on. Cancel finishes with 0.

#include "game/screens/frontend/menuscreen.hpp"

#include <iosfwd>
#include <memory>

class SysPathName;
class VLGuiListBox;

class VLGuiCampaignSelectMenu : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        CANCEL = 0,
        START = 1
    };

    VLGuiCampaignSelectMenu();
    ~VLGuiCampaignSelectMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // The data base's path; null until OK has chosen one.
    const SysPathName* chosenCampaign() const { return pChosen_; }
    VLGuiListBox& list() const { return *pList_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSelectMenu& menu);

private:
    void fillList();

    const SysPathName* pChosen_ = nullptr;
    VLGuiAnimatedPushButton* pCancelButton_;
    VLGuiAnimatedPushButton* pOkButton_;
    std::unique_ptr<VLGuiListBox> pList_;
};
