// Animated push buttons driven through the window: the states their model and caption show, the
// item's flags and shortcut, listeners, texture replacement and the button without an item.

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "gui/autotabnavigator.hpp"
#include "gui/compoundkeyhandler.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include <gtest/gtest.h>

#include <string>

using screentest::ScreenApp;
using widgettest::rgb;
using widgettest::within;

namespace
{
// The data comes from the repository's single instance, so a dialog written inside a test has to
// go through readDialogs before it is asked for here.
const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

// What the demo's button and caption show in each state (tools/gui/core.py), at a point of the
// plate beside the caption of Widget_Test's "Test_Button" (its plate 128 x 32 about (320, 320) on
// the screen, its caption "Velmora 2" centred over it).
struct Look
{
    // Used only in failure messages; the colours below are red, green and blue from 0 to 255.
    const char* state;
    int plate[3];
    int caption[3];
};
// Idle, focused and disabled plates are textures of their own; pressed, the idle plate at 2/3;
// disabled, half seen over the backdrop (57, 109, 173).
const Look IDLE{"idle", {66, 42, 86}, {255, 255, 255}};
const Look FOCUS{"focus", {107, 77, 148}, {255, 230, 51}};
// Two thirds of the idle plate in each channel: 66 gives 44, 42 gives 28 and 86 gives 57.
const Look EXECUTE{"execute", {44, 28, 57}, {255, 140, 26}};
// Each channel is the mean of the backdrop and a plate grey of 113: (57 + 113) / 2 = 85, (109 +
// 113) / 2 = 111, (173 + 113) / 2 = 143. The expected colour therefore holds only with the
// backdrop behind the button.
const Look DISABLE{"disable", {85, 111, 143}, {128, 128, 128}};

// The plate spans x 256 to 384 and y 304 to 336, so this point lies 10 pixels inside its left edge
// and 14 to the left of the area searched for caption pixels, which starts at x 280.
constexpr std::uint32_t PLATE_X = 266, PLATE_Y = 322;

// The picture shows the look: the plate's colour, and caption pixels of the state's font and of
// no other state's.
void expectLook(const std::string& picture, const Look& look)
{
    const rentest::Frame frame = screentest::picture(picture);
    const std::uint32_t plate = frame.at(PLATE_X, PLATE_Y);
    EXPECT_TRUE(within(plate, look.plate[0], look.plate[1], look.plate[2], 8))
        << picture << ": the plate " << rgb(plate) << " is not " << look.state;
    // All four caption colours are counted, not just the wanted one, so a caption drawn in two
    // fonts at once, or left in the previous state's font, fails too. Up to two stray pixels of
    // another colour are tolerated.
    for (const Look* pOther : {&IDLE, &FOCUS, &EXECUTE, &DISABLE})
    {
        const int* c = pOther->caption;
        const int n = frame.count(280, 310, 362, 330, [c](std::uint32_t p) { return within(p, c[0], c[1], c[2], 12); });
        if (pOther == &look)
            EXPECT_GT(n, 20) << picture << ": caption pixels of the " << look.state << " font";
        else
            EXPECT_LT(n, 3) << picture << ": caption pixels of the " << pOther->state << " font";
    }
}

// Widget_Test's backdrop and its button.
struct TestScreen
{
    TestScreen()
        : scaffold(dialog("Widget_Test"), true),
          pButton(new VLGuiAnimatedPushButton(dialog("Widget_Test"), "Test_Button", scaffold))
    {
        // The disabled plate is half transparent, so its expected colour depends on this backdrop
        // being there.
        new VLGuiDialogArt(dialog("Widget_Test").itemData("Backdrop"), scaffold.root());
    }

    // Declared before pButton because members are initialised in the order of their declaration
    // and the button's constructor takes the scaffold.
    VLGuiDialogScaffold scaffold;
    // The scaffold's command group owns it.
    VLGuiAnimatedPushButton* pButton;
};
} // namespace

