// Word-wrapping texts: where lines break, how a word wider than the limit is cut, the line limit,
// punctuation, typed texts, the items' limits and their warnings; and the demo's wrapping text.

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/multilinetext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/usererror.hpp"
#include "gui/w4dtext.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

// Looks at the three low bytes only and leaves the top one out. Each has to be above 180, so
// 0xB5B5B5 (181 each) counts as light and 0xB4FFFF does not, its first byte being 180.
bool isLight(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) > 180;
}
} // namespace

TEST(VLGuiMultiLineText, BreaksAtSpacesAndAfterPunctuationCutsLongWordsAndKeepsBelowTheLineLimit)
{
    screentest::runScreen([](ScreenApp&) {
        const VLGuiScaffoldRoot root(widgets());
        // Gets no text of its own and only measures. Its widths become the limits of the items
        // below, so its font has to space characters like their caption_idle.fnt.
        const VLGuiMultiLineText ruler(widgets().itemData("Wrap_Text"), root, VLGuiMultiLineText::WRAP);
        const auto width = [&](const std::string& text) {
            float w = 0.0f, h = 0.0f;
            ruler.measure(text, &w, &h);
            return w;
        };
        // Each limit fits its text and nothing wider.
        const auto fits = [&](const std::string& text) { return int(std::ceil(width(text))); };
        // Guards the cases limited to fits("three"): if "one two" fitted there, the first line
        // would hold two words instead of one.
        ASSERT_GT(width("one two"), fits("three")) << "two words are wider than the widest one";
        ASSERT_GT(width("a,b"), fits("a,"));
        // The rest of the cut word has to fit the limit taken from "abc", so that the expected
        // second line needs no cut of its own.
        ASSERT_LE(width("ef"), width("abc"));
        const std::string typed = GuiW4dText::plain("one two three").c_str();
        // The expected texts put these marks back by hand. They show that the marks stay outermost
        // and do not move the break, as the typed text breaks where the bare one does.
        const std::string begin(1, GuiW4dText::PLAIN_BEGIN), end(1, GuiW4dText::PLAIN_END);

        // The mode goes to the constructor as it stands: 1 wraps, 0 leaves the text alone whatever
        // its width.
        struct Case
        {
            const char* what;
            std::string text;
            int width;
            int maxLines;
            int mode;
            std::string wrapped;
        };
        // A text keeps fewer lines than MaxLines, but at least one: four words on four lines
        // become two lines with 3 and one line with 1. Cases about other rules have a MaxLines of
        // 5 or 9, high enough to cut nothing.
        const Case cases[] = {
            {"the second space breaks", "one two three", fits("one two"), 5, 1, "one two\nthree"},
            {"everything fits", "one two three", fits("one two three"), 5, 1, "one two three"},
            {"a word a line", "one two three four", fits("three"), 9, 1, "one\ntwo\nthree\nfour"},
            {"MaxLines 3 keeps two lines", "one two three four", fits("three"), 3, 1, "one\ntwo"},
            {"MaxLines 1 keeps one line", "one two three four", fits("three"), 1, 1, "one"},
            {"MaxLines 0 reads as 1", "one two three four", fits("three"), 0, 1, "one"},
            {"a long word is cut after the character that makes it too wide", "abcdef", fits("abc"), 5, 1,
             "abcd\nef"},
            {"at least one character a line", "abc", 1, 9, 1, "a\nb\nc"},
            {"a cut at a word's end breaks at its space", "abcd abcd", fits("abc"), 9, 1, "abcd\nabcd"},
            {"the comma stays on its line", "a,b", fits("a,"), 5, 1, "a,\nb"},
            {"a typed text wraps alike", typed, fits("one two"), 5, 1, begin + "one two\nthree" + end},
            {"a typed text cut by the line limit still ends its plain part", typed, fits("one two"), 2, 1,
             begin + "one two" + end},
            {"other modes show the text as given", "one two three", 1, 5, 0, "one two three"},
        };
        // Limits come from the item's data and not from a setter, so every case needs an item of
        // its own, W0 to W12 in the order of the table.
        std::string dialog = "dialog Wrapping\n{\n";
        for (std::size_t i = 0; i < std::size(cases); ++i)
            dialog += "    item W" + std::to_string(i) + "\n    {\n        font gui/fonts/caption_idle.fnt\n        Width " +
                      std::to_string(cases[i].width) + "\n        MaxLines " + std::to_string(cases[i].maxLines) +
                      "\n    }\n";
        screentest::readDialogs(dialog + "}\n");
        const VLGuiDialogData& wrapping = VLGuiDialogDataRepository::instance().dialogData("Wrapping");

        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            std::ostringstream errors;
            // Catches the warnings of the constructor. The stream dies with this pass of the loop,
            // so it has to be taken away again before the pass ends.
            BaseUserError::instance().setStream(&errors);
            VLGuiMultiLineText text(wrapping.itemData("W" + std::to_string(i)), root, c.mode);
            BaseUserError::instance().setStream(nullptr);
            // Holds both ways: MaxLines 0 must give a warning, and no other case may give one.
            EXPECT_EQ(errors.str().empty(), c.maxLines != 0) << errors.str();
            // The limit reads back as given, although the text stays one line below it: 3 here
            // goes with two lines in the text.
            EXPECT_EQ(text.lineLimit(), c.maxLines == 0 ? 1u : std::uint32_t(c.maxLines));
            text.setText(c.text);
            EXPECT_EQ(text.text().c_str(), c.wrapped);
        }
    });
}

