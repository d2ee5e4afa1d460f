// Edit boxes driven through the window: typing scrolls a long text in whole steps, the caret and
// what the box shows, clicks that place the caret, the frame's states, the clipping of the text,
// and an edit box without frame whose text item has no size.

#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "base/progressreporter.hpp"
#include "base/tests/recordingreporter.hpp"
#include "base/usererror.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/keyhandler.hpp"
#include "gui/w4dtext.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
// The demo's box: a frame of 240 x 28 at dialog (320, 90), screen (320, 390), with gutters of 6,
// so a window of 228 from screen x 206 to 434; a scroll step of 57.
constexpr double WINDOW = 228.0;
// The content's offset is counted from the window's middle, so unscrolled text stands at -WINDOW /
// 2, which is -114, and one step to the left brings it to -171.
constexpr double STEP = WINDOW / 4;
// Unlike the offsets, these two are screen pixels: 320 - 114 is 206, and dialog y 90 is row 480 -
// 90.
constexpr int LEFT_EDGE = 206;
constexpr int ROW = 390;

const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

// What the box's text entity shows.
std::string shown(const VLGuiEditBox& box)
{
    // The text is found by its type among the direct children of the content's root, so other
    // entities there are passed over. The first text found is the answer.
    for (W4dEntity* pChild = box.clipView().content().rootEntity()->pFirstChild(); pChild;
         pChild = pChild->pNextSibling())
        if (const auto* pText = dynamic_cast<const VLGuiDialogText*>(pChild))
            return pText->text().c_str();
    // Matches none of the expected texts, so a missing entity shows up as a readable failure.
    return "(no text)";
}

// The form in which typed characters are handed to a text so that they are not taken as markup.
// Expected values are built with it, while a real tag such as the caret's is added outside it.
std::string plain(const char* pTyped)
{
    return GuiW4dText::plain(pTyped).c_str();
}

// Falls as the text moves left: -114 unscrolled, -228 after two steps.
double scroll(const VLGuiEditBox& box)
{
    return box.clipView().content().offset().position().x();
}

// Widths in the box's font, as typed.
class Ruler
{
public:
    // Built from the box's own text item, so that it measures in the same font. It starts with an
    // empty text and only measures, so it draws no letters over the box.
    explicit Ruler(const VLGuiScaffoldRoot& root) : text_(widgets().itemData("Edit_Text"), root, "") {}
    double width(const std::string& typed) const
    {
        float width = 0.0f, height = 0.0f;
        // The measured text must be in the form the box shows. Passed on raw, a typed "<" could be
        // read as the start of a tag and give another width.
        text_.measure(GuiW4dText::plain(typed).view(), &width, &height);
        return width;
    }

private:
    VLGuiDialogText text_;
};

// Looks at the reports at the moment it is told, since the order of sound and notification could
// not be seen afterwards. It keeps a reference, so the reporter has to outlive it.
class EnterListener : public VLGuiWidgetListener
{
public:
    explicit EnterListener(const RecordingReporter& reporter) : reporter_(reporter) {}
    void widgetNotified(VLGuiNotifyingWidget*) override
    {
        ++told;
        // The size is tested first because back() on an empty list is undefined. Only the latest
        // report counts: the sound has to be the last thing reported before the call.
        selectPlayedBefore = reporter_.texts.size() > 0 && reporter_.texts.back().find("'select'") != std::string::npos;
    }
    // A count and not a flag, so that being told twice shows up as well.
    int told = 0;
    bool selectPlayedBefore = false;

private:
    const RecordingReporter& reporter_;
};

// Takes the focus when tabbed to, and nothing else.
class Bystander : public GuiKeyHandler
{
public:
    using GuiKeyHandler::GuiKeyHandler;

protected:
    // Every key is turned down, Tab included, so the navigator can still move the focus back to
    // the box.
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
};

