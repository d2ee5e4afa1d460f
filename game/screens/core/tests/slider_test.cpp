// Sliders driven through the window: dragging the thumb, clicks on the trough, the keys on
// horizontal, reversed and vertical sliders, held nudge buttons, a line of length 0, and value
// sliders' steps, whole values and captions.

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/nudgeslider.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/slider.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/core/valueslider.hpp"

#include "gui/w4dcommandgroup.hpp"
#include "maths/line2d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/timesources.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
// The demo's horizontal slider runs from dialog (400, 150) to (560, 150): screen y 330.
constexpr int VOLUME_ROW = 330;

// Screen column of a slider position from 0 to 1 on the 160 pixel line: 0.25 gives 440, 0.7 gives
// 512. It holds for a line with its minimum at x 400 and its maximum at x 560, not for the
// reversed or vertical sliders.
int screenX(double value)
{
    return int(std::lround(400 + 160 * value));
}

// The demo's own dialog, looked up afresh on each call; the test sliders come from ownSliders()
// instead.
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

// Sliders of the tests' own beside the demo's: one whose maximum lies left of its minimum, one
// whose trough (the thumb's model, 12 long) stretched over a line of 4 reaches far beyond both
// ends and snaps, one of length 0, and value sliders' steps.
const VLGuiDialogData& ownSliders()
{
    // The static reference is set by a lambda that runs on the first call only, so the dialog's
    // text is read once per process however often a test asks for an item. The lambda's return
    // type is spelled out because a deduced one would drop the reference and copy the dialog.
    static const VLGuiDialogData& dialog = []() -> const VLGuiDialogData&
    {
        // Lines shared by every slider item here; an item's text adds just what sets it apart,
        // such as its end points or its trough action.
        const std::string parts = "        Thumb_Model slider_thumb\n        Thumb_Relative_Depth -0.5\n"
                                  "        Nudge_Model slider_nudge\n        Nudge_Relative_Depth 0\n        depth 5\n"
                                  "        Non_Dragged_Move_Sound click\n";
        // Kept apart from the shared lines because "Snapping" names another model as its trough.
        const std::string trough = "        Trough_Model slider_trough\n        Trough_Relative_Depth 0.5\n";
        screentest::readDialogs(
            "dialog Own_Sliders\n{\n    viewport_rect 0 0 640 480\n    texture_group permanent\n"
            "    model_file models/gui/core.lod\n    model_file models/gui/controls.lod\n"
            "    item Cursor : cursor\n"
            "    item Backdrop\n    {\n        model test_backdrop\n        position 320 240\n        depth 10\n    }\n"
            "    item Reversed\n    {\n        Min_Position 560 150\n        Max_Position 400 150\n" +
            trough + parts +
            "    }\n"
            "    item Snapping\n    {\n        Min_Position 300 240\n        Max_Position 304 240\n"
            "        Trough_Hit_Action Snap\n        Trough_Model slider_thumb\n        Trough_Relative_Depth 0.5\n" +
            parts +
            "    }\n"
            "    item Point\n    {\n        Min_Position 300 240\n        Max_Position 300 240\n"
            "        Trough_Hit_Action snap\n" +
            trough + parts +
            "    }\n"
            "    item Quarters\n    {\n        Min_Position 400 150\n        Max_Position 560 150\n"
            "        Percent_Page_By 25\n" +
            trough + parts +
            "    }\n"
            "    item Coarse\n    {\n        Min_Position 400 150\n        Max_Position 560 150\n"
            "        Nudge_Step 200\n" +
            trough + parts + "    }\n}\n");
        return VLGuiDialogDataRepository::instance().dialogData("Own_Sliders");
    }();
    return dialog;
}

// The values of the slider as its listeners were told them.
class ValueLog : public VLGuiWidgetListener
{
public:
    // Listens from construction to destruction. The destructor calls into the slider, so a log
    // must go before its slider does: tests that delete a slider themselves reset the log first.
    explicit ValueLog(VLGuiSlider& slider) : slider_(slider) { slider.addListener(this); }
    ~ValueLog() override { slider_.removeListener(this); }
    void widgetNotified(VLGuiNotifyingWidget*) override
    {
        // Reads the slider at the moment of the notification, so the log holds one entry per
        // notification, even where the value did not change. Its size therefore counts how often
        // listeners were told.
        values.push_back(slider_.value());
        // A projection on a line of length 0 could divide 0 by 0; this catches it in every test
        // that keeps a log.
        EXPECT_FALSE(std::isnan(slider_.value()));
    }
    std::vector<double> values;

private:
    VLGuiSlider& slider_;
};

