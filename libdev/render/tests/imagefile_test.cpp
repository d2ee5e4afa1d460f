/*
 * Checks the pixel format table, the TGA writer and parser, and the probe that reads only image
 * headers. Expected files are spelt out byte by byte: headers come from one helper, and pixel or
 * packet bytes are joined on behind them. Buffers set by hand hold red in bits 16 to 23, while
 * parsed ones hold it in the low byte, so a written and reread image has red and blue exchanged.
 * Damaged input has to be refused with the buffer left empty.
 */
#include "render/imagebuffer.hpp"
#include "render/imagefileinfo.hpp"
#include "render/pixelformat.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Each char becomes an unsigned byte, so values from 0x80 up compare correctly even where char is
// signed.
Bytes fileBytes(const std::string& path)
{
    const std::string text = testsupport::readFile(path);
    return Bytes(text.begin(), text.end());
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Builds the 18 bytes of a TGA header, 16-bit numbers with the low byte first. In the descriptor,
// 0x20 means that the top row comes first and the low four bits give the number of alpha bits.
// With the default of 0 the rows run bottom to top.
Bytes tgaHeader(std::uint8_t mapType, std::uint8_t imageType, std::uint16_t width, std::uint16_t height,
                std::uint8_t depth, std::uint8_t descriptor = 0, std::uint16_t mapLength = 0,
                std::uint8_t mapBits = 0, std::uint16_t mapFirst = 0)
{
    // No identification field: the colour map or the pixels follow directly after the header.
    return {0,
            mapType,
            imageType,
            std::uint8_t(mapFirst),
            std::uint8_t(mapFirst >> 8),
            std::uint8_t(mapLength),
            std::uint8_t(mapLength >> 8),
            mapBits,
            0,
            0,
            0,
            0,
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            depth,
            descriptor};
}

// The first argument is a copy, so the caller's header stays as it was.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(RenPixelFormat, BitsAlphaAndNames)
{
    using F = platform::gfx::Format;
    struct Case
    {
        F format;
        std::uint32_t bits;
        std::uint32_t alpha;
        const char* name;
    };
    // Unused bits count towards the size but not towards alpha, as in X8R8G8B8. The
    // block-compressed DXT1 has no whole size per pixel and reports 0, the same as the unknown
    // format.
    const Case cases[] = {
        {F::a8r8g8b8, 32, 8, "D3DFMT_A8R8G8B8"}, {F::x8r8g8b8, 32, 0, "D3DFMT_X8R8G8B8"},
        {F::r5g6b5, 16, 0, "D3DFMT_R5G6B5"},     {F::a1r5g5b5, 16, 1, "D3DFMT_A1R5G5B5"},
        {F::a4r4g4b4, 16, 4, "D3DFMT_A4R4G4B4"}, {F::a8r3g3b2, 16, 8, "D3DFMT_A8R3G3B2"},
        {F::r8g8b8, 24, 0, "D3DFMT_R8G8B8"},     {F::a4l4, 8, 4, "D3DFMT_A4L4"},
        {F::dxt1, 0, 0, "D3DFMT_DXT1"},          {F::d16Lockable, 16, 0, "D3DFMT_D16_LOCKABLE"},
        {F::index32, 32, 0, "D3DFMT_INDEX32"},   {F::unknown, 0, 0, "D3DFMT_UNKNOWN"},
    };
    for (const Case& c : cases)
    {
        const RenPixelFormat format(c.format);
        EXPECT_EQ(format.bitsPerPixel(), c.bits) << c.name;
        EXPECT_EQ(format.alphaBits(), c.alpha) << c.name;
        EXPECT_STREQ(format.name(), c.name);
    }
    EXPECT_FALSE(RenPixelFormat().isSet());
    EXPECT_STREQ(RenPixelFormat().name(), "invalid surface format");
    // A number without a name gives the same text as an unset format, never a null pointer.
    EXPECT_STREQ(RenPixelFormat(std::uint32_t(63)).name(), "invalid surface format");
}

// A packet starts with a count byte: the high bit marks a run, and the low seven bits hold the
// number of pixels less one. Pixels are stored as blue, green, red and, at 32 bits, alpha.
TEST(RenImageBuffer, RunLengthPackets)
{
    const std::uint32_t a = 0x80112233;
    const std::uint32_t b = 0x80445566;
    {
        auto image = RenImageBuffer::create(2, 1, 24);
        image->setPixel(0, 0, a);
        image->setPixel(1, 0, a);
        ASSERT_TRUE(image->write("two.tga"));
        const Bytes bytes = fileBytes("two.tga");
        // The header and one run packet: a count byte and a single 24-bit pixel.
        ASSERT_EQ(bytes.size(), 18u + 4u);
        // Type 10 is run-length encoded true colour.
        EXPECT_EQ(bytes[2], 10);
        EXPECT_EQ(bytes[16], 24);
        EXPECT_EQ(bytes[17], 0);
        // 0x81 is a run of 2. The alpha of 0x80 is dropped at 24 bits, leaving 33 22 11.
        EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.end()), (Bytes{0x81, 0x33, 0x22, 0x11}));
    }
    {
        auto image = RenImageBuffer::create(3, 1, 32);
        image->setPixel(0, 0, a);
        image->setPixel(1, 0, a);
        image->setPixel(2, 0, b);
        ASSERT_TRUE(image->write("three.tga"));
        const Bytes bytes = fileBytes("three.tga");
        // Eight alpha bits, recorded only for 32-bit images.
        EXPECT_EQ(bytes[17], 8);
        // The single last pixel is written as a run of one, 0x80, and not as a raw packet.
        EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.end()),
                  (Bytes{0x81, 0x33, 0x22, 0x11, 0x80, 0x80, 0x66, 0x55, 0x44, 0x80}));
    }
    {
        auto image = RenImageBuffer::create(200, 1, 24);
        for (std::uint32_t x = 0; x < 200; ++x)
            image->setPixel(x, 0, a);
        ASSERT_TRUE(image->write("long.tga"));
        const Bytes bytes = fileBytes("long.tga");
        // A packet holds at most 128 pixels, so 200 equal ones need two packets of four bytes.
        ASSERT_EQ(bytes.size(), 18u + 8u);
        EXPECT_EQ(bytes[18], 0xFF);
        // The first run takes 128 pixels, count byte 0xFF; the other 72 are stored as 71.
        EXPECT_EQ(bytes[22], 0x80 | 71);
    }
}

