/*
 * Implements the reference-counted resources: buffers and textures that keep their contents in CPU
 * memory, and surfaces that either own texels or stand for one level of a texture. Contents change
 * between a lock and its unlock, and unlocking a buffer or texture level that was not locked
 * read-only marks a byte range or a level as dirty for a later upload. Each resource holds a
 * reference on its device and drops it as the last step of its destructor, so the device is still
 * there while the resource cleans up.
 */
#include "platform/gfx/device.hpp"
#include "platform/gfx/impl/deviceimpl.hpp"
#include "platform/gfx/indexbuffer.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/vertexbuffer.hpp"

#include <algorithm>

namespace platform::gfx
{

std::uint32_t Unknown::addRef()
{
    return ++refCount_;
}

std::uint32_t Unknown::release()
{
    // Kept in a local because the member is gone once the object has deleted itself.
    const std::uint32_t left = --refCount_;
    if (left == 0)
        delete this;
    return left;
}

namespace
{
Result deviceOf(Device* pDevice, Device** pp)
{
    if (!pp)
        return err::invalidCall;
    // The caller gets a reference of its own and has to release it.
    pDevice->addRef();
    *pp = pDevice;
    return ok;
}

// Locks of a byte range; a range past the end fails.
bool lockRange(std::uint32_t size, std::uint32_t offset, std::uint32_t length, std::uint32_t* pBegin,
               std::uint32_t* pEnd)
{
    if (offset > size)
        return false;
    // With size 100 and offset 40, length 0 gives 40 to 100. A length of 0xFFFFFFF0 wraps round to
    // an end of 24, which the end < offset test below rejects.
    const std::uint32_t end = length == 0 ? size : offset + length;
    if (end > size || end < offset)
        return false;
    *pBegin = offset;
    *pEnd = end;
    return true;
}
} // namespace

// ---- vertex and index buffers ----

LockableBuffer::LockableBuffer(Device* pDevice, std::uint32_t size) : pDevice_(pDevice), data_(size, 0)
{
    pDevice_->addRef();
}

LockableBuffer::~LockableBuffer()
{
    // Runs after the derived destructor has made the device forget the buffer. The release comes
    // last because it may destroy the device that impl() belongs to.
    pDevice_->impl().deleteGlBuffer(glBuffer_);
    pDevice_->release();
}

Result LockableBuffer::lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** ppData, std::uint32_t flags)
{
    // locked_ is tested before lockRange, and lockRange writes its results only on success, so a
    // refused second lock leaves the range of the outstanding one intact for unlock.
    if (!ppData || locked_ || !lockRange(std::uint32_t(data_.size()), offset, size, &lockBegin_, &lockEnd_))
        return err::invalidCall;
    locked_ = true;
    // The other flags have no effect here: a discard lock still returns the old bytes and marks
    // its range like a plain one.
    readOnlyLock_ = (flags & lock::readOnly) != 0;
    *ppData = data_.data() + offset;
    return ok;
}

Result LockableBuffer::unlock()
{
    if (!locked_)
        return err::invalidCall;
    locked_ = false;
    if (!readOnlyLock_)
    {
        // An empty range means nothing is waiting, so the lock's range replaces it. Merging
        // instead would stretch 96 to 128 down to 0 when both marks are still 0.
        if (dirtyEnd_ <= dirtyBegin_)
        {
            dirtyBegin_ = lockBegin_;
            dirtyEnd_ = lockEnd_;
        }
        else
        {
            // One range covers all waiting writes, gaps included: locks of 0 to 16 and 64 to 80
            // leave 0 to 80.
            dirtyBegin_ = std::min(dirtyBegin_, lockBegin_);
            dirtyEnd_ = std::max(dirtyEnd_, lockEnd_);
        }
    }
    return ok;
}

Result LockableBuffer::getDevice(Device** ppDevice) const
{
    return deviceOf(pDevice_, ppDevice);
}

VertexBuffer::VertexBuffer(Device* pDevice, const VertexBufferDesc& desc)
    : LockableBuffer(pDevice, desc.size), desc_(desc)
{
}

VertexBuffer::~VertexBuffer()
{
    // Done before the base destructor deletes the GL buffer and lets go of the device.
    pDevice_->impl().forget(this);
}