// 51 is 0.2 of 255, the level in the "grey0.2" of a disabled caption.
bool isGrey(std::uint32_t p)
{
    return widgettest::within(p, 51, 51, 51, 12);
}

// Each channel must exceed 200, so the grey of a disabled caption, at 51, never counts, and
// neither do the darker pixels at the edges of white letters.
bool isWhite(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
}

bool isOrange(std::uint32_t p)
{
    return widgettest::within(p, 255, 120, 30, 12);
}

// Either of two golds will do, so a count does not depend on which of them the thumb shows. The
// dragged thumb's orange matches neither: its green of 120 is 50 away from 170 and 110 away from
// 230.
bool isGold(std::uint32_t p)
{
    return widgettest::within(p, 200, 170, 80, 12) || widgettest::within(p, 255, 230, 60, 12);
}
} // namespace

// Goes through one drag in order: focus, press, moves, release. It then starts a second drag and
// deletes the slider in the middle of it. The checks on the group bracket both drags, since a drag
// takes over its drag handler and its hover tracking and has to give both back.
TEST(VLGuiSlider, TheDraggedThumbFollowsThePointerAndStopsAtTheEnds)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::SoundLog sounds;
        // The scaffold receives this group; the pointer is kept to ask about drag handler and
        // tracking, also after the slider is gone.
        auto* pGroup = new widgettest::CountingGroup;
        VLGuiDialogScaffold scaffold(widgets(), pGroup, true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        auto* pNudge = new VLGuiNudgeSlider(widgets().itemData("Volume_Slider"), scaffold);
        VLGuiSlider& slider = pNudge->slider();
        auto log = std::make_unique<ValueLog>(slider);

        app.moveMouse(screenX(0), VOLUME_ROW);
        app.frames(2);
        EXPECT_TRUE(pNudge->hasFocus()) << "the pointer on the thumb gives the slider the focus";
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frame();
        EXPECT_TRUE(slider.isDragging());
        EXPECT_TRUE(pGroup->hasDragHandler());
        EXPECT_FALSE(pGroup->isCursorTracking()) << "hover tracking is off while dragging";
        EXPECT_EQ(sounds.take("select"), 1) << "the begin-drag sound";

        // Along the trough and on past its end, then up and down beyond it.
        struct Step
        {
            int x, y;
            double value;
        };
        // The value is the pointer's projection on the line, cut off at the ends. Column 440 gives
        // (440 - 400) / 160 = 0.25; column 520 gives 0.75 although the pointer is 40 rows off the
        // line; column 600 would give 1.25 and must stay at 1.
        const Step steps[] = {{440, VOLUME_ROW, 0.25}, {520, VOLUME_ROW + 40, 0.75}, {560, VOLUME_ROW, 1.0},
                              {600, VOLUME_ROW, 1.0},  {630, VOLUME_ROW - 60, 1.0},  {625, VOLUME_ROW + 90, 1.0}};
        for (const Step& step : steps)
        {
            app.moveMouse(step.x, step.y);
            app.frames(2);
            EXPECT_NEAR(slider.value(), step.value, 1e-6) << "at " << step.x << ", " << step.y;
        }
        const rentest::Frame dragged = screentest::picture("slider_dragged_to_the_end");
        // The box spans 6 columns and 8 rows to each side of the maximum at (560, 330), where the
        // thumb stands.
        EXPECT_GT(dragged.count(554, VOLUME_ROW - 8, 566, VOLUME_ROW + 8, isOrange), 60)
            << "the thumb shows On_Drag";
        // back() and the loop below need at least one entry.
        ASSERT_FALSE(log->values.empty());
        // Equal neighbours are allowed, because several moves in a row end at 1.
        for (std::size_t i = 1; i < log->values.size(); ++i)
            EXPECT_GE(log->values[i], log->values[i - 1]) << "the value never goes back";
        EXPECT_EQ(log->values.back(), 1.0);
        EXPECT_EQ(sounds.take("click"), 0) << "dragging plays no move sound";

        // The button is released with the pointer far off the line, at (625, 420); the drag must
        // still end, and the value must stay at 1.
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
        EXPECT_FALSE(slider.isDragging());
        EXPECT_FALSE(pGroup->hasDragHandler());
        EXPECT_TRUE(pGroup->isCursorTracking());
        EXPECT_EQ(sounds.take("click"), 1) << "the end-drag sound";
        EXPECT_EQ(slider.value(), 1.0);
        // Brings the pointer back onto the thumb at column 560, so that the next press takes hold
        // of it again.
        app.moveMouse(screenX(1), VOLUME_ROW);
        app.frames(2);
        const rentest::Frame released = screentest::picture("slider_released");
        EXPECT_EQ(released.count(554, VOLUME_ROW - 8, 566, VOLUME_ROW + 8, isOrange), 0);
        EXPECT_GT(released.count(554, VOLUME_ROW - 8, 566, VOLUME_ROW + 8, isGold), 60);

        // A slider deleted during a drag leaves the group as it found it.
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frame();
        ASSERT_TRUE(slider.isDragging());
        // The log's destructor unregisters from the slider, so it has to run before the slider is
        // deleted.
        log.reset();
        delete pNudge;
        EXPECT_FALSE(pGroup->hasDragHandler());
        EXPECT_TRUE(pGroup->isCursorTracking());
        // The button is still down although its slider is gone. The move and the release must pass
        // through the group without reaching the deleted handler.
        app.moveMouse(500, VOLUME_ROW);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
    });
}

