/*
 * Runs the change map screen on a private copy of the options record. The screen starts from the
 * copy's values, takeFromScreen writes the choices back, and nextContext builds the options menu
 * context from the result. takeFromScreen therefore has to run before nextContext.
 */
#include "game/screens/frontend/qbspchangemapmenucontext.hpp"

#include "game/screens/frontend/changemapmenu.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"

// Makes the copy first and delegates, because the base class needs its values before pOptions_
// exists.
VLGuiQBSPChangeMapMenuContext::VLGuiQBSPChangeMapMenuContext(const VLGuiQBSPOptions& options)
    : VLGuiQBSPChangeMapMenuContext(std::make_unique<VLGuiQBSPOptions>(options))
{
}

// The base class is initialised before pOptions_, so the parameter is still set while the screen
// is built.
VLGuiQBSPChangeMapMenuContext::VLGuiQBSPChangeMapMenuContext(std::unique_ptr<VLGuiQBSPOptions> pOptions)
    : VLGuiMenuContext(std::make_unique<VLGuiChangeMapMenu>(VLGuiChangeMapMenu::SKIRMISH, pOptions->whichScenario_,
                                                            pOptions->placesOfPower_, pOptions->food_,
                                                            pOptions->enchantedItems_, pOptions->manaSprites_)),
      pOptions_(std::move(pOptions))
{
}

VLGuiQBSPChangeMapMenuContext::~VLGuiQBSPChangeMapMenuContext() = default;

void VLGuiQBSPChangeMapMenuContext::takeFromScreen(const VLGuiMenuScreen& screen)
{
    // The cast holds because the constructor gives the base class this type of screen.
    const auto& menu = static_cast<const VLGuiChangeMapMenu&>(screen);
    // Any other code leaves the copy unchanged, which lets nextContext treat Select and Cancel
    // alike.
    if (menu.exitCode() != VLGuiChangeMapMenu::SELECT)
        return;
    pOptions_->whichScenario_ = menu.mapIndex();
    pOptions_->placesOfPower_ = menu.placesOfPower();
    pOptions_->food_ = menu.food();
    pOptions_->enchantedItems_ = menu.enchantedItems();
    pOptions_->manaSprites_ = menu.manaSprites();
}

GuiContext* VLGuiQBSPChangeMapMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiChangeMapMenu::SELECT:
    case VLGuiChangeMapMenu::CANCEL:
    {
        // The record is deleted right after this, so the new context must not keep a reference to
        // it.
        GuiContext* pNext = new VLGuiQBSPOptionsMenuContext(*pOptions_);
        pOptions_.reset();
        return pNext;
    }
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPChangeMapMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPChangeMapMenuContext");
    return out;
}
