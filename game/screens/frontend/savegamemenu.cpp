/*
 * Lets the player save the running campaign under a typed name, write over a listed save or delete
 * one, all through VLGuiSavedGameStore. fillList() builds the rows and, in step with them,
 * rowTimePoints_, which ties a row's index to its save; later steps look the save up in the store
 * by that time point. Controls report to widgetNotified(), which saves, finishes or asks before
 * deleting, and popupAnswered() carries out the deletion. A successful save or a cancel finishes
 * the screen, while a failed save leaves it open with a message.
 */
#include "game/screens/frontend/savegamemenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/savedgamerow.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "gui/resourcestring.hpp"

namespace
{
constexpr std::uint32_t TITLE = 10130;
constexpr std::uint32_t SAVE_FAILED = 10133;
constexpr std::uint32_t DELETE_QUESTION = 10561;
} // namespace

VLGuiSaveGameMenu::VLGuiSaveGameMenu(VLGuiCampaign& campaign)
    : VLGuiMenuScreen("Save_Game_Menu"), campaign_(campaign)
{
    pSaveButton_ = addButton("Save_Button");
    pDeleteButton_ = addButton("Delete_Button");
    pCancelButton_ = addButton("Cancel_Button");
    listenTo(pCancelButton_);
    listenTo(pDeleteButton_);
    listenTo(pSaveButton_);
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
    addText("Menu_Title_Static_Text", GuiResourceString(TITLE).text().view());

    pEditBox_ = std::make_unique<VLGuiEditBox>(dialog(), dialog().itemData("Edit_Box"), scaffold());
    pListBox_ = std::make_unique<VLGuiListBox>(dialog().itemData("List_Box"), dialog(), scaffold());
    rowEnd_ = vlGuiReadTextTruncation(dialog(), "List_Box").ending;
    pEditBox_->addListener(this);
    pListBox_->addListener(this);
    // Comes after the delete button, both controls and rowEnd_ are set, since it uses them all.
    fillList();
    // The player types a name without first pointing at the box.
    pEditBox_->gainFocus();
}

VLGuiSaveGameMenu::~VLGuiSaveGameMenu()
{
    // The controls leave the scaffold's command group before the base deletes the scaffold.
    pListBox_->removeListener(this);
    pEditBox_->removeListener(this);
    pListBox_.reset();
    pEditBox_.reset();
}

void VLGuiSaveGameMenu::fillList()
{
    pEditBox_->setText("");
    pListBox_->clearSelection();
    while (pListBox_->size() > 0)
        pListBox_->removeItem(pListBox_->size() - 1);
    // Must be emptied and refilled together with the rows, or an index would lead to another save.
    rowTimePoints_.clear();

    const VLGuiCampaignDescriptor& own = campaign_.saveDescriptor();
    bool found = false;
    std::size_t ownRow = 0;
    // The store lists the latest save first, so row 0 is the newest.
    for (const auto& [timePoint, pSave] : VLGuiSavedGameStore::instance().savedGames())
    {
        const std::size_t row = rowTimePoints_.size();
        vlGuiAddSavedGameRow(*pListBox_, *pSave, rowEnd_.view());
        rowTimePoints_.push_back(timePoint);
        if (!found && own.timePoint().isSet() && timePoint == own.timePoint())
        {
            found = true;
            ownRow = row;
        }
    }
    // Preselecting the campaign's own save makes a plain press of Save overwrite it: if it is in
    // the third row, ownRow is 2 and the box holds its name, which save() finds equal.
    if (found)
    {
        pListBox_->select(ownRow);
        pEditBox_->setText(own.name().view());
    }
    pDeleteButton_->setDisabled(!found);
}

void VLGuiSaveGameMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Once the screen has finished, further notifications are dropped, so a save cannot run twice.
    if (checkPopup(pWidget) || isFinished())
        return;
    if (pWidget == pCancelButton_)
        finish(CANCELLED);
    else if (pWidget == pDeleteButton_)
        askQuestion(DELETE_QUESTION);
    else if (pWidget == pSaveButton_ || pWidget == pEditBox_.get())
        save();
    else if (pWidget == pListBox_.get() && pListBox_->hasSelection())
    {
        // Selecting a row copies its name into the box, so saving overwrites that row unless the
        // player then edits the text.
        const std::size_t row = pListBox_->selectedIndex();
        const auto& saves = VLGuiSavedGameStore::instance().savedGames();
        if (row < rowTimePoints_.size())
            if (auto found = saves.find(rowTimePoints_[row]); found != saves.end())
                pEditBox_->setText(found->second->name().view());
        pDeleteButton_->setDisabled(false);
    }
}

void VLGuiSaveGameMenu::save()
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    const string text = pEditBox_->text();
    bool saved = false;
    const VLGuiCampaignDescriptor* pSelected = nullptr;
    if (pListBox_->hasSelection() && pListBox_->selectedIndex() < rowTimePoints_.size())
    {
        const auto found = store.savedGames().find(rowTimePoints_[pListBox_->selectedIndex()]);
        if (found != store.savedGames().end())
            pSelected = found->second.get();
    }
    // Only the selected row can be overwritten: with "Rome" selected, "Rome" overwrites it and
    // "Rome 2" makes a new save. Typing the name of an unselected row also goes to newSave().
    if (pSelected && pSelected->name() == text)
        saved = store.overwriteSave(campaign_, pSelected->timePoint());
    else
        saved = store.newSave(campaign_, text);
    if (saved)
        finish(SAVED);
    else
        tellPlayer(SAVE_FAILED);
}

void VLGuiSaveGameMenu::popupAnswered(int result)
{
    constexpr int YES = 2;
    // The index is checked again before it is used on rowTimePoints_, and any result but YES
    // deletes nothing.
    if (result != YES || !pListBox_->hasSelection() || pListBox_->selectedIndex() >= rowTimePoints_.size())
        return;
    VLGuiSavedGameStore::instance().deleteSave(rowTimePoints_[pListBox_->selectedIndex()]);
    fillList();
}

std::ostream& operator<<(std::ostream& out, const VLGuiSaveGameMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiSaveGameMenu");
    return out;
}