// Uses two sliders one after the other: the demo's, which pages by 0.1 per click, and a very short
// one, which jumps to the point clicked. Both are clicked where neither the thumb nor a nudge
// button takes the click.
TEST(VLGuiSlider, TroughClicksPageTowardsThePointerOrSnapToIt)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::SoundLog sounds;
        VLGuiDialogScaffold scaffold(ownSliders(), true);
        new VLGuiDialogArt(ownSliders().itemData("Backdrop"), scaffold.root());
        // "Trough_Hit_Action PAGE", in capitals.
        auto* pPaging = new VLGuiNudgeSlider(widgets().itemData("Volume_Slider"), scaffold);
        VLGuiSlider& paging = pPaging->slider();
        EXPECT_EQ(paging.troughHitAction(), VLGuiSlider::PAGE);
        auto log = std::make_unique<ValueLog>(paging);
        // Must tell nobody, since the log is already listening and is expected to hold exactly one
        // entry per click below.
        paging.setValue(0.5, false);
        struct Click
        {
            int x;
            double value;
        };
        // Between the minimum and the thumb: down a page; beyond the thumb: up a page.
        for (const Click& click : {Click{440, 0.4}, Click{530, 0.5}, Click{430, 0.4}})
        {
            app.click(click.x, VOLUME_ROW);
            app.frames(2);
            EXPECT_NEAR(paging.value(), click.value, 1e-9) << "after a click at " << click.x;
        }
        EXPECT_EQ(log->values.size(), 3u);
        EXPECT_EQ(sounds.take("click"), 3) << "each click plays the move sound";
        log.reset();
        delete pPaging;

        // The snapping trough reaches from screen x 278 to 326 over a line from 300 to 304; the nudge
        // buttons cover it from 283 to 297 and from 307 to 321.
        auto* pSnapping = new VLGuiNudgeSlider(ownSliders().itemData("Snapping"), scaffold);
        VLGuiSlider& snapping = pSnapping->slider();
        EXPECT_EQ(snapping.troughHitAction(), VLGuiSlider::SNAP);
        // The three columns lie on the parts of the trough that the buttons leave free. The line
        // is 4 long, so column 324 projects to (324 - 300) / 4 = 6 and column 280 to -5; both are
        // cut off, and the comparison is exact because an end must be hit without rounding error.
        for (const Click& click : {Click{324, 1.0}, Click{280, 0.0}, Click{325, 1.0}})
        {
            app.click(click.x, 240);
            app.frames(2);
            EXPECT_EQ(snapping.value(), click.value) << "beyond an end gives exactly the end, at " << click.x;
        }
        screentest::picture("slider_snapping");
        // Without an action the click changes nothing but still sounds.
        snapping.setTroughHitAction(VLGuiSlider::NONE);
        // Drops the sounds of the three snapping clicks, so that the count below belongs to the
        // next click alone.
        sounds.sounds.clear();
        // Under SNAP this same click gave 0, so a value still at 1 shows that the action is off.
        app.click(280, 240);
        app.frames(2);
        EXPECT_EQ(snapping.value(), 1.0);
        EXPECT_EQ(sounds.take("click"), 1);
    });
}

