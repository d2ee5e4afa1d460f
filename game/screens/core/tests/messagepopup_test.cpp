// Message popups over Widget_Test, driven through the window: their buttons' results, the input
// going back to the screen below, their close timers on a test clock and popups that delete
// themselves.

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/deferreddeletion.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include <gtest/gtest.h>

#include <string>

using screentest::ScreenApp;
using widgettest::rgb;
using widgettest::within;

namespace
{
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

// Widget_Test's backdrop and its default button, below the popups.
struct TestScreen
{
    // The button is built from the scaffold, so the scaffold has to stay declared before it:
    // members are initialised in the order of their declaration.
    TestScreen()
        : scaffold(widgets(), true), pButton(new VLGuiAnimatedPushButton(widgets(), "Test_Button", scaffold))
    {
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        pButton->addListener(&listener);
    }

    // True while this screen's own command group is the active one. A popup makes its group active
    // when it is built, and this turns true again once the popup is deleted.
    bool hasInput() const
    {
        return GuiManager::instance().inputEventManager()->activeCommandGroup() == &scaffold.commandGroup();
    }

    VLGuiDialogScaffold scaffold;
    VLGuiAnimatedPushButton* pButton;
    widgettest::Listener listener;
};

// The popups' buttons on the screen (tools/gui/core.py): plates of 128 x 32 about these points;
// a point of each plate beside its caption.
struct Spot
{
    int x, y;
};
constexpr Spot OK_BUTTON{320, 290}, YES_BUTTON{240, 290}, NO_BUTTON{400, 290};

// Gives a point 54 left of the centre and 2 below it. For the OK button that is (266, 292), 10
// pixels inside the left edge of a plate that starts at 320 - 64 = 256.
Spot onPlate(Spot button)
{
    return {button.x - 54, button.y + 2};
}

// White pixels of the pointer's arrow, whose tip is at the spot.
int pointerPixels(const rentest::Frame& frame, Spot tip)
{
    // The arrow reaches right and down from its tip, so the box of 20 x 26 starts at the tip.
    return frame.count(tip.x, tip.y, tip.x + 20, tip.y + 26,
                       [](std::uint32_t p) { return rentest::near(p, 255, 255, 255); });
}
} // namespace

TEST(VLGuiMessagePopup, ItsOkButtonClosesItByPointerOrEnterAndTheScreenBelowGetsTheInputBack)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::SoundLog sounds;
        TestScreen screen;
        widgettest::Listener listener;
        auto* pPopup = new VLGuiMessagePopup("Big_Message_Popup", "A message", &listener);
        // The popup takes the input as soon as it is built, before any frame has run.
        EXPECT_FALSE(screen.hasInput());
        EXPECT_FALSE(pPopup->hasTimeout());
        app.moveMouse(500, 400);
        app.frames(2);
        EXPECT_GT(pointerPixels(screentest::picture("popup_ok"), {500, 400}), 50) << "its pointer";

        // The pointer onto "OK_Button" gives it the focus.
        app.moveMouse(OK_BUTTON.x + 50, OK_BUTTON.y + 4);
        app.frames(2);
        const std::uint32_t plate = screentest::picture("popup_ok_focused").at(onPlate(OK_BUTTON).x, onPlate(OK_BUTTON).y);
        EXPECT_TRUE(within(plate, 107, 77, 148, 8)) << "On_Focus: " << rgb(plate);
        sounds.take("select");

        // 50 right of the centre is still on the plate, whose half width is 64.
        app.click(OK_BUTTON.x + 50, OK_BUTTON.y + 4);
        app.frames(2);
        EXPECT_TRUE(pPopup->isClosed());
        EXPECT_EQ(pPopup->result(), VLGuiMessagePopup::OK);
        ASSERT_EQ(listener.told.size(), 1u);
        EXPECT_EQ(listener.told.front(), static_cast<VLGuiNotifyingWidget*>(pPopup));
        EXPECT_EQ(sounds.take("click"), 1);
        // A closed popup that its maker keeps still holds the input; only deleting it gives the
        // input back to the screen.
        EXPECT_FALSE(screen.hasInput());
        delete pPopup;
        EXPECT_TRUE(screen.hasInput()) << "the popup went";
        app.frames(2);
        app.click(370, 330);
        app.frames(2);
        EXPECT_EQ(screen.listener.told.size(), 1u) << "the screen's button";
        // Takes the click of the screen's button out of the log, so that the count after Enter is
        // that of the second popup alone.
        sounds.take("click");

        // Enter: the popup's default button, not the screen's. Its maker deletes it when told, as
        // screens do, inside the button's click.
        auto* pSecond = new VLGuiMessagePopup("Big_Message_Popup", "Another message", &listener);
        int result = -1;
        // Reads the result before the delete, since the popup is gone afterwards. The delete runs
        // inside the popup's own notification, so neither the popup nor its button may touch their
        // members once the listeners have been told.
        listener.onNotified = [&](VLGuiNotifyingWidget*) {
            result = pSecond->result();
            delete pSecond;
            pSecond = nullptr;
        };
        // Moves the pointer off the plates, so that Enter has to find the default button without
        // the pointer's help.
        app.moveMouse(500, 400);
        app.frames(2);
        app.tap(SDL_SCANCODE_RETURN);
        app.frames(2);
        EXPECT_EQ(listener.told.size(), 2u);
        EXPECT_EQ(result, VLGuiMessagePopup::OK);
        EXPECT_EQ(pSecond, nullptr);
        EXPECT_EQ(sounds.take("click"), 1);
        EXPECT_EQ(screen.listener.told.size(), 1u) << "not the screen's default button";
        EXPECT_TRUE(screen.hasInput());
        app.frames(2);
        screentest::picture("popup_gone");
    });
}

