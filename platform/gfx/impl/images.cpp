/*
 * Turns the bytes of an image file into 0xAARRGGBB texels, and averages such texels to another
 * size. decodeImage picks one decoder from the leading bytes: libpng, libjpeg, a hand-written
 * reader for 16-bit TGA, or stb_image for BMP and other TGA. The decoders share sizeAllowed as
 * their limit. libpng and libjpeg report errors by a long jump back into their decoder, which then
 * frees the library's state and returns false. After a false result the image may be partly
 * filled, so only a true result makes it usable.
 */
#include "platform/gfx/impl/images.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
// Equal to maxImageSide, so that stb_image and sizeAllowed refuse the same pictures; raising one
// alone has no effect on BMP and TGA files.
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace platform::gfx
{

namespace
{
// The sides are 64-bit so that a negative int from stb_image becomes a huge number and is refused.
// Sides up to 8192 pass, which bounds a picture at 67,108,864 texels, or 256 MiB.
bool sizeAllowed(std::uint64_t width, std::uint64_t height, std::string* pError)
{
    if (width == 0 || height == 0 || width > maxImageSide || height > maxImageSide)
    {
        *pError = "image size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return false;
    }
    return true;
}

// ---- PNG ----
struct PngSource
{
    // Borrowed from the caller of decodePng; it must stay alive until reading ends.
    const std::vector<std::uint8_t>* pBytes;
    std::size_t offset;
};

// libpng expects exactly length bytes from each call. A short file ends in png_error, which
// doesn't return, so the copy is reached only when the range lies inside the vector.
void pngRead(png_structp png, png_bytep pOut, png_size_t length)
{
    auto* pSource = static_cast<PngSource*>(png_get_io_ptr(png));
    if (pSource->offset + length > pSource->pBytes->size())
        png_error(png, "truncated file");
    std::memcpy(pOut, pSource->pBytes->data() + pSource->offset, length);
    pSource->offset += length;
}

// libpng requires that its error handler never returns. The message goes into the string given to
// png_create_read_struct, then the jump lands at the setjmp in decodePng.
void pngError(png_structp png, png_const_charp message)
{
    auto* pError = static_cast<std::string*>(png_get_error_ptr(png));
    *pError = std::string("PNG: ") + message;
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

bool decodePng(const std::vector<std::uint8_t>& bytes, DecodedImage* pImage, std::string* pError)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, pError, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    PngSource source{&bytes, 0};
    std::vector<png_bytep> rows;
    // Everything the jump may cross is made before setjmp.
    DecodedImage& image = *pImage;
    // setjmp gives 0 on the first pass; a libpng error in a later call comes back here with 1.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!sizeAllowed(width, height, pError))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    // Transparency comes from an alpha channel or from a tRNS chunk, which png_set_expand turns
    // into one.
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // These transforms bring the different kinds of PNG to one layout: palettes and low-bit grey
    // are expanded, 16-bit samples cut to 8, grey spread over three channels and the order made
    // blue first. On a little-endian machine the bytes 30 20 10 FF then read as the texel
    // 0xFF102030.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Images without transparency have only three bytes a texel so far; the filler adds an opaque
    // fourth.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Makes the info struct describe the transformed rows, so that the check below sees the output
    // size: 20 bytes for a width of 5.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
    {
        *pError = "PNG: unexpected row layout";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    image.width = width;
    image.height = height;
    image.texels.assign(std::size_t(width) * height, 0);
    rows.resize(height);
    // The pointers address the rows' final places in the texel vector, which must not be resized
    // until png_read_image returns. Interlaced images are filled in over several passes through
    // the same rows.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(image.texels.data() + std::size_t(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    image.fileFormat = ImageFileFormat::png;
    image.naturalFormat = alpha ? Format::a8r8g8b8 : Format::x8r8g8b8;
    return true;
}

// ---- JPEG ----
struct JpegError
{
    // Must stay the first member: libjpeg holds a pointer to it, which jpegExit casts back to the
    // whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    std::string* pError;
};

// libjpeg's default for a fatal error ends the process. This one keeps the message and jumps to
// the setjmp in decodeJpeg instead.
void jpegExit(j_common_ptr info)
{
    auto* pError = reinterpret_cast<JpegError*>(info->err);
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    *pError->pError = std::string("JPEG: ") + text;
    std::longjmp(pError->jump, 1);
}

// Keeps libjpeg from printing its messages to stderr.
void jpegMessage(j_common_ptr) {}

bool decodeJpeg(const std::vector<std::uint8_t>& bytes, DecodedImage* pImage, std::string* pError)
{
    jpeg_decompress_struct info;
    JpegError error;
    // jpeg_std_error fills in the default handlers, so the replacements have to follow it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegExit;
    error.manager.output_message = jpegMessage;
    error.pError = pError;
    std::vector<std::uint8_t> row;
    DecodedImage& image = *pImage;
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!sizeAllowed(info.image_width, info.image_height, pError))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg has no conversion from these to RGB.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
    {
        *pError = "JPEG: CMYK images are not read";
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_header sets a default output space, so the choice belongs after it and before
    // jpeg_start_decompress. Grey files then also give three bytes a pixel, as the row buffer
    // expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::uint32_t width = info.output_width;
    const std::uint32_t height = info.output_height;
    image.width = width;
    image.height = height;
    image.texels.assign(std::size_t(width) * height, 0);
    row.resize(std::size_t(width) * 3);
    while (info.output_scanline < height)
    {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const std::uint32_t y = info.output_scanline;
        JSAMPROW pRow = row.data();
        jpeg_read_scanlines(&info, &pRow, 1);
        for (std::uint32_t x = 0; x < width; ++x)
            image.texels[std::size_t(y) * width + x] =
                0xFF000000u | std::uint32_t(row[x * 3]) << 16 | std::uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image.fileFormat = ImageFileFormat::jpg;
    image.naturalFormat = Format::x8r8g8b8;
    return true;
}

// ---- 16-bit TGA, whose alpha bit the general reader drops ----
bool isTga16(const std::vector<std::uint8_t>& b)
{
    // Accepts files without a colour map, of true-colour type 2 (plain) or 10 (run lengths), at 15
    // or 16 bits a pixel. The size test also covers the header bytes that decodeTga16 reads
    // unchecked.
    return b.size() >= 18 && b[1] == 0 && (b[2] == 2 || b[2] == 10) && (b[16] == 15 || b[16] == 16);
}

// Call only after isTga16 has accepted the bytes. Pixels are first gathered in file order, then
// copied row by row the right way up, so a failure leaves pImage untouched.
bool decodeTga16(const std::vector<std::uint8_t>& b, DecodedImage* pImage, std::string* pError)
{
    const std::uint32_t width = std::uint32_t(b[12] | b[13] << 8);
    const std::uint32_t height = std::uint32_t(b[14] | b[15] << 8);
    if (!sizeAllowed(width, height, pError))
        return false;
    // 15-bit files, and 16-bit ones that declare no attribute bits, are opaque whatever the top
    // bit of a pixel holds.
    const bool alpha = b[16] == 16 && (b[17] & 0x0F) != 0;
    const bool topDown = (b[17] & 0x20) != 0;
    // Pixels follow the 18-byte header and an id field, whose length is in byte 0.
    std::size_t at = 18 + b[0];
    const std::size_t count = std::size_t(width) * height;
    std::vector<std::uint32_t> texels;
    texels.reserve(count);
    auto word = [&](std::uint32_t* pOut) {
        if (at + 2 > b.size())
            return false;
        const std::uint32_t v = std::uint32_t(b[at] | b[at + 1] << 8);
        at += 2;
        // Repeating the top bits at the bottom reaches the full range: 31 gives 248 | 7 = 255, and
        // 16 gives 128 | 4 = 132.
        auto expand5 = [](std::uint32_t c) { return (c << 3) | (c >> 2); };
        *pOut = (!alpha || (v & 0x8000) ? 0xFF000000u : 0u) | expand5((v >> 10) & 0x1F) << 16 |
                expand5((v >> 5) & 0x1F) << 8 | expand5(v & 0x1F);
        return true;
    };
    while (texels.size() < count)
    {
        // Plain files run through the same loop as packets of one pixel.
        std::uint32_t run = 1;
        bool repeat = false;
        if (b[2] == 10)
        {
            if (at >= b.size())
                break;
            // The low seven bits hold the length minus one and the top bit marks a repeat: 0x83 is
            // one pixel used four times, 0x02 is three separate pixels.
            run = (b[at] & 0x7F) + 1u;
            repeat = (b[at] & 0x80) != 0;
            ++at;
        }
        // A packet may not reach past the image.
        run = std::uint32_t(std::min<std::size_t>(run, count - texels.size()));
        std::uint32_t c = 0;
        for (std::uint32_t i = 0; i < run; ++i)
        {
            if ((!repeat || i == 0) && !word(&c))
            {
                *pError = "TGA: truncated file";
                return false;
            }
            texels.push_back(c);
        }
    }
    if (texels.size() < count)
    {
        *pError = "TGA: truncated file";
        return false;
    }
    pImage->width = width;
    pImage->height = height;
    pImage->texels.resize(count);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        // Without the top-down bit the last stored row is the top one: of four rows, output row 0
        // takes stored row 3.
        const std::uint32_t from = topDown ? y : height - 1 - y;
        std::copy_n(texels.begin() + std::ptrdiff_t(std::size_t(from) * width), width,
                    pImage->texels.begin() + std::ptrdiff_t(std::size_t(y) * width));
    }
    pImage->fileFormat = ImageFileFormat::tga;
    pImage->naturalFormat = Format::a1r5g5b5;
    return true;
}

// ---- TGA and BMP ----
std::uint32_t little(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    // Starts at the most significant byte, so 36 00 00 00 (hex) gives 54. The caller ensures that
    // the range lies inside the vector.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | b[at + std::size_t(i)];
    return value;
}

// The general reader takes the missing end of a file as black pixels, so that a few bytes could
// ask for a picture of the largest size: the file must hold at least the bytes of its pixels (for
// run-length TGA, a packet of at most 128 pixels each).
bool holdsItsPixels(const std::vector<std::uint8_t>& b, bool bmp, std::uint64_t width, std::uint64_t height)
{
    if (bmp)
    {
        // The header fields read below end at byte 34.
        if (b.size() < 34)
            return false;
        const std::uint64_t bits = little(b, 28, 2);
        const std::uint32_t compression = little(b, 30, 4);
        // Compressed pixels (run lengths, embedded JPEG or PNG) have no size to check here.
        if (compression != 0 && compression != 3 && compression != 6)
            return true;
        // BMP rows are padded to four bytes: 3 pixels of 24 bits make 72 bits, which take 12
        // bytes.
        const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
        return std::uint64_t(little(b, 10, 4)) + rowBytes * height <= b.size();
    }
    // The header is read unchecked here, since decodeImage sends a TGA this way only with at least
    // 18 bytes.
    const std::uint64_t pixelBytes = (std::uint64_t(b[16]) + 7) / 8;
    const std::uint64_t mapBytes = b[1] ? std::uint64_t(little(b, 5, 2)) * ((std::uint64_t(b[7]) + 7) / 8) : 0;
    const std::uint64_t start = 18 + std::uint64_t(b[0]) + mapBytes;
    const std::uint64_t pixels = width * height;
    // Bit 3 of the type marks run lengths. A 100x100 image of 24 bits then needs at least 79
    // packets of 4 bytes, 316 in all, against 30,000 for plain pixels.
    const std::uint64_t least = (b[2] & 8) ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return start + least <= b.size();
}

bool decodeStb(const std::vector<std::uint8_t>& bytes, bool bmp, DecodedImage* pImage, std::string* pError)
{
    // stb_image takes the length as an int.
    if (bytes.size() > 0x7FFFFFFF)
    {
        *pError = "file too large";
        return false;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    const int length = int(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &components))
    {
        *pError = std::string(bmp ? "BMP: " : "TGA: ") + stbi_failure_reason();
        return false;
    }
    if (!sizeAllowed(std::uint64_t(width), std::uint64_t(height), pError))
        return false;
    if (!holdsItsPixels(bytes, bmp, std::uint64_t(width), std::uint64_t(height)))
    {
        *pError = std::string(bmp ? "BMP" : "TGA") + ": truncated file";
        return false;
    }
    int w = 0;
    int h = 0;
    // Asks for four channels, yet components still receives the file's own count, from which
    // naturalFormat is chosen below.
    stbi_uc* pPixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &components, 4);
    if (!pPixels)
    {
        *pError = std::string(bmp ? "BMP: " : "TGA: ") + stbi_failure_reason();
        return false;
    }
    pImage->width = std::uint32_t(w);
    pImage->height = std::uint32_t(h);
    pImage->texels.resize(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < pImage->texels.size(); ++i)
    {
        const stbi_uc* p = pPixels + i * 4;
        // stb_image delivers bytes in the order R, G, B, A.
        pImage->texels[i] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(pPixels);
    pImage->fileFormat = bmp ? ImageFileFormat::bmp : ImageFileFormat::tga;
    if (!bmp && bytes.size() >= 18 && (bytes[16] == 15 || bytes[16] == 16))
        pImage->naturalFormat = Format::a1r5g5b5;
    else
        pImage->naturalFormat = components == 4 || components == 2 ? Format::a8r8g8b8 : Format::x8r8g8b8;
    return true;
}
} // namespace

// The content alone decides, not a file name. The formats with a signature are tested first,
// because nearly any 18 bytes could pass for a TGA header.
bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage* pImage, std::string* pError)
{
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0)
        return decodePng(bytes, pImage, pError);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return decodeJpeg(bytes, pImage, pError);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return decodeStb(bytes, true, pImage, pError);
    // TGA has no signature: its header decides.
    if (isTga16(bytes))
        return decodeTga16(bytes, pImage, pError);
    if (bytes.size() >= 18)
        return decodeStb(bytes, false, pImage, pError);
    *pError = "not an image file";
    return false;
}

