// The portmanteau screen as the player meets it: its forms by the option flags, its tooltips, the
// bank toggles, the alignment slider, the shadow and the countdown, driven through the window's
// pump. The pictures of each test are in its folder.

#include "game/screens/campaign/tests/portmanteauscreens.hpp"

#include "game/screens/campaign/alignmentslider.hpp"
#include "game/screens/campaign/portmanteau.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/core/togglebutton.hpp"
#include "game/screens/core/widgetlistener.hpp"
#include "game/screens/ingame/countdowntimer.hpp"

#include "game/data/spelldata.hpp"

#include "base/usererror.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "system/registry.hpp"

#include "libdev/render/tests/readback.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>

using pmscreentest::text;
using pmscreentest::toolTipAt;
using screentest::ScreenApp;

namespace
{
// With this option the first test finds a return button but no countdown, no slider boundary and
// three disabled toggles.
constexpr int CAMPAIGN_OPTIONS = VLGuiPortmanteau::PORTMANTEAU_REALM_MAP_BUTTON;
// 47 is 1 + 2 + 4 + 8 + 32. It holds the 32 that gives the character button in the return button
// test, but neither 16 nor 64.
constexpr int CHARACTER_MENU_OPTIONS = 47;

// The dialog points of the screen's controls (tools/make-portmanteau-art.py).
constexpr float PROCEED_X = 575, PROCEED_Y = 30;
// The realm map and cancel buttons are both clicked here. The character button has its own point,
// (44, 454), in the return button test.
constexpr float RETURN_X = 80, RETURN_Y = 456;
constexpr float TOGGLE_X = 440;
// The height of the left bank's talismans and of its toggle, so it serves for presses on both.
constexpr float LEFT_ROW_Y = 400;

// Counts the slider's notifications, whichever widget sends them, so that a test can compare the
// count before and after a pointer event.
struct Listener : VLGuiWidgetListener
{
    void widgetNotified(VLGuiNotifyingWidget*) override { ++count; }
    int count = 0;
};
} // namespace

TEST(VLGuiPortmanteau, CampaignFormBetweenBattlesHasTheRealmMapButtonAndNothingSwitchedOn)
{
    screentest::runScreen([](ScreenApp& app) {
        // The hero owns the portmanteau that the screen works on by reference, so it is declared
        // first and outlives the screen.
        std::unique_ptr<VLLogCharacterData> pHero = pmscreentest::campaignHero();
        VLLogPortmanteau& portmanteau = pHero->portmanteau();
        auto pScreen = std::make_unique<VLGuiPortmanteau>(pHero->maxMana(), portmanteau, CAMPAIGN_OPTIONS);
        // Raw window pixels, y down: the pointer waits near the right edge while the first picture
        // is taken. The helpers that take dialog points convert them with windowX and windowY
        // instead.
        app.moveMouse(636, 236);
        app.frames(3);
        screentest::picture("campaign_form");

        ASSERT_NE(pScreen->returnButton(), nullptr);
        EXPECT_EQ(pScreen->countdown(), nullptr);
        EXPECT_EQ(pScreen->slider().boundaryEntity(), nullptr);
        EXPECT_TRUE(pScreen->slider().isDisabled());
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(pScreen->toggle(i).isDisabled()) << "toggle " << i;

        const W4dEntity& root = *pScreen->scaffold().root().rootEntity();
        EXPECT_EQ(toolTipAt(app, root, RETURN_X, RETURN_Y), text(10564));
        EXPECT_EQ(toolTipAt(app, root, PROCEED_X, PROCEED_Y), text(10563));
        screentest::picture("proceed_tooltip");
        // The left bank is CHAOS and cannot be turned.
        EXPECT_EQ(toolTipAt(app, root, TOGGLE_X, LEFT_ROW_Y), text(10580));
        // The knob's place is asked of the slider, not written as a constant, because it depends
        // on the corners and the alignment shares. A disabled slider without a boundary still has
        // a knob with a tooltip.
        const MexPoint2d knob = pScreen->slider().knobPosition();
        EXPECT_EQ(toolTipAt(app, root, knob.x(), knob.y()), text(10575));
        screentest::picture("slider_tooltip");

        // A press on a talisman's rim, outside its spell, carries nothing where talismans stay.
        pmtest::pressAt(app, 60 + 19, LEFT_ROW_Y);
        // The talisman is centred at (60, 400) and the press lands 19 to its right. A carry would
        // have left a drag handler in the command group.
        EXPECT_FALSE(pScreen->scaffold().commandGroup().hasDragHandler());
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);

        // The cancel key stays on the screen.
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        EXPECT_FALSE(pScreen->isFinished());

        pmscreentest::clickAt(app, PROCEED_X, PROCEED_Y);
        EXPECT_TRUE(pScreen->isFinished());
        EXPECT_EQ(pScreen->exitCode(), VLGuiPortmanteau::PROCEED);
        // The screen goes while the hero still lives. The two frames that follow let the command
        // group delete the pieces, which happens at an update and not in the destructor.
        pScreen.reset();
        app.frames(2);
    });
}

