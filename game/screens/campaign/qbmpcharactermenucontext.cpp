/*
 * Runs the character menu screen on the data store it owns and picks the context that follows from
 * the screen's exit code. The screen holds a reference to the store, so it is deleted before the
 * store is moved on or destroyed. Each update handles network messages first and then notes
 * whether the screen has finished.
 */
#include "game/screens/campaign/qbmpcharactermenucontext.hpp"

#include "game/screens/campaign/qbmpportmanteaucontext.hpp"
#include "game/screens/campaign/quickbattlecharactermenu.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpgameloadingcontext.hpp"
#include "game/screens/frontend/qbmpsetup.hpp"

#include "game/logic/scenario/cast.hpp"

#include "network/network.hpp"

#include <ostream>

// The negative time stands for no time given, and the other constructor then starts with the whole
// selection time.
VLGuiQBMPCharacterMenuContext::VLGuiQBMPCharacterMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                             const DevTime* pTestClock)
    : VLGuiQBMPCharacterMenuContext(std::move(pStore), -1.0, pTestClock)
{
}

VLGuiQBMPCharacterMenuContext::VLGuiQBMPCharacterMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                             double secondsLeft, const DevTime* pTestClock)
    : pStore_(std::move(pStore)), pTestClock_(pTestClock)
{
    // With a whole time of 120, a secondsLeft of 40 starts the countdown at 40 of 120, and -1
    // starts it at 120; 0 is kept as 0.
    const double whole = vlGuiSelectionSeconds(*pStore_);
    pScreen_ = std::make_unique<VLGuiQuickBattleCharacterMenu>(
        "Quick_Battle_Character_Menu", pStore_->castOfCharacters().pcCharacter(), secondsLeft < 0.0 ? whole : secondsLeft,
        whole, *pStore_, pTestClock_);
    pStore_->messageBroker().markLocalPlayerInCharacterMenu();
}

VLGuiQBMPCharacterMenuContext::~VLGuiQBMPCharacterMenuContext()
{
    // The screen listens to the store's broker.
    pScreen_.reset();
}

void VLGuiQBMPCharacterMenuContext::update()
{
    NetNetwork::instance().processMessages();
    if (!finished_ && pScreen_ && pScreen_->isFinished())
        finished_ = true;
}

GuiContext* VLGuiQBMPCharacterMenuContext::createNextContext()
{
    if (!pScreen_)
        return nullptr;
    // Both values must be read before the reset, which deletes the screen they come from.
    const int exitCode = pScreen_->exitCode();
    const double secondsLeft = pScreen_->timeRemaining();
    pScreen_.reset();
    switch (exitCode)
    {
    case VLGuiQuickBattleCharacterMenu::PORTMANTEAU:
        return new VLGuiQBMPPortmanteauContext(std::move(pStore_), secondsLeft, pTestClock_);
    case VLGuiQuickBattleCharacterMenu::TIME_OUT:
        return new VLGuiQBMPGameLoadingContext(std::move(pStore_));
    case VLGuiQuickBattleCharacterMenu::NETWORK_POPUP_CLOSED:
        return vlGuiLeaveMultiplayerSession(std::move(pStore_));
    default:
        // The store is not moved here, so it stays with this context.
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPCharacterMenuContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
