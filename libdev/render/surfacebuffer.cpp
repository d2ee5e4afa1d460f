/*
 * Keeps a block of pixels in a device surface and copies it to the back buffer, to a larger buffer
 * or into a texture. The back-buffer copy is left to the device; the other two read the pixels
 * through a Lock, which holds the surface locked for its own lifetime. enlargeInto repeats pixels
 * and rows by counts worked out beforehand, while blit either widens 16-bit pixels to 32-bit
 * texels or copies rows unchanged. Positions and sizes are checked or clipped in the public
 * methods, as the helpers do no range checks.
 */
#include "render/surfacebuffer.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/surfacebufferimpl.hpp"
#include "render/mutabletexture.hpp"
#include "render/texbody.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/gfx/texture.hpp"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
gfx::Format d3dFormatOf(RenSurfaceBuffer::Format format)
{
    switch (format)
    {
    case RenSurfaceBuffer::R5G6B5:
        return gfx::Format::r5g6b5;
    case RenSurfaceBuffer::A1R5G5B5:
        return gfx::Format::a1r5g5b5;
    case RenSurfaceBuffer::X8R8G8B8:
        return gfx::Format::x8r8g8b8;
    case RenSurfaceBuffer::A8R8G8B8:
        return gfx::Format::a8r8g8b8;
    }
    return gfx::Format::unknown;
}

// How many times each source pixel (or row) is written when s grows to d: every one once, every
// f1-th once more and every f2-th once more again, counting from 1. Where those intervals do not
// add up to exactly d (f1 rounded down, or 0 when d is more than three times s), each destination
// index takes its nearest source index instead, so that exactly d are written.
std::vector<std::uint32_t> replicationCounts(std::uint32_t s, std::uint32_t d)
{
    std::vector<std::uint32_t> counts(s, 1);
    // Needs d greater than s, as d - s is an unsigned divisor. With s = 5 and d = 8, f1 is 2, r is
    // 1 and f2 is 5, so the counts are 1, 2, 1, 2, 2, which add up to 8.
    const auto f1 = static_cast<std::uint32_t>(double(s) / double(d - s) + 0.5);
    if (f1 != 0)
    {
        // If s / f1 exceeds d - s, the subtraction wraps to a huge number and f2 becomes 0. For s
        // = 7 and d = 12 the total is then 14, and the fallback takes over.
        const std::uint32_t r = d - s - (s / f1);
        const std::uint32_t f2 = r == 0 ? 0 : s / r;
        std::uint64_t total = 0;
        for (std::uint32_t k = 1; k <= s; ++k)
        {
            if (k % f1 == 0)
                ++counts[k - 1];
            if (f2 != 0 && k % f2 == 0)
                ++counts[k - 1];
            total += counts[k - 1];
        }
        if (total == d)
            return counts;
    }
    // For s = 2 and d = 7 the indices i * 2 / 7 are 0, 0, 0, 0, 1, 1, 1, giving the counts 4 and
    // 3. The 64-bit i keeps i * s from overflowing.
    std::fill(counts.begin(), counts.end(), 0u);
    for (std::uint64_t i = 0; i < d; ++i)
        ++counts[i * s / d];
    return counts;
}

// Writes each source row once, pixel by pixel, and then duplicates the finished row with memcpy.
// The counts add up to dw and dh, so the output fills exactly that area. Pitches are in bytes and
// may be larger than a row of pixels, which is why the row pointers step by pitch and not by row
// length.
template <class Pixel>
void enlarge(const std::uint8_t* pFrom, std::int32_t fromPitch, std::uint32_t sw, std::uint32_t sh, std::uint8_t* pTo,
             std::int32_t toPitch, std::uint32_t dw, std::uint32_t dh)
{
    const std::vector<std::uint32_t> across = replicationCounts(sw, dw);
    const std::vector<std::uint32_t> down = replicationCounts(sh, dh);
    const std::size_t rowBytes = std::size_t(dw) * sizeof(Pixel);
    for (std::uint32_t row = 0; row < sh; ++row, pFrom += fromPitch)
    {
        const auto* pIn = reinterpret_cast<const Pixel*>(pFrom);
        auto* pOut = reinterpret_cast<Pixel*>(pTo);
        for (std::uint32_t i = 0; i < sw; ++i)
            for (std::uint32_t n = across[i]; n != 0; --n)
                *pOut++ = pIn[i];
        const std::uint8_t* pWritten = pTo;
        pTo += toPitch;
        for (std::uint32_t n = down[row]; n > 1; --n, pTo += toPitch)
            std::memcpy(pTo, pWritten, rowBytes);
    }
}

