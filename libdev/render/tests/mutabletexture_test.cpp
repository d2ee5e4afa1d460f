// Mutable textures: the pixel copy reaches the texture's first level in the texture's format.

#include "mutabletexturefixture.hpp"

namespace gfx = platform::gfx;

namespace
{
class RenMutableTextureTest : public RenMutableTextureFixture
{
protected:
    // Texel (x, y) of the first level as it lies in memory, 16 or 32 bits.
    static std::uint32_t texel(const RenMutableTexture& texture, std::uint32_t x, std::uint32_t y)
    {
        // Row-major index into a fresh copy: texels() locks and reads the whole level on each
        // call, so no Lock may still be open. In an 8 wide texture (7, 3) is index 31.
        return texels(texture)[std::size_t(y) * texture.width() + x];
    }
};
} // namespace

TEST_F(RenMutableTextureTest, UnlockConvertsThePixelCopyToTheTextureFormat)
{
    struct Case
    {
        bool use16Bit;
        bool alpha;
        gfx::Format format;
        std::uint32_t stored;
    };
    // The one colour 0x80FF8040 in each format: four bits a channel keep the top nibbles 8, F, 8,
    // 4, and 5-6-5 gives 31, 32 and 8, which pack to 0xFC08. The x8 format keeps the 0x80 byte
    // too.
    const Case cases[] = {
        {true, true, gfx::Format::a4r4g4b4, 0x8F84},
        {true, false, gfx::Format::r5g6b5, 0xFC08},
        {false, false, gfx::Format::x8r8g8b8, 0x80FF8040},
        {false, true, gfx::Format::a8r8g8b8, 0x80FF8040},
    };
    for (const Case& c : cases)
    {
        // Set before the texture is constructed, because the format is checked straight after
        // construction.
        RenTexManager::instance().setUse16BitFormats(c.use16Bit);
        RenMutableTexture texture(8, 4, c.alpha);
        ASSERT_EQ(texture.texture().body().format().format(), c.format) << texture.texture().body();
        EXPECT_EQ(texture.width(), 8u);
        EXPECT_EQ(texture.is32Bit(), !c.use16Bit);
        {
            // The inner scope ends the lock before texel() reads the texture back.
            RenMutableTexture::Lock lock(texture);
            ASSERT_NE(lock.pixels(), nullptr);
            EXPECT_EQ(lock.width(), 8u);
            EXPECT_EQ(lock.height(), 4u);
            lock.pixels()[7 + 3 * 8] = 0x80FF8040;
        }
        EXPECT_EQ(texel(texture, 7, 3), c.stored) << texture.texture().body();
        EXPECT_EQ(texel(texture, 0, 0), 0u) << "the pixel copy starts cleared";
    }
}

TEST_F(RenMutableTextureTest, ATextureThatCannotBeMadeLocksWithoutPixels)
{
    // Armed after SetUp has made the device, so the single failure falls on the texture.
    gfx::Faults::instance().failResourceCreations(1);
    RenMutableTexture texture(16, 16, false);
    EXPECT_TRUE(texture.texture().isNull());
    EXPECT_EQ(texture.width(), 0u);
    EXPECT_EQ(texture.height(), 0u);
    EXPECT_FALSE(texture.is32Bit());
    RenMutableTexture::Lock lock(texture);
    EXPECT_EQ(lock.pixels(), nullptr);
    EXPECT_EQ(lock.width(), 0u);
}
