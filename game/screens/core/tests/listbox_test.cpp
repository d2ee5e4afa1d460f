// List boxes driven through the window: the keys by entry and by page, the layout with its scroll
// slider, the selection scrolled into view, disabled entries, the column's alignment, and the
// pointer over the entries, over what the view hides and on the slider.

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/nudgeslider.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/slider.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
// Entries are as high as the caption font's lines.
constexpr float H = 16.0f;

// Looked up afresh on each call, unlike fiveHigh(), because this dialog is expected in the
// repository already and needs no text read first.
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

// List boxes whose frame's inner area is five entries high (a frame of 92 with gutters of 6), at
// the demo list box's place, with its slider; "High" and "Low" rest their slider at 1.5 and -2
// while everything fits; "Centred" and "Right" align their column so.
const VLGuiDialogData& fiveHigh()
{
    // The lambda runs on the first call only, so the dialog text is read once however many tests
    // ask for it; later calls return the same reference.
    static const VLGuiDialogData& dialog = []() -> const VLGuiDialogData&
    {
        // The shared body of the three text items, which differ only in their halign line. It
        // leaves the item's braces to the text around it.
        const std::string text = "        position 200 260\n        depth 5\n        font gui/fonts/caption_idle.fnt\n"
                                 "        Font_Cursor_Over gui/fonts/caption_focus.fnt\n"
                                 "        Font_Selected gui/fonts/caption_execute.fnt\n";
        // Builds one list box item on the shared Frame and Slider. Its parameter text is the name
        // of a text item and hides the string above. What is passed as extra goes in just before
        // the closing brace, so it must be empty or whole lines, each with its own newline.
        const auto list = [](const char* tag, const char* text, const char* extra)
        {
            return std::string("    item ") + tag + "\n    {\n        Frame_Data Frame\n        Text_Data " + text +
                   "\n        Slider_Data Slider\n        Selection_Sound select\n" + extra + "    }\n";
        };
        // Dialog y counts upwards, so Min_Position 292 is the slider's upper end (screen 480 - 292
        // = 188) and Max_Position 228 the lower one (screen 252). Value 0 thus belongs to the top
        // of the list.
        screentest::readDialogs(
            "dialog Five_High\n{\n    viewport_rect 0 0 640 480\n    texture_group permanent\n"
            "    model_file models/gui/core.lod\n    model_file models/gui/widgets.lod\n"
            "    model_file models/gui/controls.lod\n    item Cursor : cursor\n"
            "    item Backdrop\n    {\n        model test_backdrop\n        position 320 240\n        depth 10\n    }\n"
            "    item Frame : frame\n    {\n        position 200 260\n        depth 4.8\n        Width 200\n"
            "        Height 92\n        Canvas_Model edit_canvas\n        Canvas_Relative_Depth 0.5\n"
            "        Bevel_Relative_Depth -0.1\n        Edge_Tile_Relative_Depth -0.1\n    }\n"
            "    item Text\n    {\n" +
            text + "        halign left\n    }\n    item Centred_Text\n    {\n" + text +
            "        halign centre\n    }\n    item Right_Text\n    {\n" + text +
            "        halign right\n    }\n"
            "    item Slider\n    {\n        Min_Position 314 292\n        Max_Position 314 228\n        depth 5\n"
            "        Trough_Model slider_trough\n        Trough_Relative_Depth 0.5\n"
            "        Thumb_Model slider_thumb\n        Thumb_Relative_Depth -0.5\n"
            "        Nudge_Model slider_nudge\n        Nudge_Relative_Depth 0\n    }\n" +
            list("Five", "Text", "") + list("High", "Text", "        No_Scroll_Slider_Value 1.5\n") +
            list("Low", "Text", "        No_Scroll_Slider_Value -2\n") + list("Centred", "Centred_Text", "") +
            list("Right", "Right_Text", "") + "}\n");
        return VLGuiDialogDataRepository::instance().dialogData("Five_High");
    }();
    return dialog;
}

// Appends, since the index is the size at that moment. The captions count from 0 in each call, so
// an entry's caption matches its index only when the list starts empty.
void fill(VLGuiListBox& list, int n)
{
    for (int i = 0; i < n; ++i)
        list.addItem(list.size(), ("Entry " + std::to_string(i)).c_str());
}