TEST(VLGuiMessagePopup, AKeptYesOrNoPopupClosesWithEachClickAndTellsEachTime)
{
    screentest::runScreen([](ScreenApp& app) {
        TestScreen screen;
        widgettest::Listener listener;
        // The true keeps the popup alive after it closes. It has to be so here, as the popup is a
        // local object and must not delete itself.
        VLGuiMessagePopup popup("Big_Message_Popup_Yes_Or_No", "A question", true);
        popup.addListener(&listener);
        app.moveMouse(500, 400);
        app.frames(2);
        screentest::picture("popup_yes_or_no");

        const struct
        {
            Spot button;
            int result;
        } clicks[] = {{YES_BUTTON, VLGuiMessagePopup::YES}, {NO_BUTTON, VLGuiMessagePopup::NO}};
        std::size_t told = 0;
        // The popup stays closed after the first click but still takes the second, which replaces
        // YES by NO and tells the listener again.
        for (const auto& click : clicks)
        {
            app.click(click.button.x + 50, click.button.y + 4);
            app.frames(2);
            EXPECT_TRUE(popup.isClosed());
            EXPECT_EQ(popup.result(), click.result);
            // The increment stands inside the check, so the number expected is 1 after the first
            // click and 2 after the second.
            EXPECT_EQ(listener.told.size(), ++told);
        }
        popup.removeListener(&listener);
        app.click(YES_BUTTON.x + 50, YES_BUTTON.y + 4);
        app.frames(2);
        // The result was NO before this click, so the change to YES proves that the click landed
        // even though no listener heard of it.
        EXPECT_EQ(popup.result(), VLGuiMessagePopup::YES);
        EXPECT_EQ(listener.told.size(), told) << "removed";
        EXPECT_EQ(screen.listener.told.size(), 0u);
    });
}

TEST(VLGuiMessagePopup, ItsTimerClosesItOnceTheDelayIsReachedUnlessAButtonDidFirst)
{
    screentest::runScreen([](ScreenApp& app) {
        TestScreen screen;
        widgettest::TestClock clock;
        app.moveMouse(500, 400);

        struct Case
        {
            const char* what;
            double delay;
            // A negative time leaves this check out: with a delay of 0 there is no moment at which
            // the popup should still be open after a frame.
            double before; // still open at this time after the start
            double at;     // closed at this one
        };
        const Case cases[] = {
            {"a delay of 0 closes in the next frame", 0.0, -1.0, 0.0},
            {"reached exactly", 1.0, 0.999, 1.0},
        };
        for (const Case& c : cases)
        {
            widgettest::Listener listener;
            VLGuiMessagePopup popup("Big_Message_Popup", c.what, &listener, &clock);
            const double start = clock.now;
            popup.closeAfterDelay(c.delay, VLGuiMessagePopup::RETRY);
            EXPECT_TRUE(popup.hasTimeout());
            // Even a delay of 0 does not close the popup within the call itself; that waits for a
            // frame.
            EXPECT_FALSE(popup.isClosed()) << c.what;
            if (c.before >= 0.0)
            {
                clock.now = start + c.before;
                app.frames(2);
                EXPECT_FALSE(popup.isClosed()) << c.what;
            }
            clock.now = start + c.at;
            // A single frame is enough: the timer closes the popup when the time equals the delay,
            // not only when it has passed it.
            app.frame();
            EXPECT_TRUE(popup.isClosed()) << c.what;
            EXPECT_EQ(popup.result(), VLGuiMessagePopup::RETRY) << c.what;
            // The clock stays past the delay in these frames, so a timer that was not used up
            // would tell the listener again.
            app.frames(3);
            EXPECT_EQ(listener.told.size(), 1u) << c.what << ": told once";
        }

        // A second timer replaces the first.
        {
            VLGuiMessagePopup popup("Big_Message_Popup", "Two timers", true, &clock);
            const double start = clock.now;
            popup.closeAfterDelay(1.0, VLGuiMessagePopup::ABORT);
            popup.closeAfterDelay(2.0, VLGuiMessagePopup::IGNORE);
            // At 1.5 the first timer would have fired and the second is not yet due, so an open
            // popup shows that only the second one counts.
            clock.now = start + 1.5;
            app.frames(2);
            EXPECT_FALSE(popup.isClosed()) << "the first timer went";
            clock.now = start + 2.0;
            app.frames(2);
            EXPECT_EQ(popup.result(), VLGuiMessagePopup::IGNORE);
        }

        // Closed by its button first: the timer does nothing.
        widgettest::Listener listener;
        VLGuiMessagePopup popup("Big_Message_Popup", "Clicked first", &listener, &clock);
        const double start = clock.now;
        popup.closeAfterDelay(1.0, VLGuiMessagePopup::CANCEL);
        app.frames(2);
        app.click(OK_BUTTON.x + 50, OK_BUTTON.y + 4);
        app.frames(2);
        ASSERT_TRUE(popup.isClosed());
        // Well past the timer's 1.0: had it still fired, the result would have become CANCEL and
        // the listener would have been told twice.
        clock.now = start + 2.0;
        app.frames(2);
        EXPECT_EQ(popup.result(), VLGuiMessagePopup::OK);
        EXPECT_EQ(listener.told.size(), 1u);
    });
}

