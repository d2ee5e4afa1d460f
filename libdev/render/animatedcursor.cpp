/*
 * Copies a list of textures into image surfaces, one for each animation frame, and works out which
 * frame a given time falls on. The constructor does all the copying, so the textures are not read
 * again afterwards. The surfaces belong to the cursor and are released by its destructor.
 */
#include "render/animatedcursor.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/texbody.hpp"
#include "render/texture.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/gfx/texture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx = platform::gfx;

RenAnimatedCursor::RenAnimatedCursor(const ctl_vector<RenTexture>& textures, float period, std::uint32_t xHotspot,
                                     std::uint32_t yHotspot)
    : period_(period), xHotspot_(xHotspot), yHotspot_(yHotspot)
{
    gfx::Device* pD3DDevice = RenIDevice::pRenIDev()->d3dDevice();
    for (const RenTexture& tex : textures)
    {
        gfx::Surface* pSurface = nullptr;
        REN_TRY(pD3DDevice->createImageSurface(tex.width(), tex.height(), gfx::Format::a8r8g8b8, &pSurface));
        gfx::Texture* pTexture = tex.body().texture();
        if (pSurface && pTexture)
        {
            gfx::LockedRect sr;
            gfx::LockedRect tr;
            if (REN_TRY(pSurface->lockRect(&sr, nullptr, 0)))
            {
                if (REN_TRY(pTexture->lockRect(0, &tr, nullptr, gfx::lock::readOnly)))
                {
                    // 32-bit levels only: the rows are copied as they are.
                    const std::size_t rowBytes = std::size_t(tex.width()) * 4;
                    // The two pitches may differ from each other and from the row's length, so
                    // each row is copied by itself.
                    for (std::uint32_t y = 0; y < tex.height(); ++y)
                        std::memcpy(static_cast<std::uint8_t*>(sr.bits) + std::size_t(y) * sr.pitch,
                                    static_cast<const std::uint8_t*>(tr.bits) + std::size_t(y) * tr.pitch, rowBytes);
                    REN_TRY(pTexture->unlockRect(0));
                }
                // Each unlock is reached only when its own lock succeeded, the texture's before
                // the surface's.
                REN_TRY(pSurface->unlockRect());
            }
        }
        // Added even when null, so that a frame's index stays that of its texture. Users of
        // surfaces() must allow for null entries, as the destructor does.
        surfaces_.push_back(pSurface);
    }
}

RenAnimatedCursor::~RenAnimatedCursor()
{
    for (gfx::Surface* pSurface : surfaces_)
        if (pSurface)
            pSurface->release();
}

std::size_t RenAnimatedCursor::frameAt(float& time) const
{
    // The wrapped time goes back to the caller through the reference.
    return frameAt(surfaces_.size(), period_, time);
}

// A cursor with no frames also gives 0, so the result is a valid index only when there is at least
// one. In the early return the time is left as it was.
std::size_t RenAnimatedCursor::frameAt(std::size_t n, float period, float& time)
{
    // A period of 0 or less cannot be divided by: such a cursor stays on its first frame.
    if (n <= 1 || !(period > 0.0f))
        return 0;
    // With a period of 2 and 4 frames, a time of 5 becomes 5 - 2 * 2 = 1, which gives frame 4 * 1
    // / 2 = 2.
    if (time >= period)
        time = time - std::floor(time / period) * period;
    // Rounding may bring a time just short of the period to n.
    return std::min(std::size_t(float(n) * time / period), n - 1);
}

std::ostream& operator<<(std::ostream& out, const RenAnimatedCursor& cursor)
{
    return out << "RenAnimatedCursor " << cursor.surfaces_.size() << " frame(s), period " << cursor.period_
               << ", hotspot (" << cursor.xHotspot_ << ", " << cursor.yHotspot_ << ")";
}
