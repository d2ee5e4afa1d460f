// Keyboard translation: translator files of the test's folder and the demo's "vl2.tra", matching
// against modifiers, ignore keys and the keyboard's state, and files cut short.

#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include "base/tests/capturedwarnings.hpp"
#include "base/tests/recordingreporter.hpp"
#include "devices/eventsource.hpp"
#include "devices/key.hpp"
#include "devices/keyboard.hpp"
#include "devices/keyevent.hpp"
#include "devices/tests/windowevents.hpp"
#include "system/metafile.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Action = DevButtonEvent::Action;
constexpr Action PRESS = DevButtonEvent::PRESS;
constexpr Action RELEASE = DevButtonEvent::RELEASE;

// The command id of the event, or -2 when the translator does not translate it.
std::int32_t commandOf(const GuiTranslator& translator, const DevKeyEvent& event)
{
    // The sentinel is -2 because -1 is a real answer here: a binding without a command id
    // translates to -1. Whatever translate may have left in id, a false return yields -2, so the
    // tests can tell "no match" from "matched without an id".
    std::int32_t id = -2;
    return translator.translate(event, &id) ? id : -2;
}

std::string binding(const std::string& body)
{
    return "    label\n    {\n" + body + "    }\n";
}

// The keyboard and the packed-file switch are shared by the whole process, so the fixture puts
// both into a known state before each test instead of trusting what an earlier one left.
class Translators : public testing::Test
{
protected:
    void SetUp() override
    {
        // With the packed archive off, names such as test.tra are looked up as plain files, which
        // is where read() has just written them.
        SysMetaFile::setUseMetaFile(false);
        DevKeyboard::instance().clear();
    }
    // A test may end with a key still down, as the NotKey test does with the left Control key;
    // clearing here keeps that from reaching later tests.
    void TearDown() override { DevKeyboard::instance().clear(); }

    // The manager of a file written with the given contents.
    static std::unique_ptr<GuiTranslatorManager> read(const std::string& contents)
    {
        // Each call overwrites the same file, so a test with several cases must build its manager
        // right after writing. The relative name is also the one the expected warnings start with.
        testsupport::writeFile("test.tra", contents);
        return std::make_unique<GuiTranslatorManager>(SysPathName("test.tra"));
    }
};
} // namespace

TEST_F(Translators, AnAdditionalKeyMustBeHeldAndOtherModifiersOnlyWhenIgnored)
{
    // Three translators listen for the same main key and differ only in their modifier rules. The
    // third is written with keywords and key names in other cases and has two IgnoreKey lines,
    // which add up rather than replace each other.
    const auto pManager = read("Shifted\n{\n" +
                               binding("        MainKey: KEY_A\n        UniqueCommandId: 7\n"
                                       "        AdditionalKey: LEFT_SHIFT\n") +
                               "}\nShiftedIgnoringControl\n{\n" +
                               binding("        MainKey: KEY_A\n        UniqueCommandId: 8\n"
                                       "        AdditionalKey: left_shift\n        IgnoreKey: LEFT_CONTROL\n") +
                               "}\nEitherShift\n{\n" +
                               binding("        mainkey: key_a\n        uniquecommandid: 9\n"
                                       "        IGNOREKEY: LEFT_SHIFT\n        IgnoreKey: RIGHT_SHIFT\n") +
                               "}\n");
    const GuiTranslator& shifted = *pManager->translator("Shifted");
    const GuiTranslator& ignoring = *pManager->translator("ShiftedIgnoringControl");
    const GuiTranslator& either = *pManager->translator("EitherShift");
    struct Case
    {
        DevKeyEvent event;
        std::int32_t shifted, ignoring, either;
    };
    // In these rows 42 is the left Shift, 54 the right Shift and 29 the left Control. The first
    // press with 42 and 29 gives -2, 8, -2: Control is an extra key for the first and third
    // translators, while the second ignores it. The next row swaps the two modifiers and expects
    // the same. With no modifier only the third matches, so an ignored key is optional, whereas an
    // additional key is required.
    const Case cases[] = {
        {DevKeyEvent(DevKey::KEY_A, PRESS, true, 42), 7, 8, 9},
        {DevKeyEvent(DevKey::KEY_A, PRESS, true, 54), -2, -2, 9},
        {DevKeyEvent(DevKey::KEY_A, PRESS, true, 42, 29), -2, 8, -2},
        {DevKeyEvent(DevKey::KEY_A, PRESS, true, 29, 42), -2, 8, -2},
        {DevKeyEvent(DevKey::KEY_A, PRESS, true), -2, -2, 9},
        {DevKeyEvent(DevKey::KEY_A, PRESS, true, 42, 54), -2, -2, 9},
        {DevKeyEvent(DevKey::KEY_A, PRESS, false, 42), -2, -2, -2},
        {DevKeyEvent(DevKey::KEY_A, RELEASE, true, 42), -2, -2, -2},
        {DevKeyEvent(DevKey::KEY_B, PRESS, true, 42), -2, -2, -2},
    };
    // The event is streamed into the message because the rows have no names; a failure then shows
    // which key and modifiers it was about.
    for (const Case& c : cases)
    {
        EXPECT_EQ(commandOf(shifted, c.event), c.shifted) << c.event;
        EXPECT_EQ(commandOf(ignoring, c.event), c.ignoring) << c.event;
        EXPECT_EQ(commandOf(either, c.event), c.either) << c.event;
    }
}