TEST(VLGuiMessagePopup, OneWithoutButtonsShowsNoPointerAndClosesAfterTheDialogsTimeout)
{
    screentest::runScreen([](ScreenApp& app) {
        TestScreen screen;
        widgettest::TestClock clock;
        widgettest::Listener listener;
        VLGuiMessagePopup popup("Big_Message_Only_Popup", "Please wait", &listener, &clock);
        // Takes only the result; the length of the wait comes from the popup's dialog, 3 s as the
        // checks below show.
        popup.closeAfterTimeout(VLGuiMessagePopup::CANCEL);
        const double start = clock.now;
        app.moveMouse(500, 400);
        app.frames(2);
        // The same spot gave more than 50 white pixels under the popup with a button, so 0 here
        // means that no arrow is drawn.
        EXPECT_EQ(pointerPixels(screentest::picture("popup_without_buttons"), {500, 400}), 0) << "no pointer";

        // A click where a button would be does nothing.
        app.click(OK_BUTTON.x + 50, OK_BUTTON.y + 4);
        clock.now = start + 2.99;
        app.frames(2);
        EXPECT_FALSE(popup.isClosed());
        clock.now = start + 3.0;
        app.frames(2);
        EXPECT_TRUE(popup.isClosed()) << "the dialog's timeout of 3 s";
        EXPECT_EQ(popup.result(), VLGuiMessagePopup::CANCEL);
        EXPECT_EQ(listener.told.size(), 1u);
    });
}

TEST(VLGuiMessagePopup, OneNotKeptTellsItsListenersThenDeletesItselfByButtonOrTimer)
{
    screentest::runScreen([](ScreenApp& app) {
        TestScreen screen;
        widgettest::TestClock clock;
        app.moveMouse(500, 400);
        app.frames(2);
        for (const bool byTimer : {false, true})
        {
            const char* what = byTimer ? "closed by its timer" : "closed by its button";
            // The false makes the popup delete itself after closing. It must therefore come from
            // new, and pPopup may not be used once the listeners have been told.
            auto* pPopup = new VLGuiMessagePopup("Big_Message_Popup", what, false, &clock);
            widgettest::Listener listener;
            int result = -1;
            // Told while it still lives.
            listener.onNotified = [&](VLGuiNotifyingWidget*) { result = pPopup->result(); };
            pPopup->addListener(&listener);
            if (byTimer)
            {
                pPopup->closeAfterDelay(0.5, VLGuiMessagePopup::NO);
                app.frames(2);
                clock.now += 0.5;
            }
            else
                app.click(OK_BUTTON.x + 50, OK_BUTTON.y + 4);
            // One frame closes the popup and tells the listener. The deletion is deferred, so the
            // frames after it give it time to finish before the pending count is checked.
            app.frame();
            ASSERT_EQ(listener.told.size(), 1u) << what;
            EXPECT_EQ(result, byTimer ? VLGuiMessagePopup::NO : VLGuiMessagePopup::OK) << what;
            app.frames(2);
            EXPECT_EQ(VLGuiDeferredDeletion::instance().pendingCount(), 0u) << what;
            EXPECT_TRUE(screen.hasInput()) << what << ": deleted, its scaffold with it";
            EXPECT_EQ(listener.told.size(), 1u) << what;
            // The click of the first round left the pointer on the OK button; this moves it away
            // before the timer's round.
            app.moveMouse(500, 400);
            app.frames(2);
        }
    });
}