// The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The shift binds
// tighter than the mask, so 0xC82020 splits into 200, 32 and 32 and counts as red.
bool isRed(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
}

// All three channels must be high, so text coloured red would not count as light.
bool isLight(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) > 180;
}
} // namespace

TEST(VLGuiEditBox, ALongTextScrollsInWholeStepsKeepingTheCaretInsideAndIsClippedToTheView)
{
    screentest::runScreen([](ScreenApp& app) {
        RecordingReporter reporter;
        // Without a sound manager the sounds played are reported.
        setErrorReporter(&reporter);
        VLGuiDialogScaffold scaffold(widgets(), true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        auto* pBox = new VLGuiEditBox(widgets(), widgets().itemData("Edit_Box"), scaffold);
        const Ruler ruler(scaffold.root());
        EnterListener listener(reporter);
        pBox->addListener(&listener);

        // The pointer starts away from the box. That gives an unfocused picture to compare with
        // later, and makes the next move a real entry into the box.
        app.moveMouse(600, 460);
        app.frames(2);
        EXPECT_FALSE(pBox->hasFocus());
        const rentest::Frame before = screentest::picture("edit_box_idle");
        app.moveMouse(320, ROW);
        app.frames(2);
        EXPECT_TRUE(pBox->hasFocus()) << "the pointer entering gives the box the focus";

        // The caret's place in the window, from its middle.
        const auto caret = [&] { return ruler.width(pBox->textBeforeCaret().c_str()) + scroll(*pBox); };
        std::string typed;
        double lowest = 0.0;
        // One letter and one frame at a time, so every single scroll is checked and not just the
        // final place. After z the letters start again at a.
        for (int i = 0; i < 60; ++i)
        {
            const char c[2] = {char('a' + i % 26), '\0'};
            app.text(c);
            app.frame();
            typed += c;
            SCOPED_TRACE("after typing " + std::to_string(typed.size()) + " characters");
            ASSERT_EQ(pBox->text().c_str(), typed);
            const double x = scroll(*pBox);
            if (ruler.width(typed) < WINDOW)
                EXPECT_DOUBLE_EQ(x, -WINDOW / 2) << "a text narrower than the window stands at its left edge";
            else
            {
                // The distance scrolled, in steps: an offset of -228 gives (-114 + 228) / 57 = 2.
                // The small tolerance below allows for rounding in the float widths.
                const double steps = (-WINDOW / 2 - x) / STEP;
                EXPECT_NEAR(steps, std::round(steps), 1e-3) << "the scroll is " << x;
            }
            // The caret's place is the width of the text before it plus the scroll. With 300
            // before it and an offset of -228 it stands at 72, inside the window's -114 to 114.
            EXPECT_GE(caret(), -WINDOW / 2 - 1e-3);
            EXPECT_LE(caret(), WINDOW / 2 + 1e-3);
            // Scrolling makes the offset smaller, so the furthest scroll is the minimum.
            lowest = std::min(lowest, x);
        }
        EXPECT_LT(lowest, -WINDOW / 2 - 2 * STEP) << "sixty characters scroll the text by some steps";
        app.frame();
        const rentest::Frame scrolled = screentest::picture("edit_box_scrolled");

        // Outside the view the backdrop shows as it did; inside it the text.
        int changed = 0;
        // The frame covers columns 200 to 440, and the samples lie on both sides of it, the
        // nearest 2 pixels away. Columns in the frame would not do, as its look changes with the
        // focus while the backdrop stays the same.
        for (std::uint32_t y = 370; y < 410; ++y)
            for (std::uint32_t x : {150u, 175u, 190u, 198u, 442u, 450u, 470u, 500u})
                changed += scrolled.at(x, y) != before.at(x, y);
        EXPECT_EQ(changed, 0) << "the scrolled text draws outside its view";
        // Without this the check above would also pass if no text were drawn at all.
        EXPECT_GT(scrolled.count(206, 382, 434, 398, isLight), 30) << "the text shows inside the window";

        // Caret left: every scroll is by whole steps, never past the text's start.
        for (std::size_t i = 0; i < typed.size(); ++i)
        {
            // One tap for each character typed, so the loop ends with the caret at 0.
            app.tap(SDL_SCANCODE_LEFT);
            app.frame();
            const double x = scroll(*pBox);
            const double steps = (-WINDOW / 2 - x) / STEP;
            EXPECT_NEAR(steps, std::round(steps), 1e-3) << "at caret " << pBox->caretPosition();
            // The offset may not rise above -114: that would open a gap between the window's left
            // edge and the start of the text.
            EXPECT_LE(x, -WINDOW / 2 + 1e-3);
            EXPECT_GE(caret(), -WINDOW / 2 - 1e-3);
            EXPECT_LE(caret(), WINDOW / 2 + 1e-3);
        }
        EXPECT_EQ(pBox->caretPosition(), 0u);
        EXPECT_DOUBLE_EQ(scroll(*pBox), -WINDOW / 2);
        // End, then Home: back at the start.
        app.tap(SDL_SCANCODE_END);
        app.frame();
        EXPECT_LT(scroll(*pBox), -WINDOW / 2 - 2 * STEP);
        app.tap(SDL_SCANCODE_HOME);
        app.frame();
        EXPECT_DOUBLE_EQ(scroll(*pBox), -WINDOW / 2) << "Home goes back to the text's start, not beyond it";

        // A narrower window: the caret is kept inside it.
        app.tap(SDL_SCANCODE_END);
        app.frame();
        // The caret is at the end of a long text here, so a window reaching only from -50 to 50
        // must bring it back in without a further key.
        pBox->setWidth(100.0);
        EXPECT_FLOAT_EQ(pBox->clipView().width(), 100.0f);
        EXPECT_LE(caret(), 50.0 + 1e-3);
        EXPECT_GE(caret(), -50.0 - 1e-3);
        pBox->setWidth(WINDOW);

        // Enter: the listeners hear of it once, after the enter sound.
        app.tap(SDL_SCANCODE_RETURN);
        app.frame();
        EXPECT_EQ(listener.told, 1);
        EXPECT_TRUE(listener.selectPlayedBefore) << reporter.texts.size() << " " << (reporter.texts.empty() ? "" : reporter.texts.back());
        // The listener is declared after the scaffold and so is destroyed before it; it is taken
        // off first so that nothing can call it once it is gone. The error reporter is also a
        // local and may not stay set beyond this scope.
        pBox->removeListener(&listener);
        setErrorReporter(nullptr);
    });
}

TEST(VLGuiEditBox, ShowsTheCaretOnlyWhileFocusedAndEnabledAndTypedMarkupAsTyped)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(widgets(), true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        auto* pBox = new VLGuiEditBox(widgets(), widgets().itemData("Edit_Box"), scaffold);
        // A second place for the focus on the same navigator: one Tab leaves the box for it and
        // the next one returns.
        new Bystander(&scaffold.navigator());
        // The field, right of any short text.
        const auto field = [](const rentest::Frame& frame) { return frame.at(425, ROW); };
        // The channels are made int before subtracting, as an unsigned difference would wrap to a
        // huge number wherever red is above blue.
        const auto blue = [](std::uint32_t p) { return int(p & 0xFF) - int(p >> 16 & 0xFF); };

        app.moveMouse(600, 460);
        app.frames(2);
        const std::uint32_t idle = field(screentest::picture("edit_box_unfocused"));
        EXPECT_EQ(shown(*pBox), plain(""));

        app.moveMouse(320, ROW);
        app.frames(2);
        app.text("ab");
        app.tap(SDL_SCANCODE_LEFT);
        app.frames(2);
        EXPECT_EQ(pBox->caretPosition(), 1u);
        // The two halves are made plain separately and the caret's tag is put between them, so it
        // is the one piece the text reads as markup.
        EXPECT_EQ(shown(*pBox), plain("a") + "<caret>" + plain("b"));
        const std::uint32_t focused = field(screentest::picture("edit_box_focused_caret_at_1"));
        // The focus is seen by the field's tint: blue must gain more than 40 over red compared
        // with the idle field.
        EXPECT_GT(blue(focused), blue(idle) + 40) << std::hex << focused << " against " << idle;

        // Tab to the bystander: unfocused, the text alone.
        app.tap(SDL_SCANCODE_TAB);
        app.frames(2);
        EXPECT_FALSE(pBox->hasFocus());
        EXPECT_EQ(shown(*pBox), plain("ab"));
        // Exactly the idle colour again, so nothing of the focused look is left behind.
        EXPECT_EQ(field(screentest::picture("edit_box_tabbed_away")), idle);

        // Focused again, then disabled: the text alone and the disabled field.
        app.tap(SDL_SCANCODE_TAB);
        app.frames(2);
        EXPECT_TRUE(pBox->hasFocus());
        // Disabled while it has the focus: the caret has to go although the box was not left.
        pBox->setDisabled(true);
        app.frames(2);
        EXPECT_EQ(shown(*pBox), plain("ab"));
        const std::uint32_t disabled = field(screentest::picture("edit_box_disabled"));
        EXPECT_NE(disabled, idle);
        EXPECT_NE(disabled, focused);
        pBox->setDisabled(false);
        app.frames(2);
        // Enabling brings the caret back without a new click or Tab, and still after the first
        // letter.
        EXPECT_EQ(shown(*pBox), plain("a") + "<caret>" + plain("b"));

        // Markup typed is shown as typed and colours nothing.
        pBox->setText("");
        app.text("<colour:red>a");
        app.frames(2);
        EXPECT_EQ(pBox->text().c_str(), std::string("<colour:red>a"));
        EXPECT_EQ(shown(*pBox), plain("<colour:red>a") + "<caret>" + plain(""));
        const rentest::Frame typed = screentest::picture("edit_box_typed_markup");
        // The area is the whole frame, gutters included. If the tag were obeyed, the "a" after it
        // would be red.
        EXPECT_EQ(typed.count(200, 376, 440, 404, isRed), 0);
        // No red alone would also be true of an empty box. The limit of 40 light pixels is there
        // to tell the thirteen characters typed from a lone "a".
        const int letters = typed.count(LEFT_EDGE, 382, 434, 398, isLight);
        EXPECT_GT(letters, 40) << "the tag's characters show";
    });
}

