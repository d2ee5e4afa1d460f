// Textures from the demo set, loaded through the device headless.

#include "render/device.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"

#include "base/usererror.hpp"
#include "persistence/persistence.hpp"
#include "platform/gfx/faults.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace
{
// Loads the demo textures through the shared texture manager and checks how a name decides the
// file, the flags and the body a handle refers to. Each test gets a new headless device and a
// fresh copy of the texture folder, and the search paths are set once the device exists. The
// manager and the error counter are singletons that outlive a test, so tests compare against a
// count taken earlier, reset the counts or put a changed setting back.
class RenTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::gfx::Faults::instance().reset();
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        // The demo textures under a folder of another case.
        std::filesystem::remove_all("Tex");
        // Copying over files that already exist would throw, which is why the folder left by an
        // earlier test is removed first.
        std::filesystem::copy(testsupport::demoDir() / "models" / "textures", "Tex");
        ctl_vector<SysPathName> paths;
        paths.push_back(SysPathName("."));
        // Spelled in lower case while the folder on disk is Tex, so finding a texture must not
        // depend on case.
        paths.push_back(SysPathName("tex"));
        RenTexManager::instance().setSearchPaths(paths);
    }
    void TearDown() override { pDevice_.reset(); }

    std::unique_ptr<RenDevice> pDevice_;
};
} // namespace

