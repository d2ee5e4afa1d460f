#pragma once
// What the hardware can do, read once right after the device is made. Reading it enforces the
// engine's minimum hardware: a missing required feature shows "Hardware support error" and
// ends the program with exit code 1.

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <memory>
#include <ostream>

class RenIDevice;
class RenICapabilities;

class RenCapabilities
{
public:
    using Format = platform::gfx::Format;

    explicit RenCapabilities(RenIDevice* pDevice);
    ~RenCapabilities();
    RenCapabilities(const RenCapabilities&) = delete;
    RenCapabilities& operator=(const RenCapabilities&) = delete;

    bool tableFog() const;
    bool supportsZBias() const;
    bool supportsGamma() const;
    bool supportsBumpEnvMap() const;
    bool hardwareCursor() const;
    std::uint32_t minZBias() const { return 0; }

    std::uint32_t maxTextureStages() const;
    std::uint32_t maxSimultaneousTextures() const;
    std::uint32_t mipFilter() const;
    std::uint32_t maxLights() const;
    std::uint32_t maxVertexBlendMatrices() const;
    std::uint32_t maxVertexBlendMatrixIndex() const;
    std::uint32_t maxTextureWidth() const;
    std::uint32_t maxTextureHeight() const;
    std::uint32_t availableTextureMemory() const;
    std::uint32_t totalPhysicalMemory() const;
    // The fixed limits the skinned meshes read.
    std::uint32_t maxBlendLimit() const { return 4; }
    std::uint32_t maxPaletteLimit() const { return 8; }

    Format standardOpaqueFormat() const;  // 16-bit opaque
    Format oneBitAlphaFormat() const;
    Format standardAlphaFormat() const;   // 16-bit alpha
    Format best32BitOpaqueFormat() const;
    Format best32BitAlphaFormat() const;
    bool supportsA8R8G8B8() const { return best32BitAlphaFormat() == Format::a8r8g8b8; }

    const RenICapabilities& internal() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const RenCapabilities& caps);

private:
    std::unique_ptr<RenICapabilities> pImpl_;
};

// The text of the hardware support error for a missing feature.
const char* renHardwareSupportErrorCaption();
