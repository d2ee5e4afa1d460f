/*
 * Runs a network battle behind its escape menu and hands it to whichever context the player or the
 * outcome calls for. The battle object holds the store and the ingame; update drives the menu and
 * then the battle, and nextContext releases both or has the battle leave the session. The menu
 * refers to the store, so it must not outlive the battle object.
 */
#include "game/screens/frontend/qbmpescapemenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/qbmpbattle.hpp"
#include "game/screens/frontend/qbmpescapemenu.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"

#include <cassert>
#include <ostream>

// The base comes first, so the menu is built from *pStore before the pointer moves into the
// battle. The store itself stays where it is.
VLGuiQBMPEscapeMenuContext::VLGuiQBMPEscapeMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                       std::unique_ptr<VLGuiIngame> pIngame)
    : VLGuiMenuContext(std::make_unique<VLGuiQBMPEscapeMenu>(*pStore)),
      pBattle_(std::make_unique<VLGuiQBMPBattle>(std::move(pStore), std::move(pIngame)))
{
    assert(pBattle_->ingame());
}

// Members are destroyed before the base, so leaving the menu to the base would delete the store
// under it.
VLGuiQBMPEscapeMenuContext::~VLGuiQBMPEscapeMenuContext()
{
    // The menu's chat watches the store.
    deleteScreen();
}

// The cast holds because the constructor gives the base no other kind of screen.
const VLGuiQBMPEscapeMenu* VLGuiQBMPEscapeMenuContext::menu() const
{
    return static_cast<const VLGuiQBMPEscapeMenu*>(screen());
}

VLGuiMultiplayerDataStore* VLGuiQBMPEscapeMenuContext::dataStore() const
{
    return pBattle_->store();
}

VLGuiIngame* VLGuiQBMPEscapeMenuContext::ingame() const
{
    return pBattle_->ingame();
}

void VLGuiQBMPEscapeMenuContext::update()
{
    if (isFinished())
        return;
    VLGuiMenuContext::update();
    // Asked again because the base's update may just have finished the context, and then the
    // battle must not run another frame.
    if (!isFinished())
        pBattle_->runFrame();
}

GuiContext* VLGuiQBMPEscapeMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiQBMPEscapeMenu::RETURN:
        return new VLGuiQBMPInGameContext(pBattle_->releaseIngame(), pBattle_->releaseStore());
    case VLGuiQBMPEscapeMenu::QUIT:
        // Ends the battle and the session before the main menu is created.
        pBattle_->leave();
        return new VLGuiMainMenuContext();
    case VLGuiQBMPEscapeMenu::OPTIONS:
    {
        // Both are released to the navigator, so this context holds neither while the options are
        // shown.
        std::unique_ptr<VLGuiMultiplayerDataStore> pStore = pBattle_->releaseStore();
        return VLGuiOptionsMenuNavigator::instance().openFromMultiplayerGame(std::move(pStore),
                                                                             pBattle_->releaseIngame());
    }
    case VLGuiQBMPEscapeMenu::BATTLE_DECIDED:
        // Set before the release, after which the battle no longer has an ingame to reach.
        pBattle_->ingame()->setModeFlag(false);
        return new VLGuiQBMPGameOverMenuContext(pBattle_->releaseIngame(), pBattle_->releaseStore());
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPEscapeMenuContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
