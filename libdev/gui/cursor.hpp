#pragma once
// GuiCursor: the GUI's pointer, a screen position refreshed once a frame by the input event manager,
// so every use within one frame sees the same position. Cursors are deleted through their own type.

#include <iosfwd>

class DevKeyEvent;

class GuiCursor
{
public:
    struct Position
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    GuiCursor() = default;
    GuiCursor(const GuiCursor&) = delete;
    GuiCursor& operator=(const GuiCursor&) = delete;

    // Refreshes the position from the device.
    virtual void update() = 0;
    // Offered every key and mouse-button event before the active command group; the answer is not used.
    virtual bool processKeyEvent(const DevKeyEvent& event);

    const Position& position() const { return position_; }

    friend std::ostream& operator<<(std::ostream& out, const GuiCursor& cursor);

protected:
    ~GuiCursor() = default;
    void position(float x, float y) { position_ = Position{x, y}; }

private:
    Position position_;
};
