#pragma once
// VLGuiEdgeScroller: moves a camera when the pointer touches an edge of the window (10 pixels,
// inclusive), turns it while the middle mouse button is held and the mouse moves, and turns the
// mouse wheel into motion that runs on for the wheel damper ("options" / "mouse wheel damper
// (ms)", 250 ms when 0 or absent, read once a run) after the last notch. It pulses the numbered
// commands of its camera's keyboard motion control, as held keys would:
//
//     edge      plain   middle button or wheel
//     left      4       8
//     right     5       9
//     top       0       3
//     bottom    1       2
//
// Left wins over right and top over bottom. A command group holds it as a cursor listener, owns
// it and calls it once a frame while active; nothing happens while the control is not active.
// Edge scrolling stops the cameras following an actor; turning does not. While the middle button
// is held the cursor is hidden (the battle cursor when it has one, else the system's) and the
// mouse held in place; releasing the button shows again only a cursor the scroller hid.
//
// The drag flags, the hidden-cursor mark and the wheel's damper, clock and last notch are shared
// by every edge scroller of the run.

#include "gui/cursorlistener.hpp"

#include <cstdint>

class RenDevice;
class VLGuiIngame;
class VLLogKeyboardMotionControl;

class VLGuiEdgeScroller : public GuiCursorListener
{
public:
    // The battle may be null (the realm map's scroller hides the system cursor, a battle's its
    // cursor manager's); nothing is owned.
    VLGuiEdgeScroller(VLLogKeyboardMotionControl* pMotionControl, RenDevice* pDevice, VLGuiIngame* pIngame);
    ~VLGuiEdgeScroller() override;

    void cursorUpdated(const GuiCursor& cursor) override;
    string name() const override { return "VLGuiEdgeScroller"; }

    // The edge flags.
    static constexpr std::uint32_t LEFT = 1;
    static constexpr std::uint32_t RIGHT = 2;
    static constexpr std::uint32_t TOP = 4;
    static constexpr std::uint32_t BOTTOM = 8;

private:
    bool cursorShown() const;
    void hideCursor();
    void showCursor();
    void requestCommands(std::uint32_t flags, bool middle);

    RenDevice* pDevice_;
    VLLogKeyboardMotionControl* pMotionControl_;
    VLGuiIngame* pIngame_;
};
