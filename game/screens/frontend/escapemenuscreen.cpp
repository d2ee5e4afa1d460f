/*
 * Maps button notifications to exit codes. Derived menus register their buttons through addRow()
 * and addQuitRow(); widgetNotified() then finishes with the matching row's code or asks the quit
 * question, whose answer popupAnswered() handles.
 */
#include "game/screens/frontend/escapemenuscreen.hpp"

#include "game/screens/core/animatedpushbutton.hpp"

namespace
{
constexpr int YES = 2;
} // namespace

VLGuiEscapeMenuScreen::VLGuiEscapeMenuScreen(std::string_view dialogName) : VLGuiMenuScreen(dialogName) {}

VLGuiAnimatedPushButton* VLGuiEscapeMenuScreen::addRow(std::string_view tag, int exitCode)
{
    VLGuiAnimatedPushButton* pButton = addButton(tag);
    listenTo(pButton);
    rows_.emplace_back(pButton, exitCode);
    return pButton;
}

VLGuiAnimatedPushButton* VLGuiEscapeMenuScreen::addQuitRow(std::string_view tag, std::uint32_t question, int exitCode)
{
    pQuitButton_ = addButton(tag);
    listenTo(pQuitButton_);
    quitQuestion_ = question;
    quitCode_ = exitCode;
    return pQuitButton_;
}

void VLGuiEscapeMenuScreen::addDecorations()
{
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
}

void VLGuiEscapeMenuScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Once finished, the menu ignores further buttons, so a later click cannot replace the exit
    // code.
    if (checkPopup(pWidget) || isFinished())
        return;
    // Without a quit row pQuitButton_ is null; the first test keeps a null widget from matching
    // it.
    if (pQuitButton_ && pWidget == pQuitButton_)
    {
        askQuestion(quitQuestion_);
        return;
    }
    for (const auto& [pButton, exitCode] : rows_)
        if (pWidget == pButton)
        {
            finish(exitCode);
            return;
        }
}

void VLGuiEscapeMenuScreen::popupAnswered(int result)
{
    if (result == YES)
        finish(quitCode_);
}
