/*
 * Fills a list with the stored games and turns the player's pick into a time point. The
 * constructor adds to the list box and to rowTimePoints_ together, so that a row's index also
 * finds its save, and widgetNotified relies on this when OK is clicked. The choice is stored
 * before the screen finishes, because the owning context reads it once the screen reports itself
 * finished.
 */
#include "game/screens/frontend/loadsavedgamemenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/savedgamerow.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "gui/resourcestring.hpp"

namespace
{
constexpr std::uint32_t LIST_CAPTION = 10123;
} // namespace

VLGuiLoadSavedGameMenu::VLGuiLoadSavedGameMenu() : VLGuiMenuScreen("Load_Saved_Game_Menu")
{
    pOkButton_ = addButton("OK_Button");
    pCancelButton_ = addButton("Cancel_Button");
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
    addText("List_Box_Static_Text", GuiResourceString(LIST_CAPTION).text().view());
    pListBox_ = std::make_unique<VLGuiListBox>(dialog().itemData("List_Box"), dialog(), scaffold());

    const VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    const string rowEnd = vlGuiReadTextTruncation(dialog(), "List_Box").ending;
    // Both containers grow by one on each call, which keeps row and time point at the same index.
    const auto addRow = [this, &rowEnd](const VLGuiCampaignDescriptor& save) {
        vlGuiAddSavedGameRow(*pListBox_, save, rowEnd.view());
        rowTimePoints_.push_back(save.timePoint());
    };
    if (const VLGuiCampaignDescriptor* pQuickSave = store.quickSaveDescriptor())
        addRow(*pQuickSave);
    for (const auto& entry : store.savedGames())
        addRow(*entry.second);

    // With a quick save in row 0 and two ordinary saves after it there are 3 time points, so row 1
    // is selected; a quick save alone gives 1 and selects row 0.
    if (rowTimePoints_.empty())
        pOkButton_->setDisabled(true);
    else if (rowTimePoints_.size() >= 2 && store.hasQuickSave())
        pListBox_->select(1);
    else
        pListBox_->select(0);

    listenTo(pCancelButton_);
    listenTo(pOkButton_);
}

VLGuiLoadSavedGameMenu::~VLGuiLoadSavedGameMenu()
{
    // The list leaves the scaffold's command group before the base deletes the scaffold.
    pListBox_.reset();
}

void VLGuiLoadSavedGameMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // finish ignores a second call by itself, but chosen_ could still be overwritten without this
    // check.
    if (isFinished())
        return;
    if (pWidget == pCancelButton_)
        finish(CANCELLED);
    else if (pWidget == pOkButton_ && pListBox_->hasSelection() && pListBox_->selectedIndex() < rowTimePoints_.size())
    {
        chosen_ = rowTimePoints_[pListBox_->selectedIndex()];
        finish(LOAD);
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiLoadSavedGameMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiLoadSavedGameMenu");
    return out;
}
