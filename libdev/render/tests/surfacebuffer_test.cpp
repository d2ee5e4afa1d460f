// Surface buffers: locks, the copy onto the back buffer, enlargement and blits into mutable
// textures, headless, read back through the graphics layer.

#include "mutabletexturefixture.hpp"
#include "readback.hpp"

#include "render/surfacebuffer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// Writes known pixels into surface buffers through a lock, sends them to the back buffer, a larger
// buffer or a mutable texture, and compares what arrives pixel by pixel. The fill helper stores a
// function of the position, and the pixels helper returns a buffer as one packed array, so a test
// can work out the source of a result from its value. Refusals are tested beside the copies, in
// places with a check that the target kept its contents. The 16-bit format setting belongs to the
// shared texture manager, so tests set it before they make the textures that depend on it.
class RenSurfaceBufferTest : public RenMutableTextureFixture
{
protected:
    // Fills the buffer with pixel(x, y).
    template <class Pixel, class F>
    static void fill(const RenSurfaceBuffer& buffer, F pixel)
    {
        // The lock lasts until the function returns, so the image is released before the caller
        // copies from the buffer.
        RenSurfaceBuffer::Lock lock(buffer);
        ASSERT_TRUE(lock.isLocked());
        for (std::uint32_t y = 0; y < buffer.height(); ++y)
        {
            // The pitch counts bytes and can exceed width times pixel size, so the row is found on
            // a byte pointer and only then cast to the pixel type.
            auto* pRow = reinterpret_cast<Pixel*>(static_cast<std::uint8_t*>(lock.bits()) + std::size_t(y) * lock.pitch());
            for (std::uint32_t x = 0; x < buffer.width(); ++x)
                pRow[x] = Pixel(pixel(x, y));
        }
    }
    template <class Pixel>
    static std::vector<Pixel> pixels(const RenSurfaceBuffer& buffer)
    {
        RenSurfaceBuffer::Lock lock(buffer);
        std::vector<Pixel> result;
        for (std::uint32_t y = 0; y < buffer.height(); ++y)
        {
            const auto* pRow =
                reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(lock.bits()) + std::size_t(y) * lock.pitch());
            // Only the visible width of each row is appended, without pitch padding, so callers
            // index the result as y * width + x.
            result.insert(result.end(), pRow, pRow + buffer.width());
        }
        return result;
    }
};

std::uint32_t pattern(std::uint32_t x, std::uint32_t y)
{
    // Red follows x, green follows y and blue their sum: (49, 40) gives 147, 200 and 89, or
    // 0xFF93C859. Within 64 by 48 no channel wraps, so each pixel there is unique and a shifted or
    // swapped copy shows up.
    return 0xFF000000u | (x * 3 % 256) << 16 | (y * 5 % 256) << 8 | ((x + y) % 256);
}
} // namespace

