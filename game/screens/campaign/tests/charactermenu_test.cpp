// The quick battle's character menu and its spenders, on the demo's dialog, driven through the
// window's pump: a law wizard "r1" with mana 100, control limit 10, talismans 6 and 200 points.

#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/qbspcharactermenucontext.hpp"
#include "game/screens/campaign/qbspportmanteaucontext.hpp"
#include "game/screens/campaign/quickbattlecharactermenu.hpp"
#include "game/screens/campaign/statbarspendercontrol.hpp"
#include "game/screens/campaign/statisticspendervalue.hpp"
#include "game/screens/campaign/talismanspendercontrol.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/clipwindow.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "base/tests/recordingreporter.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "world/soundmanager.hpp"
#include "gui/resourcestring.hpp"
#include "libdev/render/tests/readback.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
// Dialog points of the demo's dialog (tools/gui/charactermenu.py), y up.
struct Point
{
    float x, y;
};
// The step buttons stand in two columns shared by the spenders, so a button's point is one of
// these with the height of its row.
constexpr float DEC_X = 325, INC_X = 575;
constexpr float HEALTH_Y = 390, MANA_Y = 330, CONTROL_Y = 270, TALISMAN_Y = 171;
constexpr Point CANCEL{100, 30}, PORTMANTEAU{540, 30};
// The full bar reaches from 350 to 550, and a value fills its share of these 200 pixels.
constexpr float BAR_LEFT = 350, BAR_WIDTH = 200;
constexpr Point FIRST_SLOT{365, 205};

int windowX(float x)
{
    return int(std::lround(x));
}

// Dialog y runs up and window y down: the mana row at 330 is the pixel row 150.
int windowY(float y)
{
    return int(std::lround(480.0f - y));
}

// A player's click: the pointer there and picked first.
void clickAt(ScreenApp& app, Point at)
{
    app.moveMouse(windowX(at.x), windowY(at.y));
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, true);
    // One frame with the button down, so that the press and the release do not fall into the same
    // frame.
    app.frame();
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frames(2);
}

// A fresh character for each use, because the menu's steps change the character itself and its pot
// of points.
std::unique_ptr<VLLogCharacterData> lawWizard(int points = 200)
{
    auto pCharacter = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("r1", "wizard_law"));
    pCharacter->setMaxHitPoints(100);
    pCharacter->setMaxMana(100);
    pCharacter->setControlLimit(10);
    pCharacter->setTalismanCount(6);
    pCharacter->experiencePot().setPoints(points);
    return pCharacter;
}

// The selection time of 10 is what the contexts turn into a countdown of 600, ten times sixty
// seconds. A magicItemsType of 2 puts the talismans in character, which fixes their number.
VLGuiQBSPOptions configurable(int magicItemsType = 0)
{
    VLGuiQBSPOptions options;
    options.statisticsAndTalisman_ = 1;
    options.magicItemsType_ = magicItemsType;
    options.selectionTime_ = 10;
    options.experiencePoints_ = 200;
    return options;
}

// The control is reached through the model, as its listener. The cast to a reference throws
// std::bad_cast if another kind of control listens. The model must not be null, which it is for a
// control that the menu left out.
VLGuiStatBarCostSpenderControl& bar(const VLGuiStatisticSpenderValue* pModel)
{
    return dynamic_cast<VLGuiStatBarCostSpenderControl&>(pModel->listener());
}

// The counterpart of bar() for the talisman grid, with the same demands on the model.
VLGuiTalismanCostSpenderControl& box(const VLGuiStatisticSpenderValue* pModel)
{
    return dynamic_cast<VLGuiTalismanCostSpenderControl&>(pModel->listener());
}

std::string text(std::uint32_t id, const std::string& argument)
{
    return GuiResourceString(id, string(argument)).text().c_str();
}

