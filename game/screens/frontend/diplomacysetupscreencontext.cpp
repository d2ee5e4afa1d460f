/*
 * Keeps a network battle running beneath a screen and, once that screen finishes, picks the next
 * context from its exit code. pBattle_ owns the data store and the battle, and pScreen_ is built
 * on that same store, so the screen has to go before either is handed on. update() runs battle
 * frames until it sees the screen finished; createNextContext() then deletes the screen and lets
 * pBattle_ pass on or abandon what it holds.
 */
#include "game/screens/frontend/diplomacysetupscreencontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/diplomacysetupscreen.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpbattle.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"


#include <cassert>
#include <ostream>

VLGuiDiplomacySetupScreenContext::VLGuiDiplomacySetupScreenContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                                   std::unique_ptr<VLGuiIngame> pIngame,
                                                                   const DevTime* pClock)
    : pBattle_(std::make_unique<VLGuiQBMPBattle>(std::move(pStore), std::move(pIngame)))
{
    assert(pBattle_->store() && pBattle_->ingame());
    pScreen_ = std::make_unique<VLGuiDiplomacySetupScreen>(*pBattle_->store(), pClock);
}

VLGuiDiplomacySetupScreenContext::~VLGuiDiplomacySetupScreenContext()
{
    pScreen_.reset();
}

VLGuiMultiplayerDataStore* VLGuiDiplomacySetupScreenContext::dataStore() const
{
    return pBattle_->store();
}

VLGuiIngame* VLGuiDiplomacySetupScreenContext::ingame() const
{
    return pBattle_->ingame();
}

void VLGuiDiplomacySetupScreenContext::update()
{
    if (finished_ || !pScreen_)
        return;
    if (pScreen_->isFinished())
    {
        finished_ = true;
        return;
    }
    pBattle_->runFrame();
}

GuiContext* VLGuiDiplomacySetupScreenContext::createNextContext()
{
    // The screen also marks that no successor has been made yet: a second call gives null instead
    // of releasing from an emptied pBattle_.
    if (!pScreen_)
        return nullptr;
    // Read before the reset, which deletes the object that holds the code.
    const int exitCode = pScreen_->exitCode();
    pScreen_.reset();
    switch (exitCode)
    {
    case VLGuiDiplomacySetupScreen::BACK_TO_BATTLE:
        return new VLGuiQBMPInGameContext(pBattle_->releaseIngame(), pBattle_->releaseStore());
    case VLGuiDiplomacySetupScreen::SESSION_GONE:
        return pBattle_->abandonSession();
    case VLGuiDiplomacySetupScreen::BATTLE_ENDED:
        return new VLGuiQBMPGameOverMenuContext(pBattle_->releaseIngame(), pBattle_->releaseStore());
    // Any other code leaves the battle and the store in pBattle_, to go with this context.
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupScreenContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
