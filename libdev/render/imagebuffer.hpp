#pragma once

// An in-memory 32-bit image, row after row, that writes run-length Truevision TGA files and
// reads true-colour, grey and colour-mapped ones. Written pixels are 0xAARRGGBB; pixels read are
// 0xAABBGGRR (red in the low byte); colour-mapped pixels read are palette indices.
//
// Files read are outside input: headers, palettes and run-length packets are checked against
// the bytes given and the image against `maxPixels` before anything is allocated or copied.
// A run-length packet may run on into the next row, never past the image's last pixel.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

class RenImageBuffer
{
public:
    // The largest image read: 8192 by 8192 pixels.
    static constexpr std::uint64_t maxPixels = std::uint64_t(8192) * 8192;

    RenImageBuffer() = default;
    virtual ~RenImageBuffer() = default;

    // A buffer of width x height pixels; bits per pixel 24 or 32 for an image to be written.
    static std::unique_ptr<RenImageBuffer> create(std::uint32_t width, std::uint32_t height,
                                                  std::uint32_t bitsPerPixel);

    // A run-length true-colour file, bottom row first; a partly written file is removed.
    virtual bool write(std::string_view path) const;
    virtual bool readFile(std::string_view path);
    virtual bool parse(const std::uint8_t* bytes, std::size_t length);

    // No range check: the caller keeps inside the image.
    void setPixel(std::uint32_t column, std::uint32_t row, std::uint32_t value)
    {
        pixels_[column + std::size_t(row) * width_] = value;
    }
    std::uint32_t pixel(std::uint32_t column, std::uint32_t row) const
    {
        return pixels_[column + std::size_t(row) * width_];
    }

    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::uint32_t bitsPerPixel() const noexcept { return bitsPerPixel_; }
    const std::vector<std::uint32_t>& pixels() const noexcept { return pixels_; }
    bool hasTransparency() const noexcept { return hasTransparency_; }
    bool hasPartialAlpha() const noexcept { return hasPartialAlpha_; }
    bool hasPalette() const noexcept { return hasPalette_; }
    std::uint32_t paletteCount() const noexcept { return paletteCount_; }
    // Four bytes per entry: red, green, blue, alpha.
    const std::vector<std::uint8_t>& palette() const noexcept { return palette_; }

    friend std::ostream& operator<<(std::ostream& out, const RenImageBuffer& image);

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t bitsPerPixel_ = 0;
    std::vector<std::uint32_t> pixels_;
    bool hasTransparency_ = false;
    bool hasPartialAlpha_ = false;
    bool hasPalette_ = false;
    std::uint32_t paletteCount_ = 0;
    std::vector<std::uint8_t> palette_;
};
