#pragma once
// Small image files written by the tests: TGA and BMP by hand, PNG (platform/gfx's writer) and
// JPEG through their libraries. Texels are 0xAARRGGBB, rows top to bottom.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx::test
{

void writeTga(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& texels, int bits);
void writeBmp(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& texels);
void writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& texels, bool alpha);
void writeJpeg(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::vector<std::uint32_t>& texels);

} // namespace platform::gfx::test