TEST_F(Translators, KeywordValuesAndTheirDefaults)
{
    // Each binding leaves something out or gets something wrong, and none is thrown away for it:
    // all seven are counted below. SPACE has only its main key; the last has an unknown key, an id
    // that is no number and an unknown keyword.
    const auto pManager = read("Words\n{\n" +
                               binding("        MainKey: SPACE\n") +
                               binding("        MainKey: KEY_R\n        UniqueCommandId: 2\n        Position: RELEASED\n") +
                               binding("        MainKey: KEY_Q\n        UniqueCommandId: 6\n        Position: RELEASED\n"
                                       "        PreviousPosition: PRESSED\n") +
                               binding("        MainKey: KEY_H\n        UniqueCommandId: 3\n        PreviousPosition: PRESSED\n") +
                               binding("        MainKey: LEFT_MOUSE\n        UniqueCommandId: 4\n"
                                       "        Position: DoubleClicked\n") +
                               binding("        MainKey: KEY_P\n        UniqueCommandId: 5\n        Position: sideways\n") +
                               binding("        MainKey: NO_SUCH_KEY\n        UniqueCommandId: x12\n"
                                       "        Colour: red\n") +
                               "}\n");
    const GuiTranslator& words = *pManager->translator("words");
    EXPECT_EQ(words.nBindings(), 7u);
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::SPACE, PRESS, true)), -1) << "no command id";
    // A release's previous position is RELEASED, whether the key event came from a key that was
    // down (as the window's do) or not.
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_R, RELEASE, false)), 2);
    // The same release is tried with both values of the flag, and both match, so a binding for a
    // release need not state a previous position.
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_R, RELEASE, true)), 2);
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_R, RELEASE, false, 42)), -2) << "Shift is not ignored";
    // This binding asks for a release whose previous position is PRESSED. As releases report
    // RELEASED there, neither value of the flag can make it match.
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_Q, RELEASE, false)), -2) << "no release was pressed before";
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_Q, RELEASE, true)), -2);
    // For a press the flag does matter: false marks an auto-repeat, whose previous position is
    // PRESSED, and true a first press. The SPACE binding above gave no previous position and
    // matched a first press.
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_H, PRESS, false)), 3) << "auto-repeats";
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_H, PRESS, true)), -2) << "not the first press";
    // A double click is a position of its own, next to pressed and released, and mouse buttons go
    // through the same key events as keys.
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::LEFT_MOUSE, DevButtonEvent::DOUBLE_CLICK, true)), 4);
    EXPECT_EQ(commandOf(words, DevKeyEvent(DevKey::KEY_P, PRESS, true)), 5) << "an unknown position is PRESSED";
    EXPECT_EQ(commandOf(words, DevKeyEvent(0, PRESS, true)), 0) << "unknown key 0, a value that is no number 0";
}

