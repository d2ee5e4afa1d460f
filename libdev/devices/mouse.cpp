/*
 * Tracks the pointer position, the buttons and the wheel, and passes cursor changes to an optional
 * host. Window coordinates are multiplied by scale factors to give the stored position. Queries
 * for position and buttons go through the recorder, and the delta methods are built on those
 * queries instead of the raw fields. Each delta is measured from the previous call, so one caller
 * uses up the change for the others.
 */
#include "devices/mouse.hpp"

#include "devices/buttonevent.hpp"
#include "devices/cursorhost.hpp"
#include "devices/eventqueue.hpp"
#include "devices/irecorder.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// The state behind pPrevious is replaced on each call, so every button needs its own.
DevMouse::Delta deltaOf(bool now, bool* pPrevious)
{
    DevMouse::Delta delta = DevMouse::UNCHANGED;
    if (now && !*pPrevious)
        delta = DevMouse::NEWLY_PRESSED;
    else if (!now && *pPrevious)
        delta = DevMouse::NEWLY_RELEASED;
    *pPrevious = now;
    return delta;
}
} // namespace

DevMouse& DevMouse::instance()
{
    static DevMouse mouse;
    return mouse;
}

DevMouse::DevMouse()
{
    // With the default range this is (0, 0), as (-320 + 320) / 2 is 0. lastPosition_ starts at the
    // same point, so the first delta holds no false jump.
    position_ = {(rangeMinimum_.x + rangeMaximum_.x) / 2, (rangeMinimum_.y + rangeMaximum_.y) / 2};
    lastPosition_ = position_;
}

void DevMouse::setCursorHost(DevCursorHost* pHost)
{
    pHost_ = pHost;
}

void DevMouse::hideCursor()
{
    // Hiding and showing nest: without a host, two hides from 0 give -2, and it takes two shows
    // before cursorHidden is false again.
    showCount_ = pHost_ ? pHost_->showCursor(false) : showCount_ - 1;
}

void DevMouse::showCursor()
{
    showCount_ = pHost_ ? pHost_->showCursor(true) : showCount_ + 1;
}

void DevMouse::setPositionFromWindow(int x, int y)
{
    position_.x = static_cast<std::int32_t>(x * scaleX_);
    position_.y = static_cast<std::int32_t>(y * scaleY_);
}

void DevMouse::setPosition(int x, int y)
{
    const int windowX = static_cast<int>(x / scaleX_);
    const int windowY = static_cast<int>(y / scaleY_);
    // Going to whole window coordinates and back stores the point that a move message for the same
    // pixel would give: at scale 2, 101 becomes window 50 and then 100. lastPosition_ takes this
    // point too, so such a message causes no delta.
    setPositionFromWindow(windowX, windowY);
    lastPosition_ = position_;
    if (pHost_)
        pHost_->setCursorPosition(windowX, windowY);
}

DevMouse::Position DevMouse::position() const
{
    if (DevIRecorder::playingBack())
    {
        Position played;
        DevIRecorder::instance().playbackMousePosition(&played.x, &played.y);
        return played;
    }
    if (DevIRecorder::recording())
        DevIRecorder::instance().recordMousePosition(position_.x, position_.y);
    return position_;
}

DevMouse::Position DevMouse::positionDelta()
{
    const Position now = position();
    const Position delta{now.x - lastPosition_.x, now.y - lastPosition_.y};
    lastPosition_ = now;
    return delta;
}

void DevMouse::handleButtonEvent(const DevButtonEvent& event)
{
    const bool down = event.action() != DevButtonEvent::RELEASE;
    switch (event.scanCode())
    {
    case 256:
        leftPressed_ = down;
        break;
    case 257:
        rightPressed_ = down;
        break;
    case 258:
        middlePressed_ = down;
        break;
    default:
        break;
    }
    // Reached for other scan codes as well: they change no button but still set the position and
    // are queued.
    const MexPoint2d at = event.position();
    position_ = {static_cast<std::int32_t>(at.x()), static_cast<std::int32_t>(at.y())};
    DevEventQueue::instance().push(event);
}

bool DevMouse::leftButtonPressed() const
{
    return DevIRecorder::recordedFlag(DevIRecorder::LEFT_BUTTON, [&] { return leftPressed_; });
}

bool DevMouse::rightButtonPressed() const
{
    return DevIRecorder::recordedFlag(DevIRecorder::RIGHT_BUTTON, [&] { return rightPressed_; });
}

bool DevMouse::middleButtonPressed() const
{
    return DevIRecorder::recordedFlag(DevIRecorder::MIDDLE_BUTTON, [&] { return middlePressed_; });
}

DevMouse::Delta DevMouse::leftButtonDelta()
{
    return deltaOf(leftButtonPressed(), &leftPrevious_);
}

DevMouse::Delta DevMouse::rightButtonDelta()
{
    return deltaOf(rightButtonPressed(), &rightPrevious_);
}

DevMouse::Position DevMouse::messagePosition() const
{
    return {static_cast<std::int32_t>(messagePosition_.x * scaleX_),
            static_cast<std::int32_t>(messagePosition_.y * scaleY_)};
}

void DevMouse::setMessagePosition(int x, int y)
{
    messagePosition_ = {x, y};
}

void DevMouse::setScreenSize(int width, int height, int screenWidth, int screenHeight)
{
    screenWidth_ = width;
    screenHeight_ = height;
    // A size of 0 or less keeps the old factors and avoids a division by zero. Otherwise a width
    // of 1280 with a screenWidth of 640 gives 0.5, and window x 200 becomes 100.
    if (width > 0 && height > 0)
    {
        scaleX_ = static_cast<double>(screenWidth) / width;
        scaleY_ = static_cast<double>(screenHeight) / height;
    }
}

std::int16_t DevMouse::takeWheelDelta()
{
    const std::int16_t value = wheel_;
    // Reading empties the value, so a second caller gets 0 until setWheel stores another.
    wheel_ = 0;
    return value;
}

void DevMouse::centre()
{
    // Unlike setPosition, this leaves lastPosition_ alone, so the next positionDelta includes the
    // move.
    setPositionFromWindow((rangeMinimum_.x + rangeMaximum_.x) / 2, (rangeMinimum_.y + rangeMaximum_.y) / 2);
}

void DevMouse::setRange(const Position& minimum, const Position& maximum)
{
    rangeMinimum_ = minimum;
    rangeMaximum_ = maximum;
}

DevMouse::Position DevMouse::clampToRange(const Position& point) const
{
    // std::clamp requires the minimum not to exceed the maximum on either axis, so setRange must
    // be given them in that order.
    return {std::clamp(point.x, rangeMinimum_.x, rangeMaximum_.x), std::clamp(point.y, rangeMinimum_.y, rangeMaximum_.y)};
}

std::ostream& operator<<(std::ostream& out, const DevMouse& mouse)
{
    return out << "DevMouse start" << std::endl
               << " position " << mouse.position_.x << "," << mouse.position_.y << " buttons " << mouse.leftPressed_
               << mouse.rightPressed_ << mouse.middlePressed_ << " showCount " << mouse.showCount_ << std::endl
               << "DevMouse end" << std::endl;
}
