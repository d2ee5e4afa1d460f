// The countdown clock on its test dialog: its face as time runs down, its refresh interval, its
// tooltip's text, its expiry and restart, its clocks, and two clocks of one model side by side.

#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/panelmeshes.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/core/tooltip.hpp"

#include "gui/w4dboundedidmapper.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point3d.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/texture.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "world/physicalobject.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using screentest::ScreenApp;

namespace
{
// The tests pick their icons and the tooltip from this one dialog by item name, so different icons
// can stand side by side in one scaffold.
const VLGuiDialogData& countdownDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Countdown_Test");
}

// The clock of the dialog's middle on a test clock, a countdown of 60 s out of 60.
struct Clock
{
    // The limit is the time left at the start and the total is what the whole dial stands for; 30
    // out of 60 starts half gone. The timer goes on reading the test clock through the pointer, so
    // the clock and the scaffold must outlive it, which the tests ensure by declaring them first.
    explicit Clock(VLGuiDialogScaffold& scaffold, const widgettest::TestClock& clock, double limit = 60.0,
                   double total = 60.0, const char* icon = "Middle_Countdown_Timer_Icon")
        : timer(countdownDialog().itemData(icon), countdownDialog().itemData("Countdown_Timer_Tooltip"),
                scaffold.root(), limit, total, 0, scaffold.commandGroup(), &clock)
    {
    }
    VLGuiCountdownTimer timer;
};

// "R" for a segment in the remaining texture, "e" in the elapsed one, "?" otherwise, by material.
std::string faceOf(const VLGuiCountdownTimer& timer)
{
    // The counted pointer holds the material list while the loop runs over it.
    const CtlCountedPtr<RenMaterialVec> materials = timer.clockEntity().physicalObject()->materials(0);
    std::string face;
    for (const RenMaterial& material : *materials)
    {
        // Searches within the file name, so a folder or an extension around the texture's name
        // does not matter.
        const std::string name(material.texture().fileName().view());
        face += name.find("countdown_remaining") != std::string::npos ? 'R'
                : name.find("countdown_elapsed") != std::string::npos ? 'e'
                                                                       : '?';
    }
    return face;
}

// Gives a vertex's position in the mesh's own coordinates, as last moved by the timer. The
// const_cast is there to reach the vertex accessor; nothing is written. The static_cast relies on
// the clock model's first mesh instance being a fixed mesh.
MexPoint3d clockVertex(const VLGuiCountdownTimer& timer, std::uint16_t index)
{
    const W4dPhysicalObject& object = *timer.clockEntity().physicalObject();
    RenMesh& mesh = const_cast<RenMesh&>(static_cast<const RenFixedMeshInstance&>(object.meshInstance(0)).mesh());
    return mesh.vertex(index).position();
}
} // namespace

// The dial has 24 segments of 15 degrees, but its first segment is material 18: segment s has
// material (s + 18) % 24. Time left fills segments 0 to k - 1, so the elapsed ones grow from
// material 17 downwards and, after material 0, go on from 23 down to 19.
TEST(VLGuiCountdownTimer, ItsFaceShowsTheTimeLeftFromThreeQuartersRoundTheMaterials)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        Clock clockFace(scaffold, clock);
        VLGuiCountdownTimer& timer = clockFace.timer;
        app.frames(2);
        screentest::picture("countdown_full");
        // Full: k = n - 1, the last segment (material 17) elapsed.
        EXPECT_EQ(timer.lastBoundary(), 23u);
        EXPECT_EQ(faceOf(timer), std::string(17, 'R') + "e" + std::string(6, 'R'));

        struct Case
        {
            double elapsed;
            std::uint32_t k;
            std::string face;
        };
        // With a total of 60 s a segment stands for 2.5 s. 30 s left give k = 12, so materials 6
        // to 17 are elapsed; 45 s left give k = 18, so 12 to 17 are. With 0.1 s left k is still 1,
        // and material 18 alone remains.
        const Case cases[] = {
            {30.0, 12, std::string(6, 'R') + std::string(12, 'e') + std::string(6, 'R')},
            {59.9, 1, std::string(18, 'e') + "R" + std::string(5, 'e')},
            {15.0, 18, std::string(12, 'R') + std::string(6, 'e') + std::string(6, 'R')},
        };
        for (const Case& c : cases)
        {
            // A restart for what is left shows the part of the total gone by.
            timer.restart(60.0 - c.elapsed);
            EXPECT_EQ(timer.lastBoundary(), c.k) << c.elapsed << " s gone";
            EXPECT_EQ(faceOf(timer), c.face) << c.elapsed << " s gone";
        }
        // Half gone: the boundary vertex of b = 12 stands at the bottom of the dial.
        timer.restart(30.0);
        // The table turns a boundary number into the mesh's vertex number. Boundary 12 lies at 12
        // * 15 = 180 degrees from the top, hence y = 0 and z = -CLOCK_RADIUS.
        const MexPoint3d bottom = clockVertex(timer, CLOCK_VERTEX_TABLE[12]);
        EXPECT_NEAR(bottom.y(), 0.0f, 1e-3f);
        EXPECT_NEAR(bottom.z(), -CLOCK_RADIUS, 1e-3f);
        app.frames(2);
        screentest::picture("countdown_half");
    });
}

