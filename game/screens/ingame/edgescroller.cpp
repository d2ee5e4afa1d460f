/*
 * Turns the pointer's position, the middle button and the wheel into pulsed camera commands, one
 * pass per cursor update. A pass settles the cursor's visibility, gathers edge flags from the
 * pointer or the drag, lets the wheel act when there is neither, and hands the flags to
 * requestCommands. The state kept between passes belongs to the process, so it carries over from
 * one scroller to another.
 */
#include "game/screens/ingame/edgescroller.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"

#include "devices/mouse.hpp"
#include "devices/time.hpp"
#include "gui/cursor.hpp"
#include "render/device.hpp"
#include "simulation/timesources.hpp"
#include "system/registry.hpp"

#include <memory>

namespace
{
constexpr float EDGE = 10.0f;

// Shared by every edge scroller of the run.
struct ScrollerState
{
    // Set only when a drag hid the cursor, so that a cursor hidden by other code is not shown on
    // release.
    bool cursorHiddenByScroller = false;
    std::uint32_t lastDragFlags = 0;
    double wheelDamper = 0.0;
    std::unique_ptr<PhysTimer> pWheelClock;
    double lastWheelTime = 0.0;
    std::int16_t lastWheelDelta = 0;
};

ScrollerState& state()
{
    // Never deleted, so neither the state nor its timer is destroyed at exit.
    static ScrollerState* pState = new ScrollerState();
    return *pState;
}

// The first call reads the damper and starts the clock.
PhysTimer& wheelClock()
{
    ScrollerState& s = state();
    if (!s.pWheelClock)
    {
        const std::uint32_t ms =
            SysRegistry::instance().queryIntegerValue("options", "mouse wheel damper (ms)", SysRegistry::CURRENT_USER);
        // Kept in seconds: 0 becomes 250 / 1000 = 0.25, and 400 becomes 0.4.
        s.wheelDamper = (ms == 0 ? 250.0 : double(ms)) / 1000.0;
        s.pWheelClock = std::make_unique<PhysTimer>(&DevTime::instance());
    }
    return *s.pWheelClock;
}
} // namespace

VLGuiEdgeScroller::VLGuiEdgeScroller(VLLogKeyboardMotionControl* pMotionControl, RenDevice* pDevice,
                                     VLGuiIngame* pIngame)
    : pDevice_(pDevice),
      pMotionControl_(pMotionControl),
      pIngame_(pIngame)
{
}

VLGuiEdgeScroller::~VLGuiEdgeScroller() = default;

bool VLGuiEdgeScroller::cursorShown() const
{
    return pIngame_ ? pIngame_->ingameScaffold().cursorManager().isShown() : !DevMouse::instance().cursorHidden();
}

void VLGuiEdgeScroller::hideCursor()
{
    if (pIngame_)
        pIngame_->ingameScaffold().cursorManager().hide();
    else
        DevMouse::instance().hideCursor();
}

void VLGuiEdgeScroller::showCursor()
{
    if (pIngame_)
        pIngame_->ingameScaffold().cursorManager().show();
    else
        DevMouse::instance().showCursor();
}

void VLGuiEdgeScroller::cursorUpdated(const GuiCursor& cursor)
{
    if (!pMotionControl_->isActive())
        return;
    ScrollerState& shared = state();
    DevMouse& mouse = DevMouse::instance();
    const bool middle = mouse.middleButtonPressed();
    const DevMouse::Position delta = mouse.positionDelta();

    const bool shown = cursorShown();
    if (middle && shown)
    {
        hideCursor();
        shared.cursorHiddenByScroller = true;
    }
    else if (!middle && !shown && shared.cursorHiddenByScroller)
    {
        showCursor();
        shared.cursorHiddenByScroller = false;
    }

    const float width = float(pDevice_->windowWidth());
    const float height = float(pDevice_->windowHeight());
    const float x = cursor.position().x;
    const float y = cursor.position().y;
    // Both bounds are inclusive: in a window 640 wide, x up to 10 is left and x from 630 is right.
    // A window 20 wide or less can set both flags, which requestCommands resolves.
    const bool atLeft = x <= EDGE;
    const bool atRight = x >= width - EDGE;
    const bool atTop = y <= EDGE;
    const bool atBottom = y >= height - EDGE;

    std::uint32_t flags = 0;
    if (!middle)
        flags = (atLeft ? LEFT : 0u) | (atRight ? RIGHT : 0u) | (atTop ? TOP : 0u) | (atBottom ? BOTTOM : 0u);
    else
    {
        // In mid-window a delta.x of 5 gives RIGHT, which becomes command 9.
        if (delta.x > 0 || atRight)
            flags |= RIGHT;
        else if (delta.x < 0 || atLeft)
            flags |= LEFT;
        flags |= (atTop ? TOP : 0u) | (atBottom ? BOTTOM : 0u);

        // The mouse stays where the drag holds it.
        const DevMouse::Position at = mouse.position();
        // Taking off the frame's movement undoes it: a mouse at 105 with a delta of 5 goes back to
        // 100.
        const DevMouse::Position held{at.x - delta.x, at.y - delta.y};
        if (!(held == at))
        {
            mouse.setPosition(held.x, held.y);
            // The mouse has just been moved, so the cursor is updated to match; listeners get it
            // const, hence the cast.
            const_cast<GuiCursor&>(cursor).update();
        }

        // A still frame during a drag carries the previous motion on once.
        if (flags == 0)
        {
            // Clearing the stored flags ends the carry: RIGHT followed by two still frames gives
            // RIGHT, RIGHT, nothing.
            flags = shared.lastDragFlags;
            shared.lastDragFlags = 0;
        }
        else
            shared.lastDragFlags = flags;
    }

    // Must come before wheelDamper is used, which stays 0.0 until the first call reads the
    // setting.
    PhysTimer& clock = wheelClock();
    const std::int16_t wheel = mouse.takeWheelDelta();
    const double now = clock.time();
    if (flags == 0 && !middle)
    {
        // With a damper of 0.25, a notch at time 10.0 repeats its command through 10.25, and a new
        // notch restarts the span. Before the first notch the stored delta is 0, so nothing is
        // pulsed.
        std::int16_t effective = 0;
        if (wheel != 0)
        {
            shared.lastWheelTime = now;
            shared.lastWheelDelta = wheel;
            effective = wheel;
        }
        else if (now - shared.lastWheelTime <= shared.wheelDamper)
            effective = shared.lastWheelDelta;
        else
            shared.lastWheelDelta = 0;
        if (effective < 0)
            pMotionControl_->pulseCommand(2);
        else if (effective > 0)
            pMotionControl_->pulseCommand(3);
    }

    if (flags != 0)
    {
        if (!middle)
            VLLogCameras::instance().stopFollowing();
        requestCommands(flags, middle);
    }
}

void VLGuiEdgeScroller::requestCommands(std::uint32_t flags, bool middle)
{
    // At most one command per axis: LEFT with TOP pulses 4 and 0, or 8 and 3 while the middle
    // button is held.
    if (flags & LEFT)
        pMotionControl_->pulseCommand(middle ? 8 : 4);
    else if (flags & RIGHT)
        pMotionControl_->pulseCommand(middle ? 9 : 5);
    if (flags & TOP)
        pMotionControl_->pulseCommand(middle ? 3 : 0);
    else if (flags & BOTTOM)
        pMotionControl_->pulseCommand(middle ? 2 : 1);
}