TEST(VLGuiEditBox, AClickPutsTheCaretAtTheNearestBoundary)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(widgets(), true);
        auto* pBox = new VLGuiEditBox(widgets(), widgets().itemData("Edit_Box"), scaffold);
        const Ruler ruler(scaffold.root());
        app.moveMouse(320, ROW);
        app.frames(2);
        app.text("ab");
        app.frames(2);
        ASSERT_EQ(pBox->caretPosition(), 2u);
        // The boundaries are measured and not written down, so the cases below follow the font.
        const double a = ruler.width("a"), ab = ruler.width("ab");
        // Clicks fall on whole pixels, so the boundaries need some distance for a rounded click to
        // stay on its side of the middle between them.
        ASSERT_GT(ab - a, 4.0);
        struct Case
        {
            const char* where;
            double x;
            std::size_t caret;
        };
        // With a at 10 and ab at 20, the first click falls at 13, below the middle of 15, so the
        // caret goes to 1. The last falls at 7, above the middle of 5, and gives 1 as well. The
        // click at -4 is in the gutter, still on the frame. Each case expects another place than
        // the one before it, so a click without effect fails.
        const Case cases[] = {
            {"nearer after a than after ab", a + (ab - a) * 0.3, 1},
            {"past the end", ab + 30, 2},
            {"left of the text", -4, 0},
            {"nearer after a than the start", a * 0.7, 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.where);
            // The short text is unscrolled and starts at the window's left edge, so a width in the
            // text becomes a screen column by adding that edge.
            app.click(LEFT_EDGE + int(std::lround(c.x)), ROW);
            app.frames(2);
            EXPECT_EQ(pBox->caretPosition(), c.caret);
        }
    });
}

