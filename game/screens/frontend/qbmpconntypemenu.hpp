#pragma once
// VLGuiQBMPConnTypeMenu: the first screen of the multiplayer set-up, on the dialog
// "Quick_Battle_Multiplayer_Connection_Type_Menu": the player's name in "Edit_Box" (from the data
// store) and the network layer's connections in "List_Box", the store's connection selected when
// the list has it, else the first. OK, or Return in the name box, checks that a name is typed
// (else popup 10604) and a connection selected (else 10002), and has the network choose it (else
// 10003); only then the store takes the connection and the name, and the screen finishes with 0.
// Cancel finishes with 1 and stores nothing. The error popups delete themselves when closed and
// have the input while they are up.

#include "game/screens/frontend/menuscreen.hpp"

#include <iosfwd>
#include <memory>

class VLGuiEditBox;
class VLGuiListBox;
class VLGuiMultiplayerDataStore;

class VLGuiQBMPConnTypeMenu : public VLGuiMenuScreen
{
public:
    enum ExitCode
    {
        CHOSEN = 0,
        BACK = 1
    };

    // The store is not owned.
    explicit VLGuiQBMPConnTypeMenu(VLGuiMultiplayerDataStore& store);
    ~VLGuiQBMPConnTypeMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    const VLGuiEditBox& editBox() const { return *pEditBox_; }
    const VLGuiListBox& listBox() const { return *pListBox_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPConnTypeMenu& menu);

private:
    void choose();

    VLGuiMultiplayerDataStore& store_;
    VLGuiAnimatedPushButton* pCancelButton_;
    VLGuiAnimatedPushButton* pOkButton_;
    std::unique_ptr<VLGuiEditBox> pEditBox_;
    std::unique_ptr<VLGuiListBox> pListBox_;
};
