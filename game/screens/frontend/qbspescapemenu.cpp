#include "game/screens/frontend/qbspescapemenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/frontend/menucontext.hpp"

namespace
{
constexpr std::uint32_t QUIT_QUESTION = 10547;
constexpr int YES = 2;
} // namespace

VLGuiQBSPEscapeMenu::VLGuiQBSPEscapeMenu() : VLGuiMenuScreen("QBSP_Escape_Menu")
{
    pLoadButton_ = addButton("Load_Game_Button");
    pReturnButton_ = addButton("Return_Button");
    pQuitButton_ = addButton("Quit_Game_Button");
    pSaveButton_ = addButton("Save_Game_Button");
    pOptionsButton_ = addButton("Options_Button");
    for (VLGuiAnimatedPushButton* pButton : {pLoadButton_, pReturnButton_, pQuitButton_, pSaveButton_, pOptionsButton_})
        listenTo(pButton);
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
}

VLGuiQBSPEscapeMenu::~VLGuiQBSPEscapeMenu() = default;

void VLGuiQBSPEscapeMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (checkPopup(pWidget) || isFinished())
        return;
    if (pWidget == pLoadButton_)
        finish(LOAD_GAME);
    else if (pWidget == pReturnButton_)
        finish(RETURN);
    else if (pWidget == pQuitButton_)
        askQuestion(QUIT_QUESTION);
    else if (pWidget == pSaveButton_)
        finish(SAVE_GAME);
    else if (pWidget == pOptionsButton_)
        finish(OPTIONS);
}

void VLGuiQBSPEscapeMenu::popupAnswered(int result)
{
    if (result == YES)
        finish(QUIT);
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPEscapeMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPEscapeMenu");
    return out;
}