TEST(VLGuiEditBox, WithoutFrameATextItemWithoutSizeIsWarnedOfAndGivesAViewOfSizeZero)
{
    screentest::runScreen([](ScreenApp& app) {
        // Two boxes that differ in the size of their text items: Text has a Width but no Height,
        // Sized_Text has both. Neither box names a frame, so the view's size has to come from the
        // text item.
        screentest::readDialogs("dialog Bare_Edit\n{\n    viewport_rect 0 0 640 480\n    texture_group permanent\n"
                                "    model_file models/gui/core.lod\n"
                                "    item Backdrop\n    {\n        model test_backdrop\n        position 320 240\n"
                                "        depth 10\n    }\n    item Box\n    {\n        TextItemTag Text\n    }\n"
                                "    item Text\n    {\n        position 320 240\n        depth 5\n"
                                "        font gui/fonts/caption_idle.fnt\n        halign centre\n"
                                "        Width 120\n    }\n"
                                "    item Sized\n    {\n        TextItemTag Sized_Text\n    }\n"
                                "    item Sized_Text\n    {\n        position 320 300\n        depth 5\n"
                                "        font gui/fonts/caption_idle.fnt\n        halign right\n"
                                "        Width 120\n        Height 20\n    }\n}\n");
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Bare_Edit");
        VLGuiDialogScaffold scaffold(dialog, true);
        new VLGuiDialogArt(dialog.itemData("Backdrop"), scaffold.root());
        std::ostringstream errors;
        // The stream is set before the boxes are made, because the warning comes while they are
        // being built. It is taken away again right after, before the local stream ends.
        BaseUserError::instance().setStream(&errors);
        auto* pBare = new VLGuiEditBox(dialog, dialog.itemData("Box"), scaffold);
        auto* pSized = new VLGuiEditBox(dialog, dialog.itemData("Sized"), scaffold);
        BaseUserError::instance().setStream(nullptr);
        // The message gives the names in lower case, though the dialog above writes them as Text
        // and Bare_Edit.
        EXPECT_NE(errors.str().find("The item 'text' of the dialog 'bare_edit' gives no Height for the edit box "
                                    "without a frame: its view has size 0"),
                  std::string::npos)
            << errors.str();
        // Searched in lower case like the names in the message; written as in the dialog it would
        // never be found and the check would prove nothing.
        EXPECT_EQ(errors.str().find("sized_text"), std::string::npos) << errors.str();
        // The Width of 120 is not used on its own: without a Height both sides of the view are 0.
        EXPECT_EQ(pBare->clipView().width(), 0.0f);
        EXPECT_EQ(pBare->clipView().height(), 0.0f);
        EXPECT_EQ(pSized->clipView().width(), 120.0f);
        EXPECT_EQ(pSized->clipView().height(), 20.0f);

        // Both take text; the right-aligned one keeps its end at the window's right edge.
        pBare->gainFocus();
        app.text("hello");
        app.frames(2);
        EXPECT_EQ(pBare->text().c_str(), std::string("hello"));
        pSized->gainFocus();
        app.text("a text wider than its window");
        app.frames(2);
        EXPECT_EQ(pSized->text().c_str(), std::string("a text wider than its window"));
        // Half the width of 120: the window runs from -60 to 60 about its middle. The text's right
        // end is held at 60 and what does not fit runs out on the left.
        EXPECT_FLOAT_EQ(pSized->clipView().content().offset().position().x(), 60.0f);
        screentest::picture("edit_boxes_without_frame");
    });
}