// The bar's fill (the loading bar's orange) along its row, in window pixels.
int barPixels(const rentest::Frame& frame, float y)
{
    // A strip one pixel high from x 340 to 560, ten pixels wider than the full bar on either side,
    // so a bar drawn past its ends is counted too.
    return frame.count(std::uint32_t(BAR_LEFT - 10), std::uint32_t(windowY(y)), std::uint32_t(BAR_LEFT + BAR_WIDTH + 10),
                       std::uint32_t(windowY(y) + 1), [](std::uint32_t p) {
                           // Red is taken from bits 16 to 23, green from 8 to 15 and blue from the
                           // lowest byte; strong red and green with little blue passes as the
                           // fill.
                           return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) > 100 && (p & 0xFF) < 80;
                       });
}

// Counts the reports of attempts to play the sound. It can tell something only while there is no
// sound manager, since it is then that a played sound is reported.
int soundsPlayed(const RecordingReporter& reporter, const std::string& name)
{
    return int(std::count_if(reporter.texts.begin(), reporter.texts.end(), [&](const std::string& text) {
        return text.find("Attempting to play '" + name + "'") != std::string::npos;
    }));
}

// The menu of the demo dialog over the character, with a test clock.
std::unique_ptr<VLGuiQuickBattleCharacterMenu> menuOver(VLLogCharacterData& character, const VLGuiQBSPOptions& options,
                                                        const DevTime& clock)
{
    // Both times are 600, so the countdown starts full. The menu works on the caller's character
    // and reads the caller's clock while it runs, so both have to outlive it.
    return std::make_unique<VLGuiQuickBattleCharacterMenu>("Quick_Battle_Character_Menu", character, 600.0, 600.0,
                                                           options, &clock);
}

// A template so that it serves the menu itself as well as a context around it; isFinished() is all
// it asks for. It gives up after ten frames and returns the state, which the caller asserts.
template <class Finishing>
bool finishes(ScreenApp& app, const Finishing& screen)
{
    for (int i = 0; i < 10 && !screen.isFinished(); ++i)
        app.frame();
    return screen.isFinished();
}
} // namespace

// Follows one bar through a purchase, its drawing, the return of the steps and an empty pot. The
// numbers follow from the step: 20 mana for 50 points, the next 20 for 75.
TEST(VLGuiQuickBattleCharacterMenu, TheManaBarBuysAndGivesBackStepsAndDrawsItsWidthThroughTheClipWindow)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        const std::unique_ptr<VLLogCharacterData> pWizard = lawWizard();
        const VLGuiQBSPOptions options = configurable();
        auto pMenu = menuOver(*pWizard, options, clock);
        // A reference into the menu, good until pMenu is reset.
        VLGuiStatBarCostSpenderControl& mana = bar(pMenu->mana());
        EXPECT_EQ(mana.valueText(), "100/300");
        EXPECT_EQ(mana.costText(), "50");
        EXPECT_EQ(pMenu->experienceText(), text(10178, "200"));
        EXPECT_EQ(pMenu->wizardNameText(), GuiResourceString(1100).text());
        EXPECT_EQ(bar(pMenu->health()).valueText(), "100/300");
        EXPECT_EQ(bar(pMenu->controlLimit()).valueText(), "10/30");
        app.moveMouse(20, 20);
        app.frames(3);
        screentest::picture("character_menu");

        // One step takes the mana from 100 to 120 and the pot from 200 to 150, and raises the
        // price shown from 50 to 75.
        clickAt(app, {INC_X, MANA_Y});
        EXPECT_EQ(pMenu->mana()->value(), 120);
        EXPECT_EQ(mana.valueText(), "120/300");
        EXPECT_EQ(mana.costText(), "75");
        EXPECT_EQ(pWizard->experiencePot().points(), 150);
        EXPECT_EQ(pMenu->experienceText(), text(10178, "150"));
        EXPECT_EQ(pMenu->experienceText(), "150 experience points");

        // The window shows the bar's left 120/300 of the full width, and so does the screen.
        const float width = 120.0f * BAR_WIDTH / 300.0f;
        EXPECT_FLOAT_EQ(mana.clipWindow().width(), width);
        EXPECT_TRUE(mana.clipWindow().isVisible());
        app.moveMouse(20, 20);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("character_menu_mana_120");
        // The picture is allowed two pixels either way at the bar's edges. The health bar, which
        // nobody has touched, still has to show 100 of 300, about 67 pixels.
        EXPECT_NEAR(barPixels(frame, MANA_Y), width, 2.0);
        EXPECT_NEAR(barPixels(frame, HEALTH_Y), 100.0f * BAR_WIDTH / 300.0f, 2.0);

        // Two bought, two given back: the pot as before and no step below the committed value.
        clickAt(app, {INC_X, MANA_Y});
        // The second step cost 75: 150 - 75 = 75.
        EXPECT_EQ(pWizard->experiencePot().points(), 75);
        // Each step back returns what it cost, the last one first: 75 + 75 = 150, then 150 + 50 =
        // 200.
        clickAt(app, {DEC_X, MANA_Y});
        clickAt(app, {DEC_X, MANA_Y});
        EXPECT_EQ(pWizard->maxMana(), 100);
        EXPECT_EQ(pWizard->experiencePot().points(), 200);
        EXPECT_TRUE(mana.decrementButton().isDisabled());
        EXPECT_FALSE(mana.incrementButton().isDisabled());
        // A third step back would go below the 100 that the character came with, so the click has
        // to leave both the mana and the pot as they are.
        clickAt(app, {DEC_X, MANA_Y});
        EXPECT_EQ(pWizard->maxMana(), 100);
        EXPECT_EQ(pWizard->experiencePot().points(), 200);

        // An empty pot buys nothing.
        pWizard->experiencePot().setPoints(0);
        // The pot was changed behind the menu's back, without a click on a spender; these frames
        // let the menu notice and disable the button.
        app.frames(2);
        EXPECT_TRUE(mana.incrementButton().isDisabled());
        clickAt(app, {INC_X, MANA_Y});
        EXPECT_EQ(pWizard->maxMana(), 100);
        EXPECT_EQ(mana.costText(), "50");
        // The references taken from the menu end here. The window then runs on without it.
        pMenu.reset();
        app.frames(2);
    });
}

