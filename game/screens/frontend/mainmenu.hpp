#pragma once
// VLGuiMainMenu: the hub of the front end, the dialog "Main_Menu". Its buttons finish it with an
// exit code: Quick Battle 3; New Game 6 when Shift, Ctrl and Alt are all held at the click (the
// photo film), else 0 (a new campaign); Options 4; Load Game 5; and, when the dialog has it,
// "Campaign_Select_Button" 1 (the campaign select menu). Quit asks (string 10551) and finishes
// with 2 on Yes; any other answer leaves the menu waiting, without the popup. The version line, string 10270 with the
// local machine's product value "version", is shown only when that value is not empty.

#include "game/screens/frontend/menuscreen.hpp"

#include <iosfwd>

class VLGuiMainMenu : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        NEW_CAMPAIGN = 0,
        SELECT_CAMPAIGN = 1,
        SHUT_DOWN = 2,
        QUICK_BATTLE = 3,
        OPTIONS = 4,
        LOAD_GAME = 5,
        TEAM_PHOTO = 6
    };

    VLGuiMainMenu();
    ~VLGuiMainMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // Null when the version value is empty.
    const VLGuiDialogText* versionText() const { return pVersionText_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMainMenu& menu);

protected:
    void popupAnswered(int result) override;

private:
    VLGuiAnimatedPushButton* pQuickBattleButton_;
    VLGuiAnimatedPushButton* pNewGameButton_;
    VLGuiAnimatedPushButton* pLoadGameButton_;
    VLGuiAnimatedPushButton* pQuitButton_;
    VLGuiAnimatedPushButton* pOptionsButton_;
    // Null when the dialog lacks it.
    VLGuiAnimatedPushButton* pCampaignSelectButton_ = nullptr;
    VLGuiDialogText* pVersionText_ = nullptr;
};