// The height of the column's offset, which grows as the list scrolls down. With the five-high
// frame it is 2.5 H (half the inner height) at the top and 2.5 H + 15 H at the end of 20 entries.
double scroll(const VLGuiListBox& list)
{
    return list.clipView().content().offset().position().y();
}

// True for near-white pixels, as the idle captions draw them; a yellow or orange glyph fails on
// blue. The inner brackets are needed because > binds tighter than & in C++.
bool isLight(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) > 180;
}

// The caption fonts: focus yellow, execute orange.
bool isYellow(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) < 120;
}

// Green must lie between 101 and 169 here but above 180 in isYellow, so no pixel counts as both.
bool isOrange(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 100 && (p >> 8 & 0xFF) < 170 && (p & 0xFF) < 80;
}
} // namespace

// Covers the keyboard on an empty list first, then on 20 entries, where each key starts from the
// selection the one before it left.
TEST(VLGuiListBox, KeysMoveTheSelectionByEntryAndByPage)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::SoundLog sounds;
        auto* pGroup = new widgettest::CountingGroup;
        VLGuiDialogScaffold scaffold(fiveHigh(), pGroup, true);
        new VLGuiDialogArt(fiveHigh().itemData("Backdrop"), scaffold.root());
        auto* pList = new VLGuiListBox(fiveHigh().itemData("Five"), fiveHigh(), scaffold);
        widgettest::Listener listener;
        pList->addListener(&listener);
        pList->gainFocus();

        // An empty list takes each command and selects nothing.
        for (SDL_Scancode key : {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN,
                                 SDL_SCANCODE_HOME, SDL_SCANCODE_END})
            app.tap(key);
        app.frame();
        // A tap is a press and a release. The list takes the six presses, so six events reach the
        // group; a press it refused would make the count larger.
        EXPECT_EQ(pGroup->unhandled, 6) << "only the releases are left";
        EXPECT_FALSE(pList->hasSelection());
        EXPECT_EQ(pList->selectedIndex(), 0u);
        // The sound belongs to the command and not to a change: it plays six times although
        // nothing could be selected.
        EXPECT_EQ(sounds.take("select"), 6);
        EXPECT_TRUE(listener.told.empty());

        // The index without a selection is the size, so it was 0 while the list was empty and is
        // 20 now. An index of 0 alone therefore doesn't tell whether something is selected;
        // hasSelection() does.
        fill(*pList, 20);
        EXPECT_EQ(pList->selectedIndex(), 20u) << "without a selection, the size";
        struct Step
        {
            SDL_Scancode key;
            std::size_t selected;
            bool changes;
        };
        // The order matters. Down without a selection takes entry 0. A page is four entries, one
        // less than the five that fit, so 0 goes to 4 and then 8, and back to 4. At either end the
        // selection stops instead of wrapping, and a key that leaves it where it was has changes
        // set to false.
        const Step steps[] = {
            {SDL_SCANCODE_DOWN, 0, true},       {SDL_SCANCODE_PAGEDOWN, 4, true}, {SDL_SCANCODE_PAGEDOWN, 8, true},
            {SDL_SCANCODE_PAGEUP, 4, true},     {SDL_SCANCODE_HOME, 0, true},     {SDL_SCANCODE_UP, 0, false},
            {SDL_SCANCODE_PAGEUP, 0, false},    {SDL_SCANCODE_END, 19, true},     {SDL_SCANCODE_DOWN, 19, false},
            {SDL_SCANCODE_PAGEDOWN, 19, false}, {SDL_SCANCODE_UP, 18, true}};
        for (const Step& step : steps)
        {
            SCOPED_TRACE(std::string(SDL_GetScancodeName(step.key)) + " to " + std::to_string(step.selected));
            // Both records are emptied before the tap, so what is checked below comes from this
            // step alone.
            listener.told.clear();
            pGroup->unhandled = 0;
            app.tap(step.key);
            app.frame();
            EXPECT_EQ(pList->selectedIndex(), step.selected);
            EXPECT_EQ(pGroup->unhandled, 1);
            EXPECT_EQ(sounds.take("select"), 1) << "every command plays the selection sound";
            EXPECT_EQ(listener.told.size(), step.changes ? 1u : 0u);
            // The size check above lets the test go on after a failure, and front() on an empty
            // vector is undefined, so it is asked only when something was told.
            if (!listener.told.empty())
            {
                EXPECT_EQ(listener.told.front(), pList);
            }
        }
        app.frames(2);
        screentest::picture("list_box_keys");
        pList->clearSelection();
        EXPECT_FALSE(pList->hasSelection());
        EXPECT_EQ(pList->selectedIndex(), 20u);
        // The listener is declared after the scaffold and so is destroyed before it, while the
        // list is never deleted here. Taking it off first keeps the list from holding a pointer to
        // a dead object.
        pList->removeListener(&listener);
    });
}