Result VertexBuffer::getDesc(VertexBufferDesc* pDesc) const
{
    if (!pDesc)
        return err::invalidCall;
    *pDesc = desc_;
    return ok;
}

IndexBuffer::IndexBuffer(Device* pDevice, const IndexBufferDesc& desc) : LockableBuffer(pDevice, desc.size), desc_(desc)
{
}

IndexBuffer::~IndexBuffer()
{
    pDevice_->impl().forget(this);
}

Result IndexBuffer::getDesc(IndexBufferDesc* pDesc) const
{
    if (!pDesc)
        return err::invalidCall;
    *pDesc = desc_;
    return ok;
}

// ---- texture ----

Texture::Texture(Device* pDevice, std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t use,
                 Format format, Pool pool)
    : pDevice_(pDevice), format_(format), pool_(pool), usage_(use)
{
    pDevice_->addRef();
    const std::uint32_t bytes = bitsPerPixel(format) / 8;
    levels_.resize(levels);
    for (std::uint32_t i = 0; i < levels; ++i)
    {
        Level& level = levels_[i];
        // Each side halves and stops at 1: a 16 × 4 texture has levels of 16 × 4, 8 × 2, 4 × 1 and
        // 2 × 1.
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        level.pitch = level.width * bytes;
        level.bits.assign(std::size_t(level.pitch) * level.height, 0);
    }
    // One bit per level, all set at first: 3 levels give 7. Shifting a 32-bit one by 32 is
    // undefined, hence the separate case.
    dirtyLevels_ = levels >= 32 ? 0xFFFFFFFFu : (1u << levels) - 1;
}

Texture::~Texture()
{
    pDevice_->impl().forget(this);
    pDevice_->impl().deleteGlTexture(glTexture_);
    pDevice_->release();
}

std::uint32_t Texture::getLevelCount() const
{
    return std::uint32_t(levels_.size());
}

Result Texture::getLevelDesc(std::uint32_t level, SurfaceDesc* pDesc) const
{
    if (!pDesc || level >= levels_.size())
        return err::invalidCall;
    const Level& l = levels_[level];
    pDesc->format = format_;
    pDesc->type = ResourceType::surface;
    pDesc->usage = usage_;
    pDesc->pool = pool_;
    pDesc->size = l.pitch * l.height;
    pDesc->multiSampleType = 0;
    pDesc->width = l.width;
    pDesc->height = l.height;
    return ok;
}

// Makes a new Surface object on each call. Two surfaces of one level share its texels and its
// lock, because their locks are passed on to the texture.
Result Texture::getSurfaceLevel(std::uint32_t level, Surface** ppSurface)
{
    if (!ppSurface || level >= levels_.size())
        return err::invalidCall;
    *ppSurface = new Surface(this, level);
    return ok;
}

Result Texture::lockRect(std::uint32_t level, LockedRect* pLocked, const Rect* pRect, std::uint32_t flags)
{
    if (!pLocked || level >= levels_.size() || levels_[level].locked)
        return err::invalidCall;
    Level& l = levels_[level];
    std::size_t offset = 0;
    if (pRect)
    {
        if (pRect->left < 0 || pRect->top < 0 || pRect->right <= pRect->left || pRect->bottom <= pRect->top ||
            std::uint32_t(pRect->right) > l.width || std::uint32_t(pRect->bottom) > l.height)
            return err::invalidCall;
        // At 4 bytes a texel and a pitch of 64, left 3 and top 2 start at 2 × 64 + 3 × 4 = 140.
        // The pitch handed out stays that of the whole level.
        offset = std::size_t(pRect->top) * l.pitch + std::size_t(pRect->left) * (bitsPerPixel(format_) / 8);
    }
    // Draws waiting to be sent may use the texels about to change.
    if (!(flags & lock::readOnly))
        pDevice_->impl().flushGathered();
    l.locked = true;
    l.readOnlyLock = (flags & lock::readOnly) != 0;
    pLocked->pitch = std::int32_t(l.pitch);
    pLocked->bits = l.bits.data() + offset;
    return ok;
}

Result Texture::unlockRect(std::uint32_t level)
{
    if (level >= levels_.size() || !levels_[level].locked)
        return err::invalidCall;
    levels_[level].locked = false;
    if (!levels_[level].readOnlyLock)
        dirtyLevels_ |= 1u << level;
    return ok;
}

