// How texture files load: formats from the suffix and the registry, mip levels from the
// developer switches, the set gate and pinning. Each test makes its device after its settings.

#include "render/device.hpp"
#include "render/tests/demotextures.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturesetmanager.hpp"

#include "base/usererror.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/registry/registry.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace gfx = platform::gfx;

namespace
{
// Loads small demo images through a real device and checks what comes back: pixel format, mip
// count, raw texels, alpha flags and priority. State is built in layers: SetUp() resets the faults
// and names the product, the test writes its options or switches, and start() creates the device
// and returns the manager that loads the images. The texture handles are locals of the tests, so
// they are gone before TearDown() drops the device.
class RenTextureLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The faults are one process-wide object, so without this a format that one test switched
        // off would still be off in the next.
        gfx::Faults::instance().reset();
        rentest::copyDemoTextures("tex");
        SysRegistry::instance().setCompanyName("Orvane");
        SysRegistry::instance().setProductName("Velmora 2");
    }
    void TearDown() override { pDevice_.reset(); }

    // Writes straight to the platform registry under a fixed key, so the company and product names
    // set in SetUp() play no part in the path.
    void renderSwitch(const char* name, std::uint32_t value)
    {
        platform::registry::setDword(platform::registry::Hive::currentUser,
                                     "Software\\Skarnel Ltd.\\Environment\\Render", name, value);
    }
    // Call it once per test: a second call would construct the new device before the assignment
    // destroyed the old one.
    RenTexManager& start()
    {
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        return rentest::searchTexturesIn("tex");
    }

    std::unique_ptr<RenDevice> pDevice_;
};

struct FormatCase
{
    const char* name;
    gfx::Format format;
    std::uint32_t levels;
};

// Each handle is dropped at the end of its pass, before the next file loads. A null texture ends
// this function and skips the remaining rows, but the calling test carries on.
void expectFormats(RenTexManager& manager, std::initializer_list<FormatCase> cases)
{
    for (const FormatCase& c : cases)
    {
        const RenTexture texture = manager.createTexture(c.name);
        ASSERT_FALSE(texture.isNull()) << c.name;
        EXPECT_EQ(texture.body().texture()->format(), c.format) << c.name;
        EXPECT_EQ(texture.body().levelCount(), c.levels) << c.name;
    }
}
} // namespace

// The suffix picks the layout: a plain name gets no alpha, _a four alpha bits, _a1 and _t one. The
// cursor image keeps 32 bits and a single level even here. An edge of 64 halves through 32, 16, 8,
// 4, 2 and 1, which makes the 7 levels.
TEST_F(RenTextureLoadingTest, SixteenBitFormatsUnlessThirtyTwoBitsAreForced)
{
    // "Force 32-bit Textures" missing: 16-bit formats; the full mip chain of a 64 by 64 image.
    expectFormats(start(), {{"stone.tga", gfx::Format::r5g6b5, 7},
                            {"stone_a.tga", gfx::Format::a4r4g4b4, 7},
                            {"stone_a1.tga", gfx::Format::a1r5g5b5, 7},
                            {"stone_t.tga", gfx::Format::a1r5g5b5, 7},
                            {"cursor_arrow.tga", gfx::Format::a8r8g8b8, 1}});
}

// With mipmaps switched off each image has one level instead of 7. The colour-keyed name stays at
// 16 bits although 32 are forced, because the key needs the one-bit alpha format.
TEST_F(RenTextureLoadingTest, ForcedThirtyTwoBitsKeepTheFilesFormat)
{
    SysRegistry::instance().setIntegerValue("options", "Force 32-bit Textures", 1, SysRegistry::CURRENT_USER);
    renderSwitch("Enable Mipmaps", 0);
    RenTexManager& manager = start();
    EXPECT_FALSE(manager.use16BitFormats());
    expectFormats(manager, {{"stone.tga", gfx::Format::x8r8g8b8, 1},
                            {"stone_a.tga", gfx::Format::a8r8g8b8, 1},
                            {"stone_bt.tga", gfx::Format::a1r5g5b5, 1}});
    // Colour-keyed names have the one-bit format's alpha bit but count as having no alpha.
    const RenTexture keyed = manager.createTexture("stone_bt.tga");
    EXPECT_FALSE(keyed.hasAlpha());
    EXPECT_FALSE(keyed.isTranslucent());
    EXPECT_TRUE(keyed.isBilinear());
}

TEST_F(RenTextureLoadingTest, ColourKeyWithoutAOneBitFormatKeepsTheFilesFormat)
{
    gfx::Faults::instance().setTextureFormatSupport(gfx::Format::a1r5g5b5, false);
    SysRegistry::instance().setIntegerValue("options", "Force 32-bit Textures", 1, SysRegistry::CURRENT_USER);
    const RenTexture keyed = start().createTexture("stone_t.tga");
    ASSERT_FALSE(keyed.isNull());
    // The file's own format (24 bits: no alpha), so keyed texels turn black.
    EXPECT_EQ(keyed.body().texture()->format(), gfx::Format::x8r8g8b8);
    // Texel (8, 0) lies in a magenta square.
    gfx::LockedRect locked;
    ASSERT_EQ(keyed.body().texture()->lockRect(0, &locked, nullptr, gfx::lock::readOnly), gfx::ok);
    std::uint32_t texel = 0;
    // This format takes four bytes a texel, so texel (8, 0) starts at byte 32 of the first row. It
    // is copied out because the pointer is valid only until the unlock.
    std::memcpy(&texel, static_cast<const std::uint8_t*>(locked.bits) + 8 * 4, 4);
    keyed.body().texture()->unlockRect(0);
    // The mask drops the unused top byte. An unkeyed magenta texel would leave 0xFF00FF here.
    EXPECT_EQ(texel & 0xFFFFFFu, 0u);
}

