/*
 * Builds the main menu's buttons and maps a click on one of them to an exit code. Clicks arrive in
 * widgetNotified, where most finish the screen at once; Quit first opens a question, whose answer
 * comes back through checkPopup and popupAnswered. The campaign select button and the version line
 * are optional, and their pointers stay null when they are not built.
 */
#include "game/screens/frontend/mainmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "devices/keyboard.hpp"
#include "gui/resourcestring.hpp"
#include "system/registry.hpp"

namespace
{
constexpr std::uint32_t VERSION_LINE = 10270;
constexpr std::uint32_t QUIT_QUESTION = 10551;
} // namespace

VLGuiMainMenu::VLGuiMainMenu() : VLGuiMenuScreen("Main_Menu")
{
    pNewGameButton_ = addButton("New_Game_Button");
    pLoadGameButton_ = addButton("Load_Game_Button");
    pQuickBattleButton_ = addButton("Quick_Battle_Button");
    pQuitButton_ = addButton("Quit_Button");
    pOptionsButton_ = addButton("Options_Button");
    if (dialog().hasItem("Campaign_Select_Button"))
        pCampaignSelectButton_ = addButton("Campaign_Select_Button");

    addArt("Background_Art");
    addArt("Ornament_Art");

    // An empty value skips the line altogether, rather than showing its text with a gap where the
    // version belongs.
    const string version = SysRegistry::instance().queryStringValue("", "version", SysRegistry::LOCAL_MACHINE);
    if (!version.empty())
        pVersionText_ = addText("Version_Text", GuiResourceString(VERSION_LINE, version).text().view());

    listenTo(pQuickBattleButton_);
    listenTo(pNewGameButton_);
    listenTo(pQuitButton_);
    listenTo(pOptionsButton_);
    listenTo(pLoadGameButton_);
    if (pCampaignSelectButton_)
        listenTo(pCampaignSelectButton_);
}

VLGuiMainMenu::~VLGuiMainMenu() = default;

void VLGuiMainMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pNewGameButton_)
    {
        // The modifier keys are read while the click is being handled; with only two of the three
        // held, the result is still NEW_CAMPAIGN.
        const DevKeyboard& keyboard = DevKeyboard::instance();
        finish(keyboard.shiftPressed() && keyboard.ctrlPressed() && keyboard.altPressed() ? TEAM_PHOTO : NEW_CAMPAIGN);
    }
    else if (pWidget == pQuitButton_)
    {
        // askQuestion would replace a question already on show, so a further click on Quit is
        // ignored until that one is gone.
        if (!popup())
            askQuestion(QUIT_QUESTION);
    }
    else if (pWidget == pQuickBattleButton_)
        finish(QUICK_BATTLE);
    else if (pWidget == pOptionsButton_)
        finish(OPTIONS);
    else if (pWidget == pLoadGameButton_)
        finish(LOAD_GAME);
    else if (pCampaignSelectButton_ && pWidget == pCampaignSelectButton_)
        finish(SELECT_CAMPAIGN);
    else
        checkPopup(pWidget);
}

// checkPopup has already deleted the popup when this runs, so after any other answer Quit can ask
// again.
void VLGuiMainMenu::popupAnswered(int result)
{
    if (result == VLGuiMessagePopup::YES)
        finish(SHUT_DOWN);
}

std::ostream& operator<<(std::ostream& out, const VLGuiMainMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiMainMenu");
    return out;
}