// Returns the previous value. Outside the managed pool the call changes nothing; inside it the
// value is held to the last level, so 9 on a texture of 4 levels becomes 3.
std::uint32_t Texture::setLOD(std::uint32_t lod)
{
    const std::uint32_t before = lod_;
    if (pool_ == Pool::managed)
    {
        // Draws already gathered were set up with the old value and must go out before it changes.
        pDevice_->impl().flushGathered();
        lod_ = std::min<std::uint32_t>(lod, std::uint32_t(levels_.size()) - 1);
        // Stays set once true, so going back to the earlier value does not hide a change that is
        // still pending.
        lodChanged_ = lodChanged_ || lod_ != before;
    }
    return before;
}

std::uint32_t Texture::getLOD() const
{
    return lod_;
}

std::uint32_t Texture::setPriority(std::uint32_t priority)
{
    return std::exchange(priority_, priority);
}

std::uint32_t Texture::getPriority() const
{
    return priority_;
}

Result Texture::getDevice(Device** ppDevice) const
{
    return deviceOf(pDevice_, ppDevice);
}

// ---- surface ----

Surface::Surface(Device* pDevice, Kind kind, const SurfaceDesc& desc) : pDevice_(pDevice), kind_(kind), desc_(desc)
{
    pDevice_->addRef();
    data_.assign(std::size_t(desc.width) * desc.height * (bitsPerPixel(desc.format) / 8), 0);
}

Surface::Surface(Texture* pTexture, std::uint32_t level)
    : pDevice_(pTexture->pDevice_), kind_(Kind::textureLevel), pTexture_(pTexture), level_(level)
{
    pDevice_->addRef();
    // The reference keeps the level's texels alive after the caller has released the texture.
    pTexture_->addRef();
    pTexture_->getLevelDesc(level, &desc_);
}

Surface::~Surface()
{
    if (pTexture_)
        pTexture_->release();
    pDevice_->release();
}

std::uint8_t* Surface::bits()
{
    if (kind_ == Kind::textureLevel)
        return pTexture_->levels_[level_].bits.data();
    return data_.data();
}

std::uint32_t Surface::pitch() const
{
    if (kind_ == Kind::textureLevel)
        return pTexture_->levels_[level_].pitch;
    return desc_.width * (bitsPerPixel(desc_.format) / 8);
}

Result Surface::getDesc(SurfaceDesc* pDesc) const
{
    if (!pDesc)
        return err::invalidCall;
    *pDesc = desc_;
    return ok;
}

Result Surface::lockRect(LockedRect* pLocked, const Rect* pRect, std::uint32_t flags)
{
    if (kind_ == Kind::textureLevel)
        return pTexture_->lockRect(level_, pLocked, pRect, flags);
    if (!pLocked || locked_)
        return err::invalidCall;
    std::size_t offset = 0;
    if (pRect)
    {
        if (pRect->left < 0 || pRect->top < 0 || pRect->right <= pRect->left || pRect->bottom <= pRect->top ||
            std::uint32_t(pRect->right) > desc_.width || std::uint32_t(pRect->bottom) > desc_.height)
            return err::invalidCall;
        offset = std::size_t(pRect->top) * pitch() + std::size_t(pRect->left) * (bitsPerPixel(desc_.format) / 8);
    }
    // Reads the whole target even for a partial lock, because unlocking writes the whole copy
    // back.
    if (kind_ == Kind::backBuffer)
        pDevice_->impl().readTarget(0, 0, desc_.width, desc_.height, data_.data(), pitch());
    locked_ = true;
    readOnlyLock_ = (flags & lock::readOnly) != 0;
    pLocked->pitch = std::int32_t(pitch());
    pLocked->bits = data_.data() + offset;
    return ok;
}

Result Surface::unlockRect()
{
    if (kind_ == Kind::textureLevel)
        return pTexture_->unlockRect(level_);
    if (!locked_)
        return err::invalidCall;
    locked_ = false;
    if (kind_ == Kind::backBuffer && !readOnlyLock_)
        pDevice_->impl().writeTarget(0, 0, desc_.width, desc_.height, data_.data(), pitch());
    return ok;
}

Result Surface::getDevice(Device** ppDevice) const
{
    return deviceOf(pDevice_, ppDevice);
}

} // namespace platform::gfx