// The face is costly enough to count its refreshes, while the text must be right in each frame, so
// both are followed over the same 25 steps of a clock moved by hand.
TEST(VLGuiCountdownTimer, RefreshesItsFaceOnceAnIntervalAndItsTooltipEveryFrame)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClockInput input;
        widgettest::TestClock& clock = input.clock;
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        Clock clockFace(scaffold, clock);
        VLGuiCountdownTimer& timer = clockFace.timer;
        EXPECT_EQ(timer.refreshCount(), 1u) << "at construction";

        // The pointer rests on the clock until its tooltip shows.
        app.moveMouse(320, 240);
        app.frames(2);
        // Moves the clock on while the pointer rests, so that the tooltip's delay can pass; the
        // steps below start from this half second.
        clock.now += 0.5;
        app.frames(2);
        screentest::picture("countdown_tooltip");
        ASSERT_TRUE(timer.isHovered());
        // Must be the test clock's time when the timer was built, because the expected time left
        // is counted from it.
        const double start = 100.0;
        std::uint32_t refreshes = timer.refreshCount();
        for (int step = 1; step <= 25; ++step)
        {
            // Set from the step number instead of added up, so rounding errors do not pile up over
            // the steps.
            clock.now = start + 0.5 + 0.1 * step;
            app.frame();
            const double left = 60.0 - (clock.now - start);
            // Cuts the fraction off instead of rounding: at the first step the clock reads 100.6,
            // 59.4 s are left and the text is "0:59 left".
            const int seconds = int(left);
            const std::string expected = std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                                         std::to_string(seconds % 60) + " left";
            EXPECT_EQ(timer.toolTipText(), expected) << "at " << clock.now;
            refreshes = timer.refreshCount();
        }
        // Refreshed at 100, then the first frame past 101 and the first past 102: 3 in 3 s.
        EXPECT_EQ(refreshes, 3u);
        screentest::picture("countdown_tooltip_later");
    });
}

// Fractions are cut off and seconds padded to two digits: 125.9 is 2 * 60 + 5.9, hence "2:05
// left".
TEST(VLGuiCountdownTimer, WritesMinutesAndTwoDigitSecondsLeft)
{
    screentest::runScreen([](ScreenApp&) {
        widgettest::TestClock clock;
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        Clock clockFace(scaffold, clock);
        const struct
        {
            double left;
            const char* text;
        } cases[] = {{125.9, "2:05 left"}, {9.5, "0:09 left"}, {60.0, "1:00 left"}, {0.0, "0:00 left"}};
        for (const auto& c : cases)
        {
            // No frame runs between the restart and the reading, so the text must already be right
            // at once. The time left may also exceed the total, as 125.9 does here.
            clockFace.timer.restart(c.left);
            EXPECT_EQ(clockFace.timer.toolTipText(), c.text) << c.left;
        }
    });
}

// Expiry is a single event for each run of the timer: further frames do not repeat it, and a
// restart arms it again.
TEST(VLGuiCountdownTimer, ExpiresOnceTellingItsListenersAndRunsAgainOnRestart)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        Clock clockFace(scaffold, clock, 0.0, 60.0);
        VLGuiCountdownTimer& timer = clockFace.timer;
        widgettest::Listener listener;
        timer.addListener(&listener);
        clock.now += 5.0;
        // Five seconds past a limit of 0 would come to -5 without the clamp.
        EXPECT_EQ(timer.remainingTime(), 0.0) << "never negative";
        app.frames(3);
        EXPECT_EQ(listener.told.size(), 1u) << "a limit of 0 expires at the first update, once";
        EXPECT_TRUE(timer.hasExpired());

        const std::uint32_t refreshes = timer.refreshCount();
        timer.restart(10.0);
        EXPECT_EQ(timer.refreshCount(), refreshes + 1) << "a restart refreshes at once";
        // A restart changes only the time left; the dial still stands for 60 s, so 10 s show as a
        // sixth of it.
        EXPECT_EQ(timer.total(), 60.0);
        EXPECT_FALSE(timer.hasExpired());
        app.frames(2);
        // The test clock has not moved since the restart, so these frames bring no second expiry.
        EXPECT_EQ(listener.told.size(), 1u);
        // Exactly the 10 s of the restart: a remaining time of 0 already counts as expired.
        clock.now += 10.0;
        app.frames(2);
        EXPECT_EQ(listener.told.size(), 2u);
        // The listener is destroyed before the timer, being declared after it, so it must be taken
        // off the timer's list first.
        timer.removeListener(&listener);
    });
}