TEST(VLGuiQuickBattleCharacterMenu, ACeilingOfTheCharacterIsTheMaximumAndThePriceStaysShownThere)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        const std::unique_ptr<VLLogCharacterData> pWizard = lawWizard();
        // Set before the menu is built, which takes the ceiling as the spender's maximum.
        pWizard->setUpgradeLimit(CONTROL_LIMIT, 14);
        const VLGuiQBSPOptions options = configurable();
        auto pMenu = menuOver(*pWizard, options, clock);
        VLGuiStatBarCostSpenderControl& control = bar(pMenu->controlLimit());
        EXPECT_EQ(control.valueText(), "10/14");
        EXPECT_EQ(pMenu->controlLimit()->maximum(), 14);
        app.frames(2);
        // Two steps of 2 lead from 10 over 12 to 14 and cost 50 and 75, so the pot goes from 200
        // to 150 and then to 75.
        clickAt(app, {INC_X, CONTROL_Y});
        EXPECT_EQ(pWizard->experiencePot().points(), 150);
        clickAt(app, {INC_X, CONTROL_Y});
        EXPECT_EQ(pWizard->experiencePot().points(), 75);
        EXPECT_EQ(control.valueText(), "14/14");
        EXPECT_TRUE(control.incrementButton().isDisabled());
        // The price of a further step is still shown although the ceiling rules that step out.
        EXPECT_EQ(control.costText(), "100");
        clickAt(app, {INC_X, CONTROL_Y});
        EXPECT_EQ(pWizard->controlLimit(), 14);
        EXPECT_EQ(pWizard->experiencePot().points(), 75);
        app.moveMouse(20, 20);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("character_menu_control_limit_at_its_ceiling");
        // 14 of 14 fills the whole 200 pixels.
        EXPECT_NEAR(barPixels(frame, CONTROL_Y), BAR_WIDTH, 2.0);
        // The menu built next reads the new ceilings, so the old menu goes before they are set.
        pMenu.reset();
        app.frames(2);

        // A ceiling of 0 hides the bar instead of dividing by it; a talisman ceiling beyond the
        // grid shows the grid's own slots.
        pWizard->setUpgradeLimit(MAX_MANA, 0);
        pWizard->setUpgradeLimit(TALISMANS, 30);
        pMenu = menuOver(*pWizard, options, clock);
        EXPECT_EQ(bar(pMenu->mana()).valueText(), "100/0");
        EXPECT_FALSE(bar(pMenu->mana()).clipWindow().isVisible());
        // The text shows the character's ceiling of 30 while the grid stays at its 18 slots: the
        // two numbers need not agree.
        EXPECT_EQ(box(pMenu->talismans()).valueText(), "6/30");
        EXPECT_EQ(box(pMenu->talismans()).visibleBackgrounds(), 18);
        EXPECT_EQ(box(pMenu->talismans()).visibleTalismans(), 6);
        app.moveMouse(20, 20);
        app.frames(2);
        // Not a single pixel of fill may be left in the row, although the character still has 100
        // mana.
        EXPECT_EQ(barPixels(screentest::picture("character_menu_mana_ceiling_0"), MANA_Y), 0);
        pMenu.reset();
        app.frames(2);
    });
}

