#pragma once

// A material's texture effect: which textures it binds, how many texture stages it needs and
// how it sets them on the device. Shared through counted pointers; a material that changes
// one clones it first.
//
// The serial identifies an effect's content when materials are compared: effects with a
// serial compare by serial, effects without one (0) by their texture and clamp value.

#include "containers/countedptr.hpp"
#include "render/texture.hpp"

#include <cstdint>
#include <iosfwd>

class PerOstream;
class PerIstream;
class RenDevice;
class RenIDevice;
class SysPathName;

class RenMultiTexture
{
public:
    using Ptr = CtlCountedPtr<RenMultiTexture>;

    RenMultiTexture(const RenMultiTexture&) = default;
    RenMultiTexture& operator=(const RenMultiTexture&) = delete;

    virtual Ptr clone() const = 0;
    virtual ~RenMultiTexture();
    virtual void print(std::ostream& out) const = 0;
    virtual void setStageTexture(std::uint32_t stage, const RenTexture& texture) = 0;
    virtual const RenTexture& stageTexture(std::uint32_t stage) const = 0;
    virtual bool canReplaceStageTexture(std::uint32_t stage) const = 0;
    // What texture animations of the stage compare against.
    virtual const RenTexture& animationTexture(std::uint32_t stage) const { return stageTexture(stage); }
    virtual std::uint32_t texturesUsed() const = 0;
    virtual bool hasAlpha() const = 0;
    virtual bool isTranslucent() const = 0;
    // A technique better suited to this device after loading from a file, or null.
    virtual Ptr afterPersistentLoad(RenDevice* pDevice);
    virtual std::int32_t quality() const = 0;
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;
    // withoutAlpha: the material has no alpha, so the stages need not produce it.
    virtual void applyStates(RenIDevice* pDevice, bool bilinear, bool withoutAlpha) const = 0;

    // The best alternative of a multi-texture file that the device can render; null when the
    // file gives none.
    static Ptr fromFile(const SysPathName& path, RenDevice* pDevice);

    // The device has textures and stages enough for this technique (plus one more of each for
    // the global texture when asked); asked with the global texture, it also decides whether
    // the global texture joins this technique's pass.
    bool canRender(const RenDevice* pDevice, bool withGlobalTexture);

    std::uint32_t serial() const noexcept { return serial_; }
    const RenTexture& texture() const noexcept { return texture_; }
    std::int32_t clamp() const noexcept { return clamp_; }
    std::uint32_t stageCount() const noexcept { return stageCount_; }
    bool isGlobalTextureCompatible() const noexcept { return globalTextureCompatible_; }

    // Another texture or clamp value renews a serial that is set.
    void setTexture(const RenTexture& texture);
    void setClamp(std::int32_t clamp);

    // Equal by serial when either has one, else by texture and clamp value.
    bool sameContent(const RenMultiTexture& other) const;
    // The order of materials: by serial when either has one, else texture body, then clamp.
    bool contentLess(const RenMultiTexture& other) const;

    static const char* perClassName() { return "RenMultiTexture"; }
    friend void perWrite(PerOstream& out, const RenMultiTexture& technique);
    friend void perRead(PerIstream& in, RenMultiTexture& technique);

    friend std::ostream& operator<<(std::ostream& out, const RenMultiTexture& technique);

protected:
    // A new serial from the process-wide counter.
    explicit RenMultiTexture(std::uint32_t stageCount);

    void renewSerial();
    void clearSerial() noexcept { serial_ = 0; }
    void setStageCount(std::uint32_t n) noexcept { stageCount_ = n; }
    void setGlobalTextureCompatible(bool on) noexcept { globalTextureCompatible_ = on; }

private:
    std::uint32_t serial_;
    RenTexture texture_;
    std::int32_t clamp_ = 0;
    std::uint32_t stageCount_;
    bool globalTextureCompatible_ = false;
};
