#pragma once
// GuiTextEdit: a one-line editable text with a caret. While it has the focus it inserts typed
// characters at the caret (any below 32 read as a signed 8-bit value, so control characters and
// every character from 128 up, are taken and dropped) and handles the commands of the "GuiTextEdit"
// translator: 1 enter, 2 delete backwards, 3 delete forwards, 4 left, 5 right, 6 home, 7 end. Left
// and right at the edge of the text are not taken, so they travel on (to the dialog's navigator).
// It draws nothing: derived controls show the text and react to the hooks.

#include "gui/cursortarget.hpp"

#include <iosfwd>

class GuiTextEditImpl;

class GuiTextEdit : public GuiCursorTarget
{
public:
    explicit GuiTextEdit(GuiCommandGroup* pGroup);
    explicit GuiTextEdit(GuiKeyHandlerNavigator* pNavigator);
    ~GuiTextEdit() override;

    string name() const override { return "GuiTextEdit"; }

    const string& text() const;
    // The caret goes to the end; textChanged, not caretMoved.
    void setText(std::string_view text);
    std::size_t caretPosition() const;
    // caretMoved when the position changes; a position beyond the text is its end.
    void setCaretPosition(std::size_t position);
    string textBeforeCaret() const;
    string textAfterCaret() const;

    // Played on typing, deleting and every caret command.
    void setKeyStrokeSound(std::string_view sound);
    void setEnterTextSound(std::string_view sound);

    friend std::ostream& operator<<(std::ostream& out, const GuiTextEdit& edit);

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    bool doProcessCharEvent(const DevCharEvent& event) override;

    virtual void textChanged() {}
    virtual void caretMoved() {}
    // Whether the enter command is taken.
    virtual bool enterText() { return false; }

private:
    std::unique_ptr<GuiTextEditImpl> pImpl_;
};
