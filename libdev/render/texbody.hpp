#pragma once

// One texture of the texture manager: the graphics texture, its format, sizes and flags, its
// use count and its atlas layout. Loaded from a file with the loading options its file name's
// suffix gives.

#include "containers/string.hpp"
#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"
#include "render/pixelformat.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace platform::gfx
{
class Device;
class Texture;
}

class RenIDevice;
class RenTXWLayout;
class RenTextureSizePolicy;

// The suffix families of a texture file name (the last component only, case ignored).
struct RenTextureFamilies
{
    explicit RenTextureFamilies(std::string_view path);
    bool colourKey = false; // "_t", "_bt"
    bool alpha = false;     // "_a", "_ba"
    bool oneBitAlpha = false; // "_a1", "_ba1"
    bool bilinear = false;  // "_b", "_bt", "_bc", "_ba", "_ba1"
    bool cursor = false;    // begins "cursor_"
};

class RenITexBody
{
public:
    explicit RenITexBody(std::uint32_t id);
    ~RenITexBody();
    RenITexBody(const RenITexBody&) = delete;
    RenITexBody& operator=(const RenITexBody&) = delete;

    // Through the current device, at the size the terrain rule or else the size policy gives;
    // false leaves the body without texture.
    bool load(const string& path, const RenTextureSizePolicy& sizePolicy, bool use16BitFormats);
    // One level of the format the device offers for it; false when it offers none.
    bool createBlank(std::uint32_t width, std::uint32_t height, bool alpha, bool use16BitFormats);

    void apply(platform::gfx::Device* pDevice, std::uint32_t stage) const;
    // The stage takes camera-space reflection vectors as its coordinates, mapped into the texture.
    void applyEnvironmentMapCoords(RenIDevice* pDevice, std::uint32_t stage) const;
    // Resource priority 999 keeps the texture resident; pinning always reports success.
    bool pin();
    void unpin();
    bool isPinned() const;
    bool hasMipmaps() const noexcept { return levelCount_ > 1; }

    // The most detailed level drawn; only the texture memory manager moves it, one level a step.
    // Each answers whether the level changed.
    std::uint32_t levelOfDetail() const noexcept { return levelOfDetail_; }
    bool raiseLevelOfDetail();
    bool lowerLevelOfDetail();
    // Times set on a stage this frame.
    std::uint32_t usesThisFrame() const noexcept { return usesThisFrame_; }
    std::uint32_t noteUse() noexcept { return usesThisFrame_++; }
    void clearUses() noexcept { usesThisFrame_ = 0; }

    std::uint32_t id() const noexcept { return id_; }
    std::uint32_t width() const noexcept { return descr_.width; }
    std::uint32_t height() const noexcept { return descr_.height; }
    std::uint32_t bitsPerPixel() const noexcept { return format_.bitsPerPixel(); }
    std::uint32_t levelCount() const noexcept { return levelCount_; }
    std::uint32_t residentBytes() const noexcept { return residentBytes_; }
    std::uint32_t totalBytes() const noexcept { return totalBytes_; }
    const RenPixelFormat& format() const noexcept { return format_; }
    const string& path() const noexcept { return path_; }
    // The file name when named by it, else the path.
    const string& name() const noexcept { return namedByFileName_ ? fileName_ : path_; }
    platform::gfx::Texture* texture() const noexcept { return texture_.get(); }

    std::uint32_t useCount() const noexcept { return useCount_; }
    void addRef() noexcept { ++useCount_; }
    std::uint32_t release() noexcept { return --useCount_; }

    bool hasAlpha() const noexcept { return hasAlpha_; }
    bool isTranslucent() const noexcept { return translucent_; }
    bool isBilinear() const noexcept { return bilinear_; }
    void setBilinear(bool on) noexcept { bilinear_ = on; }
    bool isEnvironmentMap() const noexcept { return environmentMap_; }
    void setEnvironmentMap(bool on) noexcept { environmentMap_ = on; }
    // From the file name's suffix when loaded; a texture put in another's place takes its mark.
    bool isOneBitAlpha() const noexcept { return oneBitAlpha_; }
    void setOneBitAlpha(bool on) noexcept { oneBitAlpha_ = on; }
    void namedByFileName(bool on) noexcept { namedByFileName_ = on; }

    const RenTXWLayout* layout() const noexcept { return pLayout_.get(); }
    void setLayout(std::unique_ptr<RenTXWLayout> pLayout);

    friend std::ostream& operator<<(std::ostream& out, const RenITexBody& body);

private:
    void recordLevels(bool oneBitAlpha, bool alpha, bool colourKey);
    void recordSizes();
    void fillMipmapColours();

    platform::gfx::Ref<platform::gfx::Texture> texture_;
    RenPixelFormat format_;
    std::uint32_t useCount_ = 0;
    string path_;
    string fileName_;
    std::uint32_t levelCount_ = 0;
    std::uint32_t levelOfDetail_ = 0;
    std::uint32_t usesThisFrame_ = 0;
    bool translucent_ = false;
    bool namedByFileName_ = true;
    bool bilinear_ = false;
    bool hasAlpha_ = false;
    bool environmentMap_ = false;
    bool oneBitAlpha_ = false;
    platform::gfx::SurfaceDesc descr_;
    std::uint32_t residentBytes_ = 0;
    std::uint32_t totalBytes_ = 0;
    std::uint32_t id_;
    std::unique_ptr<RenTXWLayout> pLayout_;
};
