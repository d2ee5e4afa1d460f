/*
 * Holds a 32-bit pixel copy beside a device texture and turns the copy into the texture's own
 * format. A Lock hands out the copy for drawing, and its destructor calls upload, which locks
 * level 0, converts row by row and unlocks. The copy stays after the upload, so a later Lock
 * continues from the pixels drawn before, not from an empty picture.
 */
#include "render/mutabletexture.hpp"

#include "render/d3dchecker.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"

#include "platform/gfx/texture.hpp"

#include <cstring>
#include <ostream>

namespace gfx = platform::gfx;

class RenMutableTextureImpl
{
public:
    RenMutableTextureImpl(std::uint32_t width, std::uint32_t height, bool alpha)
        : texture_(RenTexManager::instance().createBlankTexture(width, height, alpha))
    {
        // Cleared, so that texels nobody writes never show what the memory held before.
        if (!texture_.isNull())
            pixels_ = std::make_unique<std::uint32_t[]>(std::size_t(texture_.width()) * texture_.height());
    }

    void upload();

    // Sized from the texture rather than from the request, so that upload can walk width times
    // height pixels without leaving it. Stays null when the texture could not be made.
    std::unique_ptr<std::uint32_t[]> pixels_;
    RenTexture texture_;
    bool locked_ = false;
};

namespace
{
template <class Convert>
void storeRows(const std::uint32_t* pFrom, std::uint32_t width, std::uint32_t height, std::uint8_t* pTo,
               std::int32_t pitch, Convert convert)
{
    // The source advances by width pixels and the target by pitch bytes, because a locked row may
    // be longer than its pixels.
    for (std::uint32_t row = 0; row < height; ++row, pFrom += width, pTo += pitch)
    {
        auto* pOut = reinterpret_cast<std::uint16_t*>(pTo);
        for (std::uint32_t i = 0; i < width; ++i)
            pOut[i] = convert(pFrom[i]);
    }
}
} // namespace

void RenMutableTextureImpl::upload()
{
    gfx::Texture* d3dTexture = texture_.body().texture();
    if (!pixels_ || !d3dTexture)
        return;
    const std::uint32_t width = texture_.width();
    const std::uint32_t height = texture_.height();
    const gfx::Format format = texture_.body().format().format();
    gfx::LockedRect d3dLockedRect;
    if (!renD3DChecker().checkResult(d3dTexture->lockRect(0, &d3dLockedRect, 0, 0),
                                     "MutableTexture:80 d3dTexture->LockRect(0, &d3dLockedRect, 0, 0)"))
        return;
    auto* pTo = static_cast<std::uint8_t*>(d3dLockedRect.bits);
    const std::int32_t pitch = d3dLockedRect.pitch;
    const std::uint32_t* pFrom = pixels_.get();
    switch (format)
    {
    case gfx::Format::a8r8g8b8:
    case gfx::Format::x8r8g8b8:
        for (std::uint32_t row = 0; row < height; ++row, pFrom += width, pTo += pitch)
            std::memcpy(pTo, pFrom, std::size_t(width) * 4);
        break;
    case gfx::Format::r5g6b5:
        storeRows(pFrom, width, height, pTo, pitch, [](std::uint32_t p) {
            // Drops the low bits of each channel and packs the rest: 0xFFFF8040 gives 0xF800 for
            // red, 0x0400 for green and 0x0008 for blue, together 0xFC08. Alpha is lost.
            return std::uint16_t((p & 0xF8) >> 3 | (p & 0xFC00) >> 5 | (p & 0xF80000) >> 8);
        });
        break;
    case gfx::Format::x1r5g5b5:
    case gfx::Format::a1r5g5b5:
        storeRows(pFrom, width, height, pTo, pitch, [](std::uint32_t p) {
            // Alpha keeps its top bit alone, so 0x80 and above become 1 and less becomes 0.
            // x1r5g5b5 shares the code, as its top bit is unused.
            return std::uint16_t((p & 0xF8) >> 3 | (p & 0xF800) >> 6 | (p & 0xF80000) >> 9 | (p & 0x80000000) >> 16);
        });
        break;
    case gfx::Format::a4r4g4b4:
    case gfx::Format::x4r4g4b4:
        storeRows(pFrom, width, height, pTo, pitch, [](std::uint32_t p) {
            // Keeps the top four bits of each channel: 0xFF8040C0 becomes 0xF84C.
            return std::uint16_t((p & 0xF0) >> 4 | (p & 0xF000) >> 8 | (p & 0xF00000) >> 12 | (p & 0xF0000000) >> 16);
        });
        break;
    case gfx::Format::a8r3g3b2:
        storeRows(pFrom, width, height, pTo, pitch, [](std::uint32_t p) {
            return std::uint16_t((p & 0xC0) >> 6 | (p & 0xE000) >> 11 | (p & 0xE00000) >> 16 | (p & 0xFF000000) >> 16);
        });
        break;
    // Another format is left unwritten, but still reaches the unlock below.
    default:
        break;
    }
    renD3DChecker().checkResult(d3dTexture->unlockRect(0), "MutableTexture:104 d3dTexture->UnlockRect(0)");
}

RenMutableTexture::RenMutableTexture(std::uint32_t width, std::uint32_t height, bool alpha)
    : pImpl_(std::make_unique<RenMutableTextureImpl>(width, height, alpha))
{
}

RenMutableTexture::~RenMutableTexture() = default;

std::uint32_t RenMutableTexture::width() const { return pImpl_->texture_.width(); }
std::uint32_t RenMutableTexture::height() const { return pImpl_->texture_.height(); }
const RenTexture& RenMutableTexture::texture() const { return pImpl_->texture_; }
bool RenMutableTexture::is32Bit() const { return pImpl_->texture_.body().bitsPerPixel() == 32; }

// Keeps a plain pointer into the texture's implementation, so the lock must end before the texture
// is destroyed.
RenMutableTexture::Lock::Lock(RenMutableTexture& texture) : pImpl_(texture.pImpl_.get())
{
    pImpl_->locked_ = true;
}

RenMutableTexture::Lock::~Lock()
{
    pImpl_->upload();
    pImpl_->locked_ = false;
}

std::uint32_t* RenMutableTexture::Lock::pixels() const { return pImpl_->pixels_.get(); }
std::uint32_t RenMutableTexture::Lock::width() const { return pImpl_->texture_.width(); }
std::uint32_t RenMutableTexture::Lock::height() const { return pImpl_->texture_.height(); }

std::ostream& operator<<(std::ostream& out, const RenMutableTexture& texture)
{
    out << "RenMutableTexture " << texture.width() << "x" << texture.height();
    if (texture.pImpl_->locked_)
        out << " locked";
    return out;
}
