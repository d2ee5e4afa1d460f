#pragma once

// Learns the size of a ".tga" or ".bmp" file from its header alone, without decoding it.
// Any other ending, a file that cannot be opened or a short or unknown header leaves the
// probe invalid. The path is found without regard to case.

#include <cstdint>
#include <iosfwd>
#include <string_view>

class SysPathName;

class RenImageFileInfo
{
public:
    explicit RenImageFileInfo(const SysPathName& path);
    explicit RenImageFileInfo(std::string_view path);

    bool isValid() const noexcept { return valid_; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::uint32_t bitsPerPixel() const noexcept { return bitsPerPixel_; }
    bool hasPalette() const noexcept { return hasPalette_; }
    std::uint32_t paletteSize() const noexcept { return paletteSize_; }

    friend std::ostream& operator<<(std::ostream& out, const RenImageFileInfo& info);

private:
    void probe(std::string_view path);
    void probeBmp(std::istream& in);
    void probeTga(std::istream& in);

    bool valid_ = false;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t bitsPerPixel_ = 0;
    bool hasPalette_ = false;
    std::uint32_t paletteSize_ = 0;
};