// Three menus in turn, each over its own character: six talismans with one bought, none at all,
// and a number fixed by the talismans being in character.
TEST(VLGuiQuickBattleCharacterMenu, TheTalismanBoxShowsItsSlotsAndTalismansAndStandsStillWithTalismansInCharacter)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        std::unique_ptr<VLLogCharacterData> pWizard = lawWizard();
        VLGuiQBSPOptions options = configurable();
        auto pMenu = menuOver(*pWizard, options, clock);
        VLGuiTalismanCostSpenderControl& talismans = box(pMenu->talismans());
        // The character has no ceiling of its own here, and the maximum shown equals the grid's 18
        // slots.
        EXPECT_EQ(talismans.valueText(), "6/18");
        EXPECT_EQ(talismans.talismans().size(), 18u);
        EXPECT_EQ(talismans.visibleTalismans(), 6);
        EXPECT_EQ(talismans.visibleBackgrounds(), 18);
        EXPECT_EQ(talismans.costText(), "50");
        // The notice exists only with talismans in character; otherwise the accessor gives null,
        // so the pointer has to be checked before use.
        EXPECT_EQ(pMenu->talismanNotice(), nullptr);
        app.frames(2);
        clickAt(app, {INC_X, TALISMAN_Y});
        EXPECT_EQ(pWizard->talismanCount(), 7);
        EXPECT_EQ(talismans.visibleTalismans(), 7);
        app.moveMouse(20, 20);
        app.frames(2);
        screentest::picture("character_menu_seven_talismans");
        // The menu refers to the character, so it has to go before the assignment below frees that
        // character.
        pMenu.reset();
        app.frames(2);

        pWizard = lawWizard();
        // With no talismans the empty slots are still drawn: the backgrounds follow the grid, not
        // the count.
        pWizard->setTalismanCount(0);
        pMenu = menuOver(*pWizard, options, clock);
        EXPECT_EQ(box(pMenu->talismans()).visibleTalismans(), 0);
        EXPECT_EQ(box(pMenu->talismans()).visibleBackgrounds(), 18);
        pMenu.reset();
        app.frames(2);

        // Talismans in character: the box cannot change, and its keys only sound.
        pWizard = lawWizard();
        options = configurable(2);
        pMenu = menuOver(*pWizard, options, clock);
        ASSERT_NE(pMenu->talismanNotice(), nullptr);
        EXPECT_EQ(pMenu->talismanNotice()->text(), GuiResourceString(10559).text());
        EXPECT_TRUE(pMenu->talismans()->isDisabled());
        app.frames(2);
        VLGuiTalismanCostSpenderControl& fixed = box(pMenu->talismans());
        EXPECT_TRUE(fixed.incrementButton().isDisabled());
        EXPECT_TRUE(fixed.decrementButton().isDisabled());
        // Beside the talisman's mark.
        app.moveMouse(windowX(FIRST_SLOT.x + 8), windowY(FIRST_SLOT.y + 8));
        app.frames(2);
        // A control whose value is fixed still takes the focus, which is how the key pressed below
        // reaches it.
        EXPECT_TRUE(fixed.hasFocus());
        RecordingReporter reporter;
        // Without a sound manager a played sound is reported.
        ASSERT_FALSE(W4dSoundManager::exists());
        // Installed for this one key press alone, so the count below is that press's. The reporter
        // is a local, so it has to be taken out again before it is destroyed.
        setErrorReporter(&reporter);
        // Right is the key that buys a step elsewhere; here it may sound but must change neither
        // the talismans nor the pot.
        app.tap(SDL_SCANCODE_RIGHT);
        app.frames(2);
        clearErrorReporter();
        EXPECT_EQ(soundsPlayed(reporter, "spender_press"), 1);
        EXPECT_EQ(pWizard->talismanCount(), 6);
        EXPECT_EQ(pWizard->experiencePot().points(), 200);
        screentest::picture("character_menu_talismans_in_character");
        pMenu.reset();
        app.frames(2);
    });
}

