/*
 * Writes small image files from 0xAARRGGBB texels given row by row from the top. The TGA and BMP
 * writers build the whole file in memory with the little-endian put helpers and hand it to save,
 * while PNG goes to writePngFile and JPEG is streamed through libjpeg a row at a time. Callers
 * supply at least width * height texels.
 */
#include "platform/gfx/tests/imagefiles.hpp"

#include "platform/gfx/pngfile.hpp"

#include <cstdio>
#include <fstream>

#include <jpeglib.h>

namespace platform::gfx::test
{

namespace
{
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void save(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Binary mode keeps a 0x0A byte from being expanded to a line ending on Windows.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

void writeTga(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& texels, int bits)
{
    // Type 2 is uncompressed true colour, with no identifier or colour map. The size, depth and
    // descriptor that follow complete the 18-byte header.
    std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, width);
    put16(out, height);
    out.push_back(std::uint8_t(bits));
    // The low bits give the number of alpha bits per texel: 8, 1 or 0.
    out.push_back(std::uint8_t(0x20 | (bits == 32 ? 8 : bits == 16 ? 1 : 0))); // top-left origin
    for (std::uint32_t c : texels)
    {
        // Packs to 1-5-5-5, with alpha cut at 128: 0x80FF0000 becomes 0x8000 | 0x7C00 = 0xFC00.
        if (bits == 16)
            put16(out, (c >> 24 >= 128 ? 0x8000u : 0u) | ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 |
                           ((c >> 3) & 0x1F));
        else
        {
            out.push_back(std::uint8_t(c));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c >> 16));
            if (bits == 32)
                out.push_back(std::uint8_t(c >> 24));
        }
    }
    save(path, out);
}

void writeBmp(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& texels)
{
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15, so (15 + 3) & ~3 gives
    // 16.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> out = {'B', 'M'};
    put32(out, 54 + rowBytes * height);
    put32(out, 0);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    // A positive height means bottom-up rows, so the last row goes first. Testing before the
    // decrement lets the unsigned counter stop at zero.
    for (std::uint32_t y = height; y-- > 0;)
    {
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint32_t c = texels[y * width + x];
            out.push_back(std::uint8_t(c));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c >> 16));
        }
        for (std::uint32_t p = width * 3; p < rowBytes; ++p)
            out.push_back(0);
    }
    save(path, out);
}

void writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& texels, bool alpha)
{
    writePngFile(path, width, height, texels, alpha);
}

void writeJpeg(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::vector<std::uint32_t>& texels)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler must be set before jpeg_create_compress, which may already report through
    // it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* pFile = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, pFile);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality comes after, or it
    // would be overwritten.
    jpeg_set_defaults(&info);
    // Even at 100 the format is lossy, so decoded texels can differ slightly from the input.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(width * 3);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint32_t c = texels[y * width + x];
            row[x * 3] = std::uint8_t(c >> 16);
            row[x * 3 + 1] = std::uint8_t(c >> 8);
            row[x * 3 + 2] = std::uint8_t(c);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    // Writes out the remaining buffered data, so it has to come before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(pFile);
}

} // namespace platform::gfx::test