// Walks one button through idle, focus, pressed, disabled while pressed, pressed again and focus.
// Disabled wins over pressed, pressed over focus, and focus over idle. Each step starts from the
// state the one before left, so the steps cannot be reordered on their own.
TEST(VLGuiAnimatedPushButton, ItsModelAndCaptionShowTheStateThatWins)
{
    screentest::runScreen([](ScreenApp& app) {
        TestScreen screen;
        VLGuiAnimatedPushButton& button = *screen.pButton;
        widgettest::Listener listener;
        button.addListener(&listener);
        button.addListener(&listener);
        // Well outside the plate, so that the pointer does not give the button the focus before
        // the idle look is checked.
        app.moveMouse(600, 440);
        app.frames(2);
        EXPECT_FALSE(button.hasFocus());
        expectLook("button_idle", IDLE);

        // The pointer onto the button gives it the focus.
        app.moveMouse(370, 330);
        app.frames(2);
        EXPECT_TRUE(button.hasFocus());
        expectLook("button_focus", FOCUS);

        // Held by Space; disabled while held, then enabled while still held.
        app.key(SDL_SCANCODE_SPACE, true);
        app.frames(2);
        EXPECT_TRUE(button.isPressed());
        expectLook("button_execute", EXECUTE);
        button.setDisabled(true);
        app.frames(2);
        expectLook("button_disabled_while_held", DISABLE);
        // No key event comes between disabling and enabling, so the pressed look can return only
        // if the button kept its pressed state while disabled.
        button.setDisabled(false);
        app.frames(2);
        EXPECT_TRUE(button.isPressed());
        expectLook("button_enabled_while_held", EXECUTE);

        app.key(SDL_SCANCODE_SPACE, false);
        app.frames(2);
        // The count covers everything since the listener was added: taking the focus, the press,
        // the disabling and the enabling told it nothing beyond the one click.
        EXPECT_EQ(listener.told.size(), 1u) << "a listener added twice is told once per click";
        // Stops the test here when nothing was told, as front() on an empty container is
        // undefined.
        ASSERT_FALSE(listener.told.empty());
        EXPECT_EQ(listener.told.front(), static_cast<VLGuiNotifyingWidget*>(&button));
        expectLook("button_focus_after_the_click", FOCUS);

        app.click(370, 330);
        app.frames(2);
        EXPECT_EQ(listener.told.size(), 2u) << "the pointer's click";
        // One removal is enough although the listener was added twice: the click that follows
        // leaves the count at 2.
        button.removeListener(&listener);
        app.click(370, 330);
        app.frames(2);
        EXPECT_EQ(listener.told.size(), 2u) << "removed";
    });
}

// Builds five buttons from a dialog written in the test, checks what each took from its item, then
// sends keys to see which button answers.
TEST(VLGuiAnimatedPushButton, FlagsActOnPresenceAndAShortcutNeedsATranslatorAndACommand)
{
    screentest::runScreen([](ScreenApp& app) {
        // "Is_Default_Button 0" still makes the default; a caption without the state fonts keeps its
        // own font when its button has the focus.
        screentest::readDialogs(R"(dialog Button_Flags
{
    viewport_rect 0 0 640 480
    texture_group permanent
    model_file models/gui/core.lod
    item Cursor : cursor
    item Default : button
    {
        position 100 400
        Is_Default_Button 0
    }
    item Focused : button
    {
        position 320 400
        Start_With_Focus
        Repeat_On_Hold
        AttachedTextItemTag Focused_Caption
    }
    item Focused_Caption
    {
        position 320 408
        depth 2.5
        font gui/fonts/caption_disable.fnt
        DisplayString IDS_OK
    }
    item Home : button
    {
        position 540 400
        Keyboard_Shortcut GuiTextEdit 6
    }
    item Unknown_Translator : button
    {
        position 100 300
        Keyboard_Shortcut NoSuchTranslator 6
    }
    item One_Token : button
    {
        position 320 300
        Keyboard_Shortcut GuiTextEdit
    }
}
)");
        const VLGuiDialogData& flags = dialog("Button_Flags");
        VLGuiDialogScaffold scaffold(flags, true);
        auto make = [&](const char* tag) { return new VLGuiAnimatedPushButton(flags, tag, scaffold); };
        VLGuiAnimatedPushButton* pDefault = make("Default");
        VLGuiAnimatedPushButton* pFocused = make("Focused");
        VLGuiAnimatedPushButton* pHome = make("Home");
        VLGuiAnimatedPushButton* pUnknown = make("Unknown_Translator");
        VLGuiAnimatedPushButton* pOneToken = make("One_Token");

        // The item gives the flag the value 0, yet its presence alone counts.
        EXPECT_TRUE(pDefault->isDefault());
        EXPECT_FALSE(pFocused->isDefault());
        // No input has been sent yet, so the focus comes from Start_With_Focus alone.
        EXPECT_TRUE(pFocused->hasFocus());
        EXPECT_TRUE(pFocused->isRepeatOnHold());
        EXPECT_FALSE(pDefault->isRepeatOnHold());
        EXPECT_TRUE(pFocused->hasText());
        EXPECT_FALSE(pDefault->hasText());
        EXPECT_TRUE(pHome->hasShortcutCommand());
        EXPECT_FALSE(pUnknown->hasShortcutCommand()) << "a translator the keyboard file lacks";
        EXPECT_FALSE(pOneToken->hasShortcutCommand()) << "one value";

        widgettest::Listener listener;
        // One listener serves all five buttons, so the length of its list also shows that the
        // other buttons stayed silent.
        for (VLGuiAnimatedPushButton* pButton : {pDefault, pFocused, pHome, pUnknown, pOneToken})
            pButton->addListener(&listener);
        // Dialog y runs upwards and screen y downwards: the buttons at dialog y 400 and 300 stand
        // about screen rows 80 and 180, far from the pointer at row 460, which so cannot move the
        // focus.
        app.moveMouse(600, 460);
        app.tap(SDL_SCANCODE_HOME);
        app.frames(2);
        ASSERT_EQ(listener.told.size(), 1u) << "Home: the shortcut's button only";
        EXPECT_EQ(listener.told.front(), static_cast<VLGuiNotifyingWidget*>(pHome));
        // Enter goes to the focused button although another one is the default. It also shows that
        // the Home shortcut clicked its button without taking the focus away from this one.
        app.tap(SDL_SCANCODE_RETURN);
        app.frames(2);
        ASSERT_EQ(listener.told.size(), 2u) << "Enter: the focused button";
        EXPECT_EQ(listener.told.back(), static_cast<VLGuiNotifyingWidget*>(pFocused));

        // The focused caption in its own grey font: grey glyphs, none white or yellow.
        const rentest::Frame frame = screentest::picture("button_flags");
        auto count = [&frame](int r, int g, int b) {
            // The caption's position at dialog y 408 is screen row 480 - 408 = 72, inside the rows
            // 66 to 86 searched here.
            return frame.count(290, 66, 350, 86, [=](std::uint32_t p) { return within(p, r, g, b, 12); });
        };
        EXPECT_GT(count(128, 128, 128), 10) << "the caption's own font";
        EXPECT_LT(count(255, 230, 51), 3) << "no focus font";
    });
}

