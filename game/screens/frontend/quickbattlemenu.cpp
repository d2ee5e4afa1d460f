/*
 * Fills the menu's dialog with its title, buttons, art and head, and ends the menu with the exit
 * code of the button pressed, from which the menu's context picks the next screen.
 */
#include "game/screens/frontend/quickbattlemenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "gui/resourcestring.hpp"

namespace
{
constexpr std::uint32_t TITLE = 10533;
} // namespace

VLGuiQuickBattleMenu::VLGuiQuickBattleMenu() : VLGuiMenuScreen("Quick_Battle_Menu")
{
    addText("Menu_Title_Static_Text", GuiResourceString(TITLE).text().view());
    pMultiplayerButton_ = addButton("Multiplayer_Button");
    pSinglePlayerButton_ = addButton("Single_Player_Button");
    pCancelButton_ = addButton("Cancel_Button");
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    // Each button that widgetNotified tests has to be registered here as well; one left out would
    // be shown but its press would do nothing.
    listenTo(pCancelButton_);
    listenTo(pSinglePlayerButton_);
    listenTo(pMultiplayerButton_);
}

VLGuiQuickBattleMenu::~VLGuiQuickBattleMenu() = default;

void VLGuiQuickBattleMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pCancelButton_)
        finish(BACK);
    else if (pWidget == pSinglePlayerButton_)
        finish(SINGLE_PLAYER);
    else if (pWidget == pMultiplayerButton_)
        finish(MULTIPLAYER);
}

std::ostream& operator<<(std::ostream& out, const VLGuiQuickBattleMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQuickBattleMenu");
    return out;
}
