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
    // The view window of the current viewport state: x, y, width, height.
    RenRect viewWindow(const RenRect& fullViewport) const;

    RenIDevice* pDevImpl_;
    int mode_ = PIXELS;
    bool lightingWasEnabled_ = false;
    Ren2dDeviceLock* pOuter_ = nullptr;
};
