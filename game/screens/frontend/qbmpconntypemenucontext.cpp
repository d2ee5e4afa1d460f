/*
 * Owns the multiplayer store while the connection menu edits it, then passes it forward to game
 * selection or deletes it on the way back.
 */
#include "game/screens/frontend/qbmpconntypemenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/qbmpconntypemenu.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/quickbattlemenucontext.hpp"

VLGuiQBMPConnTypeMenuContext::VLGuiQBMPConnTypeMenuContext()
    : VLGuiQBMPConnTypeMenuContext(std::make_unique<VLGuiMultiplayerDataStore>())
{
}

// The base is initialised before pStore_, so the menu is built from *pStore before the pointer is
// moved. The move leaves the store object in place, and the menu's reference stays valid.
VLGuiQBMPConnTypeMenuContext::VLGuiQBMPConnTypeMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore)
    : VLGuiMenuContext(std::make_unique<VLGuiQBMPConnTypeMenu>(*pStore)), pStore_(std::move(pStore))
{
}

VLGuiQBMPConnTypeMenuContext::~VLGuiQBMPConnTypeMenuContext() = default;

GuiContext* VLGuiQBMPConnTypeMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiQBMPConnTypeMenu::CHOSEN:
        return new VLGuiQBMPGameSelectMenuContext(std::move(pStore_));
    case VLGuiQBMPConnTypeMenu::BACK:
        // Deleted before the next context is built, so the preferences are already written back by
        // then.
        pStore_.reset();
        return new VLGuiQuickBattleMenuContext();
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPConnTypeMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPConnTypeMenuContext");
    return out;
}
