// Text edits: SDL text input and editing keys through the application, the commands at the edges of
// the text through the device queue, and characters that are taken but not inserted.

#include "controlsfixture.hpp"

#include "devices/key.hpp"

using guitest::ControlsTest;
using guitest::Edit;
using guitest::FixtureGroup;
using guitest::joined;
using guitest::queueKeyEvent;
using guitest::Strings;

// Checks what an edit does with characters and commands through three traces: the hooks in the
// log, the text with its caret, and the sounds played. An "unhandled" entry means the edit left
// the key to the group and the manager; an empty log with a sound means it took the key and
// nothing changed. One test pushes SDL events in phases, the other puts keys straight into the
// device queue and runs a frame for each.
TEST_F(ControlsTest, TypedTextIsInsertedAtTheCaretAndDeletedByTheEditingKeys)
{
    FixtureGroup group("g");
    Edit edit(&group, "E");
    edit.setKeyStrokeSound("tick");
    pManager->setActiveCommandGroup(&group);
    edit.gainFocus();
    std::vector<std::size_t> sounds;
    // Clearing after counting makes each number the sounds of one phase. It runs at the start of
    // the next phase, and once more after the last.
    auto keepSounds = [&] {
        sounds.push_back(soundLog.sounds.size());
        soundLog.sounds.clear();
    };
    // The key releases are bound to no command: nobody takes them.
    auto unhandled = [](int scanCode) {
        return Strings{"group unhandled " + std::to_string(scanCode), "manager unhandled " + std::to_string(scanCode)};
    };

    const std::vector<Strings> logs = runPhases({
        [&] { pushText("abc"); },
        [&] {
            keepSounds();
            EXPECT_EQ(edit.caretPosition(), 3u);
            // With the caret at 1 in "abc", Backspace removes the a and leaves "bc" at 0, Delete
            // then removes the b, and the final Backspace has nothing before the caret.
            edit.setCaretPosition(1);
            takeLog();
            pushKey(SDL_SCANCODE_BACKSPACE, true);
            pushKey(SDL_SCANCODE_BACKSPACE, false);
        },
        [&] {
            keepSounds();
            EXPECT_EQ(edit.caretPosition(), 0u);
            pushKey(SDL_SCANCODE_DELETE, true);
            pushKey(SDL_SCANCODE_DELETE, false);
        },
        [&] {
            keepSounds();
            pushKey(SDL_SCANCODE_BACKSPACE, true);
            pushKey(SDL_SCANCODE_BACKSPACE, false);
        },
    });
    keepSounds();
    EXPECT_EQ(logs[0], (Strings{"text a", "text ab", "text abc"}));
    EXPECT_EQ(logs[1], joined({"text bc"}, unhandled(DevKey::BACK_SPACE))) << "the backspace character is dropped";
    EXPECT_EQ(logs[2], joined({"text c"}, unhandled(DevKey::KEY_DELETE)));
    EXPECT_EQ(logs[3], unhandled(DevKey::BACK_SPACE)) << "nothing to delete: taken, no hook";
    // Three typed characters give three sounds, then each editing key gives one, even the
    // Backspace that deletes nothing.
    EXPECT_EQ(sounds, (std::vector<std::size_t>{3, 1, 1, 1}));
    EXPECT_EQ(edit.text(), "c");
    EXPECT_EQ(edit.caretPosition(), 0u);
}

TEST_F(ControlsTest, CaretCommandsAtTheEdgesOfTheText)
{
    FixtureGroup group("g");
    Edit edit(&group, "E");
    edit.setKeyStrokeSound("tick");
    pManager->setActiveCommandGroup(&group);
    edit.gainFocus();
    edit.setText("abc");
    EXPECT_EQ(takeLog(), (Strings{"activated g", "gained E", "text abc"})) << "setText moves the caret silently";
    EXPECT_EQ(edit.caretPosition(), 3u);
    EXPECT_EQ(edit.textBeforeCaret(), "abc");

    // The caret before the key, the key, the expected log and the caret afterwards.
    struct Case
    {
        std::size_t caret;
        int key;
        Strings log;
        std::size_t caretAfter;
    };
    const std::string left = std::to_string(DevKey::LEFT_ARROW);
    const std::string right = std::to_string(DevKey::RIGHT_ARROW);
    // The arrows differ from Home and End at the edges: an arrow that can't move is left to
    // others, which lets a navigator's key link carry the focus on, while Home at 0 and End at 3
    // are taken without a hook.
    const Case cases[] = {
        {0, DevKey::LEFT_ARROW, {"group unhandled " + left, "manager unhandled " + left}, 0},
        {3, DevKey::RIGHT_ARROW, {"group unhandled " + right, "manager unhandled " + right}, 3},
        {1, DevKey::LEFT_ARROW, {"caret 0"}, 0},
        {1, DevKey::RIGHT_ARROW, {"caret 2"}, 2},
        {0, DevKey::HOME, {}, 0},
        {2, DevKey::HOME, {"caret 0"}, 0},
        {3, DevKey::END, {}, 3},
        {1, DevKey::END, {"caret 3"}, 3},
    };
    for (const Case& c : cases)
    {
        // Placed before the log and the sounds are emptied, so that only the key's own effects are
        // compared.
        edit.setCaretPosition(c.caret);
        takeLog();
        soundLog.sounds.clear();
        queueKeyEvent(c.key, true);
        frame();
        EXPECT_EQ(takeLog(), c.log) << "key " << c.key << " at " << c.caret;
        EXPECT_EQ(edit.caretPosition(), c.caretAfter) << "key " << c.key << " at " << c.caret;
        // The sound doesn't depend on the caret moving or on the key being taken.
        EXPECT_EQ(soundLog.sounds, Strings{"tick"}) << "key " << c.key << " at " << c.caret;
    }
    edit.setCaretPosition(1);
    EXPECT_EQ(edit.textBeforeCaret(), "a");
    EXPECT_EQ(edit.textAfterCaret(), "bc");
    // Position 10 is cut to 3, the length of "abc".
    edit.setCaretPosition(10);
    EXPECT_EQ(edit.caretPosition(), 3u) << "the caret stays within the text";

    // Control characters, and everything from 128 up, are taken and dropped.
    takeLog();
    soundLog.sounds.clear();
    // The characters go directly to the group, whose result tells that the focused edit took them
    // although the text stays as it was.
    for (int character : {9, 13, 27, 128, 200, 255})
        EXPECT_TRUE(group.processCharEvent(DevCharEvent(character))) << character;
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(soundLog.sounds.empty());
    EXPECT_EQ(edit.text(), "abc");

    // Enter plays its sound; enterText decides whether it is taken.
    edit.setEnterTextSound("enter");
    queueKeyEvent(DevKey::ENTER, true);
    frame();
    // Only the press is queued, so these entries show that the press itself was passed on.
    EXPECT_EQ(takeLog(), (Strings{"group unhandled 28", "manager unhandled 28"}));
    // The Enter sound replaces the key stroke sound, which is still set to "tick".
    EXPECT_EQ(soundLog.sounds, Strings{"enter"});
}
