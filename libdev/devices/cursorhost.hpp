#pragma once
// What the mouse needs of the window it lives in: the system cursor's display count and position.
// The application installs one (DevMouse::setCursorHost); without one the count is kept here and
// moves of the system cursor do nothing.

class DevCursorHost
{
public:
    virtual ~DevCursorHost() = default;
    // Raises (show) or lowers the display count; returns the new count.
    virtual int showCursor(bool show) = 0;
    // Moves the system cursor to a position in the client area of the game's window.
    virtual void setCursorPosition(int x, int y) = 0;
};
