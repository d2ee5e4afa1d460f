#pragma once
// VLGuiLoadSavedGameMenu: the dialog "Load_Saved_Game_Menu", which lists the quick save (first,
// when there is one) and the saves of the saved-game store, latest first, and lets the player
// choose one. With no rows OK is disabled; with one row it is selected; with more, row 1 when the
// first is the quick save (the latest ordinary save), else row 0. OK with a row selected chooses
// that row's save and finishes with 1 (with none it does nothing); Cancel finishes with 0.
// A row wider than the list shows cut with the ending of the list's "TruncatedStringEnd".

#include "game/screens/frontend/menuscreen.hpp"

#include "game/screens/core/timepoint.hpp"

#include <iosfwd>
#include <memory>
#include <vector>

class VLGuiListBox;

class VLGuiLoadSavedGameMenu : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        CANCELLED = 0,
        LOAD = 1
    };

    VLGuiLoadSavedGameMenu();
    ~VLGuiLoadSavedGameMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // Unset until OK chose a save.
    const VLGuiTimePoint& chosenTimePoint() const { return chosen_; }

    const VLGuiListBox& listBox() const { return *pListBox_; }
    const VLGuiAnimatedPushButton& okButton() const { return *pOkButton_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiLoadSavedGameMenu& menu);

private:
    VLGuiAnimatedPushButton* pOkButton_;
    VLGuiAnimatedPushButton* pCancelButton_;
    std::unique_ptr<VLGuiListBox> pListBox_;
    std::vector<VLGuiTimePoint> rowTimePoints_;
    VLGuiTimePoint chosen_;
};
