#pragma once

// Names a surface format and tells its bits per pixel and alpha bits.

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <iosfwd>

namespace platform::gfx
{
class Texture;
}

class RenPixelFormat
{
public:
    static constexpr std::uint32_t notSet = 0x7FFFFFFF;

    RenPixelFormat() noexcept = default;
    explicit RenPixelFormat(std::uint32_t code) noexcept : code_(code) {}
    explicit RenPixelFormat(platform::gfx::Format format) noexcept : code_(static_cast<std::uint32_t>(format)) {}
    // The format of the texture's first level; not set when it cannot be told.
    explicit RenPixelFormat(platform::gfx::Texture* pTexture);

    std::uint32_t code() const noexcept { return code_; }
    platform::gfx::Format format() const noexcept { return static_cast<platform::gfx::Format>(code_); }
    bool isSet() const noexcept { return code_ != notSet; }

    std::uint32_t alphaBits() const noexcept;
    std::uint32_t bitsPerPixel() const noexcept;
    // The format's Direct3D name, or "invalid surface format".
    const char* name() const noexcept;

    bool operator==(const RenPixelFormat&) const noexcept = default;

    friend std::ostream& operator<<(std::ostream& out, const RenPixelFormat& format);

private:
    std::uint32_t code_ = notSet;
};