TEST_F(Translators, ARepeatedEventKeepsItsPlaceAndARepeatedNameItsLastBlock)
{
    // The first and third bindings describe the same event, so the third overwrites the command of
    // the first and no third entry is made. Ids 10, 11 and 12 thus leave two bindings: 12 in
    // front, 11 behind it.
    const auto pManager = read("Twice\n{\n" +
                               binding("        MainKey: KEY_D\n        UniqueCommandId: 10\n        IgnoreKey: LEFT_SHIFT\n") +
                               binding("        MainKey: KEY_D\n        UniqueCommandId: 11\n        AdditionalKey: LEFT_SHIFT\n") +
                               binding("        MainKey: KEY_D\n        UniqueCommandId: 12\n        IgnoreKey: LEFT_SHIFT\n") +
                               "}\nAgain\n{\n" + binding("        MainKey: KEY_1\n        UniqueCommandId: 1\n") +
                               "}\nAGAIN\n{\n" + binding("        MainKey: KEY_2\n        UniqueCommandId: 2\n") + "}\n");
    const GuiTranslator& twice = *pManager->translator("twice");
    EXPECT_EQ(twice.nBindings(), 2u);
    EXPECT_EQ(commandOf(twice, DevKeyEvent(DevKey::KEY_D, PRESS, true)), 12);
    // The first match wins. Binding 12 ignores the left Shift and stands first, so it answers
    // before 11, which requires that key. Had the repeat been appended at the end, 11 would have
    // answered.
    EXPECT_EQ(commandOf(twice, DevKeyEvent(DevKey::KEY_D, PRESS, true, 42)), 12)
        << "the later binding took the first place, ahead of the Shift binding";

    // Names are compared without regard to case, so "Again" and "AGAIN" are one translator. The
    // later block replaces the earlier one and does not merge with it, which is why KEY_1 no
    // longer translates.
    const GuiTranslator& again = *pManager->translator("Again");
    EXPECT_EQ(again.nBindings(), 1u);
    EXPECT_EQ(commandOf(again, DevKeyEvent(DevKey::KEY_1, PRESS, true)), -2);
    EXPECT_EQ(commandOf(again, DevKeyEvent(DevKey::KEY_2, PRESS, true)), 2);
    EXPECT_EQ(pManager->nTranslators(), 2u);
}

TEST_F(Translators, ANotKeyHeldOnTheKeyboardPassesTheBindingOver)
{
    // Both bindings can match the left Control with KEY_S. The first ignores it as a modifier but
    // is barred while the key is down on the keyboard; the second requires it as a modifier.
    const auto pManager = read("Keys\n{\n" +
                               binding("        MainKey: KEY_S\n        UniqueCommandId: 1\n        NotKey: LEFT_CONTROL\n"
                                       "        IgnoreKey: LEFT_CONTROL\n") +
                               binding("        MainKey: KEY_S\n        UniqueCommandId: 2\n        AdditionalKey: LEFT_CONTROL\n") +
                               "}\n");
    const GuiTranslator& keys = *pManager->translator("keys");
    // The event carries Control, yet the keyboard was cleared in SetUp, so NotKey finds nothing
    // held and the first binding answers.
    EXPECT_EQ(commandOf(keys, DevKeyEvent(DevKey::KEY_S, PRESS, true, 29)), 1) << "the event's modifiers do not count";
    DevKeyboard::instance().keyDown(DevKey::LEFT_CONTROL);
    // Now the keyboard holds Control: the first binding is passed over and the search goes on to
    // the second, whose additional key the event supplies.
    EXPECT_EQ(commandOf(keys, DevKeyEvent(DevKey::KEY_S, PRESS, true, 29)), 2);
    // Here the two sources disagree. The held key bars the first binding, and the event without a
    // modifier fails the second, so nothing matches.
    EXPECT_EQ(commandOf(keys, DevKeyEvent(DevKey::KEY_S, PRESS, true)), -2);
}

TEST_F(Translators, NamesWhateverTheirCaseAndUnknownNamesGiveNone)
{
    const auto pManager = read("GlobalCommands\n{\n" + binding("        MainKey: F1\n        UniqueCommandId: 7\n") + "}\n");
    EXPECT_NE(pManager->translator("globalcommands"), nullptr);
    // Equal pointers show that both spellings reach the same object and not two copies.
    EXPECT_EQ(pManager->translator("GLOBALCOMMANDS"), pManager->translator("GlobalCommands"));
    EXPECT_EQ(pManager->translator("MenuShortcuts"), nullptr);
    // A file that does not exist yields a usable manager without translators rather than an
    // exception.
    EXPECT_EQ(GuiTranslatorManager(SysPathName("missing.tra")).nTranslators(), 0u);
}

