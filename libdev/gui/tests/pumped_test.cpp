// Input from SDL events, pumped by the application's window procedure into the device queue and
// dispatched by GuiManager::update once a frame.

#include "inputfixture.hpp"

#include "devices/eventqueue.hpp"
#include "devices/keyboard.hpp"
#include "devices/mouse.hpp"

using guitest::Drag;
using guitest::FixtureGroup;
using guitest::gLog;
using guitest::Handler;
using guitest::InputTest;
using guitest::PumpedApp;
using guitest::Target;
using Strings = std::vector<std::string>;

// Scripts SDL input one application frame at a time and checks what the group, its handlers and
// the pointer make of it. A step pushes its events after its own frame's update, so the next
// update dispatches them and the step following that update reads the outcome. The steps capture
// the test's locals by reference and collect into a shared list, which is checked once run() has
// returned.
TEST_F(InputTest, SdlKeysAndClicksTravelTheRouteOnePumpedFrameLater)
{
    FixtureGroup group("g");
    Handler focused(&group, "F", true);
    Target button(&group, "A", true);
    group.pFirst = &button;
    pManager->setActiveCommandGroup(&group);
    focused.gainFocus();
    Drag drag;
    std::vector<Strings> logs;
    // takeLog empties the log, so each kept entry holds only what was logged since the keep before
    // it.
    auto keep = [&] { logs.push_back(takeLog()); };

    PumpedApp app;
    app.steps = {
        [&] {
            takeLog();
            // (10, 10) lies in the group's first rectangle, so A is entered; F consumes both key
            // events, so neither goes on to A.
            app.pushMotion(10, 10);
            app.pushKey(SDL_SCANCODE_A, true);
            app.pushKey(SDL_SCANCODE_A, false);
        },
        [&] {
            keep();
            group.setDragHandler(&drag);
            app.pushMotion(40, 10);
            app.pushKey(SDL_SCANCODE_B, true);
            app.pushKey(SDL_SCANCODE_B, false);
        },
        [&] {
            keep();
            group.clearDragHandler();
            // F now lets events through, so the click it logs goes on to A, still the hovered
            // target after the drag.
            focused.consumes = false;
            app.pushButton(true);
        },
        [&] {
            keep();
            app.pushButton(false);
        },
    };
    // A few more frames for the release: window messages may let a frame run before it arrives.
    for (int i = 0; i < 4; ++i)
        app.steps.push_back(keep);
    ASSERT_EQ(app.run(), 0);
    // Three steps keep a log and so do the four extra frames: 3 + 4 = 7.
    ASSERT_EQ(logs.size(), 7u);
    EXPECT_EQ(logs[0], (Strings{"enter A", "key F 30", "key F 30"})) << "pressed and released, the focused handler first";
    EXPECT_EQ(logs[1], (Strings{"drag at 40", "drag key 48", "drag key 48"})) << "the drag handler took both";
    EXPECT_EQ(logs[2], (Strings{"key F 256", "cursor key A 256"})) << "a click reaches the hovered target";
    Strings release;
    // The release may land in any of the last four logs, so they are joined: the order is checked,
    // not the frame.
    for (std::size_t i = 3; i < logs.size(); ++i)
        release.insert(release.end(), logs[i].begin(), logs[i].end());
    EXPECT_EQ(release, (Strings{"key F 256", "cursor key A 256"}));
    EXPECT_FALSE(DevKeyboard::instance().keyPressed(30));
}

TEST_F(InputTest, ThePumpedPointerIsReadOnceAFrame)
{
    FixtureGroup group("g");
    Handler handler(&group, "H", true);
    pManager->setActiveCommandGroup(&group);
    handler.gainFocus();
    std::vector<std::pair<float, float>> seen;
    handler.onKey = [&] {
        seen.emplace_back(cursor.position().x, cursor.position().y);
        DevMouse::instance().setPosition(60, 50); // moves the pointer during the dispatch
    };
    PumpedApp app;
    app.steps = {
        [&] {
            app.pushMotion(12, 34);
            app.pushKey(SDL_SCANCODE_C, true);
            app.pushKey(SDL_SCANCODE_C, false);
        },
        [&] { app.pushKey(SDL_SCANCODE_D, true); },
        [&] { app.pushKey(SDL_SCANCODE_D, false); },
    };
    ASSERT_EQ(app.run(), 0);
    // C down and up fall in one frame, D down and D up in one each. The frame that finds no step
    // left and quits still updates first, which delivers D up.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::pair<float, float>(12, 34)));
    EXPECT_EQ(seen[1], (std::pair<float, float>(12, 34))) << "held for the whole frame";
    EXPECT_EQ(seen[2], (std::pair<float, float>(60, 50))) << "the move shows in the next frame";
}