// Goes through the four ways out in turn: Cancel, the portmanteau, the escape key and the
// countdown. The same character serves them all, so the mana kept by the second exit is what the
// later menus start with.
TEST(VLGuiQuickBattleCharacterMenu, CancelGivesEveryStepBackAndTheOtherExitsKeepThem)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        const std::unique_ptr<VLLogCharacterData> pWizard = lawWizard();
        const VLGuiQBSPOptions options = configurable();
        auto pMenu = menuOver(*pWizard, options, clock);
        app.frames(2);
        clickAt(app, {INC_X, MANA_Y});
        clickAt(app, {INC_X, MANA_Y});
        clickAt(app, {INC_X, CONTROL_Y});
        // Mana cost 50 and 75 and the control limit 50, so 200 - 175 = 25 is left. Each spender
        // counts its own price: the control limit's first step is not dearer for the mana bought
        // before it.
        EXPECT_EQ(pWizard->experiencePot().points(), 25);
        clickAt(app, CANCEL);
        ASSERT_TRUE(finishes(app, *pMenu));
        EXPECT_EQ(pMenu->exitCode(), VLGuiQuickBattleCharacterMenu::CANCEL);
        // The points of both spenders come back at once, 25 + 175 = 200, and so do the values they
        // had bought.
        EXPECT_EQ(pWizard->experiencePot().points(), 200);
        EXPECT_EQ(pWizard->maxMana(), 100);
        EXPECT_EQ(pWizard->controlLimit(), 10);
        pMenu.reset();
        app.frames(2);

        pMenu = menuOver(*pWizard, options, clock);
        app.frames(2);
        clickAt(app, {INC_X, MANA_Y});
        clickAt(app, PORTMANTEAU);
        ASSERT_TRUE(finishes(app, *pMenu));
        EXPECT_EQ(pMenu->exitCode(), VLGuiQuickBattleCharacterMenu::PORTMANTEAU);
        EXPECT_EQ(pWizard->maxMana(), 120);
        pMenu.reset();
        app.frames(2);

        // The escape key cancels too.
        pMenu = menuOver(*pWizard, options, clock);
        app.frames(2);
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(finishes(app, *pMenu));
        EXPECT_EQ(pMenu->exitCode(), VLGuiQuickBattleCharacterMenu::CANCEL);
        pMenu.reset();
        app.frames(2);

        pMenu = menuOver(*pWizard, options, clock);
        app.frames(2);
        // The clock moves only when the test moves it, so exactly 1 of the 600 seconds is left,
        // and the menu must still be open.
        clock.now += 599.0;
        app.frames(2);
        EXPECT_FALSE(pMenu->isFinished());
        EXPECT_NEAR(pMenu->timeRemaining(), 1.0, 1e-9);
        // Brings the time left to 0. The menu has to close at the limit itself and not only once
        // it has been passed.
        clock.now += 1.0;
        ASSERT_TRUE(finishes(app, *pMenu));
        EXPECT_EQ(pMenu->exitCode(), VLGuiQuickBattleCharacterMenu::TIME_OUT);
        pMenu.reset();
        app.frames(2);
    });
}

