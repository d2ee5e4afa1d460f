#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"

#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/qbmpconntypemenucontext.hpp"
#include "game/screens/frontend/qbmpgameselectmenu.hpp"

VLGuiQBMPGameSelectMenuContext::VLGuiQBMPGameSelectMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                               const DevTime* pClock)
    : VLGuiMenuContext(std::make_unique<VLGuiQBMPGameSelectMenu>(*pStore, pClock)), pStore_(std::move(pStore))
{
}

VLGuiQBMPGameSelectMenuContext::~VLGuiQBMPGameSelectMenuContext() = default;

void VLGuiQBMPGameSelectMenuContext::update()
{
    // The options menu that joined and hosting games lead to is not part of the game yet.
    const VLGuiMenuScreen* pScreen = screen();
    if (pScreen && pScreen->isFinished() && pScreen->exitCode() != VLGuiQBMPGameSelectMenu::BACK)
        return;
    VLGuiMenuContext::update();
}

GuiContext* VLGuiQBMPGameSelectMenuContext::nextContext(int exitCode)
{
    if (exitCode == VLGuiQBMPGameSelectMenu::BACK)
        return new VLGuiQBMPConnTypeMenuContext(std::move(pStore_));
    return nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameSelectMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPGameSelectMenuContext");
    return out;
}
