// The screen overlay: a surface buffer cut into power-of-two tiles and drawn stretched over the
// window, headless, read back against the image scaled.

#include "readback.hpp"

#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/impl/screenoverlayimpl.hpp"
#include "render/screenoverlay.hpp"
#include "render/surfacebuffer.hpp"
#include "render/viewportstate.hpp"

#include "platform/gfx/faults.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// Blocks of 32 by 32 pixels in eight colours whose channels are 0 or full, so that they are
// exact in every pixel format.
std::uint32_t blockColour(std::uint32_t x, std::uint32_t y)
{
    // One block to the right adds 1 and one block down adds 3, so blocks sharing an edge differ in
    // colour. Pixel (40, 70) lies in column 1 of row 2: 1 + 6 = 7 sets all three bits and gives
    // white.
    const std::uint32_t index = (x / 32 + (y / 32) * 3) % 8;
    return (index & 1 ? 0xFF0000u : 0) | (index & 2 ? 0x00FF00u : 0) | (index & 4 ? 0x0000FFu : 0);
}

void fillBlocks(const RenSurfaceBuffer& buffer)
{
    // A failed ASSERT returns from this function only, which is why it must return void; the
    // calling test goes on.
    RenSurfaceBuffer::Lock lock(buffer);
    ASSERT_TRUE(lock.isLocked());
    for (std::uint32_t y = 0; y < buffer.height(); ++y)
    {
        // The pitch counts bytes and may exceed the pixels of a row, so rows are stepped on a byte
        // pointer before the cast to the pixel type.
        auto* pRow = static_cast<std::uint8_t*>(lock.bits()) + std::size_t(y) * lock.pitch();
        for (std::uint32_t x = 0; x < buffer.width(); ++x)
        {
            const std::uint32_t c = blockColour(x, y);
            // The shifts keep the top 5, 6 and 5 bits of red, green and blue: 0xFF0000 >> 8 &
            // 0xF800 is 0xF800.
            if (buffer.is16Bit())
                reinterpret_cast<std::uint16_t*>(pRow)[x] =
                    std::uint16_t((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
            else
                reinterpret_cast<std::uint32_t*>(pRow)[x] = 0xFF000000u | c;
        }
    }
}

// The source pixels a screen coordinate samples lie in one block (bilinear filtering takes the
// two texels around it, with the texel centres half a texel off the pixel centres).
bool insideOneBlock(float source)
{
    // Source 31.25 takes texels 30 and 31, both in block 0; 31.875 takes 31 and 32, a blend of two
    // blocks. Source 0 takes -1 and 0, and since -1 / 32 is 0 in C++, the test for a negative is
    // what rejects it.
    const auto first = static_cast<std::int64_t>(std::floor(source - 0.5f));
    const auto last = static_cast<std::int64_t>(std::floor(source + 0.5f));
    return first >= 0 && first / 32 == last / 32;
}
} // namespace

TEST(RenScreenOverlayPieces, PowersOfTwoOfAtMost256)
{
    struct Case
    {
        std::uint32_t length;
        std::vector<std::uint32_t> pieces;
    };
    // 640 takes two full pieces and leaves exactly 128; 100 is rounded up to 128. A remainder of 1
    // becomes 2, the smallest piece, and length 0 yields no piece at all.
    const Case cases[] = {{640, {256, 256, 128}}, {480, {256, 256}}, {100, {128}}, {1, {2}},
                          {256, {256}},           {257, {256, 2}},   {0, {}}};
    for (const Case& c : cases)
    {
        const ctl_vector<std::uint32_t> pieces = RenScreenOverlayImpl::pieces(c.length);
        EXPECT_EQ(std::vector<std::uint32_t>(pieces.begin(), pieces.end()), c.pieces) << c.length;
    }
}

TEST(RenScreenOverlay, ImageDrawnFromSixTilesMatchesItScaled)
{
    gfx::Faults::instance().reset();
    // 1024 / 640 and 768 / 480 are both 1.6, so one factor serves both axes below.
    RenDevice device(nullptr, true, 1024, 768);
    for (const RenSurfaceBuffer::Format format : {RenSurfaceBuffer::X8R8G8B8, RenSurfaceBuffer::R5G6B5})
    {
        const RenSurfaceBuffer buffer(640, 480, format);
        fillBlocks(buffer);
        RenScreenOverlay overlay(buffer);

        // Columns of 256, 256 and 128, rows of 256 and 256 (the last covering 224 rows).
        const ctl_pvector<RenScreenOverlayTile>& tiles = overlay.impl().tiles();
        // Tiles run row by row, so index 2 ends the first row and index 5 the second. The ASSERT
        // guards those two accesses.
        ASSERT_EQ(tiles.size(), 6u) << overlay;
        const RenScreenOverlayTile& narrow = *tiles[2];
        EXPECT_EQ(narrow.x(), 512u);
        // The texture is twice as wide as the 128 columns the tile shows, so tu ends at 128 / 256
        // = 0.5.
        EXPECT_EQ(narrow.texture().width(), 256u);
        EXPECT_EQ(narrow.texture().is32Bit(), !buffer.is16Bit());
        EXPECT_FLOAT_EQ(narrow.vertices()[3].tu, 0.5f);
        EXPECT_FLOAT_EQ(narrow.vertices()[3].tv, 1.0f);
        EXPECT_FLOAT_EQ(narrow.vertices()[3].x, 1024.0f);
        const RenScreenOverlayTile& corner = *tiles[5];
        EXPECT_EQ(corner.y(), 256u);
        EXPECT_FLOAT_EQ(corner.vertices()[0].y, 256 * 1.6f);
        EXPECT_FLOAT_EQ(corner.vertices()[3].y, 768.0f) << "the part the buffer covers ends at the window's edge";
        EXPECT_FLOAT_EQ(corner.vertices()[3].tv, 224.0f / 256.0f);

        RenViewportState state;
        RenPerspectiveCamera camera;
        // Grey is none of the block colours, so a pixel left undrawn cannot pass for a drawn one.
        device.setBackgroundColour(RenColour(0.5f, 0.5f, 0.5f));
        ASSERT_TRUE(device.startFrame());
        device.startViewport(state, camera);
        overlay.render();
        device.endViewport(state, camera);
        const rentest::Frame frame = rentest::readBack();
        device.endFrame();

        std::size_t compared = 0;
        for (std::uint32_t y = 0; y < 768; ++y)
            for (std::uint32_t x = 0; x < 1024; ++x)
            {
                const float sourceX = float(x) / 1.6f;
                const float sourceY = float(y) / 1.6f;
                if (!insideOneBlock(sourceX) || !insideOneBlock(sourceY))
                    continue;
                const std::uint32_t expected = blockColour(std::uint32_t(sourceX), std::uint32_t(sourceY));
                ASSERT_TRUE(rentest::near(frame.at(x, y), int(expected >> 16), int(expected >> 8 & 0xFF),
                                          int(expected & 0xFF)))
                    << std::hex << frame.at(x, y) << " for " << expected << std::dec << " at " << x << "," << y
                    << " format " << int(format);
                ++compared;
            }
        // Pixels near block borders were skipped; this keeps the test from passing because nearly
        // all of them were.
        EXPECT_GT(compared, 1024u * 768u / 2);
        // Nothing of the background shows: the tiles cover the window to its edges.
        EXPECT_FALSE(rentest::near(frame.at(1023, 767), 128, 128, 128));
    }
}

TEST(RenScreenOverlay, ABufferOfTheWindowsSizeIsDrawnTexelForPixel)
{
    gfx::Faults::instance().reset();
    RenDevice device(nullptr, true, 64, 48);
    const RenSurfaceBuffer buffer(64, 48, RenSurfaceBuffer::X8R8G8B8);
    const RenScreenOverlay overlay(buffer);
    const ctl_pvector<RenScreenOverlayTile>& tiles = overlay.impl().tiles();
    ASSERT_EQ(tiles.size(), 1u);
    const auto& v = tiles[0]->vertices();
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[3].x, 64.0f);
    EXPECT_FLOAT_EQ(v[3].y, 48.0f);
    EXPECT_FLOAT_EQ(v[3].tu, 1.0f);
    // The 48 rows sit in a piece of 64, and 48 / 64 = 0.75.
    EXPECT_FLOAT_EQ(v[3].tv, 0.75f);
    // White diffuse and zero specular leave the texel's colour as it is when they are multiplied
    // and added.
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].specular, 0u);
    EXPECT_FLOAT_EQ(v[0].z, 1.0f);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
}
