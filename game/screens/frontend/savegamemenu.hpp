#pragma once
// VLGuiSaveGameMenu: the dialog "Save_Game_Menu", where the player saves the campaign it is shown
// for under a name, overwrites a save or deletes one. The list shows the saves of the saved-game store,
// latest first (row k is the k-th save); the quick save and the retry saves are not listed.
//
// Opened, the save the campaign was loaded from or last written to is selected, with its name in
// the edit box; otherwise the edit box is empty, nothing is selected and Delete is disabled. The
// edit box has the keyboard focus, its caret at the end of the text.
// Selecting a row puts its name in the edit box. Save (or Return in the edit box) overwrites the
// selected save when the text is its name exactly, else makes a new save under the text, and
// finishes with 1; a save that fails tells the player (string 10133) and the menu stays. Delete
// asks (string 10561); only Yes deletes the selected save and fills the list again. Cancel
// finishes with 0. A row wider than the list shows cut with the ending of the list's
// "TruncatedStringEnd"; the save keeps its whole name, which the edit box shows.

#include "game/screens/frontend/menuscreen.hpp"

#include "game/screens/core/timepoint.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <vector>

class VLGuiCampaign;
class VLGuiEditBox;
class VLGuiListBox;

class VLGuiSaveGameMenu : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        CANCELLED = 0,
        SAVED = 1
    };

    // The campaign is its context's.
    explicit VLGuiSaveGameMenu(VLGuiCampaign& campaign);
    ~VLGuiSaveGameMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    const VLGuiListBox& listBox() const { return *pListBox_; }
    const VLGuiEditBox& editBox() const { return *pEditBox_; }
    const VLGuiAnimatedPushButton& deleteButton() const { return *pDeleteButton_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSaveGameMenu& menu);

protected:
    void popupAnswered(int result) override;

private:
    void fillList();
    void save();

    VLGuiCampaign& campaign_;
    VLGuiAnimatedPushButton* pSaveButton_;
    VLGuiAnimatedPushButton* pDeleteButton_;
    VLGuiAnimatedPushButton* pCancelButton_;
    std::unique_ptr<VLGuiEditBox> pEditBox_;
    std::unique_ptr<VLGuiListBox> pListBox_;
    // The time point of each row's save, in row order.
    std::vector<VLGuiTimePoint> rowTimePoints_;
    // What ends a row cut to the list's width.
    string rowEnd_;
};