TEST(VLGuiPortmanteau, TheReturnButtonIsTheFirstOfRealmMapCharacterAndCancelThatTheOptionsName)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLLogCharacterData> pHero = pmscreentest::campaignHero();
        // The options are sums of 16 (realm map), 32 (character) and 64 (cancel), and the lowest
        // one present wins: 112 gives the realm map, 96 the character menu, 64 cancel. With 0
        // there is no button, which the row writes as exit code -1.
        const struct
        {
            int options;
            int exitCode;
            float x, y;
        } cases[] = {{16 + 32 + 64, VLGuiPortmanteau::REALM_MAP, RETURN_X, RETURN_Y},
                     {32 + 64, VLGuiPortmanteau::CHARACTER, 44, 454},
                     {64, VLGuiPortmanteau::CANCEL, RETURN_X, RETURN_Y},
                     {0, -1, RETURN_X, RETURN_Y}};
        for (const auto& c : cases)
        {
            auto pScreen = std::make_unique<VLGuiPortmanteau>(pHero->maxMana(), pHero->portmanteau(), c.options);
            EXPECT_EQ(pScreen->returnButton() != nullptr, c.exitCode >= 0) << "options " << c.options;
            pmscreentest::clickAt(app, c.x, c.y);
            // A screen that is still open counts as -1. In the last row the click therefore has to
            // land on nothing and leave the screen unfinished.
            EXPECT_EQ(pScreen->isFinished() ? pScreen->exitCode() : -1, c.exitCode) << "options " << c.options;
            screentest::picture("return_button_" + std::to_string(c.options));
            pScreen.reset();
            app.frames(2);
        }
    });
}

