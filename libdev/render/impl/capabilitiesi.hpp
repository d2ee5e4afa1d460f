/*
 * Gathers what the device can do into public fields that other renderer code reads. Each flag,
 * limit and format starts as false, zero or Format::unknown, so whatever is not filled in reads as
 * not available.
 */
#pragma once
// The capability record behind RenCapabilities.

#include "platform/gfx/types.hpp"

#include <cstdint>

class RenIDevice;

class RenICapabilities
{
public:
    using Format = platform::gfx::Format;

    explicit RenICapabilities(RenIDevice* pDevice);

    // RenIDevice::endViewport sets this as the depth bias before it draws the sorted transparent
    // triangles.
    std::uint32_t minZBias() const { return 0; }

    // A plain pointer: this record does not own the device.
    RenIDevice* pDevice_;
    bool supportsZBias_ = false;
    bool supportsGamma_ = false;
    bool supportsBumpEnvMap_ = false;
    bool tableFog_ = false;
    bool hardwareCursor_ = false;
    std::uint32_t availableTextureMemory_ = 0;
    std::uint32_t maxTextureStages_ = 0;
    std::uint32_t maxSimultaneousTextures_ = 0;
    std::uint32_t mipFilter_ = 0;
    std::uint32_t totalPhysicalMemory_ = 0;
    Format standardOpaque_ = Format::unknown;
    Format oneBitAlpha_ = Format::unknown;
    Format standardAlpha_ = Format::unknown;
    Format best32Opaque_ = Format::unknown;
    Format best32Alpha_ = Format::unknown;
    std::uint32_t maxVertexBlendMatrices_ = 0;
    std::uint32_t maxVertexBlendMatrixIndex_ = 0;
    std::uint32_t maxLights_ = 0;
    std::uint32_t maxTextureWidth_ = 0;
    std::uint32_t maxTextureHeight_ = 0;
};