TEST_F(RenTextureLoadingTest, ForcedMipmapColoursPaintEachLevel)
{
    SysRegistry::instance().setIntegerValue("options", "Force 32-bit Textures", 1, SysRegistry::CURRENT_USER);
    renderSwitch("Force Mipmap Colours", 1);
    RenTexManager& manager = start();
    struct Case
    {
        const char* name;
        std::uint32_t level;
        std::uint32_t texel;
        std::uint32_t size;
    };
    // Expected values are raw texels in the texture's own layout. Yellow at level 2 is 0x00FFFF00
    // in 32 bits; in a1r5g5b5 it is alpha 1, red 31, green 31, blue 0, which is 0xFFE0. Red gives
    // 0xFC00 in the same way.
    const Case cases[] = {
        {"stone.tga", 1, 0x000000FF, 4}, {"stone.tga", 2, 0x00FFFF00, 4}, {"stone.tga", 5, 0x00FF0000, 4},
        {"stone_a.tga", 1, 0xFF0000FF, 4}, {"stone_a1.tga", 2, 0xFFE0, 2}, {"stone_a1.tga", 3, 0xFC00, 2},
    };
    for (const Case& c : cases)
    {
        const RenTexture texture = manager.createTexture(c.name);
        gfx::Texture* pTexture = texture.body().texture();
        gfx::SurfaceDesc desc;
        ASSERT_EQ(pTexture->getLevelDesc(c.level, &desc), gfx::ok);
        gfx::LockedRect locked;
        ASSERT_EQ(pTexture->lockRect(c.level, &locked, nullptr, gfx::lock::readOnly), gfx::ok);
        // Rows are stepped by the pitch, which may be larger than width times texel size. For
        // level 1 of stone.tga, 32 by 32, this is 31 * pitch + 31 * 4. Checking both corners shows
        // that the fill reaches the end of the level.
        const auto* pLast =
            static_cast<const std::uint8_t*>(locked.bits) + (desc.height - 1) * locked.pitch + (desc.width - 1) * c.size;
        // Both start at zero because a two-byte texel fills only the lower half of the variable.
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, locked.bits, c.size);
        std::memcpy(&last, pLast, c.size);
        pTexture->unlockRect(c.level);
        EXPECT_EQ(first, c.texel) << c.name << " level " << c.level;
        EXPECT_EQ(last, c.texel) << c.name << " level " << c.level;
    }
    // Level 0 keeps the image.
    const RenTexture stone = manager.createTexture("stone.tga");
    gfx::LockedRect locked;
    ASSERT_EQ(stone.body().texture()->lockRect(0, &locked, nullptr, gfx::lock::readOnly), gfx::ok);
    std::uint32_t texel = 0;
    std::memcpy(&texel, locked.bits, 4);
    stone.body().texture()->unlockRect(0);
    EXPECT_NE(texel & 0xFFFFFF, 0x0000FFu);
}

TEST_F(RenTextureLoadingTest, TheSetGateOnceASetManagerExists)
{
    RenTexManager& manager = start();
    // The handle is held for the whole test, so the body stays loaded and can be found by file
    // name below.
    const RenTexture stone = manager.createTexture("stone.tga");
    BaseUserError::instance().resetCounts();
    EXPECT_FALSE(manager.hasTextureSetManager());
    EXPECT_EQ(manager.pTextureSetManager(), nullptr);
    // This call creates the set manager, whereas pTextureSetManager() above only looked and
    // returned null.
    manager.textureSetManager();
    EXPECT_TRUE(manager.hasTextureSetManager());

    // Loaded textures are still found by their file name, whatever the directory.
    EXPECT_EQ(manager.createTexture("Models\\STONE.tga").id(), stone.id());
    // A name with a directory that was never loaded is refused silently outside a set.
    EXPECT_TRUE(manager.createTexture("tex/stone_b.tga").isNull());
    EXPECT_EQ(BaseUserError::instance().totalErrorCount(), 0u);
    // Bare names load as before.
    EXPECT_FALSE(manager.createTexture("stone_b.tga").isNull());

    manager.deleteTextureSetManager();
    EXPECT_FALSE(manager.hasTextureSetManager());
    // The gate goes away with the set manager. This file was not loaded earlier in the test, so it
    // really comes in by its path.
    EXPECT_FALSE(manager.createTexture("tex/stone_bc.tga").isNull());
}

TEST_F(RenTextureLoadingTest, PinningRaisesThePriority)
{
    const RenTexture stone = start().createTexture("stone.tga");
    RenITexBody& body = stone.body();
    EXPECT_FALSE(body.isPinned());
    EXPECT_TRUE(body.pin());
    EXPECT_EQ(body.texture()->getPriority(), 999u);
    EXPECT_TRUE(body.isPinned());
    EXPECT_TRUE(body.pin());
    // Pins are not counted: one unpin undoes both calls to pin().
    body.unpin();
    EXPECT_EQ(body.texture()->getPriority(), 0u);
    EXPECT_FALSE(body.isPinned());
    // The "no texture" body has nothing to pin but reports success.
    EXPECT_TRUE(RenTexture().body().pin());
    EXPECT_FALSE(RenTexture().body().isPinned());
}