// The rows are turned over on writing and again on reading, so each pixel comes back at its own
// place.
TEST(RenImageBuffer, WrittenFileReadsBackBottomRowFirst)
{
    auto image = RenImageBuffer::create(2, 2, 32);
    image->setPixel(0, 0, 0xFF0000FF);
    image->setPixel(1, 0, 0x80FF0000);
    image->setPixel(0, 1, 0xFF00FF00);
    image->setPixel(1, 1, 0x00000000);
    ASSERT_TRUE(image->write("round.tga"));

    const Bytes bytes = fileBytes("round.tga");
    // The file starts with the buffer's last row.
    EXPECT_EQ(bytes[18], 0x80);
    // Blue 0 and then green 0xFF: this is the green pixel from (0, 1), in a run of one.
    EXPECT_EQ(bytes[19], 0x00);
    EXPECT_EQ(bytes[20], 0xFF);

    RenImageBuffer read;
    // Written in small letters and opened in capitals: the file lookup must not depend on case.
    ASSERT_TRUE(read.readFile("ROUND.TGA"));
    EXPECT_EQ(read.width(), 2u);
    EXPECT_EQ(read.bitsPerPixel(), 32u);
    // Pixels read hold red in the low byte.
    EXPECT_EQ(read.pixel(0, 0), 0xFFFF0000u);
    // Written as 0x80FF0000: red moves to the low byte and alpha stays. The green pixel below
    // looks the same in either order.
    EXPECT_EQ(read.pixel(1, 0), 0x800000FFu);
    EXPECT_EQ(read.pixel(0, 1), 0xFF00FF00u);
    EXPECT_TRUE(read.hasTransparency());
    // The alpha of 0x80 at (1, 0) is neither 0 nor 255.
    EXPECT_TRUE(read.hasPartialAlpha());
}

// A 16-bit buffer can be created but not written. The refusal must not leave an empty or partial
// file behind, and a missing folder is a failure and is not created.
TEST(RenImageBuffer, WriteFailureLeavesNoFile)
{
    auto image = RenImageBuffer::create(1, 1, 16);
    EXPECT_FALSE(image->write("sixteen.tga"));
    EXPECT_FALSE(std::filesystem::exists("sixteen.tga"));
    auto good = RenImageBuffer::create(1, 1, 24);
    EXPECT_FALSE(good->write("no/such/folder/x.tga"));
}