TEST(VLGuiCountdownTimer, AListenerMayDeleteItWhenItExpires)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        // On the heap, because the listener deletes it in the middle of the test.
        auto* pClock = new Clock(scaffold, clock, 1.0, 60.0);
        widgettest::Listener deleting;
        widgettest::Listener after;
        // Destroys the timer while it is still telling its listeners, so after the notification
        // the timer must not touch its own members.
        deleting.onNotified = [&](VLGuiNotifyingWidget*) {
            delete pClock;
            pClock = nullptr;
        };
        pClock->timer.addListener(&deleting);
        pClock->timer.addListener(&after);
        clock.now += 2.0;
        // The extra frames would show up a deleted timer that is still updated; both counts must
        // stay at 1.
        app.frames(3);
        EXPECT_EQ(pClock, nullptr);
        EXPECT_EQ(deleting.told.size(), 1u);
        // This listener is told after the timer has gone, which works only because the telling
        // runs over a copy of the list.
        EXPECT_EQ(after.told.size(), 1u) << "the listeners of the copy are all told";
    });
}

TEST(VLGuiCountdownTimer, ThePausableClockStandsWhilePaused)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        const VLGuiDialogData& dialog = countdownDialog();
        // No test clock is passed, so the timer runs on the source chosen by the 2, which the
        // pause below brings to a stop.
        VLGuiCountdownTimer timer(dialog.itemData("SP_Countdown_Timer_Icon"), dialog.itemData("Countdown_Timer_Tooltip"),
                                  scaffold.root(), 60.0, 60.0, 2, scaffold.commandGroup());
        pausableRealTimeSource().pause();
        // Read after the pause, so the two values can be compared exactly although 60 ms of real
        // time pass between them.
        const double paused = timer.remainingTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        app.frames(2);
        EXPECT_EQ(timer.remainingTime(), paused);
        // The source is shared, so it must be running again before the test ends.
        pausableRealTimeSource().resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_LT(timer.remainingTime(), paused);
    });
}

// Showing the time moves vertices of the mesh, so each timer needs a mesh of its own; with a
// shared one the last refresh would bend both faces.
TEST(VLGuiCountdownTimer, TwoClocksOfOneModelKeepTheirOwnFaces)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        Clock full(scaffold, clock, 60.0, 60.0);
        Clock half(scaffold, clock, 30.0, 60.0, "Campaign_Countdown_Timer_Icon");
        app.frames(2);
        screentest::picture("countdown_two_clocks");
        // The half clock moved vertex table[12]; the full one's stays on its rim at 180 degrees.
        EXPECT_NEAR(clockVertex(half.timer, CLOCK_VERTEX_TABLE[12]).z(), -CLOCK_RADIUS, 1e-3f);
        // This is the telling vertex: its place in the model is 23 * 15 = 345 degrees, and the
        // full clock has moved it on to 360, where y = 0 and z is the full radius.
        EXPECT_NEAR(clockVertex(full.timer, CLOCK_VERTEX_TABLE[23]).y(), 0.0f, 1e-3f) << "360 degrees";
        EXPECT_NEAR(clockVertex(full.timer, CLOCK_VERTEX_TABLE[23]).z(), CLOCK_RADIUS, 1e-3f);
        // The factor is the cosine of 345 degrees, about 0.9659. A mesh shared with the full clock
        // would give the whole radius here.
        EXPECT_NEAR(clockVertex(half.timer, CLOCK_VERTEX_TABLE[23]).z(), CLOCK_RADIUS * 0.9659f, 1e-2f)
            << "the half clock's vertex 23 is where the model has it, at 345 degrees";
    });
}

// This form of the constructor takes an id mapper, which leads from the clock's entity back to the
// timer as a cursor target.
TEST(VLGuiCountdownTimer, TheOverlaysFormIsPickedThroughItsIdMapperId)
{
    screentest::runScreen([](ScreenApp&) {
        widgettest::TestClock clock;
        VLGuiDialogScaffold scaffold(countdownDialog(), true);
        GuiW4dBoundedIdMapper mapper(500);
        const VLGuiDialogData& dialog = countdownDialog();
        // Held by pointer so that it can be destroyed while the mapper lives on.
        auto timer = std::make_unique<VLGuiCountdownTimer>(
            dialog.itemData("MP_Countdown_Timer_Icon"), dialog.itemData("Countdown_Timer_Tooltip"), scaffold.root(),
            60.0, 60.0, 3, scaffold.commandGroup(), mapper, &clock);
        // Copied now, because the entity goes with the timer and the id is needed afterwards.
        const std::uint32_t id = timer->clockEntity().clientData();
        ASSERT_NE(id, 0u);
        GuiCursorTarget* pFound = nullptr;
        EXPECT_TRUE(mapper.cursorTargetForEntity(timer->clockEntity(), MexPoint3d(), pFound));
        // The cast gives the address of the timer's cursor target base, which need not equal the
        // address of the timer itself.
        EXPECT_EQ(pFound, static_cast<GuiCursorTarget*>(timer.get()));
        timer.reset();
        // Carries the old id in place of the destroyed clock entity, to ask the mapper whether it
        // still knows it.
        W4dEntity probe;
        probe.clientData(id);
        pFound = nullptr;
        EXPECT_FALSE(mapper.cursorTargetForEntity(probe, MexPoint3d(), pFound)) << "the id is given back";
    });
}
