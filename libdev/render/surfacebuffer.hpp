#pragma once

// An off-screen image in memory in one of four pixel formats, written by the processor (a movie
// frame) and shown by copying it onto the back buffer, by enlarging it into a bigger buffer, or
// by blitting it into mutable textures that are drawn as screen quads (RenScreenOverlay).
// Writers take a Lock and write rows of width pixels at pitch byte intervals.
// A buffer whose image could not be made has no pixels: its locks fail and its operations
// answer false.

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenMutableTexture;
class RenSurfaceBufferImpl;

class RenSurfaceBuffer
{
public:
    enum Format : int
    {
        R5G6B5 = 0,   // 16-bit 5-6-5
        A1R5G5B5 = 1, // 16-bit 1-5-5-5
        X8R8G8B8 = 2, // 32-bit, unused top byte
        A8R8G8B8 = 3  // 32-bit with alpha
    };

    // On the current device.
    RenSurfaceBuffer(std::uint32_t width, std::uint32_t height, Format format);
    ~RenSurfaceBuffer();
    RenSurfaceBuffer(const RenSurfaceBuffer&) = delete;
    RenSurfaceBuffer& operator=(const RenSurfaceBuffer&) = delete;

    std::uint32_t width() const;
    std::uint32_t height() const;
    Format format() const { return format_; }
    bool is16Bit() const { return format_ == R5G6B5 || format_ == A1R5G5B5; }

    // Onto the current device's back buffer with the top-left corner at (x, y), clipped to it;
    // false (nothing drawn) unless the formats are the same and (x, y) lies on the back buffer.
    bool copyToBackBuffer(int x, int y) const;
    // Enlarges the image by pixel replication into a strictly wider and taller buffer of the same
    // format, filling exactly that buffer; false (nothing written) otherwise.
    bool enlargeInto(RenSurfaceBuffer& destination) const;
    // The part of the image from (sourceX, sourceY) into the texture from texel (destX, destY),
    // as much as fits in both; 16-bit images are converted for 32-bit textures, other pairs are
    // copied as they are and must have pixels of one size. False when the image cannot be locked.
    bool blit(RenMutableTexture& texture, std::uint32_t destX, std::uint32_t destY, std::uint32_t sourceX,
              std::uint32_t sourceY) const;

    class Lock
    {
    public:
        explicit Lock(const RenSurfaceBuffer& buffer);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        bool isLocked() const { return locked_; }
        void* bits() const { return pBits_; }
        std::int32_t pitch() const { return pitch_; }

    private:
        bool locked_ = false;
        const RenSurfaceBuffer& buffer_;
        void* pBits_ = nullptr;
        std::int32_t pitch_ = 0;
    };

    friend std::ostream& operator<<(std::ostream& out, const RenSurfaceBuffer& buffer);

private:
    std::unique_ptr<RenSurfaceBufferImpl> pImpl_;
    Format format_;
};
