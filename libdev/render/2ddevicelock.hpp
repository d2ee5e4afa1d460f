#pragma once
// Two-dimensional drawing on the current device for as long as the lock lives: lighting off,
// and a view and orthographic projection under which x and y are screen coordinates, growing
// right and down: pixels of the full viewport (mode 0) or units of the current viewport's view
// window (mode 1). Locks may nest: the innermost one is current, and when it goes the one
// around it is current again.

#include "render/camera.hpp"

#include "platform/gfx/types.hpp"

#include <ostream>

namespace platform::gfx
{
class Device;
}

class RenIDevice;

// Where 2D drawing lands: the current viewport's rectangle in pixels and its view window.
// Outside a viewport, the full viewport under its default view window (0, 0, aspect, 1).
struct Ren2dFrame
{
    RenRect viewport;
    RenRect window;
};
Ren2dFrame ren2dFrame(const RenIDevice& device);

class Ren2dDeviceLock
{
public:
    enum Mode
    {
        PIXELS = 0,
        VIEW_WINDOW = 1
    };

    Ren2dDeviceLock();
    ~Ren2dDeviceLock();
    Ren2dDeviceLock(const Ren2dDeviceLock&) = delete;
    Ren2dDeviceLock& operator=(const Ren2dDeviceLock&) = delete;

    // The innermost live lock, or none.
    static Ren2dDeviceLock* current();

    void setMode(int mode);
    int mode() const { return mode_; }

    // Called by the viewport manager when it recomputes its view and projection.
    void setView(const RenRect& fullViewport, platform::gfx::Device* pD3DDev) const;
    void projection(platform::gfx::Matrix* pOut, const RenRect& fullViewport, const RenRect& visible) const;

    friend std::ostream& operator<<(std::ostream& out, const Ren2dDeviceLock& lock);

private:
    RenIDevice* pDevImpl_;
    int mode_ = PIXELS;
    bool lightingWasEnabled_ = false;
    Ren2dDeviceLock* pOuter_ = nullptr;
};