TEST(VLGuiQuickBattleCharacterMenu, TabMovesTheFocusFromControlToControlAndTheFocusedOneLightsItsBackground)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        const std::unique_ptr<VLLogCharacterData> pWizard = lawWizard();
        const VLGuiQBSPOptions options = configurable();
        auto pMenu = menuOver(*pWizard, options, clock);
        VLGuiStatBarCostSpenderControl& health = bar(pMenu->health());
        VLGuiStatBarCostSpenderControl& mana = bar(pMenu->mana());
        // x 540 lies on the bar's trough but beyond its fill, which ends near 417 at 100 of 300.
        // Resting there is enough to give the control the focus, without a click.
        app.moveMouse(windowX(BAR_LEFT + 190), windowY(HEALTH_Y));
        app.frames(2);
        ASSERT_TRUE(health.hasFocus());
        EXPECT_TRUE(health.isHighlighted());
        // Taken off the controls before Tab is pressed, so that the key and not the pointer
        // decides where the focus goes.
        app.moveMouse(20, 20);
        app.frames(1);
        app.tap(SDL_SCANCODE_TAB);
        app.frames(2);
        EXPECT_FALSE(health.hasFocus());
        EXPECT_FALSE(health.isHighlighted());
        EXPECT_TRUE(mana.hasFocus());
        EXPECT_TRUE(mana.isHighlighted());
        const rentest::Frame frame = screentest::picture("character_menu_mana_focused");
        // The trough's blue of On_Focus right of the bar, and the idle groove in the health row.
        const std::uint32_t lit = frame.at(std::uint32_t(windowX(BAR_LEFT + 190)), std::uint32_t(windowY(MANA_Y)));
        const std::uint32_t idle = frame.at(std::uint32_t(windowX(BAR_LEFT + 190)), std::uint32_t(windowY(HEALTH_Y)));
        // (16-bit colour: compared by the dominant blue.)
        EXPECT_GT(int(lit & 0xFF), 150) << std::hex << lit;
        // The limits of 150 and 80 lie far apart, which leaves room for the colour to be rounded.
        EXPECT_LT(int(idle & 0xFF), 80) << std::hex << idle;

        // The focused control's keys: Right buys a step, Left gives it back.
        app.tap(SDL_SCANCODE_RIGHT);
        app.frames(2);
        EXPECT_EQ(pWizard->maxMana(), 120);
        app.tap(SDL_SCANCODE_LEFT);
        app.frames(2);
        EXPECT_EQ(pWizard->maxMana(), 100);
        pMenu.reset();
        app.frames(2);
    });
}

