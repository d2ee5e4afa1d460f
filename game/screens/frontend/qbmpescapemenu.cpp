/*
 * Offers the way out of a running network battle, with the session's chat beside the buttons.
 * Button, popup and chat line notifications all arrive in widgetNotified, keys in processKeyEvent,
 * and update polls the score sheet. Each path that ends the menu calls finish with the exit code
 * its context acts on. Quitting takes two steps: the button only asks, and popupAnswered finishes.
 */
#include "game/screens/frontend/qbmpescapemenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

namespace
{
constexpr std::uint32_t quitQuestion = 10546;
constexpr std::int32_t cancelCommand = 1;

// One lookup serves all later calls, and a null result is kept too.
const GuiTranslator* menuShortcuts()
{
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("MenuShortcuts");
    return pTranslator;
}
} // namespace

// Passes itself to the base as the key listener, so processKeyEvent receives the menu's keys.
VLGuiQBMPEscapeMenu::VLGuiQBMPEscapeMenu(VLGuiMultiplayerDataStore& store) : VLGuiMenuScreen("QBMP_Escape_Menu", this)
{
    // Shown, but a network game is neither saved nor loaded.
    pLoad_ = addButton("Load_Game_Button");
    pLoad_->setDisabled(true);
    pSave_ = addButton("Save_Game_Button");
    pSave_->setDisabled(true);
    pReturn_ = addButton("Return_Button");
    pQuit_ = addButton("Quit_Game_Button");
    pOptions_ = addButton("Options_Button");
    // Load and Save are left out, so the menu does not listen to them.
    for (VLGuiAnimatedPushButton* pButton : {pReturn_, pQuit_, pOptions_})
        listenTo(pButton);
    pChat_ = std::make_unique<VLGuiSessionChat>(dialog(), scaffold(), *keyGroup(), store);
    // The chat may have no line, so each use of it is guarded.
    if (VLGuiChatLine* pLine = pChat_->chatLine())
        pLine->addListener(this);
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
}

// The menu stops listening before the chat is deleted, while the line can still be reached.
VLGuiQBMPEscapeMenu::~VLGuiQBMPEscapeMenu()
{
    if (VLGuiChatLine* pLine = pChat_->chatLine())
        pLine->removeListener(this);
    // Saves the chat line's state for the next screen.
    pChat_.reset();
}

// Polled rather than notified; a missing score sheet means there is no decision yet.
void VLGuiQBMPEscapeMenu::update()
{
    const VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet();
    if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        finish(BATTLE_DECIDED);
}

void VLGuiQBMPEscapeMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // A popup's notification is dealt with first, and once the menu has finished, later presses
    // are ignored.
    if (checkPopup(pWidget) || isFinished())
        return;
    if (pWidget == pReturn_)
        finish(RETURN);
    else if (pWidget == pQuit_)
    {
        // A second press while the question is up does not ask again.
        if (!popup())
            askQuestion(quitQuestion);
    }
    else if (pWidget == pOptions_)
        finish(OPTIONS);
    else if (VLGuiChatLine* pLine = pChat_->chatLine(); pLine && pWidget == static_cast<VLGuiNotifyingWidget*>(pLine))
    {
        // Only a closed line hands the focus back: an empty line just opened keeps it.
        if (!pLine->hasText() && !pLine->isOpen())
            pReturn_->gainFocus();
    }
}

// Any answer but Yes leaves the menu open.
void VLGuiQBMPEscapeMenu::popupAnswered(int result)
{
    if (result == VLGuiMessagePopup::YES)
        finish(QUIT);
}

bool VLGuiQBMPEscapeMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    const GuiTranslator* pTranslator = menuShortcuts();
    if (!pTranslator || !pTranslator->translate(event, &command) || command != cancelCommand)
        return false;
    // With a focused chat line, the first press only clears it; a press with no such line returns
    // to the battle. The key is consumed either way.
    if (!pChat_->clearFocusedLine())
        finish(RETURN);
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPEscapeMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPEscapeMenu");
    return out;
}
