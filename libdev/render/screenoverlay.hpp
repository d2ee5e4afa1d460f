#pragma once

// Shows a whole surface buffer stretched over the entire window, as a grid of textured screen
// quads. The buffer is cut into tiles whose sides are powers of two of at most 256 pixels; each
// tile owns a square mutable texture into which its part of the buffer is blitted every time
// the overlay is rendered. Tiles that run past the buffer show only the part of it they cover.

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenScreenOverlayImpl;
class RenSurfaceBuffer;

class RenScreenOverlay
{
public:
    // The buffer outlives the overlay; on the current device, whose window size it fills.
    explicit RenScreenOverlay(const RenSurfaceBuffer& buffer);
    ~RenScreenOverlay();
    RenScreenOverlay(const RenScreenOverlay&) = delete;
    RenScreenOverlay& operator=(const RenScreenOverlay&) = delete;

    // Refreshes every tile from the buffer and draws it; once a frame, inside the frame's scene.
    void render();

    const RenScreenOverlayImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const RenScreenOverlay& overlay);

private:
    std::unique_ptr<RenScreenOverlayImpl> pImpl_;
};
