#pragma once
// VLGuiListBoxItem: one entry of a list box, a radio button of the list box's group showing its
// text in the list's view, in the text item's font and alignment. The text's font tells its state:
// "Font_Selected" while pressed, else "Font_Cursor_Over" while the pointer is on it, else
// "Font_Selected" while selected, else the text item's font (a text item without one of the two
// keeps its own font for it). The pointer entering the entry gives the list box the focus;
// "Cursor_Enter_Sound" of the text item sounds then, the list box's selection sound on a click.
//
// The view's clipping holds for the pointer too: an entry scrolled out of it is not picked.

#include "gui/radiobutton.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class GuiW4dCommandGroup;
class GuiW4dCursorTarget;
class MexPoint2d;
class VLGuiClipView;
class VLGuiDialogItemData;
class VLGuiDialogText;

class VLGuiListBoxItem : public GuiRadioButton
{
public:
    // In the view's content, a part of the list box, picked through the command group.
    VLGuiListBoxItem(const VLGuiDialogItemData& textItem, const VLGuiClipView& view, GuiW4dCommandGroup& commandGroup,
                     GuiRadioButtonGroup* pGroup, GuiCompoundKeyHandler* pListBox, std::string_view text,
                     std::string_view selectionSound);
    // The picking, then the text.
    ~VLGuiListBoxItem() override;

    string name() const override { return "VLGuiListBoxItem"; }

    // Of the text as laid out.
    double width() const;
    double height() const;
    // The text as given; the shown one is the same unless setShownText changed it.
    const string& text() const;
    void setText(std::string_view text);
    const string& shownText() const;
    void setShownText(std::string_view text);

    // The text's origin at the point and depth of the view's content.
    void place(const MexPoint2d& point, float depth);
    // The text's origin in the view's content.
    MexPoint2d position() const;

    VLGuiDialogText& textEntity() const { return *pText_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiListBoxItem& item);

protected:
    void pressed() override;
    void released() override;
    void buttonCursorEntered() override;
    void buttonCursorLeft() override;
    void radioSelected() override;
    void radioDeselected() override;

private:
    void refreshFont();

    const VLGuiClipView* pView_;
    std::unique_ptr<VLGuiDialogText> pText_;
    string text_;
    std::unique_ptr<GuiW4dCursorTarget> pCursorTarget_;
    string normalFont_;
    string cursorOverFont_;
    string selectedFont_;
    const string* pShownFont_ = nullptr;
    bool cursorOver_ = false;
};
