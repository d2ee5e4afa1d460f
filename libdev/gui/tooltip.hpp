#pragma once
// GuiToolTip: a tooltip that a cursor target hands out in a counted pointer; the input event manager
// shows it once the pointer has rested on the target and hides it again.

class GuiCursor;

class GuiToolTip
{
public:
    virtual ~GuiToolTip() = default;
    virtual void show(const GuiCursor& cursor) = 0;
    virtual void hide() = 0;
};