// Each slider direction gets its own table of keys. A key along the line must move the thumb the
// way it points, whichever end holds the maximum, and a key across the line must be left to the
// group. The group's count of unhandled events tells the two apart.
TEST(VLGuiSlider, KeysMoveTheThumbTheWayTheyPointAndOnlyThose)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::SoundLog sounds;
        auto* pGroup = new widgettest::CountingGroup;
        VLGuiDialogScaffold scaffold(ownSliders(), pGroup, true);
        new VLGuiDialogArt(ownSliders().itemData("Backdrop"), scaffold.root());
        // No value: the key is not taken.
        constexpr double NOT_TAKEN = -1.0;
        struct Key
        {
            SDL_Scancode key;
            double value;
        };
        struct Case
        {
            const char* slider;
            const VLGuiDialogItemData& item;
            std::vector<Key> keys;
        };
        // From 0.5 each time, steps of 0.01 and 0.1.
        const Case cases[] = {
            {"horizontal",
             widgets().itemData("Volume_Slider"),
             {{SDL_SCANCODE_RIGHT, 0.51},
              {SDL_SCANCODE_LEFT, 0.49},
              {SDL_SCANCODE_UP, NOT_TAKEN},
              {SDL_SCANCODE_DOWN, NOT_TAKEN},
              {SDL_SCANCODE_PAGEUP, NOT_TAKEN},
              {SDL_SCANCODE_PAGEDOWN, NOT_TAKEN},
              {SDL_SCANCODE_HOME, 0.0},
              {SDL_SCANCODE_END, 1.0},
              {SDL_SCANCODE_A, NOT_TAKEN}}},
            {"maximum left of the minimum",
             ownSliders().itemData("Reversed"),
             {{SDL_SCANCODE_LEFT, 0.51}, {SDL_SCANCODE_RIGHT, 0.49}, {SDL_SCANCODE_PAGEUP, NOT_TAKEN}}},
            {"vertical, the maximum below",
             widgets().itemData("List_Slider"),
             {{SDL_SCANCODE_DOWN, 0.51},
              {SDL_SCANCODE_UP, 0.49},
              {SDL_SCANCODE_PAGEDOWN, 0.6},
              {SDL_SCANCODE_PAGEUP, 0.4},
              {SDL_SCANCODE_LEFT, NOT_TAKEN},
              {SDL_SCANCODE_RIGHT, NOT_TAKEN}}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.slider);
            // One slider at a time: it is deleted at the end of its case, after its log, so the
            // next case's keys cannot reach it.
            auto* pNudge = new VLGuiNudgeSlider(c.item, scaffold);
            VLGuiSlider& slider = pNudge->slider();
            // Gives the focus directly, since no pointer is on the thumb here and the keys need a
            // focused slider.
            pNudge->gainFocus();
            auto pLog = std::make_unique<ValueLog>(slider);
            ValueLog& log = *pLog;
            for (const Key& key : c.keys)
            {
                SCOPED_TRACE(SDL_GetScancodeName(key.key));
                // Back to the middle without a notification, then log, sounds and count are
                // emptied, so each key is judged alone and has room to move either way.
                slider.setValue(0.5, false);
                log.values.clear();
                sounds.sounds.clear();
                pGroup->unhandled = 0;
                app.tap(key.key);
                app.frame();
                // The release is never taken.
                if (key.value == NOT_TAKEN)
                {
                    // A tap is two events, press and release. Both come back from a key that is
                    // not taken, only the release from one that is.
                    EXPECT_EQ(pGroup->unhandled, 2);
                    EXPECT_EQ(slider.value(), 0.5);
                    EXPECT_TRUE(log.values.empty());
                    EXPECT_EQ(sounds.take("click"), 0);
                }
                else
                {
                    EXPECT_EQ(pGroup->unhandled, 1);
                    // Compared with a small tolerance, because adding or taking off 0.01 or 0.1
                    // need not give the decimal value exactly.
                    EXPECT_NEAR(slider.value(), key.value, 1e-12);
                    EXPECT_EQ(log.values.size(), 1u) << "the listeners are told";
                    EXPECT_EQ(sounds.take("click"), 1) << "a taken key plays the move sound";
                }
            }
            pLog.reset();
            delete pNudge;
        }

        // Paging up from 0.95 gives 1, not 1.05; the thumb moves keeping its rotation and depth.
        auto* pNudge = new VLGuiNudgeSlider(widgets().itemData("List_Slider"), scaffold);
        VLGuiSlider& slider = pNudge->slider();
        pNudge->gainFocus();
        // Held by value, so it keeps the state before the key even though the thumb moves
        // afterwards.
        const MexTransform3d before = slider.thumb().localTransform();
        const VLGuiScaffoldRoot& root = scaffold.root();
        slider.setValue(0.95, false);
        // On this slider the maximum lies below, so Page Down is the key that raises the value.
        app.tap(SDL_SCANCODE_PAGEDOWN);
        app.frames(2);
        EXPECT_EQ(slider.value(), 1.0);
        const MexTransform3d after = slider.thumb().localTransform();
        // Compares the 3 by 3 rotation part exactly: moving the thumb may replace its position but
        // must not recompute its rotation.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(after.element(row, column), before.element(row, column)) << row << ", " << column;
        EXPECT_FLOAT_EQ(root.depthOf(after.position()), root.depthOf(before.position()));
        EXPECT_FLOAT_EQ(root.depthOf(after.position()), 4.5f);
        // Dialog coordinates count y upwards, so 214 here is screen row 480 - 214 = 266 in the
        // picture below.
        const MexPoint2d at = root.scaffoldPoint(after.position());
        EXPECT_NEAR(at.x(), 314.0f, 1e-3);
        EXPECT_NEAR(at.y(), 214.0f, 1e-3) << "the thumb stands at the maximum point";
        // On screen: 18 across and 12 along the line, about (314, 266).
        const rentest::Frame frame = screentest::picture("vertical_slider_at_the_bottom");
        EXPECT_GT(frame.count(306, 261, 322, 271, isGold), 120);
        // The thumb covers rows 260 to 272, so the rows just above must show none of it; gold
        // there would mean it had not reached the end.
        EXPECT_EQ(frame.count(306, 240, 322, 255, isGold), 0);
    });
}