TEST_F(Translators, AFileCutShortKeepsItsFinishedBindings)
{
    struct Case
    {
        const char* name;
        std::string contents;
        std::size_t nBindings;
        std::string warnings;
    };
    const std::string first = "Cut\n{\n" + binding("        MainKey: KEY_1\n        UniqueCommandId: 1\n");
    // In the first two cases the translator's block lacks its end as well, but only the binding is
    // reported. A cut translator is reported at the line of its name, and is still registered,
    // even with no binding at all.
    const Case cases[] = {
        {"inside a binding", first + "    second\n    {\n        MainKey: KEY_2\n        UniqueCommandId: 2\n", 1,
         "test.tra line 8: the binding is cut off by the end of the file and is dropped\n"},
        {"after a label", first + "    second\n", 1,
         "test.tra line 8: the binding is cut off by the end of the file and is dropped\n"},
        {"before the block's end", first, 1, "test.tra line 1: translator \"cut\" is cut off by the end of the file\n"},
        {"after the name", "Cut\n", 0, "test.tra line 1: translator \"cut\" is cut off by the end of the file\n"},
    };
    for (const Case& c : cases)
    {
        // The capture starts before the file is read, and anew for each case, so that the count of
        // one warning belongs to this case alone.
        CapturedWarnings warnings;
        const auto pManager = read(c.contents);
        const GuiTranslator* pCut = pManager->translator("cut");
        // An assertion and not an expectation, because the lines below dereference the pointer.
        ASSERT_NE(pCut, nullptr) << c.name;
        EXPECT_EQ(pCut->nBindings(), c.nBindings) << c.name;
        EXPECT_EQ(warnings.text(), c.warnings) << c.name;
        EXPECT_EQ(warnings.count(), 1u) << c.name;
        EXPECT_EQ(commandOf(*pCut, DevKeyEvent(DevKey::KEY_1, PRESS, true)), c.nBindings ? 1 : -2) << c.name;
    }
}

TEST_F(Translators, AKeywordWithoutItsValueIsDroppedWithItsLine)
{
    CapturedWarnings warnings;
    // In the first binding the empty main key is dropped and the next line sets KEY_3; the empty
    // command id leaves the default of -1. Warnings name the keyword in lower case, however the
    // file spells it.
    const auto pManager = read("Bare\n{\n" +
                               binding("        MainKey:\n        MainKey: KEY_3\n        UniqueCommandId:\n") +
                               binding("        MainKey: KEY_4\n        UniqueCommandId: 4\n") + "}\n");
    EXPECT_EQ(warnings.text(), "test.tra line 5: \"mainkey:\" has no value; the line is dropped\n"
                               "test.tra line 7: \"uniquecommandid:\" has no value; the line is dropped\n");
    const GuiTranslator& bare = *pManager->translator("bare");
    EXPECT_EQ(bare.nBindings(), 2u);
    EXPECT_EQ(commandOf(bare, DevKeyEvent(DevKey::KEY_3, PRESS, true)), -1) << "the binding stays without them";
    EXPECT_EQ(commandOf(bare, DevKeyEvent(DevKey::KEY_4, PRESS, true)), 4);
}

TEST_F(Translators, TheDemoFileIsReadThroughThePackedArchive)
{
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    // The name, the mode and then the switch are set before the manager is built, because its
    // constructor reads the file.
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    CapturedWarnings warnings;
    const GuiTranslatorManager manager(SysPathName("vl2.tra"));
    // The archive is needed only during construction. Switching it off at once restores the state
    // the other tests expect, and the lookups below work on what was already read.
    SysMetaFile::setUseMetaFile(false);
    EXPECT_EQ(warnings.count(), 0u) << warnings.text();
    for (const char* name : {"GuiButton", "GuiPushButton", "GuiTextEdit", "GuiKeyHandlerNavigator"})
        EXPECT_NE(manager.translator(name), nullptr) << name;
    EXPECT_EQ(manager.translator("GuiButton")->nBindings(), 6u);
    EXPECT_EQ(commandOf(*manager.translator("GuiKeyHandlerNavigator"), DevKeyEvent(DevKey::TAB, PRESS, true, 54)), 2);
    // Control does not stop command 1, while the right Shift in the line above selects command 2.
    EXPECT_EQ(commandOf(*manager.translator("GuiKeyHandlerNavigator"), DevKeyEvent(DevKey::TAB, PRESS, true, 29)), 1);
}

TEST_F(Translators, TheManagerReadsTheNamedFileOnceOnFirstUse)
{
    testsupport::writeFile("vl2.tra", "Named\n{\n" + binding("        MainKey: KEY_N\n        UniqueCommandId: 3\n") + "}\n");
    testsupport::writeFile("keyboard.tra", "Default\n{\n}\n");
    // The name must be set before the first call of instance() in the process, since that call
    // reads the file and later ones do not. The test therefore needs a process in which nothing
    // has asked for the manager yet.
    setTranslatorFileName("vl2.tra");
    RecordingReporter reporter;
    // The reporter is installed just for the first instance() call and taken out again before the
    // local object ends, so no pointer to it stays behind.
    setCurrentProgressReporter(&reporter);
    GuiTranslatorManager& manager = GuiTranslatorManager::instance();
    clearCurrentProgressReporter();
    EXPECT_EQ(&manager, &GuiTranslatorManager::instance());
    ASSERT_FALSE(reporter.texts.empty());
    EXPECT_EQ(reporter.texts.front(), "0 Read keyboard translator file");
    EXPECT_NE(manager.translator("named"), nullptr);
    // The translator in keyboard.tra exists so that its absence proves which file was read, here
    // and after the name is changed.
    EXPECT_EQ(manager.translator("default"), nullptr);
    setTranslatorFileName("keyboard.tra");
    EXPECT_EQ(GuiTranslatorManager::instance().translator("default"), nullptr) << "read once";
}