// 16-bit pixels as 32-bit texels: alpha 255, the channels' low bits 0.
std::uint32_t from565(std::uint32_t p)
{
    // White, 0xFFFF, becomes 0xFFF8FCF8: each channel moves to the top of its byte.
    return 0xFF000000u | (p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x001F) << 3;
}

std::uint32_t from1555(std::uint32_t p)
{
    // The top bit, the source's alpha, is not read, so 0x7FFF and 0xFFFF both give 0xFFF8F8F8.
    return 0xFF000000u | (p & 0x7C00) << 9 | (p & 0x03E0) << 6 | (p & 0x001F) << 3;
}

// Rows of 16-bit pixels into 32-bit texels (the pixel conversion a parameter of the template, so
// that it is inlined into the loop).
template <std::uint32_t (*widen)(std::uint32_t)>
void convertRows(const std::uint8_t* pFrom, std::int32_t fromPitch, std::uint32_t* pTo, std::uint32_t toStride,
                 std::uint32_t w, std::uint32_t h)
{
    for (std::uint32_t row = 0; row < h; ++row, pFrom += fromPitch, pTo += toStride)
    {
        const auto* pIn = reinterpret_cast<const std::uint16_t*>(pFrom);
        for (std::uint32_t i = 0; i < w; ++i)
            pTo[i] = widen(pIn[i]);
    }
}

// Rows copied unchanged into level 0 of the texture, whose texels must be of the pixels' size.
void copyIntoTexture(const RenMutableTexture& texture, std::uint32_t bytesPerPixel, const std::uint8_t* pFrom,
                     std::int32_t fromPitch, std::uint32_t dx, std::uint32_t dy, std::uint32_t w, std::uint32_t h)
{
    gfx::Texture* d3dTexture = texture.texture().body().texture();
    if (!d3dTexture || texture.texture().body().bitsPerPixel() != bytesPerPixel * 8)
        return;
    gfx::LockedRect d3dLockedRect;
    // Both pixel sizes take the same lock and copy; wide only picks the text handed to the
    // checker.
    const bool wide = bytesPerPixel == 4;
    const bool locked =
        wide ? renD3DChecker().checkResult(d3dTexture->lockRect(0, &d3dLockedRect, 0, 0),
                                           "D:\\libdev\\Render\\Source\\UtilityBlitter:608 "
                                           "d3dTexture->LockRect(0,&d3dLockedRect,0,0)")
             : renD3DChecker().checkResult(d3dTexture->lockRect(0, &d3dLockedRect, 0, 0),
                                           "D:\\libdev\\Render\\Source\\UtilityBlitter:556 "
                                           "d3dTexture->LockRect(0,&d3dLockedRect,0,0)");
    if (!locked)
        return;
    // With a pitch of 256 and 4 bytes per pixel, position (3, 2) starts at byte 2 * 256 + 3 * 4 =
    // 524.
    auto* pTo = static_cast<std::uint8_t*>(d3dLockedRect.bits) + std::size_t(dy) * d3dLockedRect.pitch +
                std::size_t(dx) * bytesPerPixel;
    const std::size_t rowBytes = std::size_t(w) * bytesPerPixel;
    for (std::uint32_t row = 0; row < h; ++row, pFrom += fromPitch, pTo += d3dLockedRect.pitch)
        std::memcpy(pTo, pFrom, rowBytes);
    if (wide)
        renD3DChecker().checkResult(d3dTexture->unlockRect(0),
                                    "D:\\libdev\\Render\\Source\\UtilityBlitter:636 d3dTexture->UnlockRect(0)");
    else
        renD3DChecker().checkResult(d3dTexture->unlockRect(0),
                                    "D:\\libdev\\Render\\Source\\UtilityBlitter:584 d3dTexture->UnlockRect(0)");
}
} // namespace