// Each of the four spenders is broken in a way of its own, and the menu has to report all four,
// leave them out and still run.
TEST(VLGuiQuickBattleCharacterMenu, AControlWithAMissingItemOrPropertyIsReportedAndLeftOut)
{
    screentest::runScreen([](ScreenApp& app) {
        // Health lacks Max_Width, mana names a label that does not exist, the control limit has no
        // item at all, and the talisman grid is far too large. Its 1e30 rows do not even fit a
        // 64-bit integer, so the product of rows and columns cannot be taken as an ordinary int.
        screentest::readDialogs(R"(dialog Broken_Character_Menu
{
    viewport_rect 0 0 640 480
    texture_group permanent
    model_file models/gui/core.lod
    model_file models/gui/charactermenu.lod
    item Cursor : cursor
    item Portrait
    item Countdown_Timer
    item Countdown_Timer_Tooltip
    item Health_Stat_Bar
    {
        model stat_bar
        position 350 390
        LabelItemTag Health_Label
        DecButtonItemTag Health_Dec
        IncButtonItemTag Health_Inc
        ValueTextItemTag Health_Value
        CostTextItemTag Health_Cost
        Button_Press_Sound spender_press
        GainFocusSound spender_focus
        Height 14
        BackgroundItemTag Health_Back
    }
    item Mana_Stat_Bar
    {
        model stat_bar
        LabelItemTag Nowhere
    }
    item Health_Label
    {
        LabelString IDS_CM_HEALTH
    }
    item Talisman_Box
    {
        LabelItemTag Health_Label
        DecButtonItemTag Health_Dec
        IncButtonItemTag Health_Inc
        ValueTextItemTag Health_Value
        CostTextItemTag Health_Cost
        Button_Press_Sound spender_press
        GainFocusSound spender_focus
        TalismanItemTag Health_Back
        TalismanSpellItemTag Health_Back
        TalismanBackgroundItemTag Health_Back
        No_Of_Columns 100000
        Column_Width 10
        No_Of_Rows 1e30
        Row_Height 10
    }
    item Health_Dec
    item Health_Inc
    item Health_Value
    item Health_Cost
    item Health_Back
}
)");
        widgettest::TestClock clock;
        const std::unique_ptr<VLLogCharacterData> pWizard = lawWizard();
        const VLGuiQBSPOptions options = configurable();
        std::ostringstream warnings;
        // The reports come while the menu is being built, so the stream is set just before that
        // and removed right after. BaseUserError is a singleton that outlives the local stream.
        BaseUserError::instance().setStream(&warnings);
        auto pMenu = std::make_unique<VLGuiQuickBattleCharacterMenu>("Broken_Character_Menu", *pWizard, 600.0, 600.0,
                                                                     options, &clock);
        BaseUserError::instance().setStream(nullptr);
        // A spender that was left out has a null model, so whoever asks for one has to be ready
        // for that.
        EXPECT_EQ(pMenu->health(), nullptr);
        EXPECT_EQ(pMenu->mana(), nullptr);
        EXPECT_EQ(pMenu->controlLimit(), nullptr);
        EXPECT_EQ(pMenu->talismans(), nullptr);
        const std::string said = warnings.str();
        // The names of dialogs and items are reported in lower case, while the property keeps the
        // spelling used in the code; the texts searched for have to follow both.
        EXPECT_NE(said.find("'health_stat_bar' of the dialog 'broken_character_menu' lacks the property 'Max_Width'"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("names in 'LabelItemTag' the item 'nowhere', which the dialog lacks"), std::string::npos)
            << said;
        EXPECT_NE(said.find("The dialog 'broken_character_menu' has no item 'Control_Limit_Stat_Bar' for its spender"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("'talisman_box' of the dialog 'broken_character_menu' asks for a talisman grid of more "
                            "than 1024 slots"),
                  std::string::npos)
            << said;
        // The screen goes on.
        EXPECT_EQ(pMenu->experienceText(), text(10178, "200"));
        app.frames(2);
        // This dialog names no portmanteau button, so the click has nothing to press and just has
        // to be survived.
        clickAt(app, PORTMANTEAU);
        pMenu.reset();
        app.frames(2);
    });
}

// Three contexts, one for each way on. They differ in the time they are given: the whole selection
// time, 300 seconds left, and 5 seconds left.
TEST(VLGuiQBSPCharacterMenuContext, LeadsToTheSetUpThePortmanteauWithTheTimeLeftOrTheLoadingScreen)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        const VLGuiQBSPOptions options = configurable();

        // Without a time of its own the context starts with the whole selection time, 10 * 60 =
        // 600 seconds.
        auto pContext = std::make_unique<VLGuiQBSPCharacterMenuContext>(options, lawWizard(), &clock);
        EXPECT_EQ(std::string(pContext->name().c_str()), "VLGuiQBSPCharacterMenuContext");
        EXPECT_DOUBLE_EQ(pContext->screen()->timeRemaining(), 600.0);
        EXPECT_DOUBLE_EQ(pContext->screen()->countdown().total(), 600.0);
        app.frames(2);
        clickAt(app, {INC_X, MANA_Y});
        clickAt(app, CANCEL);
        ASSERT_TRUE(finishes(app, *pContext));
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(std::string(pNext->name().c_str()), "VLGuiQBSPOptionsMenuContext");
        // Checked after the next context has been made: from then on this one has no character any
        // more, and character() gives null.
        EXPECT_EQ(pContext->character(), nullptr);
        pNext.reset();
        pContext.reset();
        app.frames(2);

        pContext = std::make_unique<VLGuiQBSPCharacterMenuContext>(options, lawWizard(), 300.0, &clock);
        // The time left and the whole time are kept apart, so a player who comes back finds the
        // countdown half run down, 300 of 600.
        EXPECT_DOUBLE_EQ(pContext->screen()->timeRemaining(), 300.0);
        EXPECT_DOUBLE_EQ(pContext->screen()->countdown().total(), 600.0);
        app.frames(2);
        clickAt(app, {INC_X, MANA_Y});
        clock.now += 40.0;
        clickAt(app, PORTMANTEAU);
        ASSERT_TRUE(finishes(app, *pContext));
        // Fetched before the next context is made, because this one gives its character up then.
        // The same address found in the portmanteau shows that the character itself was handed on
        // and not a copy.
        VLLogCharacterData* pCharacter = pContext->character();
        pNext.reset(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        // The name is asserted because the static_cast below relies on it.
        ASSERT_EQ(std::string(pNext->name().c_str()), "VLGuiQBSPPortmanteauContext");
        const auto& portmanteau = static_cast<const VLGuiQBSPPortmanteauContext&>(*pNext);
        EXPECT_EQ(portmanteau.character(), pCharacter);
        EXPECT_EQ(pCharacter->maxMana(), 120);
        // 300 seconds less the 40 spent in the menu; the portmanteau goes on from there and does
        // not start afresh.
        EXPECT_DOUBLE_EQ(portmanteau.screen()->timeRemaining(), 260.0);
        app.frames(2);
        screentest::picture("portmanteau_from_the_character_menu");
        pNext.reset();
        pContext.reset();
        app.frames(2);

        pContext = std::make_unique<VLGuiQBSPCharacterMenuContext>(options, lawWizard(), 5.0, &clock);
        app.frames(2);
        // Uses up the 5 seconds exactly, so the menu closes by itself and the way on is the
        // loading screen, with no button pressed.
        clock.now += 5.0;
        ASSERT_TRUE(finishes(app, *pContext));
        pNext.reset(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(std::string(pNext->name().c_str()), "VLGuiQBSPGameLoadingContext");
        pNext.reset();
        pContext.reset();
        app.frames(2);
    });
}

TEST(VLGuiQBSPCharacterMenuContext, ConfigurableStatisticsLeadFromTheSetUpToTheMenuAndCancelComesBack)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiQBSPOptions options = configurable();
        // Differs from the 200 of the other tests, so the 300 found in the character and in the
        // text must have come from these options.
        options.experiencePoints_ = 300;
        frontendtest::Flow flow(new VLGuiQBSPOptionsMenuContext(options), app);
        app.frames(2);
        // The set-up's Proceed, in window pixels.
        app.moveMouse(520, 218);
        app.frames(3);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, false);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPCharacterMenuContext", 10));
        // Rests on the name that runUntil has just found. The reference is good until Cancel leads
        // away from the menu.
        const auto& context = static_cast<const VLGuiQBSPCharacterMenuContext&>(*flow.sequencer().context());
        ASSERT_NE(context.character(), nullptr);
        EXPECT_EQ(context.character()->experiencePot().points(), 300);
        EXPECT_EQ(context.screen()->experienceText(), text(10178, "300"));
        // Real time runs from the whole selection time.
        EXPECT_DOUBLE_EQ(context.screen()->countdown().total(), 600.0);
        // No test clock is passed here, so the time left can only be bounded: 500 allows a slow
        // machine 100 seconds to get this far.
        EXPECT_GT(context.screen()->timeRemaining(), 500.0);
        app.moveMouse(20, 20);
        app.frames(2);
        screentest::picture("character_menu_from_the_set_up");
        // The free talismans of the set-up are the character's own: none goes back for points.
        const VLGuiStatisticSpenderValue& talismans = *context.screen()->talismans();
        EXPECT_EQ(talismans.value(), 6);
        // The model refuses the step back and the button shows it. Giving one back would turn a
        // free talisman into points.
        EXPECT_FALSE(talismans.canDecrease());
        EXPECT_TRUE(box(&talismans).decrementButton().isDisabled());

        clickAt(app, CANCEL);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPOptionsMenuContext", 10));
        const std::vector<std::string> expected{"VLGuiQBSPOptionsMenuContext", "VLGuiQBSPCharacterMenuContext",
                                                "VLGuiQBSPOptionsMenuContext"};
        // The set-up is named twice because Cancel leads to a context made anew. The stack never
        // gets deeper than one, so the menu took the set-up's place instead of lying on top of it.
        EXPECT_EQ(flow.names, expected);
        EXPECT_EQ(flow.deepestStack, 1u);
    });
}