// Counts nudges over a hold measured on the real clock. The frame rate is not fixed, so the test
// sets limits for the count instead of one number and then ties value and sounds to the count
// found.
TEST(VLGuiNudgeSlider, AHeldNudgeButtonRepeatsAtTheButtonsPace)
{
    screentest::runScreen([](ScreenApp& app) {
        // Delay index 0 (0.25 s) and speed 31 (0.4 - 0.011828 x 31 s), read as the buttons are made.
        SysRegistry::instance().setIntegerValue("keyboard", "repeat delay", 0, SysRegistry::CURRENT_USER);
        SysRegistry::instance().setIntegerValue("keyboard", "repeat speed", 31, SysRegistry::CURRENT_USER);
        // The interval comes to 0.4 - 0.366668, about 0.033 s. Both registry values must be
        // written before the slider below is made, or its buttons would repeat at another pace.
        const double delay = 0.25, interval = 0.4 - 0.011828 * 31;
        widgettest::SoundLog sounds;
        VLGuiDialogScaffold scaffold(widgets(), true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        auto* pNudge = new VLGuiNudgeSlider(widgets().itemData("Volume_Slider"), scaffold);
        VLGuiSlider& slider = pNudge->slider();
        ValueLog log(slider);

        // The decreasing button at 0 nudges nothing below 0, and still tells.
        app.click(390, VOLUME_ROW);
        app.frames(2);
        EXPECT_EQ(slider.value(), 0.0);
        EXPECT_EQ(log.values.size(), 1u);
        EXPECT_EQ(sounds.take("click"), 1);

        // Forgets the click on the other button, so that from here on the log counts the held
        // button alone.
        log.values.clear();
        app.moveMouse(570, VOLUME_ROW);
        app.frames(2);
        // Taken before the press, so the measured time is never shorter than the real hold up to
        // that point and the upper limit below stays valid.
        const double pressedAt = physRealTimeSource().time();
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frame();
        EXPECT_EQ(log.values.size(), 1u) << "the press nudges at once";
        // The value is polled frame by frame, as the repeats come from the application's own
        // frames. 0.6 s leaves 0.35 s beyond the delay, room for several repeats.
        while (physRealTimeSource().time() - pressedAt < 0.6)
            app.frame();
        const double held = physRealTimeSource().time() - pressedAt;
        screentest::picture("nudge_button_held");
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
        const std::size_t nudges = log.values.size();
        EXPECT_GE(nudges, 2u) << "held past the delay it repeats";
        // One nudge for the press, one when the delay ends and one for each full interval after
        // it: a hold of 0.6 s allows 2 + floor(0.35 / 0.033332) = 12. Slow frames may give fewer,
        // hence the separate lower limit.
        EXPECT_LE(double(nudges), 2.0 + std::floor((held - delay) / interval)) << "after " << held << " s";
        // Ties the value to the count: each nudge adds 0.01, so 12 of them give 0.12, far from the
        // end where further nudges would change nothing.
        EXPECT_NEAR(slider.value(), 0.01 * double(nudges), 1e-9);
        EXPECT_EQ(sounds.take("click"), int(nudges));
        app.frames(5);
        EXPECT_EQ(log.values.size(), nudges) << "released, it stops";
    });
}

// With both ends at one point no direction or length is left to project on. The projection, a drag
// and a value slider with an empty range must all settle on 0 instead of an undefined number.
TEST(VLGuiSlider, ALineOfLengthZeroProjectsOnItsStart)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(ownSliders(), true);
        auto* pNudge = new VLGuiNudgeSlider(ownSliders().itemData("Point"), scaffold);
        VLGuiSlider& slider = pNudge->slider();
        ValueLog log(slider);
        // A plain projection divides by the squared length, 0 here; the result has to be 0 even
        // for a point well away from the line.
        EXPECT_EQ(vlGuiProjectionParameter(slider.line(), MexPoint2d(350, 200)), 0.0);
        // Dragging the thumb about.
        app.moveMouse(300, 240);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frame();
        ASSERT_TRUE(slider.isDragging());
        app.moveMouse(340, 230);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
        // Exactly one notification for the whole drag, and with 0, although the pointer went 40
        // columns and 10 rows away from the point.
        EXPECT_EQ(log.values, std::vector<double>{0.0});
        screentest::picture("slider_of_length_zero");

        // A value slider of range 0: position 0, the minimum as value.
        const std::unique_ptr<VLGuiValueSlider> pValue =
            std::make_unique<VLGuiValueSlider>(ownSliders().itemData("Point"), ownSliders(), scaffold, 5, 5);
        EXPECT_EQ(pValue->value(), 5);
        // 9 lies outside the range 5 to 5, so the value stays 5 and the thumb stays at position 0.
        pValue->setValue(9);
        EXPECT_EQ(pValue->nudgeSlider().slider().value(), 0.0);
        EXPECT_EQ(pValue->value(), 5);
        pValue->nudgeSlider().gainFocus();
        // End takes an ordinary slider to 1. Here the only whole value belongs to position 0, so
        // the thumb must be back there afterwards.
        app.tap(SDL_SCANCODE_END);
        app.frame();
        EXPECT_EQ(pValue->nudgeSlider().slider().value(), 0.0);
        EXPECT_EQ(pValue->value(), 5);
    });
}

