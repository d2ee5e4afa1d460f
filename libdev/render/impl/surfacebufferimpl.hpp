#pragma once

// The image surface behind a RenSurfaceBuffer.

#include "platform/gfx/surface.hpp"
#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>

class RenSurfaceBufferImpl
{
public:
    // Creates the image surface on the current device; without one (or when creation fails)
    // the buffer has no surface.
    RenSurfaceBufferImpl(std::uint32_t width, std::uint32_t height, platform::gfx::Format format);

    platform::gfx::Ref<platform::gfx::Surface> pSurface_;
    std::uint32_t width_;
    std::uint32_t height_;
    platform::gfx::Format format_;
    bool locked_ = false;
};
