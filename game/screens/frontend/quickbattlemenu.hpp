#pragma once
// VLGuiQuickBattleMenu: the choice between a quick battle on this machine (exit code 0) and one
// over the network (1), or back to the main menu (Cancel, 2), on the dialog "Quick_Battle_Menu"
// under its title (string 10533) beside the watchful head.

#include "game/screens/frontend/menuscreen.hpp"

#include <iosfwd>

class VLGuiQuickBattleMenu : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        SINGLE_PLAYER = 0,
        MULTIPLAYER = 1,
        BACK = 2
    };

    VLGuiQuickBattleMenu();
    ~VLGuiQuickBattleMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQuickBattleMenu& menu);

private:
    VLGuiAnimatedPushButton* pCancelButton_;
    VLGuiAnimatedPushButton* pSinglePlayerButton_;
    VLGuiAnimatedPushButton* pMultiplayerButton_;
};
