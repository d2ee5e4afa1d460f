/*
 * Makes the quick battle menu, hands it to the base class, and turns the menu's exit code into a
 * new context for the screen that follows.
 */
#include "game/screens/frontend/quickbattlemenucontext.hpp"

#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/qbmpconntypemenucontext.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"
#include "game/screens/frontend/quickbattlemenu.hpp"

VLGuiQuickBattleMenuContext::VLGuiQuickBattleMenuContext()
    : VLGuiMenuContext(std::make_unique<VLGuiQuickBattleMenu>())
{
}

VLGuiQuickBattleMenuContext::~VLGuiQuickBattleMenuContext() = default;

// The context comes back as a raw pointer that nothing here keeps, so the caller has to take it
// over. An unknown code gives null.
GuiContext* VLGuiQuickBattleMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiQuickBattleMenu::SINGLE_PLAYER:
        return new VLGuiQBSPOptionsMenuContext();
    case VLGuiQuickBattleMenu::MULTIPLAYER:
        return new VLGuiQBMPConnTypeMenuContext();
    case VLGuiQuickBattleMenu::BACK:
        return new VLGuiMainMenuContext();
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQuickBattleMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQuickBattleMenuContext");
    return out;
}
