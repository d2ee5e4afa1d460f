/*
 * Holds an image as 32-bit pixels, top row first, and moves it to and from TGA files. readFile
 * loads the whole file into memory and parse decodes it, checking the sizes the header claims
 * against the bytes present before it allocates pixels. parse works in local buffers and sets the
 * members only at the end, so a failed read leaves the former image intact. write takes 24 or 32
 * bits per pixel, packs each row into runs and removes the file if anything fails.
 */
#include "render/imagebuffer.hpp"

#include "render/impl/littleendian.hpp"
#include "system/pathresolver.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace
{
// The file's bytes b0, b1, b2 (blue, green, red) land from bit 16 down, so that a pixel read
// lies in memory as red, green, blue, alpha, as the palette entries do.
std::uint32_t pixelOf(const std::uint8_t* p, std::uint32_t alpha) noexcept
{
    // Bytes 0x10, 0x20, 0x30 with alpha 0xFF give 0xFF102030, which a little-endian machine stores
    // as 30 20 10 FF.
    return alpha << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}
} // namespace

std::unique_ptr<RenImageBuffer> RenImageBuffer::create(std::uint32_t width, std::uint32_t height,
                                                       std::uint32_t bitsPerPixel)
{
    auto image = std::make_unique<RenImageBuffer>();
    image->width_ = width;
    image->height_ = height;
    image->bitsPerPixel_ = bitsPerPixel;
    // The pixels start as zero. The width is widened before the product, which could otherwise
    // wrap in 32 bits.
    image->pixels_.resize(std::size_t(width) * height);
    return image;
}

bool RenImageBuffer::write(std::string_view path) const
{
    if (bitsPerPixel_ != 24 && bitsPerPixel_ != 32)
        return false;
    std::ofstream out;
    if (!SysPathResolver::instance().open(out, path))
        return false;

    // Type 10 is run-length true colour. Sizes are stored low byte first: a width of 300 (0x012C)
    // becomes 0x2C, 0x01. The last byte gives the number of alpha bits and leaves the top-down bit
    // clear, which is why the rows below go out from the last to the first.
    std::uint8_t header[18] = {};
    header[2] = 10;
    header[12] = static_cast<std::uint8_t>(width_);
    header[13] = static_cast<std::uint8_t>(width_ >> 8);
    header[14] = static_cast<std::uint8_t>(height_);
    header[15] = static_cast<std::uint8_t>(height_ >> 8);
    header[16] = static_cast<std::uint8_t>(bitsPerPixel_);
    header[17] = bitsPerPixel_ == 32 ? 8 : 0;
    out.write(reinterpret_cast<const char*>(header), sizeof header);

    const std::size_t pixelBytes = bitsPerPixel_ / 8;
    std::vector<std::uint8_t> packets;
    // The header has 16 bits for each side, so a larger image skips the loop and ends in the
    // failure branch, which removes the file just opened.
    bool sound = static_cast<bool>(out) && width_ <= 0xFFFF && height_ <= 0xFFFF;
    for (std::uint32_t row = height_; sound && row-- > 0;)
    {
        packets.clear();
        const std::uint32_t* pRow = pixels_.data() + std::size_t(row) * width_;
        std::uint32_t covered = 0;
        while (covered < width_)
        {
            const std::uint32_t value = pRow[covered];
            std::uint32_t run = 1;
            // A packet's low seven bits hold the run less one, hence at most 128, and a run stops
            // at the row's end. A row of 300 equal pixels becomes runs of 128, 128 and 44, with
            // packet bytes 0xFF, 0xFF and 0xAB. A lone pixel is a run of one, 0x80; raw packets
            // are not written.
            while (run < 128 && covered + run < width_ && pRow[covered + run] == value)
                ++run;
            packets.push_back(static_cast<std::uint8_t>((run - 1) | 0x80));
            for (std::size_t b = 0; b < pixelBytes; ++b)
                packets.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
            covered += run;
        }
        sound = covered == width_ && out.write(reinterpret_cast<const char*>(packets.data()),
                                               static_cast<std::streamsize>(packets.size()));
    }
    // Closing flushes what is still buffered, so the stream is tested only afterwards; a full disk
    // may show up only here.
    out.close();
    if (!sound || !out)
    {
        std::error_code ignored;
        std::filesystem::remove(SysPathResolver::instance().resolve(path), ignored);
        return false;
    }
    return true;
}

bool RenImageBuffer::readFile(std::string_view path)
{
    std::ifstream in;
    if (!SysPathResolver::instance().open(in, path))
        return false;
    // The size is found by seeking to the end; a failure gives -1. The limit below adds up the
    // header, the longest identifier, the largest palette and, for each pixel, four bytes plus a
    // packet byte.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // No image within the pixel limit needs more than this.
    if (size < 0 || std::uint64_t(size) > 18 + 255 + 65536 * 4 + maxPixels * 5)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    return parse(bytes.data(), bytes.size());
}