TEST(VLGuiMultiLineText, AnItemWithoutItsLimitsIsWarnedOf)
{
    screentest::runScreen([](ScreenApp&) {
        // Zero takes its font from Text and gives a Width of its own, which leaves only its
        // MaxLines to warn of.
        screentest::readDialogs("dialog Unlimited\n{\n    item Text\n    {\n        font gui/fonts/caption_idle.fnt\n"
                                "    }\n    item Zero : Text\n    {\n        Width 100\n        MaxLines 0\n    }\n}\n");
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Unlimited");
        const VLGuiScaffoldRoot root(dialog);
        std::ostringstream errors;
        // Both constructors write into this one stream, so the checks below search it for each
        // warning instead of comparing the whole. The warnings name item and dialog in lower case.
        BaseUserError::instance().setStream(&errors);
        VLGuiMultiLineText bare(dialog.itemData("Text"), root, VLGuiMultiLineText::WRAP);
        const VLGuiMultiLineText zero(dialog.itemData("Zero"), root, VLGuiMultiLineText::WRAP);
        BaseUserError::instance().setStream(nullptr);
        for (const char* warning : {"The item 'text' of the dialog 'unlimited' gives no Width for its wrapped text: it reads 0",
                                    "The item 'text' of the dialog 'unlimited' gives no MaxLines for its wrapped text: it reads 1",
                                    "The item 'zero' of the dialog 'unlimited' gives MaxLines 0 for its wrapped text: it reads 1"})
            EXPECT_NE(errors.str().find(warning), std::string::npos) << warning << "\nin\n" << errors.str();
        EXPECT_EQ(bare.widthLimit(), 0u);
        EXPECT_EQ(zero.lineLimit(), 1u);
        // With width 0 the first character is already too wide, but a line takes at least one. The
        // line limit of 1 then drops the rest.
        bare.setText("ab cd");
        EXPECT_EQ(bare.text().c_str(), std::string("a")) << "a character on its one line";
    });
}

TEST(VLGuiMultiLineText, TheDemoTextWrapsWithinItsWidth)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(widgets(), true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        auto* pText = new VLGuiMultiLineText(widgets().itemData("Wrap_Text"), scaffold.root(), VLGuiMultiLineText::WRAP);
        pText->setText("Wizards, creatures and spells: a text that runs on over the width of its item.");
        app.frames(2);
        const rentest::Frame frame = screentest::picture("wrap_text");
        const std::string shown = pText->text().c_str();
        // One line break means two lines: the text is too long for one line of the item and short
        // enough for two.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
        // From x 40, 200 wide: nothing beyond it; lines from y 290 down.
        EXPECT_GT(frame.count(40, 290, 240, 340, isLight), 100);
        // The strip starts one pixel beyond the item's right edge, 40 + 200 = 240, and ten rows
        // above its text. The check relies on a backdrop without light pixels there.
        EXPECT_EQ(frame.count(241, 280, 320, 340, isLight), 0);
    });
}
