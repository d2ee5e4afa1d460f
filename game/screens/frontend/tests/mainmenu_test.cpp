// The main menu and the quick battle menu, driven through the window: their art, the buttons'
// states, the version line, the quit question, the photo film's keys and the changes between the
// menus.

#include "game/screens/frontend/mainmenu.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/quickbattlemenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/startupcontext.hpp"

#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <optional>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
namespace ft = frontendtest;

namespace
{
// A point of a plate right of its caption, away from the pointer.
Spot plate(Spot button)
{
    return {button.x + 200, button.y};
}

int brightnessAt(const rentest::Frame& frame, Spot spot)
{
    return ft::brightness(frame.at(std::uint32_t(spot.x), std::uint32_t(spot.y)));
}

// Pixels of the region that differ from the other frame's by more than 2 in some channel.
int changedPixels(const rentest::Frame& a, const rentest::Frame& b, int x0, int y0, int x1, int y1)
{
    // The region is half open: x1 and y1 lie outside it. Each comparison adds 1 or 0, so the
    // result is a count of pixels and says nothing of how strongly they differ.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += ft::difference(a.at(std::uint32_t(x), std::uint32_t(y)), b.at(std::uint32_t(x), std::uint32_t(y))) > 2;
    return n;
}

void clickAndWait(ScreenApp& app, Spot spot)
{
    // The frames after the click let the menu act on it and be drawn again before the caller looks
    // at its state.
    app.click(spot.x, spot.y);
    app.frames(3);
}
} // namespace

// One point of the Quick Battle plate is compared in three pictures: idle, under the pointer and
// with the mouse button down. The button's press and release are sent separately, so that the
// pressed state lasts long enough for a picture.
TEST(VLGuiMainMenu, ItsButtonsShowFocusPressedAndDisabledStatesAndLeadToTheQuickBattleMenuAndBack)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        // The pointer is parked away from the plates, so that the idle picture shows Quick Battle
        // without focus.
        app.moveMouse(600, 460);
        app.frames(3);
        const rentest::Frame idle = screentest::picture("main_menu");

        app.moveMouse(ft::QUICK_BATTLE.x, ft::QUICK_BATTLE.y);
        app.frames(3);
        const rentest::Frame focused = screentest::picture("main_menu_quick_battle_focused");
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(3);
        const rentest::Frame pressed = screentest::picture("main_menu_quick_battle_pressed");
        const Spot quick = plate(ft::QUICK_BATTLE);
        // With an idle brightness of 60, the focused plate must reach at least 101.
        EXPECT_GT(brightnessAt(focused, quick), brightnessAt(idle, quick) + 40)
            << "focus lights the plate: " << ft::rgb(idle.at(quick.x, quick.y)) << " to "
            << ft::rgb(focused.at(quick.x, quick.y));
        // With an idle brightness of 60, the pressed plate may reach 39 at most.
        EXPECT_LT(brightnessAt(pressed, quick) + 20, brightnessAt(idle, quick))
            << "pressing darkens it: " << ft::rgb(pressed.at(quick.x, quick.y));
        // The release over the same button completes the click, and only then is the change of
        // menu awaited.
        app.mouseButton(SDL_BUTTON_LEFT, false);
        ASSERT_TRUE(flow.runUntil("VLGuiQuickBattleMenuContext", 10));

        // The head turns to follow the pointer.
        app.moveMouse(40, 440);
        app.frames(3);
        const rentest::Frame left = screentest::picture("quick_battle_menu");
        app.moveMouse(630, 40);
        app.frames(3);
        const rentest::Frame right = screentest::picture("quick_battle_menu_head_turned");
        // The region is 120 by 140, so 16800 pixels, of which more than 1000 must change between
        // the two pointer positions.
        EXPECT_GT(changedPixels(left, right, 440, 140, 560, 280), 1000) << "the watchful head turned";

        app.click(ft::CANCEL.x, ft::CANCEL.y);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        app.frames(2);
        screentest::picture("main_menu_again");

        const std::vector<std::string> expected{"VLGuiMainMenuContext", "VLGuiQuickBattleMenuContext",
                                                "VLGuiMainMenuContext"};
        EXPECT_EQ(flow.names, expected);
        EXPECT_EQ(flow.deepestStack, 1u) << "never two menu scaffolds on the stack";
        // Without the preload's sound start-up there is no music player: the menu plays nothing.
        EXPECT_EQ(VLGuiManager::instance().musicPlayer(), nullptr);
        EXPECT_EQ(VLGuiManager::instance().musicState(), VLGuiManager::NO_MUSIC);
    });
}