// A value slider works in whole units, while the slider inside it works in fractions of its line.
// The first part checks how steps are converted from one to the other, the second how a drag, a
// key and setValue keep both on the same whole value.
TEST(VLGuiValueSlider, StepsInWholeUnitsOfTheRange)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(ownSliders(), true);
        // minimum and maximum are in units; nudge and page are the expected steps as fractions of
        // the line.
        struct Case
        {
            const char* what;
            const VLGuiDialogItemData& item;
            int minimum, maximum;
            double nudge, page;
        };
        // One unit of 0 to 10 is 0.1 of the line, and 25 per cent of 0 to 100 is 25 units, or
        // 0.25. On 0 to 3 a tenth is only 0.3 of a unit, so the page becomes one unit, 1/3. A
        // nudge of 200 units on a range of 100 is cut to the whole line, 1.0.
        const Case cases[] = {
            {"the demo's 0 to 10", widgets().itemData("Volume_Slider"), 0, 10, 0.1, 0.1},
            {"0 to 100 paging by 25 per cent", ownSliders().itemData("Quarters"), 0, 100, 0.01, 0.25},
            {"0 to 3: a page of no unit pages by one", widgets().itemData("Volume_Slider"), 0, 3, 1.0 / 3, 1.0 / 3},
            {"a nudge of 200 on 0 to 100", ownSliders().itemData("Coarse"), 0, 100, 1.0, 0.1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            VLGuiValueSlider slider(c.item, widgets(), scaffold, c.minimum, c.maximum);
            EXPECT_DOUBLE_EQ(slider.nudgeSlider().slider().nudgeStep(), c.nudge);
            EXPECT_DOUBLE_EQ(slider.nudgeSlider().slider().pageStep(), c.page);
        }

        // The thumb rests on whole values: dragged to 40 % of 0 to 3 it snaps back to 1.
        VLGuiValueSlider slider(widgets().itemData("Volume_Slider"), widgets(), scaffold, 0, 3);
        // Declared after the slider and so destroyed before it, which is why it has to be removed
        // by hand at the end.
        widgettest::Listener listener;
        slider.addListener(&listener);
        app.moveMouse(screenX(0), VOLUME_ROW);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frame();
        app.moveMouse(screenX(0.4), VOLUME_ROW);
        app.frames(2);
        // Checked with the button still down: 0.4 of 3 is 1.2, so the value is 1 and the thumb
        // already rests at 1/3 during the drag, not only after the release.
        EXPECT_EQ(slider.value(), 1);
        EXPECT_DOUBLE_EQ(slider.nudgeSlider().slider().value(), 1.0 / 3);
        // Told once, and with the value slider itself as the sender, not the slider inside it.
        EXPECT_EQ(listener.told, std::vector<VLGuiNotifyingWidget*>{&slider});
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frame();
        // The focus is still the one the pointer gave on reaching the thumb. One unit up takes the
        // position from 1/3 to 2/3.
        app.tap(SDL_SCANCODE_RIGHT);
        app.frame();
        EXPECT_EQ(slider.value(), 2);
        EXPECT_DOUBLE_EQ(slider.nudgeSlider().slider().value(), 2.0 / 3);
        slider.setValue(7);
        EXPECT_EQ(slider.value(), 3) << "beyond the maximum";
        // One entry from the drag and one from the key; the release of the button added none
        // either.
        EXPECT_EQ(listener.told.size(), 2u) << "setValue tells nobody";
        slider.removeListener(&listener);
    });
}

