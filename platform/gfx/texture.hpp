#pragma once
// A texture with its mip levels. Each level keeps its texels in the texture's format exactly
// as laid out in memory (16-bit formats as little-endian words, A8R8G8B8 as bytes blue, green,
// red, alpha), rows of width x bytes per texel apart (the pitch lock reports). A draw uploads
// the levels that changed. setLOD makes a level the most detailed one drawn.

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <vector>

namespace platform::gfx
{

class Device;
class DeviceImpl;
class Surface;

class Texture : public Unknown
{
public:
    std::uint32_t getLevelCount() const;
    Result getLevelDesc(std::uint32_t level, SurfaceDesc* pDesc) const;
    Result getSurfaceLevel(std::uint32_t level, Surface** ppSurface);
    Result lockRect(std::uint32_t level, LockedRect* pLocked, const Rect* pRect, std::uint32_t flags);
    Result unlockRect(std::uint32_t level);
    // Both return the previous value.
    std::uint32_t setLOD(std::uint32_t lod);
    std::uint32_t getLOD() const;
    std::uint32_t setPriority(std::uint32_t priority);
    std::uint32_t getPriority() const;
    Result getDevice(Device** ppDevice) const;

    Format format() const { return format_; }
    std::uint32_t width() const { return levels_.empty() ? 0 : levels_[0].width; }
    std::uint32_t height() const { return levels_.empty() ? 0 : levels_[0].height; }

private:
    friend class DeviceImpl;
    friend class Surface;
    struct Level
    {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t pitch = 0;
        std::vector<std::uint8_t> bits;
        bool locked = false;
        bool readOnlyLock = false;
    };

    Texture(Device* pDevice, std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
            Format format, Pool pool);
    ~Texture() override;

    Device* pDevice_;
    Format format_;
    Pool pool_;
    std::uint32_t usage_;
    std::vector<Level> levels_;
    std::uint32_t lod_ = 0;
    std::uint32_t priority_ = 0;
    std::uint32_t dirtyLevels_ = 0; // bit per level
    bool lodChanged_ = true;
    std::uint32_t glTexture_ = 0;
};

} // namespace platform::gfx
