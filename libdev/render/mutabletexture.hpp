#pragma once

// A texture whose pixels the program draws itself. The program writes 32-bit pixels
// (0xAARRGGBB, rows of exactly width pixels) into a copy in memory under a Lock; when the lock
// ends, the whole copy is converted to the texture's format and uploaded into its first level.
// A texture that could not be made gives a mutable texture of 0 by 0 without pixel copy, whose
// locks give no pixels and upload nothing.

#include "render/texture.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenMutableTextureImpl;

class RenMutableTexture
{
public:
    // The texture's format follows the texture manager's use-16-bit-formats flag.
    RenMutableTexture(std::uint32_t width, std::uint32_t height, bool alpha);
    ~RenMutableTexture();
    RenMutableTexture(const RenMutableTexture&) = delete;
    RenMutableTexture& operator=(const RenMutableTexture&) = delete;

    std::uint32_t width() const;
    std::uint32_t height() const;
    const RenTexture& texture() const;
    bool is32Bit() const;

    class Lock
    {
    public:
        explicit Lock(RenMutableTexture& texture);
        // Uploads the pixel copy.
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        // Null when the texture has no pixel copy.
        std::uint32_t* pixels() const;
        std::uint32_t width() const;
        std::uint32_t height() const;

    private:
        RenMutableTextureImpl* pImpl_;
    };

    friend std::ostream& operator<<(std::ostream& out, const RenMutableTexture& texture);

private:
    std::unique_ptr<RenMutableTextureImpl> pImpl_;
};