// Checks the caption twice over, as text and as pixels, through hiding the value, disabling and
// enabling. The value set at the start must survive all of these.
TEST(VLGuiValueSlider, TheCaptionShowsLabelValueAndUnitAndGreysWhenDisabled)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(widgets(), true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        VLGuiValueSlider slider(widgets().itemData("Volume_Slider"), widgets(), scaffold, 0, 10);
        // The lambda below follows this pointer on every call, so the test stops here if there is
        // no caption.
        ASSERT_NE(slider.caption(), nullptr);
        slider.setValue(7);
        // Reads the text anew on each call and compares it as a string, not as a pointer.
        const auto caption = [&] { return std::string(slider.caption()->text().c_str()); };
        EXPECT_EQ(caption(), "Volume : 7 dB");
        // Parks the pointer away from both the caption and the thumb, so that the cursor covers
        // none of the pixels counted below.
        app.moveMouse(620, 460);
        app.frames(2);
        // The caption from screen (390, 294) down and right.
        const rentest::Frame shown = screentest::picture("value_slider_7");
        EXPECT_GT(shown.count(388, 292, 520, 312, isWhite), 40);
        EXPECT_GT(shown.count(screenX(0.7) - 6, VOLUME_ROW - 8, screenX(0.7) + 6, VOLUME_ROW + 8, isGold), 60);

        // Without the value the separator and the unit go too, leaving the label alone.
        slider.setShowValue(false);
        EXPECT_EQ(caption(), "Volume");
        slider.setShowValue(true);
        slider.setDisabled(true);
        // The grey comes from markup around the same text, so anything that reads the caption of a
        // disabled slider sees the tags and the final blank as well.
        EXPECT_EQ(caption(), "<colour:grey0.2>Volume : 7 dB<colour:off> ");
        app.frames(2);
        const rentest::Frame disabled = screentest::picture("value_slider_disabled");
        // Not one white pixel may remain, so the grey must cover label, value and unit alike.
        EXPECT_EQ(disabled.count(388, 292, 520, 312, isWhite), 0);
        EXPECT_GT(disabled.count(388, 292, 520, 312, isGrey), 40) << "the caption is grey";
        slider.setDisabled(false);
        EXPECT_EQ(caption(), "Volume : 7 dB");
    });
}