TEST(VLGuiMainMenu, ShowsTheVersionLineOnlyForAVersionValue)
{
    screentest::runScreen([](ScreenApp& app) {
        // The version line's corner of the screen.
        constexpr int x0 = 520, y0 = 440, x1 = 640, y1 = 470;
        // Filled by the first case, whose picture is the reference for the later ones.
        std::optional<rentest::Frame> withoutLine;
        struct Case
        {
            const char* pVersion; // null: no value
            bool shown;
        };
        // The order matters: nothing here removes a version value once it is set, so the case
        // without one has to come first.
        for (const Case c : {Case{nullptr, false}, Case{"", false}, Case{"1.0", true}})
        {
            SCOPED_TRACE(c.pVersion ? c.pVersion : "(missing)");
            if (c.pVersion)
                SysRegistry::instance().setStringValue("", "version", c.pVersion, SysRegistry::LOCAL_MACHINE);
            // Built after the registry value is written and destroyed at the end of each pass, so
            // every case gets a fresh menu and two never overlap.
            VLGuiMainMenu menu;
            app.moveMouse(20, 20);
            app.frames(3);
            const rentest::Frame frame = screentest::picture(std::string("version_") + (c.pVersion ? c.pVersion : "missing"));
            EXPECT_EQ(menu.versionText() != nullptr, c.shown);
            if (!withoutLine)
                withoutLine = frame;
            else if (c.shown)
                EXPECT_GT(changedPixels(*withoutLine, frame, x0, y0, x1, y1), 60) << "the line's text";
            else
                EXPECT_EQ(changedPixels(*withoutLine, frame, x0, y0, x1, y1), 0) << "the background alone";
        }
    });
}

// The dialog stack shows the popup coming and going: two scaffolds while the question is open, one
// again after No. The final click on Quick Battle proves that the menu takes input once more.
TEST(VLGuiMainMenu, AnsweringNoToTheQuitQuestionLeavesTheMenuAsItWas)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        app.frames(2);
        clickAndWait(app, ft::QUIT);
        // The casts are unchecked and rely on the main menu still being the current context. The
        // pointer is used only up to the last click, which replaces that context.
        const auto* pMenu = static_cast<const VLGuiMainMenu*>(
            static_cast<const VLGuiMainMenuContext*>(flow.sequencer().context())->screen());
        // An assertion and not an expectation, since the steps below need the open question; a
        // failure returns from the lambda.
        ASSERT_NE(pMenu->popup(), nullptr) << "the question";
        EXPECT_EQ(VLGuiDialogScaffoldStack::instance().size(), 2u);
        screentest::picture("quit_question");

        // The menu below takes no clicks while it asks: Quick Battle between the popup's buttons.
        clickAndWait(app, {320, 284});
        // Had the click reached the menu below, the quick battle context would have taken over
        // within the frames waited.
        EXPECT_EQ(flow.current(), "VLGuiMainMenuContext");
        clickAndWait(app, ft::NO);
        EXPECT_EQ(pMenu->popup(), nullptr);
        EXPECT_FALSE(pMenu->isFinished());
        EXPECT_EQ(VLGuiDialogScaffoldStack::instance().size(), 1u);
        screentest::picture("quit_answered_no");

        app.click(ft::QUICK_BATTLE.x, ft::QUICK_BATTLE.y);
        EXPECT_TRUE(flow.runUntil("VLGuiQuickBattleMenuContext", 10)) << "the menu's buttons work again";
    });
}

namespace
{
// The real start-up, finished at once, leading to the main menu over the demo's dialogs.
class StartupToMainMenu : public VLGuiStartupContext
{
public:
    bool isFinished() const override { return true; }
    GuiContext* createNextContext() override
    {
        // The menu context is made here directly, so both dialog files are loaded first, the
        // preload's before the main one.
        VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
        dialogs.load(SysPathName("Data/Preload_Dialog.dat"));
        dialogs.load(SysPathName("Data/Dialog.dat"));
        return new VLGuiMainMenuContext();
    }
};
} // namespace

TEST(VLGuiMainMenu, AnsweringYesToTheQuitQuestionEndsTheGameThroughTheShutdownContext)
{
    // The parent only checks the child's result; the complete start-up and shutdown of the game
    // GUI take place in the child process.
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiMainMenu.AnsweringYes*"));
        return;
    }
    screentest::useDemoGameRoot();
    ScreenApp app;
    std::vector<std::string> names;
    app.body = [](ScreenApp& a) {
        VLGuiManager::instance().setRenderEnabled(true);
        a.pSequencer = new VLGuiContextSequencer(new StartupToMainMenu(), &a);
        return true;
    };
    app.beforeFrame = [&app, &names](int frame) {
        const std::string name = app.pSequencer->context()->name().c_str();
        // A name is added only when it differs from the last one, so a context that lasts many
        // frames appears once, while a return to an earlier context would appear again.
        if (names.empty() || names.back() != name)
            names.push_back(name);
        if (frame == 5)
            app.click(ft::QUIT.x, ft::QUIT.y);
        // Five frames after the click on Quit, which gives the question time to open.
        if (frame == 10)
            app.click(ft::YES.x, ft::YES.y);
        // Ends a run in which the clicks had no effect, so that the expectations below fail
        // instead of the test hanging.
        if (frame == 200)
            app.quit();
    };
    EXPECT_EQ(app.run(), 0);
    const std::vector<std::string> expected{"VLGuiStartupContext", "VLGuiMainMenuContext", "VLGuiShutdownContext"};
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(app.pSequencer->hasContext()) << "the shutdown context was the last";
    EXPECT_EQ(VLGuiManager::instance().renderDevice(), nullptr) << "the game GUI shut down";
    // Deleted last, because the checks above still read it.
    delete app.pSequencer;
}

