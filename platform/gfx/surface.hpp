#pragma once
// A surface: an image surface (memory only), a level of a texture, or the back buffer.
// Locking the back buffer reads the rendered image (rows top to bottom); unlocking a lock that
// was not read-only writes it back.

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <vector>

namespace platform::gfx
{

class Device;
class DeviceImpl;
class Texture;

class Surface : public Unknown
{
public:
    Result getDesc(SurfaceDesc* pDesc) const;
    Result lockRect(LockedRect* pLocked, const Rect* pRect, std::uint32_t flags);
    Result unlockRect();
    Result getDevice(Device** ppDevice) const;

private:
    friend class DeviceImpl;
    friend class Texture;
    enum class Kind
    {
        image,
        textureLevel,
        backBuffer
    };

    Surface(Device* pDevice, Kind kind, const SurfaceDesc& desc);
    Surface(Texture* pTexture, std::uint32_t level);
    ~Surface() override;

    // Texels of the surface and its pitch (for the back buffer, its last read-back copy).
    std::uint8_t* bits();
    std::uint32_t pitch() const;

    Device* pDevice_;
    Kind kind_;
    SurfaceDesc desc_;
    Texture* pTexture_ = nullptr;
    std::uint32_t level_ = 0;
    std::vector<std::uint8_t> data_;
    bool locked_ = false;
    bool readOnlyLock_ = false;
};

} // namespace platform::gfx
