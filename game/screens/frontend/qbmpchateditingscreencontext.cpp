/*
 * Keeps a network battle alive while the player types, then picks the context that follows. The
 * battle object holds both the store and the ingame, and the screen works on references to them,
 * so the screen is deleted before either is handed on. Control runs from update, which notices the
 * finished screen, to createNextContext, which turns its exit code into a successor.
 */
#include "game/screens/frontend/qbmpchateditingscreencontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpbattle.hpp"
#include "game/screens/frontend/qbmpchateditingscreen.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"


#include <cassert>
#include <ostream>

VLGuiQBMPChatEditingScreenContext::VLGuiQBMPChatEditingScreenContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                                     std::unique_ptr<VLGuiIngame> pIngame,
                                                                     const DevTime* pClock)
    : pBattle_(std::make_unique<VLGuiQBMPBattle>(std::move(pStore), std::move(pIngame)))
{
    // Both pointers must be given, as the next line dereferences them.
    assert(pBattle_->store() && pBattle_->ingame());
    pScreen_ = std::make_unique<VLGuiQBMPChatEditingScreen>(*pBattle_->store(), *pBattle_->ingame(), pClock);
}

VLGuiQBMPChatEditingScreenContext::~VLGuiQBMPChatEditingScreenContext()
{
    // The screen's destructor may still reach the battle's message display, so it runs while the
    // battle exists.
    pScreen_.reset();
}

VLGuiMultiplayerDataStore* VLGuiQBMPChatEditingScreenContext::dataStore() const
{
    return pBattle_->store();
}

VLGuiIngame* VLGuiQBMPChatEditingScreenContext::ingame() const
{
    return pBattle_->ingame();
}

void VLGuiQBMPChatEditingScreenContext::update()
{
    if (finished_ || !pScreen_)
        return;
    // The screen's end is noticed before the battle runs, so no further battle frame follows it.
    if (pScreen_->isFinished())
    {
        finished_ = true;
        return;
    }
    pBattle_->runFrame();
}

GuiContext* VLGuiQBMPChatEditingScreenContext::createNextContext()
{
    if (!pScreen_)
        return nullptr;
    // Read before the screen is deleted. A second call finds no screen and returns null.
    const int exitCode = pScreen_->exitCode();
    pScreen_.reset();
    switch (exitCode)
    {
    case VLGuiQBMPChatEditingScreen::BACK_TO_BATTLE:
        // The request is cleared while the battle still holds the ingame, since the next line
        // gives it away.
        pBattle_->ingame()->clearChatRequest();
        return new VLGuiQBMPInGameContext(pBattle_->releaseIngame(), pBattle_->releaseStore());
    case VLGuiQBMPChatEditingScreen::SESSION_GONE:
        return pBattle_->abandonSession();
    case VLGuiQBMPChatEditingScreen::BATTLE_ENDED:
        pBattle_->ingame()->clearChatRequest();
        return new VLGuiQBMPGameOverMenuContext(pBattle_->releaseIngame(), pBattle_->releaseStore());
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPChatEditingScreenContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
