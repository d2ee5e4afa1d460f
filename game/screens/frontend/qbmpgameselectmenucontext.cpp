/*
 * Turns the exit code of the game selection screen into the next context and passes the one
 * multiplayer data store along with it. The store is moved out on each known exit, so this context
 * must not use it afterwards; an unknown code leaves it here.
 */
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/qbmpconntypemenucontext.hpp"
#include "game/screens/frontend/qbmpgameselectmenu.hpp"
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"

#include "game/screens/core/messagedisplay.hpp"

#include "gui/resourcestring.hpp"

namespace
{
constexpr std::uint32_t welcomeText = 10506;
} // namespace

// The base is initialised before pStore_, so the screen takes its reference while pStore still
// holds the store. The later move changes the owner, not the object's address.
VLGuiQBMPGameSelectMenuContext::VLGuiQBMPGameSelectMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                               const DevTime* pClock)
    : VLGuiMenuContext(std::make_unique<VLGuiQBMPGameSelectMenu>(*pStore, pClock)), pStore_(std::move(pStore))
{
}

VLGuiQBMPGameSelectMenuContext::~VLGuiQBMPGameSelectMenuContext() = default;

GuiContext* VLGuiQBMPGameSelectMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiQBMPGameSelectMenu::BACK:
        return new VLGuiQBMPConnTypeMenuContext(std::move(pStore_));
    case VLGuiQBMPGameSelectMenu::JOINED:
    case VLGuiQBMPGameSelectMenu::HOSTING:
    {
        // The welcome is the first line of the options menu's display.
        VLGuiMessageDisplay::clearMessageLog();
        // Building the context also builds the options screen and its message display, so
        // topDisplay() is asked only after this. Hosting passes true, joining false.
        auto* pNext =
            new VLGuiQBMPOptionsMenuContext(std::move(pStore_), exitCode == VLGuiQBMPGameSelectMenu::HOSTING);
        if (VLGuiMessageDisplay* pDisplay = VLGuiMessageDisplay::topDisplay())
            pDisplay->addMessage(GuiResourceString(welcomeText).text().view());
        return pNext;
    }
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameSelectMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPGameSelectMenuContext");
    return out;
}