TEST_F(RenTextureTest, FamiliesOfNames)
{
    struct Case
    {
        const char* name;
        bool t, a, a1, b, cursor;
    };
    // The flags come from the ending after the underscore, whatever its case. A leading b adds
    // bilinear to t, a or a1, and still counts before an unknown letter, as in x_bc. The one-bit
    // ending does not set the plain alpha flag too. A bare _a1 counts while a bare _a does not,
    // and the ending is not recognised before .jpeg.
    const Case cases[] = {
        {"x.tga", false, false, false, false, false},      {"dir/X_A.TGA", false, true, false, false, false},
        {"x_a1.tga", false, false, true, false, false},    {"_a1.tga", false, false, true, false, false},
        {"_a.tga", false, false, false, false, false},     {"x_t.tga", true, false, false, false, false},
        {"x_bt.tga", true, false, false, true, false},     {"x_ba.tga", false, true, false, true, false},
        {"x_ba1.tga", false, false, true, true, false},    {"x_bc.tga", false, false, false, true, false},
        {"Cursor_Arrow.tga", false, false, false, false, true}, {"x_a.jpeg", false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        const RenTextureFamilies f(c.name);
        EXPECT_EQ(f.colourKey, c.t) << c.name;
        EXPECT_EQ(f.alpha, c.a) << c.name;
        EXPECT_EQ(f.oneBitAlpha, c.a1) << c.name;
        EXPECT_EQ(f.bilinear, c.b) << c.name;
        EXPECT_EQ(f.cursor, c.cursor) << c.name;
    }
}

TEST_F(RenTextureTest, AlternateNamesAndSharedBodies)
{
    RenTexManager& manager = RenTexManager::instance();
    const RenTexture rock = manager.createTexture("rock_a.tga");
    ASSERT_FALSE(rock.isNull());
    // The request for the _a name is served by the _a1 file, and the body carries the name of the
    // file found.
    EXPECT_EQ(rock.body().name(), "rock_a1.tga");
    EXPECT_EQ(rock.width(), 64u);
    EXPECT_TRUE(rock.hasAlpha());
    // One-bit alpha counts as alpha but not as translucent; stone_ba below has both.
    EXPECT_FALSE(rock.isTranslucent());
    EXPECT_EQ(manager.createTexture("ROCK_A1.TGA").id(), rock.id());
    // Case and the leading folder are ignored, so each spelling leads to the body that rock keeps
    // alive.
    EXPECT_EQ(manager.createTexture("Trees\\Rock_a.tga").id(), rock.id());

    const RenTexture panel = manager.createTexture("stone_ba.tga");
    EXPECT_TRUE(panel.isBilinear());
    EXPECT_TRUE(panel.hasAlpha());
    EXPECT_TRUE(panel.isTranslucent());
    const RenTexture plain = manager.createTexture("stone.tga");
    EXPECT_FALSE(plain.isBilinear());
    EXPECT_FALSE(plain.hasAlpha());

    // The atlas layout beside the texture.
    const RenTexture icons = manager.createTexture("icons_a.tga");
    ASSERT_TRUE(icons.hasLayout());
    std::size_t index = 0;
    EXPECT_TRUE(icons.layout()->find("scroll", index));
}

TEST_F(RenTextureTest, MissingTexturesCountUserErrors)
{
    BaseUserError& errors = BaseUserError::instance();
    // The counter is shared by the whole process, so errors from earlier tests have to be cleared
    // before exact counts can be expected.
    errors.resetCounts();
    EXPECT_TRUE(RenTexManager::instance().createTexture("absent.tga").isNull());
    EXPECT_EQ(errors.recoverableErrorCount(), 1u);

    // Present but not an image: lenient gives a warning, strict an error.
    testsupport::writeFile("broken.tga", "not an image");
    // The second argument selects the lenient mode. It raises the warning count only, so the
    // strict attempt below brings the errors to 2, counting the absent file. The same bad name is
    // reported again on the second request, not remembered silently.
    EXPECT_TRUE(RenTexManager::instance().createTexture("broken.tga", true).isNull());
    EXPECT_EQ(errors.warningCount(), 1u);
    EXPECT_TRUE(RenTexManager::instance().createTexture("broken.tga", false).isNull());
    EXPECT_EQ(errors.recoverableErrorCount(), 2u);
    errors.resetCounts();
}

TEST_F(RenTextureTest, FreedIdsAreReused)
{
    RenTexManager& manager = RenTexManager::instance();
    // Other textures may already be loaded, so the test counts from here and not from zero.
    const std::uint32_t before = manager.bodyCount();
    std::uint32_t freed = 0;
    {
        const RenTexture a = manager.createTexture("stone_b.tga");
        const RenTexture b = manager.createTexture("stone_bc.tga");
        // Only the number is kept, not a handle, so the body can go at the end of the block.
        freed = a.id();
        EXPECT_EQ(manager.bodyCount(), before + 2);
    }
    EXPECT_EQ(manager.bodyCount(), before);
    // A name not used before in this test, so an equal id means that the slot was reused and not
    // that the old body was found again.
    const RenTexture c = manager.createTexture("stone_t.tga");
    EXPECT_EQ(c.id(), freed);
}

TEST_F(RenTextureTest, HandleRoundTripsThroughPersistence)
{
    RenTexture written = RenTexManager::instance().createTexture("icons_a.tga");
    written.setEnvironmentMap(true);
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(buffer);
        out << written;
        // A null handle is written second, to show that it survives the trip and leaves the stream
        // readable.
        out << RenTexture();
    }
    const std::string bytes = buffer.str();
    // The stream holds the bare file name without its folder, so reading it back goes through the
    // search paths.
    EXPECT_NE(bytes.find("icons_a.tga"), std::string::npos);
    EXPECT_EQ(bytes.find("tex/icons_a.tga"), std::string::npos);

    // Cleared after writing, so the flag found on the handle read back can only come from the
    // stream.
    written.setEnvironmentMap(false);
    RenTexture read;
    RenTexture none;
    {
        PerIstream in(buffer);
        in >> read;
        in >> none;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    // The written handle is still alive, so reading finds its body and shares the id.
    EXPECT_EQ(read.id(), written.id());
    EXPECT_TRUE(read.isEnvironmentMap());
    ASSERT_TRUE(read.hasLayout());
    EXPECT_EQ(read.layout()->count(), 4u);
    EXPECT_TRUE(none.isNull());
}

TEST_F(RenTextureTest, BlankTexturesHaveNoName)
{
    RenTexManager& manager = RenTexManager::instance();
    // The setting belongs to the shared manager, so it is put back as soon as the texture is made.
    // Switching it off gives the 8 alpha bits and 4 bytes per texel expected below.
    const bool saved = manager.use16BitFormats();
    manager.setUse16BitFormats(false);
    const RenTexture blank = manager.createBlankTexture(32, 16, true);
    manager.setUse16BitFormats(saved);
    ASSERT_FALSE(blank.isNull());
    EXPECT_EQ(blank.width(), 32u);
    EXPECT_EQ(blank.height(), 16u);
    EXPECT_EQ(blank.body().format().alphaBits(), 8u);
    EXPECT_TRUE(blank.hasAlpha());
    EXPECT_EQ(blank.body().levelCount(), 1u);
    // One level of 32 by 16 texels takes 2048 bytes; a chain of smaller levels would make it more.
    EXPECT_EQ(blank.body().totalBytes(), 32u * 16u * 4u);
    EXPECT_TRUE(manager.createTexture("").isNull());
}