bool RenImageBuffer::parse(const std::uint8_t* bytes, std::size_t length)
{
    if (length < 18)
        return false;
    const std::uint8_t* header = bytes;
    const std::uint8_t mapType = header[1];
    const std::uint8_t imageType = header[2];
    const std::uint32_t mapFirst = renLe16(header + 3);
    const std::uint32_t mapLength = renLe16(header + 5);
    const std::uint32_t mapEntryBits = header[7];
    const std::uint32_t width = renLe16(header + 12);
    const std::uint32_t height = renLe16(header + 14);
    const std::uint32_t depth = header[16];
    const bool topDown = (header[17] & 0x20) != 0;

    // Grey and true-colour files must come without a palette, because only the mapped case steps
    // over one; its bytes would otherwise be decoded as pixels.
    const bool trueColour = (imageType == 2 || imageType == 10) && mapType == 0 && (depth == 24 || depth == 32);
    const bool grey = (imageType == 3 || imageType == 11) && mapType == 0 && depth == 8;
    const bool mapped = (imageType == 1 || imageType == 9) && mapType != 0 &&
                        (mapEntryBits == 24 || mapEntryBits == 32) && depth == 8;
    if (!trueColour && !grey && !mapped)
        return false;
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
    const bool runLength = imageType >= 9;

    // The first header byte is the length of an identifier that follows the header. From here on
    // the offset never passes the length, so the subtractions from length below cannot wrap.
    std::size_t at = 18 + std::size_t(header[0]);
    if (at > length)
        return false;

    std::vector<std::uint8_t> palette;
    if (mapped)
    {
        const std::size_t entryBytes = mapEntryBits / 8;
        const std::size_t mapBytes = entryBytes * mapLength;
        if (mapBytes > length - at)
            return false;
        palette.resize(std::size_t(mapLength) * 4);
        for (std::size_t i = 0; i < mapLength; ++i)
        {
            // Opaque unless a four-byte entry brings its own alpha. Entries are stored blue first
            // in the file and red first here.
            palette[4 * i + 3] = 255;
            // With a first index above 0 the last entries lie past the map: they stay opaque black.
            if (i + mapFirst >= mapLength)
                continue;
            const std::uint8_t* p = bytes + at + (i + mapFirst) * entryBytes;
            palette[4 * i] = p[2];
            palette[4 * i + 1] = p[1];
            palette[4 * i + 2] = p[0];
            if (entryBytes == 4)
                palette[4 * i + 3] = p[3];
        }
        at += mapBytes;
    }

    const std::size_t pixelBytes = trueColour ? depth / 8 : 1;
    const std::uint64_t count = std::uint64_t(width) * height;
    const std::uint64_t left = length - at;
    // Every pixel costs its bytes; a run-length packet covers at most 128 for 1 + its bytes.
    const std::uint64_t affordable = runLength ? (left / (1 + pixelBytes)) * 128 : left / pixelBytes;
    // With 40 bytes left at 24 bits, raw data affords 13 pixels and run-length data 10 packets, or
    // 1280 pixels. Checking this before the allocation keeps a tiny file with a huge claimed size
    // from taking much memory.
    if (count > maxPixels || count > affordable)
        return false;

    std::vector<std::uint32_t> decoded(static_cast<std::size_t>(count));
    bool transparency = false;
    bool partial = false;
    // Turns one stored pixel into its 32-bit value. Only true colour can raise the alpha flags; a
    // mapped pixel stays a palette index and is not looked up here.
    auto valueAt = [&](const std::uint8_t* p) -> std::uint32_t {
        if (trueColour)
        {
            const std::uint32_t alpha = pixelBytes == 4 ? p[3] : 255;
            transparency = transparency || alpha != 255;
            partial = partial || (alpha != 0 && alpha != 255);
            return pixelOf(p, alpha);
        }
        if (grey)
            return 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[0]) << 8 | p[0];
        return p[0];
    };

    std::size_t done = 0;
    while (done < decoded.size())
    {
        if (!runLength)
        {
            // No bounds test is needed in this loop: the count was already checked against the
            // bytes left.
            for (; done < decoded.size(); ++done, at += pixelBytes)
                decoded[done] = valueAt(bytes + at);
            break;
        }
        if (at >= length)
            return false;
        const std::uint8_t packet = bytes[at++];
        // The top bit picks the kind of packet and the rest is the count less one: 0x83 repeats
        // one pixel four times, 0x03 is followed by four separate pixels. A packet may cross from
        // one row into the next but not past the end of the image.
        const std::size_t n = (packet & 0x7F) + 1u;
        if (n > decoded.size() - done)
            return false;
        if (packet & 0x80)
        {
            if (pixelBytes > length - at)
                return false;
            const std::uint32_t value = valueAt(bytes + at);
            at += pixelBytes;
            for (std::size_t i = 0; i < n; ++i)
                decoded[done++] = value;
        }
        else
        {
            // The whole packet is checked at once, so the copy below can run without a test for
            // each pixel.
            if (n * pixelBytes > length - at)
                return false;
            for (std::size_t i = 0; i < n; ++i, at += pixelBytes)
                decoded[done++] = valueAt(bytes + at);
        }
    }

    // Nothing can be refused from here on. The depth is the file's, so grey and mapped images have
    // 8 here although their pixels take 32 bits, and write turns them down. Bytes after the last
    // pixel are ignored.
    width_ = width;
    height_ = height;
    bitsPerPixel_ = depth;
    hasTransparency_ = transparency;
    hasPartialAlpha_ = partial;
    hasPalette_ = mapped;
    paletteCount_ = mapped ? mapLength : 0;
    palette_ = std::move(palette);
    if (topDown || height == 0)
        pixels_ = std::move(decoded);
    else
    {
        // The file's first row is the bottom one, so the rows are turned over: with a height of 4,
        // row 0 goes to row 3 and row 1 to row 2.
        pixels_.resize(decoded.size());
        for (std::uint32_t row = 0; row < height; ++row)
            std::copy_n(decoded.data() + std::size_t(row) * width, width,
                        pixels_.data() + std::size_t(height - 1 - row) * width);
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const RenImageBuffer& image)
{
    out << "RenImageBuffer " << image.width_ << "x" << image.height_ << " bpp=" << image.bitsPerPixel_;
    if (image.hasPalette_)
        out << " palette=" << image.paletteCount_;
    // Partial alpha implies transparency, so testing it inside this branch misses nothing.
    if (image.hasTransparency_)
        out << (image.hasPartialAlpha_ ? " partial alpha" : " one-bit alpha");
    return out;
}