// Each pass opens the photo with the three modifiers held, shows that neither holding nor
// releasing them closes it, and then closes it with one of the two stop keys. The last part
// repeats the click with Alt left out.
TEST(VLGuiMainMenu, NewGameWithShiftCtrlAndAltHeldShowsThePhotoWhichOnlySpaceOrEscapeEnds)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        app.frames(2);
        const std::vector<SDL_Scancode> held{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT};
        for (const SDL_Scancode stop : {SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE})
        {
            SCOPED_TRACE(stop == SDL_SCANCODE_SPACE ? "Space" : "Escape");
            // The keys go down before the click and stay down while the photo opens, since the
            // modifiers decide where New Game leads.
            for (const SDL_Scancode key : held)
                app.key(key, true);
            app.click(ft::NEW_GAME.x, ft::NEW_GAME.y);
            ASSERT_TRUE(flow.runUntil("VLGuiZareTeamPhoto", 10));
            app.frames(8);
            EXPECT_EQ(flow.current(), "VLGuiZareTeamPhoto") << "the held keys do not end it";
            const rentest::Frame photo = screentest::picture("team_photo");
            // The film's sky above its hill, stretched over the screen.
            EXPECT_GT(ft::channel(photo.at(20, 20), 16), ft::channel(photo.at(20, 20), 8) + 40)
                << "the photo's red sky: " << ft::rgb(photo.at(20, 20));
            for (const SDL_Scancode key : held)
                app.key(key, false);
            app.frames(4);
            EXPECT_EQ(flow.current(), "VLGuiZareTeamPhoto") << "nor does letting them go";
            // Pressed and held until the menu is back, then released, so that the next pass starts
            // with no key down.
            app.key(stop, true);
            EXPECT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
            app.key(stop, false);
            app.frames(2);
        }
        // The menu at the start, then the photo and the menu again for each of the two passes: 1 +
        // 2 x 2 = 5 names.
        const std::vector<std::string> expected{"VLGuiMainMenuContext", "VLGuiZareTeamPhoto", "VLGuiMainMenuContext",
                                                "VLGuiZareTeamPhoto", "VLGuiMainMenuContext"};
        EXPECT_EQ(flow.names, expected);
        EXPECT_EQ(flow.deepestStack, 1u);

        // Without Alt New Game starts the campaign's introduction.
        app.key(SDL_SCANCODE_LSHIFT, true);
        app.key(SDL_SCANCODE_RCTRL, true);
        app.frames(2);
        app.click(ft::NEW_GAME.x, ft::NEW_GAME.y);
        EXPECT_TRUE(flow.runUntil("VLGuiCampaignIntroContext", 10));
        app.key(SDL_SCANCODE_LSHIFT, false);
        app.key(SDL_SCANCODE_RCTRL, false);
    });
}

// Focus is read from the pictures: the plate of the focused button must be brighter by more than
// 40 than the same plate in a picture where another button has the focus.
TEST(VLGuiMainMenu, TheKeyboardMovesTheFocusPastDisabledButtonsAndPressesTheFocusedOne)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        // The pointer stays away from the buttons, so that the focus seen is the keyboard's and
        // not the mouse's.
        app.moveMouse(600, 460);
        app.frames(3);
        const rentest::Frame start = screentest::picture("keyboard_new_game_focused");
        app.tap(SDL_SCANCODE_TAB);
        app.frames(3);
        const rentest::Frame load = screentest::picture("keyboard_load_game_focused");
        app.tap(SDL_SCANCODE_TAB);
        app.frames(3);
        const rentest::Frame tabbed = screentest::picture("keyboard_quick_battle_focused");
        const Spot newGame = plate(ft::NEW_GAME), loadGame = plate(ft::LOAD_GAME), quick = plate(ft::QUICK_BATTLE);
        // New Game is compared with the later picture, because it has the focus first and loses
        // it; the other two are compared with the first picture, before they gain it.
        EXPECT_GT(brightnessAt(start, newGame), brightnessAt(tabbed, newGame) + 40) << "New Game starts with the focus";
        EXPECT_GT(brightnessAt(load, loadGame), brightnessAt(start, loadGame) + 40) << "Tab moves to Load Game";
        EXPECT_GT(brightnessAt(tabbed, quick), brightnessAt(start, quick) + 40) << "and on to Quick Battle";
        app.tap(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQuickBattleMenuContext", 10));
        app.frames(2);
        screentest::picture("keyboard_quick_battle_menu");
        // No Tab comes before this Return, so it acts on the button that has the focus when the
        // menu opens.
        app.tap(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10)) << "Back, the only button that works, has the focus";
    });
}
