// Mutable textures: the pixel copy reaches the texture's first level in the texture's format.

#include "render/device.hpp"
#include "render/mutabletexture.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"

#include "platform/gfx/faults.hpp"
#include "platform/gfx/texture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace gfx = platform::gfx;

namespace
{
class RenMutableTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gfx::Faults::instance().reset();
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        saved16Bit_ = RenTexManager::instance().use16BitFormats();
    }
    void TearDown() override
    {
        RenTexManager::instance().setUse16BitFormats(saved16Bit_);
        gfx::Faults::instance().reset();
        pDevice_.reset();
    }

    // Texel (x, y) of the first level as it lies in memory, 16 or 32 bits.
    static std::uint32_t texel(const RenMutableTexture& texture, std::uint32_t x, std::uint32_t y)
    {
        gfx::Texture* pTexture = texture.texture().body().texture();
        gfx::LockedRect locked;
        EXPECT_EQ(pTexture->lockRect(0, &locked, nullptr, gfx::lock::readOnly), gfx::ok);
        const auto* pRow = static_cast<const std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch;
        std::uint32_t value = 0;
        if (texture.is32Bit())
            std::memcpy(&value, pRow + x * 4, 4);
        else
        {
            std::uint16_t v16 = 0;
            std::memcpy(&v16, pRow + x * 2, 2);
            value = v16;
        }
        pTexture->unlockRect(0);
        return value;
    }

    std::unique_ptr<RenDevice> pDevice_;
    bool saved16Bit_ = false;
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
    const Case cases[] = {
        {true, true, gfx::Format::a4r4g4b4, 0x8F84},
        {true, false, gfx::Format::r5g6b5, 0xFC08},
        {false, false, gfx::Format::x8r8g8b8, 0x80FF8040},
        {false, true, gfx::Format::a8r8g8b8, 0x80FF8040},
    };
    for (const Case& c : cases)
    {
        RenTexManager::instance().setUse16BitFormats(c.use16Bit);
        RenMutableTexture texture(8, 4, c.alpha);
        ASSERT_EQ(texture.texture().body().format().format(), c.format) << texture.texture().body();
        EXPECT_EQ(texture.width(), 8u);
        EXPECT_EQ(texture.is32Bit(), !c.use16Bit);
        {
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
