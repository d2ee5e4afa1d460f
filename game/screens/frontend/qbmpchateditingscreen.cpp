/*
 * Lays a chat line over the running battle and decides when that line is done with. The
 * constructor takes the line from the newest message display and listens to it, and the destructor
 * saves its state for the next screen. The session popup's callback, the score sheet polled in
 * update, and the line's own notification can each end the screen. They all go through finish,
 * which keeps the first exit code.
 */
#include "game/screens/frontend/qbmpchateditingscreen.hpp"

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

namespace
{
// The battle's scene goes on setting the world's time.
constexpr bool drivesWorldClock = false;
constexpr bool forceOpen = true;
constexpr std::int32_t clearCommand = 1;

// Looked up on the first call and kept from then on, a null result included, so the caller tests
// the pointer each time.
const GuiTranslator* chatKeys()
{
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("IngameChatScreen");
    return pTranslator;
}
} // namespace

VLGuiQBMPChatEditingScreen::VLGuiQBMPChatEditingScreen(VLGuiMultiplayerDataStore& store, VLGuiIngame& ingame,
                                                       const DevTime* pClock)
    : pCommandGroup_(new VLGuiKeyListenerCommandGroup())
{
    const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("QBMP_Chat_Editing_Screen");
    pCommandGroup_->addListener(this);
    pScaffold_ = std::make_unique<VLGuiDialogScaffold>(dialog, pCommandGroup_, drivesWorldClock);
    pSession_ = std::make_unique<VLGuiSessionPopup>(
        store.messageBroker(), [this] { finish(SESSION_GONE); }, VLGuiSessionPopup::Left(), pClock);

    // Kept as a member because the destructor must ask whether this display is still registered
    // before touching it.
    pDisplay_ = VLGuiMessageDisplay::topDisplay();
    VLGuiMessageDisplay* pDisplay = pDisplay_;
    if (!pDisplay)
    {
        // Nothing to type into: straight back to the battle.
        finish(BACK_TO_BATTLE);
        // The chat line stays null and the mode stays 3, which is why the other methods test
        // pChatLine_ first.
        return;
    }
    pDisplay->createChatLine(*pScaffold_, *pCommandGroup_, store);
    // Ownership passes here: the pointer is taken first, then the display gives up its claim, so
    // the line has one owner.
    pChatLine_.reset(pDisplay->chatLine());
    pDisplay->releaseChatLine();
    // Mode 1 is tested first and wins if both answers are true.
    mode_ = ingame.chatModeIs1() ? 1 : ingame.chatModeIs2() ? 2 : 3;
    pChatLine_->restoreState(mode_, forceOpen);
    pChatLine_->addListener(this);
}

VLGuiQBMPChatEditingScreen::~VLGuiQBMPChatEditingScreen()
{
    // The popup goes first because its callback captures this screen.
    pSession_.reset();
    if (pChatLine_)
    {
        pChatLine_->saveState();
        pChatLine_->removeListener(this);
        // The battle's display, when it is still there, forgets the line first.
        if (VLGuiMessageDisplay::isDisplayRegistered(pDisplay_) && pDisplay_->chatLine() == pChatLine_.get())
            pDisplay_->detachChatLine();
        pChatLine_.reset();
    }
    pCommandGroup_->removeListener(this);
    pScaffold_.reset();
}

// Later calls change nothing: a session lost (1) stays 1 even if update then finds the battle
// decided (2).
void VLGuiQBMPChatEditingScreen::finish(int exitCode)
{
    if (finished_)
        return;
    finished_ = true;
    exitCode_ = exitCode;
}

void VLGuiQBMPChatEditingScreen::update()
{
    // Without a score sheet the battle counts as undecided.
    const VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet();
    if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        finish(BATTLE_ENDED);
}

void VLGuiQBMPChatEditingScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Sent, or emptied: back to the battle. A line being edited keeps the screen.
    if (pChatLine_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pChatLine_.get()) && !pChatLine_->hasText())
        finish(BACK_TO_BATTLE);
}

// Only command 1 is consumed. With a line, the key just clears it, and widgetNotified ends the
// screen once told of a line without text.
bool VLGuiQBMPChatEditingScreen::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    const GuiTranslator* pTranslator = chatKeys();
    if (!pTranslator || !pTranslator->translate(event, &command) || command != clearCommand)
        return false;
    if (pChatLine_)
        pChatLine_->clear();
    else
        finish(BACK_TO_BATTLE);
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPChatEditingScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPChatEditingScreen");
    return out;
}
