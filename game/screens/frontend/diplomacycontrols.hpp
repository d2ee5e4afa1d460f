#pragma once
// VLGuiDiplomacyControls: one row of the diplomacy screen, for row index 0 to 6, on the items of
// "Diplomacy_Setup_Screen" named "Row_<index>_" and a suffix: the player's portrait and race ring,
// his name in a bevelled frame, four disposition buttons (party member 3, ally 2, neutral 1,
// enemy 0) in one group and the receive-chat button in a group of its own that lets a click
// deselect. The row is a compound key handler on the scaffold's navigator: commands 101 and 102 of
// "DiplomacyControls" move the disposition selection round the four buttons (101 enemy, neutral,
// ally, party member and back; 102 the other way); nothing moves while none is selected.
//
// The button of the other player's disposition towards the local race is ghosted; a value outside
// 0 to 3 ghosts none. Cleared (the player left), the row shows string 10308 and loses its buttons
// for good: it is empty.
//
// The rows' labels are cut to the width and ending of the item "Wizard_Name_Truncation", read
// once by the first row built; a missing or unreadable width cuts nothing.

#include "game/screens/frontend/diplomacyentry.hpp"

#include "gui/compoundkeyhandler.hpp"

#include "containers/string.hpp"

#include <array>
#include <memory>

class VLGuiChatRadioButton;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiDispositionRadioButton;
class VLGuiPortraitModel;
class VLGuiRadioButtonGroup;
class VLGuiRingModel;

class VLGuiDiplomacyControls : public GuiCompoundKeyHandler
{
public:
    static constexpr int nDispositions = 4;

    VLGuiDiplomacyControls(int index, const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold);
    ~VLGuiDiplomacyControls() override;
    VLGuiDiplomacyControls(const VLGuiDiplomacyControls&) = delete;
    VLGuiDiplomacyControls& operator=(const VLGuiDiplomacyControls&) = delete;

    string name() const override { return "VLGuiDiplomacyControls"; }

    void setEntry(const VLGuiDiplomacyEntry& entry);
    // The entry with the buttons read back: the selected disposition (unchanged while none is
    // selected) and whether the receive-chat button is selected.
    VLGuiDiplomacyEntry entry();
    void showTheirDisposition(std::int32_t disposition);
    void clear();
    bool isEmpty() const { return empty_; }

    // Null once cleared; by value 0 (enemy) to 3 (party member).
    VLGuiDispositionRadioButton* dispositionButton(std::int32_t disposition) const;
    VLGuiChatRadioButton* chatButton() const { return pChatButton_.get(); }
    // -1 while none is selected.
    std::int32_t selectedDisposition() const;
    const string& labelText() const { return label_; }

    // The width the labels are cut to; 0 is no limit.
    static double labelWidthLimit();

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override;

private:
    void selectDisposition(std::int32_t disposition);

    VLGuiDialogScaffold& scaffold_;
    std::unique_ptr<VLGuiPortraitModel> pPortrait_;
    std::unique_ptr<VLGuiRingModel> pRing_;
    VLGuiDialogText* pLabel_ = nullptr;
    string label_;
    std::unique_ptr<VLGuiRadioButtonGroup> pDispositionGroup_;
    std::unique_ptr<VLGuiRadioButtonGroup> pChatGroup_;
    // Children of the row, by disposition value.
    std::array<VLGuiDispositionRadioButton*, nDispositions> buttons_{};
    std::unique_ptr<VLGuiChatRadioButton> pChatButton_;
    VLGuiDiplomacyEntry entry_;
    bool hasEntry_ = false;
    bool empty_ = false;
};