// Each new texel is the plain average of the source texels its box covers, channel by channel,
// with colour not weighted by alpha. The source sides must not be zero and texels must hold width
// * height entries; a new side of zero gives an empty result.
std::vector<std::uint32_t> resampleBox(const std::vector<std::uint32_t>& texels, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t newWidth, std::uint32_t newHeight)
{
    std::vector<std::uint32_t> out(std::size_t(newWidth) * newHeight);
    for (std::uint32_t y = 0; y < newHeight; ++y)
    {
        // Boxes meet without gaps when shrinking: 5 rows to 2 gives rows 0-1 and 2-4.
        const std::uint32_t y0 = std::uint32_t(std::uint64_t(y) * height / newHeight);
        std::uint32_t y1 = std::uint32_t(std::uint64_t(y + 1) * height / newHeight);
        // When enlarging, a box can come out empty; it then takes one row, which also keeps the
        // divisor n above zero. Going from 2 to 4 uses the rows 0, 0, 1, 1.
        if (y1 <= y0)
            y1 = y0 + 1;
        for (std::uint32_t x = 0; x < newWidth; ++x)
        {
            const std::uint32_t x0 = std::uint32_t(std::uint64_t(x) * width / newWidth);
            std::uint32_t x1 = std::uint32_t(std::uint64_t(x + 1) * width / newWidth);
            if (x1 <= x0)
                x1 = x0 + 1;
            // 64 bits, because a box over the largest image sums to about 17 billion.
            std::uint64_t sum[4] = {};
            for (std::uint32_t sy = y0; sy < y1; ++sy)
                for (std::uint32_t sx = x0; sx < x1; ++sx)
                {
                    const std::uint32_t c = texels[std::size_t(sy) * width + sx];
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (c >> (8 * k)) & 0xFF;
                }
            const std::uint64_t n = std::uint64_t(y1 - y0) * (x1 - x0);
            std::uint32_t c = 0;
            // Adding n / 2 rounds to nearest: a sum of 7 over 2 texels gives 4.
            for (int k = 0; k < 4; ++k)
                c |= std::uint32_t((sum[k] + n / 2) / n) << (8 * k);
            out[std::size_t(y) * newWidth + x] = c;
        }
    }
    return out;
}

} // namespace platform::gfx
