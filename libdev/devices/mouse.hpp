#pragma once
// DevMouse: the pointer's position and buttons, kept current by the window procedure and asked by
// game code through recorded queries; it also shows, hides and moves the system cursor.

#include "maths/point2d.hpp"

#include <cstdint>
#include <iosfwd>

class DevButtonEvent;
class DevCursorHost;

class DevMouse
{
public:
    struct Position
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Position&) const = default;
    };

    enum Delta
    {
        UNCHANGED = 0,
        NEWLY_PRESSED = 1,
        NEWLY_RELEASED = 2
    };

    static DevMouse& instance();

    void setCursorHost(DevCursorHost* pHost);

    void hideCursor();
    void showCursor();
    bool cursorHidden() const { return showCount_ < 0; }

    // Client coordinates of a mouse-move message.
    void setPositionFromWindow(int x, int y);
    // Moves the system cursor; the move gives no delta.
    void setPosition(int x, int y);
    // Recorded.
    Position position() const;
    Position positionDelta();

    void handleButtonEvent(const DevButtonEvent& event);

    // Recorded.
    bool leftButtonPressed() const;
    bool rightButtonPressed() const;
    bool middleButtonPressed() const;
    Delta leftButtonDelta();
    Delta rightButtonDelta();

    // The screen position of the window message being processed, times the scale factors.
    Position messagePosition() const;
    void setMessagePosition(int x, int y);

    void setScreenSize(int width, int height, int screenWidth, int screenHeight);
    // The wheel value of the last wheel message, then 0.
    std::int16_t takeWheelDelta();
    void setWheel(std::int16_t value) { wheel_ = value; }

    void centre();
    void setRange(const Position& minimum, const Position& maximum);
    Position clampToRange(const Position& point) const;

    friend std::ostream& operator<<(std::ostream& out, const DevMouse& mouse);

    DevMouse(const DevMouse&) = delete;
    DevMouse& operator=(const DevMouse&) = delete;

private:
    DevMouse();

    bool leftPrevious_ = false;
    bool rightPrevious_ = false;
    Position rangeMinimum_{-320, -240};
    Position rangeMaximum_{320, 240};
    Position position_;
    Position lastPosition_;
    std::int32_t showCount_ = 0;
    bool leftPressed_ = false;
    bool rightPressed_ = false;
    bool middlePressed_ = false;
    std::int32_t screenWidth_ = 0;
    std::int32_t screenHeight_ = 0;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    std::int16_t wheel_ = 0;
    Position messagePosition_;
    DevCursorHost* pHost_ = nullptr;
};