namespace
{
// Where the line from the corner through the point meets the edge from b to c.
MexPoint2d throughCornerOntoEdge(const MexPoint2d& corner, const MexPoint2d& point, const MexPoint2d& b,
                                 const MexPoint2d& c)
{
    // Solves corner + s * d = b + t * e for s, where d runs from the corner to the point and e
    // along the edge. The caller must pass a direction that is not parallel to the edge, or the
    // divisor is 0.
    const float dx = point.x() - corner.x(), dy = point.y() - corner.y();
    const float ex = c.x() - b.x(), ey = c.y() - b.y();
    // The cross product with e removes t. For corner (0, 0), point (1, 1), b (4, 0) and c (4, 8):
    // s = (4 * 8 - 0 * 0) / (1 * 8 - 1 * 0) = 4, so the result is (4, 4). A point beyond the edge
    // gives s below 1 and is pulled back towards the corner.
    const float s = ((b.x() - corner.x()) * ey - (b.y() - corner.y()) * ex) / (dx * ey - dy * ex);
    return MexPoint2d(corner.x() + s * dx, corner.y() + s * dy);
}

::testing::AssertionResult near(const MexPoint2d& actual, const MexPoint2d& expected, float tolerance = 0.01f)
{
    // The tolerance holds for each axis by itself. A NaN coordinate fails too, since a comparison
    // with NaN is false.
    if (std::fabs(actual.x() - expected.x()) <= tolerance && std::fabs(actual.y() - expected.y()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ") is not (" << expected.x()
                                         << ", " << expected.y() << ")";
}

// The pointer to the dialog point, frames run so that a drag follows it.
void pointerTo(ScreenApp& app, float x, float y)
{
    // The button is left as it is, so the same call hovers when it is up and drags when it is
    // down. Dialog (200, 300) becomes window pixel (200, 180).
    app.moveMouse(pmtest::windowX(x), pmtest::windowY(y));
    app.frames(2);
}

::testing::AssertionResult showsColour(const rentest::Frame& frame, float x, float y, int r, int g, int b)
{
    // The point has to lie inside the window: dialog y 480 is row 0, and y 0 would ask for row
    // 480, one past the last. A negative pixel would wrap to a huge unsigned value.
    const std::uint32_t pixel = frame.at(std::uint32_t(pmtest::windowX(x)), std::uint32_t(pmtest::windowY(y)));
    if (rentest::near(pixel, r, g, b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the dialog point (" << x << ", " << y << ") shows " << std::hex << pixel
                                         << std::dec << ", not " << r << " " << g << " " << b;
}
} // namespace

TEST(VLGuiAlignmentSlider, KnobJumpsFollowsAndIsClampedIntoTheTriangle)
{
    screentest::runScreen([](ScreenApp& app) {
        // The data file is rewritten before the hero and the screen exist, so that the 50% is in
        // place when they are built. Heal's cost of 5 further down depends on it.
        pmtest::useHalfCostChange();
        std::unique_ptr<VLLogCharacterData> pHero = pmscreentest::campaignHero();
        VLLogPortmanteau& portmanteau = pHero->portmanteau();
        portmanteau.setAlignmentPricing(true);
        VLGuiPortmanteau screen(pHero->maxMana(), portmanteau, CHARACTER_MENU_OPTIONS, 30.0, 600.0);
        VLGuiAlignmentSlider& slider = screen.slider();
        Listener listener;
        slider.addListener(&listener);
        ASSERT_NE(slider.boundaryEntity(), nullptr);
        // The shares checked below tell the corners apart: c is the law corner, and a is the chaos
        // corner, as the chaos share is 0 along the opposite edge BC.
        const MexPoint2d a = slider.corner(0), b = slider.corner(1), c = slider.corner(2);

        // An even split: the centroid.
        const MexPoint2d centroid((a.x() + b.x() + c.x()) / 3, (a.y() + b.y() + c.y()) / 3);
        EXPECT_TRUE(near(slider.knobPosition(), centroid));
        pointerTo(app, 636, 236);
        screentest::picture("slider_even");

        // A press on the corner C: everything to law, which halves heal's cost of 10.
        pmtest::pressAt(app, c.x(), c.y());
        // The press both moves the knob and starts a drag, before the pointer has moved at all.
        // The drag lasts until the release has been pumped.
        EXPECT_TRUE(slider.isDragging());
        EXPECT_NEAR(portmanteau.lawShare(), 1.0f, 1e-6f);
        EXPECT_NEAR(portmanteau.chaosShare(), 0.0f, 1e-6f);
        EXPECT_TRUE(near(slider.knobPosition(), c));
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        EXPECT_FALSE(slider.isDragging());
        const W4dEntity& root = *screen.scaffold().root().rootEntity();
        // (120, 240) is the moonpetal talisman in the law bank. With the whole share on law, heal
        // gets the full 50% off: 10 becomes 5.
        EXPECT_EQ(toolTipAt(app, root, 120, 240), "Heal (Moonpetal)\nRestores Heal health to a creature.\nCost: 5");
        screentest::picture("slider_on_law");

        // A jump inside, then the pointer dragged right: the knob keeps its distance from the
        // pointer while inside, stops on the edge BC, and then sits at the pointer projected back
        // from A.
        const MexPoint2d inside(410, 83);
        pmtest::pressAt(app, inside.x(), inside.y());
        EXPECT_TRUE(near(slider.knobPosition(), inside));
        pointerTo(app, 430, 83);
        // The jump put the knob exactly under the pointer, so the distance it keeps is zero and it
        // follows to the pointer's own position.
        EXPECT_TRUE(near(slider.knobPosition(), MexPoint2d(430, 83)));
        // The button stays down through these four places beyond BC: two on one row at different
        // distances, then one higher and one lower.
        for (const MexPoint2d& p : {MexPoint2d(470, 83), MexPoint2d(630, 83), MexPoint2d(620, 120), MexPoint2d(600, 60)})
        {
            pointerTo(app, p.x(), p.y());
            // The expected place comes from the pointer and the corners alone, so the knob must
            // not depend on the path of the drag. A line through A keeps the proportion between
            // the other two corners, so the clamp gives up just the chaos share.
            EXPECT_TRUE(near(slider.knobPosition(), throughCornerOntoEdge(a, p, b, c), 0.05f))
                << "pointer at " << p.x() << " " << p.y();
            EXPECT_NEAR(portmanteau.chaosShare(), 0.0f, 1e-4f);
        }
        screentest::picture("slider_dragged_right");

        // No movement notifies nobody.
        const int heard = listener.count;
        // This is the pixel where the pointer already stands: the last place was dialog (600, 60),
        // and windowY(60) is 420. The drag is still on, so a notification here would come from an
        // event without movement.
        app.moveMouse(600, 480 - 60);
        app.frames(3);
        EXPECT_EQ(listener.count, heard);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        // The listener is declared after the screen and so is destroyed before it. Without this
        // call the slider would be left with a pointer to a dead object.
        slider.removeListener(&listener);
    });
}

TEST(VLGuiPortmanteau, BankTogglesCycleTheAlignmentAndTheShadowShiftsFromThePointer)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLLogCharacterData> pHero = pmscreentest::campaignHero();
        VLLogPortmanteau& portmanteau = pHero->portmanteau();
        auto pScreen = std::make_unique<VLGuiPortmanteau>(pHero->maxMana(), portmanteau, CHARACTER_MENU_OPTIONS,
                                                          30.0, 600.0);
        // Toadstool from the shelf into the left bank's empty talisman.
        pmtest::dragTo(app, 60, 50, 120, LEFT_ROW_Y);
        EXPECT_EQ(pmtest::bankContents(portmanteau.talismanBank(0)), "emberroot toadstool");
        // A borrowed pointer, good while this first screen lives. Its last use is in the loop
        // below, ahead of the reset.
        const VLGuiTalisman* pToadstool = pScreen->bank(0).talismans()[1];
        const W4dEntity& root = *pScreen->scaffold().root().rootEntity();

        // What one press on the toggle must lead to. A null pSpell means that toadstool makes no
        // spell in that alignment.
        struct Step
        {
            Alignment alignment;
            int r, g, b;
            std::uint32_t toolTip;
            const char* pSpell;
        };
        // The bank starts as CHAOS, so three presses go once round the cycle and leave it as it
        // was. The colours are those of the toggle's picture.
        const Step steps[3] = {{NEUTRAL, 33, 162, 66, 10578, nullptr},
                               {LAW, 33, 97, 198, 10576, "summon_goblin"},
                               {CHAOS, 198, 32, 33, 10577, "raise_dead"}};
        int n = 0;
        for (const Step& step : steps)
        {
            pmscreentest::clickAt(app, TOGGLE_X, LEFT_ROW_Y);
            EXPECT_EQ(portmanteau.talismanBank(0).alignment(), step.alignment) << "press " << n;
            EXPECT_EQ(pScreen->toolTipStringId(&pScreen->toggle(0)), step.toolTip) << "press " << n;
            EXPECT_EQ(toolTipAt(app, root, TOGGLE_X, LEFT_ROW_Y), text(step.toolTip)) << "press " << n;
            const VLPhysSpellData* pSpell = pToadstool->visual().spell();
            // Null becomes "none" on both sides, since a std::string must not be built from a null
            // pointer.
            EXPECT_EQ(pSpell ? std::string(pSpell->name().view()) : std::string("none"),
                      step.pSpell ? step.pSpell : "none")
                << "press " << n;
            // The pointer leaves the toggle first, so that the tooltip just read there is not in
            // the picture whose pixel is checked.
            pointerTo(app, 636, 236);
            app.frames(1);
            const rentest::Frame frame = screentest::picture("toggled_" + std::to_string(++n));
            EXPECT_TRUE(showsColour(frame, TOGGLE_X + 15, LEFT_ROW_Y + 15, step.r, step.g, step.b)) << "press " << n;
        }

        // The shadow shifts by the pointer's offset from the centre over 40.
        pointerTo(app, 420, 240);
        app.frames(1);
        MexPoint3d rest = pScreen->shadowRestingTransform().position();
        MexPoint3d at = pScreen->shadow().localTransform().position();
        // The pointer is 420 - 320 = 100 right of the centre, and 100 / 40 = 2.5, taken along
        // negative y. It stands at the centre's height, 240, so z does not change.
        EXPECT_NEAR(at.y() - rest.y(), -2.5f, 1e-3f);
        EXPECT_NEAR(at.z() - rest.z(), 0.0f, 1e-3f);

        // The cancel key never leaves.
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        EXPECT_FALSE(pScreen->isFinished());
        pScreen.reset();
        app.frames(2);

        // Set between the two screens: the first used 40, and the one built next reports 20.
        SysRegistry::instance().setIntegerValue("portmanteau", "shadowScale", 20, SysRegistry::CURRENT_USER);
        pScreen = std::make_unique<VLGuiPortmanteau>(pHero->maxMana(), portmanteau, CHARACTER_MENU_OPTIONS, 30.0,
                                                     600.0);
        EXPECT_EQ(pScreen->shadowScale(), 20.0);
        // The pointer is still at (420, 240) from the check above. Going to 421 and back gives the
        // new screen a real movement to shift the shadow by.
        pointerTo(app, 421, 240);
        pointerTo(app, 420, 240);
        rest = pScreen->shadowRestingTransform().position();
        at = pScreen->shadow().localTransform().position();
        // The same offset of 100 over a scale of 20 gives 5, twice the earlier shift.
        EXPECT_NEAR(at.y() - rest.y(), -5.0f, 1e-3f);
        screentest::picture("shadow_scale_20");
        pScreen.reset();
        app.frames(2);
    });
}

TEST(VLGuiPortmanteau, CountdownRunningOutDuringACarryPutsTheIngredientBack)
{
    screentest::runScreen([](ScreenApp& app) {
        // The countdown runs on this clock, so the test sets the time by hand and does not wait.
        // It is declared before the screen, which holds its address.
        widgettest::TestClock clock;
        std::unique_ptr<VLLogCharacterData> pHero = pmscreentest::campaignHero();
        VLLogPortmanteau& portmanteau = pHero->portmanteau();
        auto pScreen = std::make_unique<VLGuiPortmanteau>(pHero->maxMana(), portmanteau, 68, 600.0, 600.0, &clock);
        // A fatal check, because the countdown is dereferenced two lines on.
        ASSERT_NE(pScreen->countdown(), nullptr);
        EXPECT_DOUBLE_EQ(pScreen->timeRemaining(), 600.0);
        EXPECT_DOUBLE_EQ(pScreen->countdown()->total(), 600.0);

        // Mandrake (slot 1) picked up and carried.
        pmtest::pressAt(app, 104, 50);
        pointerTo(app, 200, 300);
        // A shelf ingredient leaves its logic slot at the pick-up, unlike one carried out of a
        // talisman, which stays in the portmanteau until it is put down. This is why the screen
        // has to give it back when it ends.
        EXPECT_TRUE(portmanteau.ingredientShelf().isSlotEmpty(1));
        // 599 of the 600 seconds have gone, so the screen must still be open. The further 1.0
        // brings it to exactly 600, which already counts as run out.
        clock.now += 599.0;
        app.frames(2);
        EXPECT_FALSE(pScreen->isFinished());
        screentest::picture("carrying_mandrake");
        clock.now += 1.0;
        app.frames(2);
        ASSERT_TRUE(pScreen->isFinished());
        EXPECT_EQ(pScreen->exitCode(), VLGuiPortmanteau::COUNTDOWN_OVER);
        EXPECT_DOUBLE_EQ(pScreen->timeRemaining(), 0.0);
        // The screen is destroyed with the button still down, so no drop can put mandrake back:
        // the teardown has to. The release then reaches no piece.
        pScreen.reset();
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        EXPECT_EQ(pmtest::slotName(portmanteau.ingredientShelf(), 1), "mandrake");
    });
}

TEST(VLGuiAlignmentSlider, WithAPropertyMissingOrAnEmptyBoxIsReportedAndBuiltDisabled)
{
    screentest::runScreen([](ScreenApp& app) {
        // Each slider item is spoilt in one way: a missing BoundaryDepth, equal left and right
        // edges, equal top and bottom edges, or a missing KnobModel.
        screentest::readDialogs(R"(dialog Broken_Sliders
{
    texture_group permanent
    texture_group portmanteau
    model_file models/gui/core.lod
    model_file models/gui/portmanteau.lod
    item Cursor : cursor
    item No_Depth
    {
        BoundaryTopLeft 100 300
        BoundaryBottomRight 300 200
        KnobModel pm_knob
        KnobDepth 4
    }
    item No_Width
    {
        BoundaryTopLeft 200 300
        BoundaryBottomRight 200 200
        BoundaryDepth 7
        KnobModel pm_knob
        KnobDepth 4
    }
    item No_Height
    {
        BoundaryTopLeft 100 250
        BoundaryBottomRight 300 250
        BoundaryDepth 7
        KnobModel pm_knob
        KnobDepth 4
    }
    item No_Knob
    {
        BoundaryTopLeft 100 300
        BoundaryBottomRight 300 200
        BoundaryDepth 7
    }
}
)");
        const VLGuiDialogData& dialog = pmtest::portmanteauDialog("Broken_Sliders");
        VLGuiDialogScaffold scaffold(dialog, true);
        VLLogPortmanteau portmanteau;
        // The reported sizes follow from the corners: No_Width is 200 - 200 = 0 wide and 300 - 200
        // = 100 high, No_Height 300 - 100 = 200 wide and 250 - 250 = 0 high.
        const struct
        {
            const char* pItem;
            const char* pReported;
        } cases[] = {{"No_Depth", "has no property 'BoundaryDepth'"},
                     {"No_Width", "a boundary of width 0 and height 100"},
                     {"No_Height", "a boundary of width 200 and height 0"},
                     {"No_Knob", "has no property 'KnobModel'"}};
        for (const auto& c : cases)
        {
            std::ostringstream warnings;
            BaseUserError::instance().setStream(&warnings);
            auto pSlider = std::make_unique<VLGuiAlignmentSlider>(scaffold, dialog, dialog.itemData(c.pItem),
                                                                  portmanteau, true);
            // The stream is local to this round of the loop, so the reporter must let go of it
            // before the round ends. The capture covers just the slider's construction.
            BaseUserError::instance().setStream(nullptr);
            EXPECT_TRUE(pSlider->isDisabled()) << c.pItem;
            EXPECT_EQ(pSlider->boundaryEntity(), nullptr) << c.pItem;
            // Dividing by a width or height of 0 would give infinity or NaN, which this check
            // would catch.
            EXPECT_TRUE(std::isfinite(pSlider->knobPosition().x()) && std::isfinite(pSlider->knobPosition().y()))
                << c.pItem;
            std::string lower(c.pItem);
            for (char& ch : lower)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            // The warning quotes the item's name in lower case, so No_Depth is looked for as
            // 'no_depth', quotes included.
            EXPECT_NE(warnings.str().find("'" + lower + "'"), std::string::npos) << warnings.str();
            EXPECT_NE(warnings.str().find(c.pReported), std::string::npos) << warnings.str();

            // Nothing there to press.
            const MexPoint2d knob = pSlider->knobPosition();
            pmtest::pressAt(app, knob.x(), knob.y());
            EXPECT_FALSE(scaffold.commandGroup().hasDragHandler()) << c.pItem;
            app.mouseButton(SDL_BUTTON_LEFT, false);
            app.frames(2);
            // An exact comparison of floats is enough here: the new portmanteau has equal shares,
            // and the press must not have touched them.
            EXPECT_EQ(portmanteau.lawShare(), portmanteau.chaosShare());
        }
        screentest::picture("broken_sliders");
    });
}
