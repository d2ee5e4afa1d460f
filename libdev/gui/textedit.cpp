/*
 * Keeps a text and a caret index and changes them on key and character events. A key event is
 * turned into a command by the shared "GuiTextEdit" translator, while a character event inserts
 * directly at the caret. Both paths update the state first, then report through the virtual hooks
 * textChanged, caretMoved or enterText. The returned bool says whether the event was taken.
 */
#include "gui/textedit.hpp"

#include "gui/optionalsound.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include "devices/keyevent.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace
{
// The values are the command ids that the translator's bindings yield. They must stay contiguous
// from ENTER to END, because doProcessKeyEvent accepts ids by that range.
enum Command : std::int32_t
{
    ENTER = 1,
    DELETE_BACKWARDS = 2,
    DELETE_FORWARDS = 3,
    LEFT = 4,
    RIGHT = 5,
    HOME = 6,
    END = 7
};
} // namespace

class GuiTextEditImpl
{
public:
    string text;
    // Index of the character after the caret, from 0 to the text's length inclusive. Every change
    // of the text has to keep it in that range.
    std::size_t caret = 0;
    GuiOptionalSound keyStrokeSound;
    GuiOptionalSound enterTextSound;
};

GuiTextEdit::GuiTextEdit(GuiCommandGroup* pGroup) : GuiCursorTarget(pGroup), pImpl_(std::make_unique<GuiTextEditImpl>())
{
}

GuiTextEdit::GuiTextEdit(GuiKeyHandlerNavigator* pNavigator)
    : GuiCursorTarget(pNavigator), pImpl_(std::make_unique<GuiTextEditImpl>())
{
}

// Defined here, where GuiTextEditImpl is complete, as the unique_ptr needs that to delete it.
GuiTextEdit::~GuiTextEdit() = default;

const string& GuiTextEdit::text() const
{
    return pImpl_->text;
}

void GuiTextEdit::setText(std::string_view text)
{
    pImpl_->text = text;
    pImpl_->caret = pImpl_->text.length();
    // Called even when the new text equals the old one.
    textChanged();
}

std::size_t GuiTextEdit::caretPosition() const
{
    return pImpl_->caret;
}

void GuiTextEdit::setCaretPosition(std::size_t position)
{
    // The caret stays within the text.
    position = std::min(position, pImpl_->text.length());
    // Compared after clamping, so asking for 9 in a text of 5 with the caret at 5 calls no hook.
    if (position == pImpl_->caret)
        return;
    pImpl_->caret = position;
    caretMoved();
}

string GuiTextEdit::textBeforeCaret() const
{
    return pImpl_->text.substr(0, pImpl_->caret);
}

string GuiTextEdit::textAfterCaret() const
{
    return pImpl_->text.substr(pImpl_->caret);
}

void GuiTextEdit::setKeyStrokeSound(std::string_view sound)
{
    pImpl_->keyStrokeSound.set(sound);
}

void GuiTextEdit::setEnterTextSound(std::string_view sound)
{
    pImpl_->enterTextSound.set(sound);
}

// Each hook is the last thing a command does: a derived control may delete itself there.
bool GuiTextEdit::doProcessKeyEvent(const DevKeyEvent& event)
{
    std::int32_t command = 0;
    const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("GuiTextEdit");
    if (!pTranslator || !pTranslator->translate(event, &command) || command < ENTER || command > END)
        return false;
    GuiTextEditImpl& impl = *pImpl_;
    if (command == ENTER)
    {
        impl.enterTextSound.play();
        return enterText();
    }
    impl.keyStrokeSound.play();
    const std::size_t length = impl.text.length();
    switch (command)
    {
    case DELETE_BACKWARDS:
        // Nothing to delete, yet the key is taken, unlike LEFT at the same place.
        if (impl.caret == 0)
            return true;
        // With "abc" and the caret at 2, b goes and the caret moves to 1, staying before c.
        impl.text.erase(impl.caret - 1, 1);
        --impl.caret;
        textChanged();
        return true;
    case DELETE_FORWARDS:
        if (impl.caret >= length)
            return true;
        impl.text.erase(impl.caret, 1);
        textChanged();
        return true;
    case LEFT:
        if (impl.caret == 0)
            return false;
        setCaretPosition(impl.caret - 1);
        return true;
    case RIGHT:
        if (impl.caret >= length)
            return false;
        setCaretPosition(impl.caret + 1);
        return true;
    case HOME:
        setCaretPosition(0);
        return true;
    // Only END arrives here, since the range check above let no other id through.
    default:
        setCaretPosition(length);
        return true;
    }
}

bool GuiTextEdit::doProcessCharEvent(const DevCharEvent& event)
{
    // The system's text is 8-bit: read as signed, everything from 128 up is below 32 too.
    const auto character = static_cast<std::int8_t>(static_cast<std::uint8_t>(event.character()));
    // Byte 200 reads as -56 and is dropped like a control character. Returning true still stops
    // the event from travelling on.
    if (character < 32)
        return true;
    GuiTextEditImpl& impl = *pImpl_;
    // Typing b into "ac" with the caret at 1 gives "abc" and caret 2. The sound comes before the
    // hook, after which this object may be gone.
    impl.text.insert(impl.caret, 1, static_cast<char>(character));
    ++impl.caret;
    impl.keyStrokeSound.play();
    textChanged();
    return true;
}

std::ostream& operator<<(std::ostream& out, const GuiTextEdit& edit)
{
    return out << static_cast<const GuiKeyHandler&>(edit) << " text \"" << edit.text().view() << "\" caret "
               << edit.caretPosition();
}
