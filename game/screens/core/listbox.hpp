#pragma once
// VLGuiListBox: a scrolling list of text entries in a bevelled frame, of which the player selects
// one with the pointer or the keys. Its item names the frame's item ("Frame_Data"), the entries'
// text item ("Text_Data": font, alignment, depth, "Font_Cursor_Over", "Font_Selected"), optionally
// a nudge slider's item that scrolls the list ("Slider_Data", made inside the list box), the
// slider's value while every entry fits ("No_Scroll_Slider_Value", held within 0 and 1; default 0)
// and the sound of selection moves and clicks ("Selection_Sound").
//
// The entries stand one under the other in a view clipped to the frame, at the left edge, the
// middle or the right edge of the frame's inner area as the text item is aligned. When they do not
// fit, the slider scrolls them from the first at the top (0) to the last at the bottom (1), by one
// average entry a nudge and one inner height a page; selecting an entry scrolls just far enough to
// show it whole, the slider following without telling its listeners.
//
// Keys (translator "VLGuiListBox"): 1 previous, 2 next, 3 page up, 4 page down, 5 first, 6 last;
// each plays the selection sound and is taken, also on an empty list. While the entries are
// disabled the keys go to the slider instead. The frame plays On_Disable while the list box is
// disabled as a control, else On_Focus while focused, else On_Idle. The listeners hear of every
// change of the selection.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "gui/compoundkeyhandler.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiBevelledFrame;
class VLGuiClipView;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiListBoxImpl;
class VLGuiNudgeSlider;

class VLGuiListBox : public GuiCompoundKeyHandler, public VLGuiNotifyingWidget, public VLGuiWidgetListener
{
public:
    // On the scaffold's navigator.
    VLGuiListBox(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold);
    // Stops listening, deletes the entries and the slider, then the view and the frame.
    ~VLGuiListBox() override;

    string name() const override { return "VLGuiListBox"; }

    std::size_t size() const;
    // Before the entry at the position (the size appends); returns the position.
    std::size_t addItem(std::size_t position, std::string_view text);
    // Positions below the size.
    void removeItem(std::size_t position);
    // The entry's text as given.
    const string& itemText(std::size_t position) const;
    void setItemText(std::size_t position, std::string_view text);
    // The width between the frame's gutters, which the entries have.
    float innerWidth() const;
    // An entry wider than that shows cut, in its font, to the longest beginning that fits with the
    // ending after it; its text stays as given.
    void fitItemText(std::size_t position, std::string_view ending);
    // The entry's text as it shows.
    const string& shownItemText(std::size_t position) const;
    // Selects the entry unless it is selected, then scrolls it into view.
    void select(std::size_t position);
    bool hasSelection() const;
    void clearSelection();
    // The size when nothing is selected.
    std::size_t selectedIndex() const;

    // The entries' disabled state: the list box keeps its focus and its slider, whose keys it
    // then takes. Entries added meanwhile are disabled.
    void setDisabled(bool disabled);
    bool isDisabled() const;

    VLGuiBevelledFrame& frame() const;
    VLGuiClipView& clipView() const;
    // Null without a slider.
    VLGuiNudgeSlider* slider() const;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    // The entries' group changed its selection.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiListBox& listBox);

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    void compoundDisabledStateChanged(bool disabled) override;
    void compoundGainedFocus() override;
    void compoundLostFocus() override;

private:
    void updateState();
    void pageDown();

    std::unique_ptr<VLGuiListBoxImpl> pImpl_;
};