TEST_F(Translators, KeysFromTheWindowTranslateThroughTheDemoFile)
{
    // Without an overwrite option copy_file throws when the target exists, so the test must start
    // in a folder that has no vl2.tra.
    std::filesystem::copy_file(testsupport::demoDir() / "vl2.tra", "vl2.tra");
    testsupport::writeFile("test.tra", "Guarded\n{\n" +
                                           binding("        MainKey: SPACE\n        UniqueCommandId: 1\n"
                                                   "        NotKey: LEFT_CONTROL\n        IgnoreKey: LEFT_CONTROL\n") +
                                           binding("        MainKey: SPACE\n        UniqueCommandId: 2\n"
                                                   "        AdditionalKey: LEFT_CONTROL\n") +
                                           "}\n");
    setTranslatorFileName("vl2.tra");
    const GuiTranslator* pButton = GuiTranslatorManager::instance().translator("GuiButton");
    ASSERT_NE(pButton, nullptr);
    // This manager is separate from the shared one, so the guarded bindings can be tried without
    // touching the demo's translators.
    const GuiTranslatorManager guarded(SysPathName("test.tra"));

    const devtest::HiddenWindow hidden;
    ASSERT_TRUE(hidden.made()) << hidden.reason();
    const platform::window::Window& window = hidden.window();
    // Each key is pushed to SDL and delivered at once, so its event is already waiting in the
    // event source when translated() runs.
    auto pushKey = [&](SDL_Scancode scancode, bool down, bool repeat = false) {
        devtest::pushKey(window, scancode, down, repeat);
        devtest::deliverWindowInput();
    };
    // Every key event adds an entry, with -2 for one that does not translate. A surplus event
    // therefore shows up as a longer list. The translator must be set before anything is
    // dispatched.
    struct Translated : DevEventHandler
    {
        const GuiTranslator* pTranslator = nullptr;
        std::vector<std::int32_t> ids;
        void processKeyEvent(const DevKeyEvent& event) override { ids.push_back(commandOf(*pTranslator, event)); }
        void processCharEvent(const DevCharEvent&) override {}
    };
    // Empties the event source and returns the ids in the order of the events, so each check below
    // covers just the keys pushed since the last one.
    auto translated = [](const GuiTranslator* pTranslator) {
        Translated handler;
        handler.pTranslator = pTranslator;
        while (!DevEventSource::instance().isEmpty())
            DevEventSource::instance().dispatchNext(&handler);
        return handler.ids;
    };

    pushKey(SDL_SCANCODE_SPACE, true);
    // The demo's button gives a command to each stage of the key: 1 for the press, 3 for the
    // repeat, 2 for the release.
    EXPECT_EQ(translated(pButton), std::vector<std::int32_t>{1});
    pushKey(SDL_SCANCODE_SPACE, true, true);
    EXPECT_EQ(translated(pButton), std::vector<std::int32_t>{3}) << "the auto-repeat is swallowed";
    pushKey(SDL_SCANCODE_SPACE, false);
    EXPECT_EQ(translated(pButton), std::vector<std::int32_t>{2});

    pushKey(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(translated(guarded.translator("guarded")), std::vector<std::int32_t>{1});
    pushKey(SDL_SCANCODE_SPACE, false);
    pushKey(SDL_SCANCODE_LCTRL, true);
    // Drops the waiting events of the Space release and the Control press, which would add entries
    // to the next list. Control still counts as held afterwards, as the next check shows.
    DevEventSource::instance().clear();
    pushKey(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(translated(guarded.translator("guarded")), std::vector<std::int32_t>{2})
        << "with Ctrl held the NotKey binding is passed over";
    pushKey(SDL_SCANCODE_SPACE, false);
    // Releases Control and drops the events, so that neither a held key nor a waiting event is
    // left over.
    pushKey(SDL_SCANCODE_LCTRL, false);
    DevEventSource::instance().clear();
}