TEST_F(RenSurfaceBufferTest, CopyToBackBufferClipsAndRefusesWhatIsOff)
{
    // The headless back buffer holds 32-bit pixels.
    const RenSurfaceBuffer large(80, 60, RenSurfaceBuffer::X8R8G8B8);
    EXPECT_FALSE(large.is16Bit());
    // At 80 by 60 the buffer is larger than the 64 by 48 compared below, so this copy has to be
    // cut at the right and the bottom.
    fill<std::uint32_t>(large, pattern);
    ASSERT_TRUE(large.copyToBackBuffer(0, 0));
    rentest::Frame back = rentest::readBack();
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(back.at(x, y) & 0xFFFFFF, pattern(x, y) & 0xFFFFFF) << x << "," << y;

    const RenSurfaceBuffer small(20, 10, RenSurfaceBuffer::X8R8G8B8);
    fill<std::uint32_t>(small, [](std::uint32_t, std::uint32_t) { return 0xFF102030u; });
    // From (50, 40) a 20 by 10 image would reach (69, 49), so only 14 by 8 pixels of it land. The
    // checks take both ends of that area, then the neighbours to the left and above, which must
    // still show the first copy.
    ASSERT_TRUE(small.copyToBackBuffer(50, 40));
    back = rentest::readBack();
    EXPECT_EQ(back.at(50, 40) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(back.at(63, 47) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(back.at(49, 40) & 0xFFFFFF, pattern(49, 40) & 0xFFFFFF);
    EXPECT_EQ(back.at(50, 39) & 0xFFFFFF, pattern(50, 39) & 0xFFFFFF);

    // The first position past the right or bottom edge is refused, not treated as an empty copy. A
    // negative position is refused as well, though 19 of the 20 columns would still be visible.
    EXPECT_FALSE(small.copyToBackBuffer(64, 0));
    EXPECT_FALSE(small.copyToBackBuffer(0, 48));
    EXPECT_FALSE(small.copyToBackBuffer(-1, 0));
    const RenSurfaceBuffer other(8, 8, RenSurfaceBuffer::R5G6B5);
    EXPECT_TRUE(other.is16Bit());
    EXPECT_FALSE(other.copyToBackBuffer(0, 0)) << "another format than the back buffer's";
}

TEST_F(RenSurfaceBufferTest, EnlargementReplicatesPixelsAndRowsByItsIntervals)
{
    // 512 to 800 across: every 2nd pixel twice, every 16th once more; 4 to 6 down: rows 2 and 4 twice.
    const RenSurfaceBuffer source(512, 4, RenSurfaceBuffer::A8R8G8B8);
    // Each pixel names its source: the row in the upper 16 bits, the column in the lower. Columns
    // run to 511, so the two never overlap.
    fill<std::uint32_t>(source, [](std::uint32_t x, std::uint32_t y) { return y << 16 | x; });
    RenSurfaceBuffer target(800, 6, RenSurfaceBuffer::A8R8G8B8);
    ASSERT_TRUE(source.enlargeInto(target));
    const std::vector<std::uint32_t> out = pixels<std::uint32_t>(target);
    std::vector<std::uint32_t> row;
    // The comparisons add as 0 or 1: pixel 1 appears once, pixel 2 twice and pixel 16 three times.
    // That makes 512 + 256 + 32 = 800. k counts from 1, while the stored column counts from 0.
    for (std::uint32_t k = 1; k <= 512; ++k)
        row.insert(row.end(), 1 + (k % 2 == 0) + (k % 16 == 0), k - 1);
    ASSERT_EQ(row.size(), 800u);
    const std::uint32_t sourceRow[6] = {0, 1, 1, 2, 3, 3};
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 800; ++x)
            ASSERT_EQ(out[y * 800 + x], sourceRow[y] << 16 | row[x]) << x << "," << y;
}

TEST_F(RenSurfaceBufferTest, EnlargementWhoseIntervalsDoNotFitFillsExactlyTheDestination)
{
    // 240 to 340 (the first interval rounds down to 2, giving 360), and 10 to 50 (it rounds to 0):
    // every destination pixel is written once, in source order, every source pixel shown.
    struct Case
    {
        std::uint32_t sw, sh, dw, dh;
    };
    // The last case doubles both directions exactly, as a control beside the two whose intervals
    // miss the destination size.
    for (const Case c : {Case{240, 3, 340, 5}, Case{10, 2, 50, 9}, Case{100, 50, 200, 100}})
    {
        const RenSurfaceBuffer source(c.sw, c.sh, RenSurfaceBuffer::R5G6B5);
        // The value is the pixel's running number, at most 4999 in these cases. It therefore never
        // equals the 0xFFFF that marks a destination pixel as unwritten.
        fill<std::uint16_t>(source, [&](std::uint32_t x, std::uint32_t y) { return y * c.sw + x; });
        RenSurfaceBuffer target(c.dw, c.dh, RenSurfaceBuffer::R5G6B5);
        fill<std::uint16_t>(target, [](std::uint32_t, std::uint32_t) { return 0xFFFF; });
        ASSERT_TRUE(source.enlargeInto(target));
        const std::vector<std::uint16_t> out = pixels<std::uint16_t>(target);
        std::uint32_t lastX = 0;
        std::uint32_t lastY = 0;
        for (std::uint32_t y = 0; y < c.dh; ++y)
            for (std::uint32_t x = 0; x < c.dw; ++x)
            {
                const std::uint16_t v = out[y * c.dw + x];
                ASSERT_NE(v, 0xFFFF) << c.sw << "->" << c.dw << " at " << x << "," << y;
                // Undoes the numbering: with a source 240 wide, 245 is column 5 of row 1.
                const std::uint32_t fromX = v % c.sw;
                const std::uint32_t fromY = v / c.sw;
                if (x == 0)
                {
                    EXPECT_EQ(fromX, 0u);
                    if (y > 0)
                    {
                        // A row may repeat the previous source row or move on by one. With the
                        // check of the last row after the loops, this rules out a skipped or
                        // reordered row.
                        EXPECT_TRUE(fromY == lastY || fromY == lastY + 1) << c.sh << "->" << c.dh << " at row " << y;
                    }
                    lastY = fromY;
                }
                else
                {
                    EXPECT_TRUE(fromX == lastX || fromX == lastX + 1) << c.sw << "->" << c.dw << " at " << x;
                }
                if (x == c.dw - 1)
                {
                    // Starting at column 0, moving by 0 or 1 and ending at the last column means
                    // that every source column was shown.
                    EXPECT_EQ(fromX, c.sw - 1) << c.sw << "->" << c.dw;
                }
                lastX = fromX;
            }
        EXPECT_EQ(lastY, c.sh - 1);
    }
}

TEST_F(RenSurfaceBufferTest, EnlargementRefusesSizesAndFormatsThatDoNotFit)
{
    const RenSurfaceBuffer source(8, 8, RenSurfaceBuffer::R5G6B5);
    fill<std::uint16_t>(source, [](std::uint32_t, std::uint32_t) { return 0x1234; });
    RenSurfaceBuffer same(8, 8, RenSurfaceBuffer::R5G6B5);
    RenSurfaceBuffer wider(16, 8, RenSurfaceBuffer::R5G6B5);
    RenSurfaceBuffer otherFormat(16, 16, RenSurfaceBuffer::A1R5G5B5);
    // One target has the source's size, one grows only across, and one grows both ways but holds
    // another 16-bit format. The source is filled with a non-zero value, so even a partial copy
    // before the refusal would show in the zeroed target.
    for (RenSurfaceBuffer* pTarget : {&same, &wider, &otherFormat})
    {
        fill<std::uint16_t>(*pTarget, [](std::uint32_t, std::uint32_t) { return 0; });
        EXPECT_FALSE(source.enlargeInto(*pTarget)) << *pTarget;
        for (const std::uint16_t v : pixels<std::uint16_t>(*pTarget))
            ASSERT_EQ(v, 0) << *pTarget;
    }
}

TEST_F(RenSurfaceBufferTest, SixteenBitPixelsBecomeOpaqueThirtyTwoBitTexels)
{
    // Must come before the textures are made: with 16-bit formats off they get 32-bit texels,
    // which the assertion in the loop confirms.
    RenTexManager::instance().setUse16BitFormats(false);
    struct Case
    {
        RenSurfaceBuffer::Format format;
        std::uint16_t pixel;
        std::uint32_t texel;
    };
    // Channels are shifted up without filling the low bits, so full 5-bit red becomes 0xF8 and
    // full 6-bit green 0xFC, not 0xFF. The A1R5G5B5 rows show that the alpha bit is ignored:
    // 0x7FFF has it clear and still becomes opaque.
    const Case cases[] = {
        {RenSurfaceBuffer::R5G6B5, 0xF800, 0xFFF80000}, {RenSurfaceBuffer::R5G6B5, 0x07E0, 0xFF00FC00},
        {RenSurfaceBuffer::R5G6B5, 0x001F, 0xFF0000F8}, {RenSurfaceBuffer::A1R5G5B5, 0x7FFF, 0xFFF8F8F8},
        {RenSurfaceBuffer::A1R5G5B5, 0x8000, 0xFF000000},
    };
    for (const Case& c : cases)
    {
        const RenSurfaceBuffer buffer(4, 4, c.format);
        fill<std::uint16_t>(buffer, [&](std::uint32_t, std::uint32_t) { return c.pixel; });
        RenMutableTexture texture(4, 4, false);
        ASSERT_TRUE(texture.is32Bit());
        ASSERT_TRUE(buffer.blit(texture, 0, 0, 0, 0));
        EXPECT_EQ(texels(texture)[5], c.texel) << std::hex << c.pixel;
    }
}

TEST_F(RenSurfaceBufferTest, BlitCopiesWhatFitsAndLeavesTheRest)
{
    // 16 by 16 image into an 8 by 8 texture at (3, 2) from (1, 1): 5 by 6 texels written.
    RenTexManager::instance().setUse16BitFormats(false);
    const RenSurfaceBuffer buffer(16, 16, RenSurfaceBuffer::R5G6B5);
    fill<std::uint16_t>(buffer, [](std::uint32_t x, std::uint32_t y) { return y * 16 + x; });
    RenMutableTexture texture(8, 8, false);
    ASSERT_TRUE(buffer.blit(texture, 3, 2, 1, 1));
    const std::vector<std::uint32_t> out = texels(texture);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
        {
            std::uint32_t expected = 0;
            if (x >= 3 && y >= 2)
            {
                // Moves the texel back to its image position: texel (3, 2) comes from pixel (1,
                // 1), value 17, and becomes 0xFF000088. Texel (7, 7) comes from (5, 6), value 101,
                // and becomes 0xFF000C28.
                const std::uint32_t p = (y - 2 + 1) * 16 + (x - 3 + 1);
                expected = 0xFF000000u | (p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x1F) << 3;
            }
            ASSERT_EQ(out[y * 8 + x], expected) << x << "," << y;
        }

    // Positions beyond the image or the texture copy nothing.
    RenMutableTexture untouched(8, 8, false);
    // Column 17 lies outside the 16-wide image, and row 9 below the 8-high texture. Having nothing
    // to copy still counts as success, unlike an off-screen copy to the back buffer.
    EXPECT_TRUE(buffer.blit(untouched, 0, 0, 17, 0));
    EXPECT_TRUE(buffer.blit(untouched, 0, 9, 0, 0));
    for (const std::uint32_t v : texels(untouched))
        ASSERT_EQ(v, 0u);

    // Same-size pixels are copied unchanged into the texture itself; pixels of another size are not.
    RenTexManager::instance().setUse16BitFormats(true);
    RenMutableTexture texture16(8, 8, false);
    ASSERT_FALSE(texture16.is32Bit());
    ASSERT_TRUE(buffer.blit(texture16, 0, 0, 8, 8));
    // Texel (2, 1) comes from pixel (10, 9), since the blit starts at (8, 8), and keeps its raw
    // value 154.
    EXPECT_EQ(texels(texture16)[1 * 8 + 2], (9u * 16 + 10u));
    const RenSurfaceBuffer wide(4, 4, RenSurfaceBuffer::X8R8G8B8);
    fill<std::uint32_t>(wide, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; });
    // The call reports success although nothing is copied; the first texel still holds 136 from
    // the blit before, not white.
    EXPECT_TRUE(wide.blit(texture16, 0, 0, 0, 0));
    EXPECT_EQ(texels(texture16)[0], 8u * 16 + 8u);
    RenTexManager::instance().setUse16BitFormats(false);
    RenMutableTexture texture32(4, 4, false);
    // Placed at (1, 1), only 3 by 3 of the image fits: texel 0 stays clear and texel 5, which is
    // (1, 1), is the first one written.
    ASSERT_TRUE(wide.blit(texture32, 1, 1, 0, 0));
    EXPECT_EQ(texels(texture32)[0], 0u);
    EXPECT_EQ(texels(texture32)[5], 0xFFFFFFFFu);
}

TEST_F(RenSurfaceBufferTest, ABufferWithoutImageRefusesEverything)
{
    // Armed just before the constructor, so the single failure falls on this buffer's image. The
    // object still exists, and each later call has to cope with the missing image.
    gfx::Faults::instance().failResourceCreations(1);
    const RenSurfaceBuffer broken(16, 16, RenSurfaceBuffer::R5G6B5);
    const RenSurfaceBuffer::Lock lock(broken);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.bits(), nullptr);
    EXPECT_FALSE(broken.copyToBackBuffer(0, 0));
    // Larger both ways and of the same format, so size and format give no reason to refuse.
    RenSurfaceBuffer target(32, 32, RenSurfaceBuffer::R5G6B5);
    EXPECT_FALSE(broken.enlargeInto(target));
    RenMutableTexture texture(8, 8, false);
    EXPECT_FALSE(broken.blit(texture, 0, 0, 0, 0));
}
