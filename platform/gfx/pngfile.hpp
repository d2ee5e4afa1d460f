#pragma once
// PNG files written with libpng: pictures of frames for the screen tests and the tools. Texels are
// 0xAARRGGBB, rows top to bottom; without alpha the top byte is left out.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx
{

// False when the file cannot be made or libpng fails (a partial file may remain); width × height
// texels are needed.
bool writePngFile(const std::string& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint32_t>& texels, bool alpha);

} // namespace platform::gfx
