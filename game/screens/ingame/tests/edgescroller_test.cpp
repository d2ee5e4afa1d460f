// The edge scroller driven through the window as a player drives it: the pointer at the edges and
// corners, middle-button turning with the cursor hidden, the wheel's run-on, and an inactive control.

#include "game/screens/ingame/edgescroller.hpp"

#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/cameras/motioncontrol.hpp"

#include "devices/mouse.hpp"
#include "devices/time.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "render/device.hpp"
#include "world/entity.hpp"
#include "world/entitytransformtarget.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using screentest::ScreenApp;

namespace
{
// A keyboard control of its own camera entity, moving freely; its update is left to the test,
// which reads the commands that the frame pulsed and clears them.
class TestControl : public VLLogKeyboardMotionControl
{
public:
    explicit TestControl(W4dEntity* pCamera)
        : VLLogKeyboardMotionControl(new W4dEntityTransformTarget(pCamera), nullptr, MexPoint2d(1, 0),
                                     &DevTime::instance(), 14)
    {
    }
    void update() override {}

    // The active commands, as "4 0", then cleared.
    std::string take()
    {
        std::string text;
        for (std::size_t i = 0; i < commandStates().size(); ++i)
            if (commandStates()[i].isActive())
                text += (text.empty() ? "" : " ") + std::to_string(i);
        resetCommands();
        return text;
    }
};

struct Screen
{
    Screen()
        : scaffold(VLGuiDialogDataRepository::instance().dialogData("Countdown_Test"), true), control(&camera)
    {
        control.activate();
        scaffold.commandGroup().addCursorListener(new VLGuiEdgeScroller(&control, RenDevice::current(), nullptr));
        // The screens hide the system cursor under their pointer models: shown here, as on the realm map.
        for (; DevMouse::instance().cursorHidden(); ++nShown)
            DevMouse::instance().showCursor();
    }
    ~Screen()
    {
        control.deactivate();
        for (; nShown > 0; --nShown)
            DevMouse::instance().hideCursor();
    }

    int nShown = 0;
    VLGuiDialogScaffold scaffold;
    W4dEntity camera;
    TestControl control;
};

// The pointer to the window position, one frame for the move and one for the scroller to see it.
std::string commandsAt(ScreenApp& app, TestControl& control, int x, int y)
{
    app.moveMouse(x, y);
    app.frames(2);
    control.take();
    app.frame();
    return control.take();
}

void wheel(ScreenApp& app, int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = app.window().id();
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}
} // namespace

TEST(VLGuiEdgeScroller, ScrollsAtTheEdgesAndCorners)
{
    screentest::runScreen([](ScreenApp& app) {
        Screen screen;
        const struct
        {
            int x, y;
            const char* commands;
        } cases[] = {{10, 240, "4"}, {11, 240, ""}, {630, 240, "5"}, {629, 240, ""}, {320, 10, "0"},
                     {320, 470, "1"}, {5, 5, "0 4"}, {635, 475, "1 5"}, {320, 240, ""}};
        for (const auto& c : cases)
            EXPECT_EQ(commandsAt(app, screen.control, c.x, c.y), c.commands) << "at (" << c.x << ", " << c.y << ")";
        screentest::picture("edge_scroller_screen");
    });
}

TEST(VLGuiEdgeScroller, TurnsWhileTheMiddleButtonIsHeldWithTheCursorHidden)
{
    screentest::runScreen([](ScreenApp& app) {
        Screen screen;
        DevMouse& mouse = DevMouse::instance();
        app.moveMouse(320, 240);
        app.frames(2);
        screen.control.take();
        ASSERT_FALSE(mouse.cursorHidden());

        app.mouseButton(SDL_BUTTON_MIDDLE, true);
        app.frames(2);
        EXPECT_TRUE(mouse.cursorHidden()) << "hidden once";
        EXPECT_EQ(screen.control.take(), "");
        for (int step = 1; step <= 3; ++step)
        {
            app.moveMouse(320 + 20 * step, 240);
            app.frame();
            EXPECT_EQ(screen.control.take(), "9") << "moving right, step " << step;
        }
        app.frame();
        EXPECT_EQ(screen.control.take(), "9") << "one more frame after it stops";
        app.frame();
        EXPECT_EQ(screen.control.take(), "");
        app.moveMouse(320, 200);
        app.frame();
        EXPECT_EQ(screen.control.take(), "") << "moving up turns nothing";

        app.mouseButton(SDL_BUTTON_MIDDLE, false);
        app.frames(2);
        EXPECT_FALSE(mouse.cursorHidden()) << "shown again";
        screen.control.take();

        // A cursor hidden by someone else stays hidden after a drag.
        mouse.hideCursor();
        app.mouseButton(SDL_BUTTON_MIDDLE, true);
        app.frames(2);
        app.mouseButton(SDL_BUTTON_MIDDLE, false);
        app.frames(2);
        EXPECT_TRUE(mouse.cursorHidden());
        mouse.showCursor();
    });
}

TEST(VLGuiEdgeScroller, AWheelNotchRunsOnForTheDamperButNotAtAnEdge)
{
    screentest::runScreen([](ScreenApp& app) {
        Screen screen;
        app.moveMouse(320, 240);
        app.frames(2);
        screen.control.take();

        wheel(app, 1);
        const auto start = std::chrono::steady_clock::now();
        app.frame();
        EXPECT_EQ(screen.control.take(), "3") << "the notch";
        // Within 250 ms the notch runs on; well past it, nothing.
        app.frame();
        if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200))
        {
            EXPECT_EQ(screen.control.take(), "3") << "the run-on";
        }
        screen.control.take();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        app.frame();
        EXPECT_EQ(screen.control.take(), "") << "after the damper";

        wheel(app, -1);
        app.frame();
        EXPECT_EQ(screen.control.take(), "2") << "down";
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        app.frame();
        screen.control.take();

        // At an edge the wheel is not used and does not restart the run-on.
        app.moveMouse(5, 240);
        app.frames(2);
        screen.control.take();
        wheel(app, 1);
        app.frame();
        EXPECT_EQ(screen.control.take(), "4");
        app.moveMouse(320, 240);
        app.frame();
        EXPECT_EQ(screen.control.take(), "") << "no run-on from a notch at the edge";
    });
}

TEST(VLGuiEdgeScroller, DoesNothingForAnInactiveControl)
{
    screentest::runScreen([](ScreenApp& app) {
        Screen screen;
        screen.control.deactivate();
        EXPECT_EQ(commandsAt(app, screen.control, 5, 5), "");
        app.mouseButton(SDL_BUTTON_MIDDLE, true);
        app.frames(2);
        EXPECT_FALSE(DevMouse::instance().cursorHidden());
        app.mouseButton(SDL_BUTTON_MIDDLE, false);
        app.frames(2);
    });
}