RenSurfaceBuffer::RenSurfaceBuffer(std::uint32_t width, std::uint32_t height, Format format)
    : pImpl_(std::make_unique<RenSurfaceBufferImpl>(width, height, d3dFormatOf(format))), format_(format)
{
}

RenSurfaceBuffer::~RenSurfaceBuffer() = default;

std::uint32_t RenSurfaceBuffer::width() const { return pImpl_->width_; }
std::uint32_t RenSurfaceBuffer::height() const { return pImpl_->height_; }

bool RenSurfaceBuffer::copyToBackBuffer(int x, int y) const
{
    RenIDevice* pDevImpl = pRenIDev();
    if (!pDevImpl || !pImpl_->pSurface_)
        return false;
    gfx::Ref<gfx::Surface> pBackBuffer;
    if (!renD3DChecker().checkResult(
            pDevImpl->d3dDevice()->getBackBuffer(0, gfx::BackBufferType::mono, pBackBuffer.address()),
            "D:\\libdev\\Render\\Source\\SurfaceBuffer:134 "
            "pDevImpl->d3dDevice()->GetBackBuffer(0,D3DBACKBUFFER_TYPE_MONO,pBackBuffer.address())") ||
        !pBackBuffer)
        return false;
    gfx::SurfaceDesc desc;
    renD3DChecker().checkResult(pBackBuffer->getDesc(&desc),
                                "D:\\libdev\\Render\\Source\\SurfaceBuffer:138 pBackBuffer->GetDesc(&desc)");
    // Unequal formats are refused, not converted. A position left of or above the back buffer is
    // refused too, and keeping x and y below its size stops the subtractions that follow from
    // wrapping.
    if (desc.format != pImpl_->format_ || x < 0 || y < 0 || std::uint32_t(x) >= desc.width ||
        std::uint32_t(y) >= desc.height)
        return false;
    // Clips at the right and bottom edges: at x = 600 in a back buffer 640 wide, a buffer 100 wide
    // gives w = 40.
    const std::uint32_t w = std::min(desc.width - std::uint32_t(x), pImpl_->width_);
    const std::uint32_t h = std::min(desc.height - std::uint32_t(y), pImpl_->height_);
    const gfx::Rect r{0, 0, std::int32_t(w), std::int32_t(h)};
    const gfx::Point pt{x, y};
    return renD3DChecker().checkResult(
        pDevImpl->d3dDevice()->copyRects(pImpl_->pSurface_.get(), &r, 1, pBackBuffer.get(), &pt),
        "D:\\libdev\\Render\\Source\\SurfaceBuffer:168 "
        "pDevImpl->d3dDevice()->CopyRects(pImpl_->pSurface_,&r,1,pBackBuffer,&pt)");
}

bool RenSurfaceBuffer::enlargeInto(RenSurfaceBuffer& destination) const
{
    const std::uint32_t sw = width();
    const std::uint32_t sh = height();
    const std::uint32_t dw = destination.width();
    const std::uint32_t dh = destination.height();
    // Both sides must really grow, because replicationCounts divides by the difference. Equal
    // formats let the pixels be copied without conversion.
    if (destination.format_ != format_ || dw <= sw || dh <= sh || &destination == this)
        return false;
    const Lock from(*this);
    const Lock to(destination);
    if (!from.isLocked() || !to.isLocked())
        return false;
    const auto* pFrom = static_cast<const std::uint8_t*>(from.bits());
    auto* pTo = static_cast<std::uint8_t*>(to.bits());
    if (is16Bit())
        enlarge<std::uint16_t>(pFrom, from.pitch(), sw, sh, pTo, to.pitch(), dw, dh);
    else
        enlarge<std::uint32_t>(pFrom, from.pitch(), sw, sh, pTo, to.pitch(), dw, dh);
    return true;
}