// Starts with lists that just fit, then takes one of 20 entries through selection, the slider's
// keys and an entry added at the front.
TEST(VLGuiListBox, TheSliderScrollsWhatDoesNotFitAndFollowsTheSelection)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(fiveHigh(), true);
        new VLGuiDialogArt(fiveHigh().itemData("Backdrop"), scaffold.root());

        // Five entries fit exactly: the slider rests, disabled, at the no-scroll value.
        struct Resting
        {
            const char* list;
            double value;
        };
        // The resting values are clamped to the slider's range of 0 to 1: 1.5 becomes 1 and -2
        // becomes 0. Without the setting the value is 0.
        for (const Resting& r : {Resting{"Five", 0.0}, Resting{"High", 1.0}, Resting{"Low", 0.0}})
        {
            SCOPED_TRACE(r.list);
            auto* pList = new VLGuiListBox(fiveHigh().itemData(r.list), fiveHigh(), scaffold);
            fill(*pList, 5);
            ASSERT_NE(pList->slider(), nullptr);
            EXPECT_TRUE(pList->slider()->isDisabled());
            EXPECT_EQ(pList->slider()->slider().value(), r.value);
            // Half the inner height, 2.5 * 16 = 40, whatever the slider's resting value: even at 1
            // the column isn't scrolled.
            EXPECT_EQ(scroll(*pList), 2.5 * H) << "the first entry at the top";
            // With the entries disabled the keys go to the slider, which takes none while disabled.
            pList->setDisabled(true);
            pList->gainFocus();
            app.tap(SDL_SCANCODE_DOWN);
            app.frame();
            EXPECT_EQ(pList->slider()->slider().value(), r.value);
            // The next list takes the same place on the same scaffold, so this one has to go
            // first.
            delete pList;
        }

        auto* pList = new VLGuiListBox(fiveHigh().itemData("Five"), fiveHigh(), scaffold);
        fill(*pList, 20);
        VLGuiSlider& slider = pList->slider()->slider();
        // Two listeners, so that a move of the slider and a change of the selection can be told
        // apart.
        widgettest::Listener sliderListener, listListener;
        slider.addListener(&sliderListener);
        pList->addListener(&listListener);
        EXPECT_FALSE(pList->slider()->isDisabled());
        // 20 entries of h overflow an inner height of 5h by 15h.
        EXPECT_DOUBLE_EQ(slider.nudgeStep(), 1.0 / 15);
        // A page of the slider is the whole view of five entries, 5 / 15, whereas the page keys
        // move the selection by four.
        EXPECT_DOUBLE_EQ(slider.pageStep(), 1.0 / 3);

        // Entry 12 below the view: its bottom comes to the view's bottom; entry 2 above it: its
        // top to the view's top. The slider follows, telling nobody.
        struct Shown
        {
            std::size_t entry;
            double scroll;
            double value;
        };
        // The cases build on each other. Entry 12 ends at 13 H, so a view of 5 H has to start at 8
        // H: scroll 2.5 H + 8 H, value 8/15. That view shows entries 8 to 12, so entry 10 moves
        // nothing. Entry 2 starts at 2 H, which gives 4.5 H and 2/15.
        for (const Shown& s :
             {Shown{12, 10.5 * H, 8.0 / 15}, Shown{10, 10.5 * H, 8.0 / 15}, Shown{2, 4.5 * H, 2.0 / 15}})
        {
            SCOPED_TRACE("entry " + std::to_string(s.entry));
            pList->select(s.entry);
            EXPECT_FLOAT_EQ(float(scroll(*pList)), float(s.scroll));
            EXPECT_NEAR(slider.value(), s.value, 1e-6);
        }
        // The slider moved twice without telling its listener, while the list told of each of the
        // three selections.
        EXPECT_TRUE(sliderListener.told.empty());
        EXPECT_EQ(listListener.told.size(), 3u);
        // Parks the pointer away from the list so that no entry is drawn as pointed at.
        app.moveMouse(620, 460);
        app.frames(2);
        screentest::picture("list_box_entry_2_at_the_top");

        // The entries disabled: Down scrolls through the slider and the selection stays.
        pList->setDisabled(true);
        EXPECT_TRUE(pList->isDisabled());
        // Disabling the list reaches its entries but not the slider, which still has 15 H to
        // scroll; it was disabled above only because everything fitted.
        EXPECT_FALSE(pList->slider()->isDisabled()) << "the slider stays";
        pList->gainFocus();
        app.tap(SDL_SCANCODE_DOWN);
        app.frames(2);
        EXPECT_EQ(pList->selectedIndex(), 2u);
        // One nudge is one entry, from 2/15 to 3/15. This time the slider's listener is told,
        // because the move came from a key and not from a selection.
        EXPECT_NEAR(slider.value(), 3.0 / 15, 1e-6);
        EXPECT_EQ(sliderListener.told.size(), 1u);
        EXPECT_FLOAT_EQ(float(scroll(*pList)), float(2.5 * H + 3 * H)) << "the entries follow the slider";
        // An entry added meanwhile is disabled: a click on it selects nothing.
        pList->addItem(0, "Added while disabled");
        EXPECT_EQ(pList->itemText(0), string("Added while disabled"));
        EXPECT_EQ(pList->selectedIndex(), 3u) << "the selected entry moved down by one";
        // The added entry makes the column 21 entries high, which changes what a slider value
        // means in pixels. Home goes to value 0, where the scroll is 2.5 H for any height.
        app.tap(SDL_SCANCODE_HOME);
        app.frames(2);
        EXPECT_FLOAT_EQ(float(scroll(*pList)), float(2.5 * H));
        // The inner area starts at screen y 220 - 40 = 180, so y 188 is the middle of the first
        // row, where the added entry now stands.
        app.moveMouse(130, 188);
        app.frames(2);
        app.click(130, 188);
        app.frames(2);
        screentest::picture("list_box_disabled_entries");
        EXPECT_EQ(pList->selectedIndex(), 3u);
        pList->setDisabled(false);
        app.frames(2);
        // The same click at the same place as before: only the enabling makes the difference.
        app.click(130, 188);
        app.frames(2);
        EXPECT_EQ(pList->selectedIndex(), 0u) << "enabled again, it is clicked";
        slider.removeListener(&sliderListener);
        pList->removeListener(&listListener);
    });
}

