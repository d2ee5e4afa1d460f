#pragma once
// VLGuiEditBox: the one-line text entry field of the game's dialogs (player, game and saved-game
// names, network addresses, the chat line). It is the toolkit's text edit on the dialog's
// navigator, showing its text in a clipped view, in a bevelled frame when its item names one,
// and telling its listeners when the player enters the text.
//
// The item's properties: "TextItemTag" names the item that gives the text's font, alignment and
// depth; "FrameItemTag" the item of its bevelled frame, whose placement and size the view takes,
// the text keeping clear of the frame's gutters. Without a frame the view takes the text item's
// placement and its "Width" and "Height" (a text item without them gets a warning and a view of
// size 0). "Key_Stroke_Sound" and "Enter_Text_Sound" are the text edit's sounds, the item's
// gain-focus sound the handler's. The length of the text is not limited.
//
// What it shows: while focused and enabled the text with the caret at its place, otherwise the
// text alone; always as typed, never read as markup. A text narrower than the window stands at
// its aligned place; a wider one scrolls sideways in steps of a quarter of the window's width so
// that the caret stays inside the window, never beyond the text's start. The frame plays
// "On_Disable" while disabled, else "On_Focus" while focused, else "On_Idle".
//
// The pointer entering the box gives it the focus; the left button (command 1 of the translator
// "VLGuiEditBox") puts the caret at the character boundary nearest to the pointer.

#include "game/screens/core/notifyingwidget.hpp"

#include "gui/textedit.hpp"

#include <iosfwd>
#include <memory>

class GuiKeyHandlerNavigator;
class GuiW4dCommandGroup;
class VLGuiClipView;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiEditBoxImpl;
class VLGuiIngameScaffold;
class VLGuiScaffoldRootBase;

class VLGuiEditBox : public GuiTextEdit, public VLGuiNotifyingWidget
{
public:
    // On the scaffold's navigator, picked through its command group.
    VLGuiEditBox(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);
    // The battle screen's form: on the in-game command group's navigator, under the heads-up root,
    // never picked.
    VLGuiEditBox(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, VLGuiIngameScaffold& scaffold);
    // The cursor target, the text, the view and the frame, then the listeners.
    ~VLGuiEditBox() override;

    string name() const override { return "VLGuiEditBox"; }

    VLGuiClipView& clipView() const;
    // The view's width and the text's window become the width; the text scrolls to keep the caret
    // in view.
    void setWidth(double width);

    // Told with the edit box when the player enters the text.
    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiEditBox& editBox);

protected:
    void gainedFocus() override;
    void lostFocus() override;
    void cursorEntered() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;
    void cursorTargetDisabledStateChanged(bool disabled) override;
    void textChanged() override;
    void caretMoved() override;
    bool enterText() override;

private:
    // Picked through the group when there is one.
    VLGuiEditBox(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, GuiKeyHandlerNavigator* pNavigator,
                 const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup* pPickingGroup);

    // The shown text, the scroll line and the scroll.
    void refresh();
    void keepCaretInView();
    void showState();

    std::unique_ptr<VLGuiEditBoxImpl> pImpl_;
};