// False means the surface could not be locked; true is also returned when clipping leaves nothing
// to copy.
bool RenSurfaceBuffer::blit(RenMutableTexture& texture, std::uint32_t dx, std::uint32_t dy, std::uint32_t sx,
                            std::uint32_t sy) const
{
    const Lock lock(*this);
    if (!lock.isLocked())
        return false;
    // As much as fits in both; a position beyond either gives nothing.
    const std::uint32_t tw = texture.width();
    const std::uint32_t th = texture.height();
    // The comparison comes first because the subtraction is unsigned: a width of 64 gives 4 for sx
    // = 60 and 0 for sx = 70.
    std::uint32_t w = sx < width() ? width() - sx : 0;
    std::uint32_t h = sy < height() ? height() - sy : 0;
    w = std::min(w, dx < tw ? tw - dx : 0);
    h = std::min(h, dy < th ? th - dy : 0);
    if (w == 0 || h == 0)
        return true;

    const std::uint32_t bytesPerPixel = is16Bit() ? 2 : 4;
    const auto* pFrom =
        static_cast<const std::uint8_t*>(lock.bits()) + std::size_t(sy) * lock.pitch() + std::size_t(sx) * bytesPerPixel;
    // Sixteen-bit pixels are widened for a 32-bit texture. Any other pairing goes to
    // copyIntoTexture, which copies only when the texel size matches.
    if (is16Bit() && texture.is32Bit())
    {
        RenMutableTexture::Lock textureLock(texture);
        if (std::uint32_t* pTexels = textureLock.pixels())
        {
            std::uint32_t* pTo = pTexels + std::size_t(dy) * tw + dx;
            if (format_ == R5G6B5)
                convertRows<from565>(pFrom, lock.pitch(), pTo, tw, w, h);
            else
                convertRows<from1555>(pFrom, lock.pitch(), pTo, tw, w, h);
        }
    }
    else
        copyIntoTexture(texture, bytesPerPixel, pFrom, lock.pitch(), dx, dy, w, h);
    return true;
}

// On failure the object stays unlocked, so users test isLocked before touching the bits. It refers
// to the buffer, which must outlive it.
RenSurfaceBuffer::Lock::Lock(const RenSurfaceBuffer& buffer) : buffer_(buffer)
{
    gfx::Surface* pSurface = buffer_.pImpl_->pSurface_.get();
    if (!pSurface)
        return;
    gfx::LockedRect lr;
    if (!renD3DChecker().checkResult(pSurface->lockRect(&lr, 0, 0),
                                     "D:\\libdev\\Render\\Source\\SurfaceBuffer:256 pSurface->LockRect(&lr,0,0)"))
        return;
    pBits_ = lr.bits;
    pitch_ = lr.pitch;
    locked_ = true;
    // Lets the stream operator report the lock. It is a flag and not a count, so the first Lock to
    // end clears it.
    buffer_.pImpl_->locked_ = true;
}

RenSurfaceBuffer::Lock::~Lock()
{
    // A lock that never succeeded must not be undone, as the surface may be null then.
    if (!locked_)
        return;
    gfx::Surface* pSurface = buffer_.pImpl_->pSurface_.get();
    renD3DChecker().checkResult(pSurface->unlockRect(),
                                "D:\\libdev\\Render\\Source\\SurfaceBuffer:277 pSurface->UnlockRect()");
    buffer_.pImpl_->locked_ = false;
}

std::ostream& operator<<(std::ostream& out, const RenSurfaceBuffer& buffer)
{
    out << "RenSurfaceBuffer " << buffer.width() << "x" << buffer.height() << " format " << int(buffer.format());
    if (!buffer.pImpl_->pSurface_)
        out << " (no surface)";
    else if (buffer.pImpl_->locked_)
        out << " locked";
    return out;
}