// Measures where the glyphs of a single entry land on the screen instead of asking the list for
// its layout.
TEST(VLGuiListBox, TheAlignmentPutsTheColumnAtTheCanvasEdgeOrMiddle)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(fiveHigh(), true);
        new VLGuiDialogArt(fiveHigh().itemData("Backdrop"), scaffold.root());
        // The inner area from screen x 106 to 294; the first entry's row from 180 (the inner top) down.
        struct Case
        {
            const char* list;
            const char* picture;
        };
        for (const Case& c :
             {Case{"Five", "list_box_left"}, Case{"Centred", "list_box_centred"}, Case{"Right", "list_box_right"}})
        {
            SCOPED_TRACE(c.list);
            auto* pList = new VLGuiListBox(fiveHigh().itemData(c.list), fiveHigh(), scaffold);
            pList->addItem(0, "Wizards");
            app.moveMouse(620, 460);
            app.frames(2);
            const rentest::Frame frame = screentest::picture(c.picture);
            // Start values beyond both ends: if no light pixel is found, right stays below left
            // and the assertion after the loops stops the test.
            int left = 640, right = -1;
            // The rows of one entry, 180 to 195. The columns reach a few pixels past the inner
            // area on both sides, so text that sticks out is measured too.
            for (int y = 180; y < 196; ++y)
                for (int x = 100; x < 300; ++x)
                    if (isLight(frame.at(std::uint32_t(x), std::uint32_t(y))))
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GT(right, left) << "the entry shows";
            // The name is a char pointer; making a std::string of one side compares the characters
            // and not the addresses.
            if (c.list == std::string("Five"))
                EXPECT_NEAR(left, 106, 2);
            else if (c.list == std::string("Right"))
                EXPECT_NEAR(right, 293, 2);
            else
                EXPECT_NEAR((left + right) / 2.0, 200.0, 2.0);
            delete pList;
        }
    });
}