TEST(RenImageBuffer, ParsesGreyAndColourMapped)
{
    // Type 11 is run-length encoded grey; 0x82 repeats the value 0x40 three times. Grey is spread
    // over all three colours with full alpha.
    const Bytes grey = concat(tgaHeader(0, 11, 3, 1, 8, 0x20), {0x82, 0x40});
    RenImageBuffer image;
    ASSERT_TRUE(image.parse(grey.data(), grey.size()));
    EXPECT_EQ(image.pixel(2, 0), 0xFF404040u);

    // Two 24-bit entries (blue, green, red), pixels are indices.
    const Bytes mapped = concat(tgaHeader(1, 1, 2, 1, 8, 0x20, 2, 24), {1, 2, 3, 4, 5, 6, 1, 0});
    // The same buffer is parsed into again, so the result must replace the grey image completely.
    ASSERT_TRUE(image.parse(mapped.data(), mapped.size()));
    EXPECT_TRUE(image.hasPalette());
    EXPECT_EQ(image.paletteCount(), 2u);
    // The palette is held as red, green, blue, alpha, turned round from the file's order, with
    // alpha filled in as 255.
    EXPECT_EQ(image.palette(), (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
    // For a mapped image pixel() gives the index, not the colour.
    EXPECT_EQ(image.pixel(0, 0), 1u);
    EXPECT_EQ(image.pixel(1, 0), 0u);

    // A first index of 1: the entries not in the file stay opaque black, nothing is read past the map.
    const Bytes shifted = concat(tgaHeader(1, 1, 1, 1, 8, 0x20, 2, 24, 1), {1, 2, 3, 4, 5, 6, 0});
    ASSERT_TRUE(image.parse(shifted.data(), shifted.size()));
    // Entry 0 takes the map's second colour (4, 5, 6), and entry 1 finds no colour left.
    EXPECT_EQ(image.palette(), (Bytes{6, 5, 4, 255, 0, 0, 0, 255}));
}

// Each case breaks one rule, and the sizes claimed by the header must be checked against the bytes
// present before anything is read or allocated.
TEST(RenImageBuffer, RefusesDamagedOrOversizedInput)
{
    const Bytes pixel = {1, 2, 3};
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    Bytes identOutside = tgaHeader(0, 2, 1, 1, 24);
    // Claims 200 bytes of identification after the header, where the data already ends.
    identOutside[0] = 200;
    // The raw image needs 6 bytes and has 3; the palette needs 900 and has 3. The huge image would
    // take about 17 GB for five bytes of packets. Count byte 0x82 means 3 pixels where 2 fit, 0x01
    // promises two raw pixels and brings one, and 0x80 fills one pixel of four.
    const Case cases[] = {
        {"short header", Bytes(17, 0)},
        {"16-bit colour map", concat(tgaHeader(1, 1, 1, 1, 8, 0, 1, 16), {0, 0, 0})},
        {"16-bit true colour", concat(tgaHeader(0, 2, 1, 1, 16), {0, 0})},
        {"identification beyond the data", identOutside},
        {"raw pixels missing", concat(tgaHeader(0, 2, 2, 1, 24), pixel)},
        {"palette beyond the data", concat(tgaHeader(1, 1, 1, 1, 8, 0, 300, 24), {0, 0, 0})},
        {"huge image in few bytes", concat(tgaHeader(0, 10, 65535, 65535, 32), {0xFF, 1, 2, 3, 4})},
        {"packet past the last pixel", concat(tgaHeader(0, 10, 2, 1, 24), {0x82, 1, 2, 3})},
        {"packet cut short", concat(tgaHeader(0, 10, 2, 1, 24), {0x01, 1, 2, 3})},
        {"packets end early", concat(tgaHeader(0, 10, 4, 1, 24), {0x80, 1, 2, 3})},
    };
    for (const Case& c : cases)
    {
        RenImageBuffer image;
        EXPECT_FALSE(image.parse(c.bytes.data(), c.bytes.size())) << c.what;
        // A refused image leaves no size behind that a caller could take for usable pixels.
        EXPECT_EQ(image.width(), 0u) << c.what;
    }
    // A packet running on into the next row is taken.
    const Bytes across = concat(tgaHeader(0, 10, 2, 2, 24), {0x82, 1, 2, 3, 0x00, 4, 5, 6});
    RenImageBuffer image;
    ASSERT_TRUE(image.parse(across.data(), across.size()));
    // Bottom-up: the file's second row is the buffer's first.
    EXPECT_EQ(image.pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF040506u);
    EXPECT_EQ(image.pixel(0, 1), 0xFF010203u);
    EXPECT_EQ(image.pixel(1, 1), 0xFF010203u);
}

TEST(RenImageFileInfo, ProbesHeaders)
{
    // A 32-bit bitmap with the 40-byte header, named in capitals.
    Bytes bmp = {'B', 'M'};
    // A 14-byte file header and 44 bytes for the information header, whose size field at offset 14
    // selects the layout.
    bmp.resize(14 + 44, 0);
    bmp[14] = 40;
    bmp[18] = 7;
    bmp[22] = 0xFB; // height -5: stored top-down
    bmp[23] = 0xFF;
    bmp[24] = 0xFF;
    bmp[25] = 0xFF;
    bmp[28] = 32;
    writeBytes("picture.BMP", bmp);
    const RenImageFileInfo info("picture.BMP");
    ASSERT_TRUE(info.isValid());
    EXPECT_EQ(info.width(), 7u);
    EXPECT_EQ(info.height(), 5u);
    // The 32-bit bitmap is reported with 24 bits.
    EXPECT_EQ(info.bitsPerPixel(), 24u);
    EXPECT_FALSE(info.hasPalette());

    Bytes core = bmp;
    // The 12-byte header has 16-bit fields: width at 18, height at 20 and bits at 24. Both bytes
    // of each are set, because the copied bitmap still has 0xFF at 25.
    core[14] = 12;
    core[18] = 9;
    core[19] = 0;
    core[20] = 3;
    core[21] = 0;
    core[24] = 4;
    core[25] = 0;
    writeBytes("core.bmp", core);
    const RenImageFileInfo coreInfo("core.bmp");
    ASSERT_TRUE(coreInfo.isValid());
    EXPECT_EQ(coreInfo.width(), 9u);
    EXPECT_EQ(coreInfo.height(), 3u);
    EXPECT_EQ(coreInfo.bitsPerPixel(), 4u);
    EXPECT_TRUE(coreInfo.hasPalette());
    // 4 bits per pixel allow 2 to the power of 4 = 16 colours.
    EXPECT_EQ(coreInfo.paletteSize(), 16u);

    // Colour maps with 16-bit entries are refused here as in the parser, so the probe does not
    // accept what cannot be loaded.
    writeBytes("mapped16.tga", tgaHeader(1, 1, 4, 4, 8, 0, 16, 16));
    EXPECT_FALSE(RenImageFileInfo("mapped16.tga").isValid());
    // Valid bitmap bytes under another extension are refused: the extension decides, not the
    // content.
    writeBytes("picture.png", bmp);
    EXPECT_FALSE(RenImageFileInfo("picture.png").isValid());
    EXPECT_FALSE(RenImageFileInfo("absent.tga").isValid());
    // 40 bytes end inside the information header, which would reach to 54.
    writeBytes("short.bmp", Bytes(bmp.begin(), bmp.begin() + 40));
    EXPECT_FALSE(RenImageFileInfo("short.bmp").isValid());
}

TEST(RenImageFileInfo, DemoTextures)
{
    const std::string dir = (testsupport::demoDir() / "models" / "textures").string();
    const RenImageFileInfo stone(dir + "/Stone_A.TGA");
    ASSERT_TRUE(stone.isValid());
    EXPECT_EQ(stone.width(), 64u);
    EXPECT_EQ(stone.bitsPerPixel(), 32u);
    const RenImageFileInfo grass(dir + "/grass.bmp");
    ASSERT_TRUE(grass.isValid());
    EXPECT_EQ(grass.height(), 64u);
    EXPECT_EQ(grass.bitsPerPixel(), 24u);

    RenImageBuffer image;
    ASSERT_TRUE(image.readFile(dir + "/stone_t.tga"));
    // Opaque magenta, which reads the same with red and blue exchanged.
    EXPECT_EQ(image.pixel(8, 0), 0xFFFF00FFu);
    EXPECT_FALSE(image.hasTransparency());
    // Reading into the same buffer must also renew the transparency answers of the image before
    // it.
    ASSERT_TRUE(image.readFile(dir + "/stone_a1.tga"));
    EXPECT_TRUE(image.hasTransparency());
    EXPECT_FALSE(image.hasPartialAlpha());
}
