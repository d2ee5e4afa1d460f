/*
 * Drives the device's hardware cursor from two sides: calls that choose, show or hide it, and a
 * thread that repeats tick to animate it and move it to the pointer. setCursor hands the chosen
 * cursor to tick under cursorLock_. Enabling starts the thread when there is a device, and
 * disabling or destruction joins it.
 */
#include "render/mousecursor.hpp"

#include "render/animatedcursor.hpp"
#include "render/cursorlist.hpp"
#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"

#include "platform/gfx/device.hpp"
#include "platform/window/window.hpp"

#include <chrono>

namespace gfx = platform::gfx;

RenMouseCursor::RenMouseCursor(RenIDevice* pDevice) : pOwner_(pDevice) {}

RenMouseCursor::~RenMouseCursor()
{
    if (isCursorSet() && enabled_.load())
        enable(false);
    // The thread must be gone before the device it calls.
    stopThread();
}

void RenMouseCursor::enable(bool on)
{
    gfx::Device* pDevice = pOwner_ ? pOwner_->d3dDevice() : nullptr;
    if (on)
    {
        // Set before onSetCursor, which shows the cursor only if isVisible already sees the flag.
        enabled_ = true;
        onSetCursor();
        if (pDevice)
            startThread();
    }
    else
    {
        if (pDevice)
            pDevice->showCursor(false);
        enabled_ = false;
        stopThread();
    }
}

void RenMouseCursor::showHide(bool show)
{
    gfx::Device* pDevice = pOwner_ ? pOwner_->d3dDevice() : nullptr;
    if (!pDevice)
        return;
    // The count may go below 0, and shows and hides must balance. From the initial 1, two shows
    // give -1; one hide then gives 0 and the cursor stays, and a second gives 1 and hides it.
    // Without a device the count does not move.
    if (show)
    {
        if (--hideCount_ <= 0)
            pDevice->showCursor(true);
    }
    else if (++hideCount_ > 0)
        pDevice->showCursor(false);
}

void RenMouseCursor::setCursor(int index)
{
    gfx::Device* pDevice = pOwner_ ? pOwner_->d3dDevice() : nullptr;
    if (!pDevice)
        return;
    const RenAnimatedCursor* pAnimatedCursor = pOwner_->cursors().cursor(index);
    if (!pAnimatedCursor || pAnimatedCursor->surfaces().empty())
        return;
    // Held until the image is set, so that tick cannot put up a frame of the previous cursor in
    // between. The cursor is kept as a plain pointer, so the list's entry must live as long as it
    // is current.
    std::lock_guard<std::mutex> guard(cursorLock_);
    animationTime_ = 0.0f;
    lastSurfaceIndex_ = pAnimatedCursor->frameAt(animationTime_);
    pCurrentCursor_ = pAnimatedCursor;
    REN_TRY(pDevice->setCursorProperties(pAnimatedCursor->xHotspot(), pAnimatedCursor->yHotspot(),
                                         pAnimatedCursor->surfaces()[lastSurfaceIndex_]));
    cursorSet_ = true;
}

bool RenMouseCursor::isCursorSet() const
{
    // The mutex is not recursive: code already holding it, such as tick, must read cursorSet_
    // directly.
    std::lock_guard<std::mutex> guard(cursorLock_);
    return cursorSet_;
}

void RenMouseCursor::onSetCursor()
{
    // The hardware cursor stands in for the system cursor: there is none to take away here.
    gfx::Device* pDevice = pOwner_ ? pOwner_->d3dDevice() : nullptr;
    if (pDevice && isVisible())
        pDevice->showCursor(true);
}

void RenMouseCursor::tick()
{
    std::lock_guard<std::mutex> guard(cursorLock_);
    // Returning before the time advances freezes the animation while hidden; it goes on from the
    // same frame when shown again.
    if (!cursorSet_ || !isVisible() || !pCurrentCursor_)
        return;
    gfx::Device* pDevice = pD3DDevice_ ? pD3DDevice_ : pOwner_->d3dDevice();
    animationTime_ += stepSeconds;
    const std::size_t index = pCurrentCursor_->frameAt(animationTime_);
    bool imageChanged = false;
    if (index != lastSurfaceIndex_)
    {
        lastSurfaceIndex_ = index;
        REN_TRY(pDevice->setCursorProperties(pCurrentCursor_->xHotspot(), pCurrentCursor_->yHotspot(),
                                             pCurrentCursor_->surfaces()[index]));
        imageChanged = true;
    }
    int x = 0;
    int y = 0;
    platform::window::lastPointerPosition(&x, &y);
    // A new image at an unchanged position shows only once the cursor moves.
    if (imageChanged && x == lastX_ && y == lastY_)
        pDevice->setCursorPosition(x + 1, y, 0);
    pDevice->setCursorPosition(x, y, gfx::cursorUpdate::immediate);
    lastX_ = x;
    lastY_ = y;
}

std::size_t RenMouseCursor::frameIndex() const
{
    std::lock_guard<std::mutex> guard(cursorLock_);
    return lastSurfaceIndex_;
}

float RenMouseCursor::animationTime() const
{
    std::lock_guard<std::mutex> guard(cursorLock_);
    return animationTime_;
}

void RenMouseCursor::startThread()
{
    // Assigning to a thread that is still joinable would end the program, so a repeated
    // enable(true) keeps the running one.
    if (thread_.joinable() || steppedByCaller_)
        return;
    {
        std::lock_guard<std::mutex> guard(cursorLock_);
        pD3DDevice_ = pOwner_->d3dDevice();
    }
    // Must come before the thread starts: stopThread leaves the flag true, and the loop would end
    // at once.
    stop_ = false;
    thread_ = std::thread([this] { threadLoop(); });
}

// Waits for the current step and its sleep. Never call it with cursorLock_ held, as tick may be
// waiting for that lock, nor from the cursor thread, which cannot join itself. A second call finds
// nothing to join.
void RenMouseCursor::stopThread()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void RenMouseCursor::threadLoop()
{
    while (!stop_.load())
    {
        tick();
        // Sleeps with the lock released, since tick's guard ends with the call; setCursor can get
        // in between steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMilliseconds));
    }
}

std::ostream& operator<<(std::ostream& out, const RenMouseCursor& cursor)
{
    return out << "RenMouseCursor " << (cursor.isEnabled() ? "on" : "off") << ", hide count " << cursor.hideCount()
               << (cursor.isThreadRunning() ? ", thread running" : "");
}