// Uses the demo's list box, whose inner height of 108 isn't a multiple of 16, so the last visible
// row is cut at the top of the list and the first one at its end.
TEST(VLGuiListBox, ThePointerSelectsWhatTheViewShowsAndDragsTheSlider)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::SoundLog sounds;
        VLGuiDialogScaffold scaffold(widgets(), true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        // The demo's box: a frame of 200 x 120 about screen (200, 220), an inner area of 188 x 108
        // from y 166; its slider from (314, 174) down to (314, 266).
        auto* pList = new VLGuiListBox(widgets().itemData("List_Box"), widgets(), scaffold);
        fill(*pList, 20);
        widgettest::Listener listener;
        pList->addListener(&listener);
        // The screen y of the middle of a row while the list is unscrolled: row(3) is 166 + 48 + 8
        // = 222. After scrolling it is just a height on the screen and no longer names an entry.
        const auto row = [](int entry) { return 166 + 16 * entry + 8; };

        app.moveMouse(620, 460);
        app.frames(2);
        const rentest::Frame idle = screentest::picture("list_box_idle");
        EXPECT_FALSE(pList->hasFocus());
        app.moveMouse(115, row(3));
        app.frames(2);
        EXPECT_TRUE(pList->hasFocus()) << "the pointer on an entry focuses the list box";
        const rentest::Frame over = screentest::picture("list_box_pointer_over_entry_3");
        EXPECT_GT(over.count(106, 166 + 48, 200, 166 + 64, isYellow), 20) << "entry 3 in the cursor-over font";
        // The row below must have no yellow, which shows that one entry alone is lit and that the
        // count above didn't catch a neighbour.
        EXPECT_EQ(over.count(106, 166 + 64, 200, 166 + 80, isYellow), 0);
        // A point in the first row but well to the right of the captions, so it shows the canvas,
        // which changes with the focus.
        EXPECT_NE(over.at(250, 170), idle.at(250, 170)) << "the focused frame's canvas";

        app.click(115, row(3));
        app.frames(2);
        EXPECT_EQ(pList->selectedIndex(), 3u);
        EXPECT_EQ(listener.told.size(), 1u);
        EXPECT_EQ(sounds.take("select"), 1) << "the click sound";
        // Moves the pointer off, so the entry is seen in its selected font without the pointer's
        // influence.
        app.moveMouse(620, 460);
        app.frames(2);
        const rentest::Frame selected = screentest::picture("list_box_entry_3_selected");
        EXPECT_GT(selected.count(106, 166 + 48, 200, 166 + 64, isOrange), 20) << "entry 3 in the selected font";

        // Entry 7 stands below the view's bottom (screen 280): a click there finds nothing.
        app.click(115, 288);
        app.frames(2);
        EXPECT_EQ(pList->selectedIndex(), 3u) << "an entry the view hides is not clicked";

        // The thumb dragged to the slider's end scrolls the list to its end.
        app.moveMouse(314, 174);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frame();
        app.moveMouse(314, 230);
        app.frames(2);
        // Past the slider's lower end at 266: the value stops at 1 instead of following the
        // pointer.
        app.moveMouse(314, 300);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
        EXPECT_EQ(pList->slider()->slider().value(), 1.0);
        // Half the inner height plus the overflow: 54 + 320 - 108 = 266.
        EXPECT_FLOAT_EQ(float(scroll(*pList)), 54.0f + 20 * 16 - 108) << "the last entry at the bottom";
        app.moveMouse(115, row(6));
        app.frames(2);
        const rentest::Frame end = screentest::picture("list_box_scrolled_to_the_end");
        // At the end the last entry fills the bottom 16 pixels of the view, 258 to 274, and the
        // pointer at row(6) = 270 is inside it.
        EXPECT_GT(end.count(106, 166 + 92, 200, 166 + 108, isYellow), 20)
            << "entry 19 under the pointer at the bottom";
        app.click(115, row(6));
        app.frames(2);
        EXPECT_EQ(pList->selectedIndex(), 19u) << "the entry under the pointer at the bottom";
        // One for entry 3 and one for entry 19; the click below the view and the drag told the
        // listener nothing.
        EXPECT_EQ(listener.told.size(), 2u);
        pList->removeListener(&listener);
    });
}
