/*
 * Keeps the campaign while the escape menu is shown and passes it to the context the exit code
 * picks. Every handled exit except quitting releases the pointer, after which campaign() is null.
 */
#include "game/screens/frontend/qbspescapemenucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/qbspescapemenu.hpp"
#include "game/screens/frontend/savegamemenucontext.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"

VLGuiQBSPEscapeMenuContext::VLGuiQBSPEscapeMenuContext(VLGuiCampaign* pCampaign)
    : VLGuiMenuContext(std::make_unique<VLGuiQBSPEscapeMenu>()), pCampaign_(pCampaign)
{
}

VLGuiQBSPEscapeMenuContext::~VLGuiQBSPEscapeMenuContext() = default;

const VLGuiQBSPEscapeMenu* VLGuiQBSPEscapeMenuContext::menu() const
{
    // The constructor gives the base class a screen of this type, so the cast holds, and a null
    // screen stays null.
    return static_cast<const VLGuiQBSPEscapeMenu*>(screen());
}

// Call it once per exit: after a release a second call would hand on null. An unknown code leaves
// the campaign owned here.
GuiContext* VLGuiQBSPEscapeMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiQBSPEscapeMenu::LOAD_GAME:
        return new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::QBSP_ESCAPE_MENU, pCampaign_.release());
    case VLGuiQBSPEscapeMenu::RETURN:
        return new VLGuiQBSPInGameContext(pCampaign_.release());
    case VLGuiQBSPEscapeMenu::QUIT:
        // Deletes the campaign before the main menu context is made, so the two never exist
        // together.
        pCampaign_.reset();
        return new VLGuiMainMenuContext();
    case VLGuiQBSPEscapeMenu::SAVE_GAME:
        return new VLGuiSaveGameMenuContext(true, pCampaign_.release());
    case VLGuiQBSPEscapeMenu::OPTIONS:
        return VLGuiOptionsMenuNavigator::instance().openFromSinglePlayerGame(pCampaign_.release());
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPEscapeMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPEscapeMenuContext");
    return out;
}
