#pragma once
// One hardware cursor: its frame images (A8R8G8B8 surfaces made from 32-bit textures, owned),
// its animation period and its hotspot.

#include "containers/vector.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <ostream>

namespace platform::gfx
{
class Surface;
}

class RenTexture;

class RenAnimatedCursor
{
public:
    using Surfaces = ctl_vector<platform::gfx::Surface*>;

    // Copies each texture's first level into an image surface of the current device.
    RenAnimatedCursor(const ctl_vector<RenTexture>& textures, float period, std::uint32_t xHotspot,
                      std::uint32_t yHotspot);
    ~RenAnimatedCursor();
    RenAnimatedCursor(const RenAnimatedCursor&) = delete;
    RenAnimatedCursor& operator=(const RenAnimatedCursor&) = delete;

    // The frame shown at the time; a time past the period is wrapped into it (written back).
    std::size_t frameAt(float& time) const;
    // frameAt for n frames over the period.
    static std::size_t frameAt(std::size_t n, float period, float& time);

    std::uint32_t xHotspot() const { return xHotspot_; }
    std::uint32_t yHotspot() const { return yHotspot_; }
    float period() const { return period_; }
    const Surfaces& surfaces() const { return surfaces_; }

    friend std::ostream& operator<<(std::ostream& out, const RenAnimatedCursor& cursor);

private:
    Surfaces surfaces_;
    float period_;
    std::uint32_t xHotspot_;
    std::uint32_t yHotspot_;
};