// A prefix that matches nothing must return false and leave the plate as it was; a matching one,
// whatever its case, must return true and change the picture.
TEST(VLGuiAnimatedPushButton, ReplacingATextureByItsPrefixShowsTheNewOne)
{
    screentest::runScreen([](ScreenApp& app) {
        // Without the backdrop the dialog clears to white.
        VLGuiDialogScaffold scaffold(dialog("Widget_Test"), true);
        auto* pButton = new VLGuiAnimatedPushButton(dialog("Widget_Test"), "Test_Button", scaffold);
        // This texture has the backdrop's own colour, (57, 109, 173). With a backdrop on the
        // screen, a replaced plate could not be told from a button that was not drawn at all.
        const RenTexture flat = RenTexManager::instance().createTexture("core_test_backdrop.tga");
        ASSERT_FALSE(flat.isNull());
        // Keeps the button idle, so that both pictures show the idle plate.
        app.moveMouse(600, 460);

        EXPECT_FALSE(pButton->replaceTexture("frame_", flat)) << "a prefix of no texture of the button";
        app.frames(2);
        std::uint32_t plate = screentest::picture("button_other_prefix").at(PLATE_X, PLATE_Y);
        EXPECT_TRUE(within(plate, IDLE.plate[0], IDLE.plate[1], IDLE.plate[2], 8)) << rgb(plate);

        EXPECT_TRUE(pButton->replaceTexture("CORE_BUTT", flat)) << "the prefix in any case";
        app.frames(2);
        plate = screentest::picture("button_replaced_texture").at(PLATE_X, PLATE_Y);
        EXPECT_TRUE(rentest::near(plate, 57, 109, 173)) << rgb(plate);
    });
}

namespace
{
// Takes over the base's constructors and reports every key event as not handled, so it can stand
// as a button's parent without using up keys.
class Compound : public GuiCompoundKeyHandler
{
public:
    using GuiCompoundKeyHandler::GuiCompoundKeyHandler;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
};
} // namespace

// Covers the constructor that takes a model name and a placement instead of an item's tag. With no
// item there is no caption, and the compound is passed in directly.
TEST(VLGuiAnimatedPushButton, OneWithoutAnItemIsItsModelAtThePlacementInItsCompound)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(dialog("Widget_Test"), true);
        new VLGuiDialogArt(dialog("Widget_Test").itemData("Backdrop"), scaffold.root());
        // Made before the button, whose constructor takes it as the parent.
        auto* pCompound = new Compound(&scaffold.navigator());
        auto* pButton = new VLGuiAnimatedPushButton("button", MexTransform2d(MexPoint2d(160, 400)), 3,
                                                    MexVec3(1, 1, 1), scaffold, pCompound);
        EXPECT_EQ(pButton->compoundParent(), pCompound);
        EXPECT_FALSE(pButton->hasText());
        widgettest::Listener listener;
        pButton->addListener(&listener);
        app.moveMouse(600, 460);
        app.frames(2);
        // Dialog (160, 400) is screen (160, 80), so the plate spans x 96 to 224 and y 64 to 96.
        // The point sampled is 14 pixels inside its left edge and 2 below its middle.
        std::uint32_t plate = screentest::picture("button_without_item").at(110, 82);
        EXPECT_TRUE(within(plate, IDLE.plate[0], IDLE.plate[1], IDLE.plate[2], 8)) << rgb(plate);

        app.click(160, 80);
        app.frames(2);
        EXPECT_TRUE(pButton->hasFocus()) << "through its compound";
        EXPECT_EQ(listener.told.size(), 1u);
        // After the click the pointer still rests on the button but nothing is held, so the focus
        // plate is expected and not the pressed one.
        plate = screentest::picture("button_without_item_focused").at(110, 82);
        EXPECT_TRUE(within(plate, FOCUS.plate[0], FOCUS.plate[1], FOCUS.plate[2], 8)) << rgb(plate);
    });
}
