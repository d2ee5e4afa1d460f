/*
 * Writes a picture as an 8-bit RGB or RGBA PNG through libpng. The public function checks the
 * size, opens the file and owns the libpng structs; the row loop runs under a setjmp handler and
 * repacks each row from 0xAARRGGBB words into bytes. A libpng error jumps to that handler and
 * comes out as false, after which the structs are destroyed and the file is closed.
 */
#include "platform/gfx/pngfile.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace platform::gfx
{
namespace
{
// The row in the file's byte order, made before libpng may jump out.
void packRow(const std::uint32_t* pTexels, std::uint32_t width, bool alpha, std::vector<std::uint8_t>& row)
{
    // Clearing keeps the capacity the caller reserved, so the push_backs below do not allocate.
    row.clear();
    for (std::uint32_t x = 0; x < width; ++x)
    {
        const std::uint32_t c = pTexels[x];
        row.push_back(std::uint8_t(c >> 16));
        row.push_back(std::uint8_t(c >> 8));
        row.push_back(std::uint8_t(c));
        if (alpha)
            row.push_back(std::uint8_t(c >> 24));
    }
}

bool writeRows(png_structp png, png_infop info, std::FILE* pFile, std::uint32_t width, std::uint32_t height,
               const std::vector<std::uint32_t>& texels, bool alpha, std::vector<std::uint8_t>& row)
{
    // Nothing with a destructor lives in this frame: libpng's errors jump back here.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, pFile);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        packRow(texels.data() + std::size_t(y) * width, width, alpha, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}
} // namespace

bool writePngFile(const std::string& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint32_t>& texels, bool alpha)
{
    // Widened to size_t before multiplying, so the product does not wrap at 32 bits where size_t
    // is larger.
    if (width == 0 || height == 0 || texels.size() < std::size_t(width) * height)
        return false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> row;
    // Four bytes a texel covers the alpha case too.
    row.reserve(std::size_t(width) * 4);
    const bool written = info && writeRows(png, info, file.get(), width, height, texels, alpha, row);
    // Reached on success and failure alike; info may still be null here, which libpng accepts.
    png_destroy_write_struct(&png, &info);
    return written;
}

} // namespace platform::gfx
