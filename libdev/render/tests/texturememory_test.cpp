// The texture memory rules: load-time halving on small computers with its exceptions, the
// terrain rule, and the per-frame level-of-detail budget. Each test makes its device after
// setting the machine's figures.

#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/statistics.hpp"
#include "render/terraintextureconfig.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturememoryconfig.hpp"
#include "render/texturememorymanager.hpp"
#include "render/texturestatemanager.hpp"
#include "render/tests/demotextures.hpp"

#include "platform/gfx/faults.hpp"
#include "platform/gfx/texture.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace gfx = platform::gfx;
namespace fs = std::filesystem;

namespace
{
constexpr std::uint64_t megabytes = 1 << 20;

class RenTextureMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gfx::Faults::instance().reset();
        SysMetaFile::setUseMetaFile(false);
        rentest::copyDemoTextures("tex");
    }
    void TearDown() override { pDevice_.reset(); }

    // The demo's configuration files and the folders they name, in the working folder.
    void copyDemoConfiguration()
    {
        const fs::path demo = testsupport::demoDir();
        fs::copy_file(demo / "SysMemConfig.dat", "SysMemConfig.dat");
        fs::copy_file(demo / "TerrainTextureConfig.dat", "TerrainTextureConfig.dat");
        fs::create_directories("models");
        fs::copy(demo / "models" / "terrain", "models/terrain", fs::copy_options::recursive);
        fs::create_directories("gui");
        fs::copy(demo / "gui", "gui", fs::copy_options::recursive);
    }
    RenTexManager& start(std::uint64_t physicalMemory)
    {
        gfx::Faults::instance().setPhysicalMemory(physicalMemory);
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        return rentest::searchTexturesIn("tex");
    }
    // One frame that sets each texture on stage 0.
    void frame(std::initializer_list<const RenTexture*> textures)
    {
        ASSERT_TRUE(pDevice_->startFrame());
        for (const RenTexture* pTexture : textures)
            RenIDevice::pRenIDev()->pTextureStateManager()->setTexture(0, *pTexture);
        pDevice_->endFrame();
    }

    std::unique_ptr<RenDevice> pDevice_;
};

struct SizeCase
{
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
};

void expectSizes(RenTexManager& manager, std::initializer_list<SizeCase> cases)
{
    for (const SizeCase& c : cases)
    {
        const RenTexture texture = manager.createTexture(c.name);
        ASSERT_FALSE(texture.isNull()) << c.name;
        EXPECT_EQ(texture.width(), c.width) << c.name;
        EXPECT_EQ(texture.height(), c.height) << c.name;
    }
}
} // namespace

TEST_F(RenTextureMemoryTest, SmallComputersLoadLargeTexturesAtHalfSize)
{
    // No configuration file: thresholds 65 MB and 128 pixels.
    expectSizes(start(64 * megabytes), {{"big.tga", 128, 128}, {"wide.tga", 64, 32}, {"stone.tga", 64, 64}});
}

TEST_F(RenTextureMemoryTest, LargerComputersLoadFullSize)
{
    expectSizes(start(128 * megabytes), {{"big.tga", 256, 256}, {"wide.tga", 128, 64}});
}

TEST_F(RenTextureMemoryTest, ExceptionsAndTerrainKeepTheirSize)
{
    copyDemoConfiguration();
    RenTexManager& manager = start(64 * megabytes);
    expectSizes(manager, {{"big.tga", 128, 128},
                          // ".*gui.*" in the demo's exceptions.
                          {"gui/menu/Texture32/backdrop.tga", 256, 256},
                          // The terrain folder: clamped to the device only.
                          {"models/terrain/ground.tga", 256, 256}});
    // The terrain folder compares with case: this path falls to the memory rule. (A texture
    // is found by file name, so the first one is gone before the second loads.)
    expectSizes(manager, {{"Models/Terrain/GROUND.tga", 128, 128}});
}

TEST_F(RenTextureMemoryTest, TerrainTexturesAreClampedToTheDevice)
{
    copyDemoConfiguration();
    gfx::Faults::instance().setCapsOverride([](gfx::Caps& caps) { caps.maxTextureWidth = 128; });
    expectSizes(start(512 * megabytes), {{"models\\terrain\\ground.tga", 128, 256}});
}

TEST_F(RenTextureMemoryTest, ConfigurationFilesReadTheirBlocks)
{
    copyDemoConfiguration();
    const RenTextureMemoryConfig demo(SysPathName("SysMemConfig.dat"), 65 * megabytes);
    EXPECT_TRUE(demo.isLowMemory());
    EXPECT_EQ(demo.dimensionThreshold(), 128u);
    ASSERT_EQ(demo.exceptions().size(), 1u);
    EXPECT_EQ(demo.exceptions()[0].pattern(), ".*gui.*");

    testsupport::writeFile("own.dat", "TextureMemoryConfig\n{\nMemoryThreshold 256\nDimensionThreshold 64\n}\n"
                                      "Exceptions:\nGUI/.* ^tex\n  [0-9]+\n");
    const RenTextureMemoryConfig own(SysPathName("own.dat"), 200 * megabytes);
    EXPECT_TRUE(own.isLowMemory());
    EXPECT_EQ(own.dimensionThreshold(), 64u);
    EXPECT_EQ(own.exceptions().size(), 3u);
    std::uint32_t w = 1;
    std::uint32_t h = 1;
    own.sizeFor("tex/stone.tga", &w, &h); // an exception
    EXPECT_EQ(w + h, 0u);
    own.sizeFor("data/stone.tga", &w, &h); // absent: no header
    EXPECT_EQ(w + h, 0u);

    // Another line where the exceptions belong ends the reading; a missing file keeps the defaults.
    testsupport::writeFile("other.dat", "Patterns:\n.*\n");
    EXPECT_TRUE(RenTextureMemoryConfig(SysPathName("other.dat"), 0).exceptions().empty());
    const RenTextureMemoryConfig missing(SysPathName("missing.dat"), 66 * megabytes);
    EXPECT_FALSE(missing.isLowMemory());

    const RenTerrainTextureConfig terrain(SysPathName("TerrainTextureConfig.dat"));
    ASSERT_TRUE(terrain.isEnabled());
    EXPECT_EQ(terrain.baseFolder(), "models/terrain");
    struct Case
    {
        const char* path;
        bool matches;
    };
    for (const Case& c : {Case{"models/terrain/ground.tga", true}, Case{"models\\terrain\\ground.tga", true},
                          Case{"Models/terrain/ground.tga", false}, Case{"models/terrain/keep/cliff.tga", false},
                          Case{"models/terra", false}, Case{"data/models/terrain/x.tga", false}})
        EXPECT_EQ(terrain.matches(c.path), c.matches) << c.path;

    // The rule stays off without its folder or its file.
    testsupport::writeFile("noterrain.dat", "BaseTerrainFolder\n{\nPath models/none\n}\n");
    EXPECT_FALSE(RenTerrainTextureConfig(SysPathName("noterrain.dat")).isEnabled());
    EXPECT_FALSE(RenTerrainTextureConfig(SysPathName("absent.dat")).isEnabled());
}

TEST_F(RenTextureMemoryTest, BudgetDropsAndRestoresLevelsOfDetail)
{
    // budget = 726316 * 19 / 23 = 600000; the reserve follows the largest texture, the blank one.
    gfx::Faults::instance().setAvailableTextureMemory(726316);
    copyDemoConfiguration();
    RenTexManager& manager = start(512 * megabytes);
    const RenTexture big = manager.createTexture("big.tga");
    const RenTexture stone = manager.createTexture("stone.tga");
    // One level only: never reduced, though larger than anything else drawn.
    const RenTexture blank = manager.createBlankTexture(256, 512, false);
    RenTexture backdrop = manager.createTexture("gui/menu/Texture32/backdrop.tga");
    ASSERT_FALSE(backdrop.isNull());
    ASSERT_FALSE(big.isNull());
    const RenTextureMemoryManager& memory = manager.memoryManager();

    frame({&stone});
    EXPECT_EQ(memory.budget(), 600000u);
    const std::uint32_t reserve = blank.body().totalBytes() * 10 / 11;
    EXPECT_EQ(memory.reserve(), reserve);

    // Over budget less the reserve: the largest textures give up one level each until the
    // excess is covered.
    const std::uint32_t full = big.body().residentBytes();
    frame({&big, &backdrop, &big, &blank});
    EXPECT_EQ(memory.usedCount(), 4u); // with the "no texture" body every frame starts with

    EXPECT_EQ(memory.usedBytes(), 2 * full + blank.body().totalBytes());
    EXPECT_EQ(blank.body().levelOfDetail(), 0u);
    EXPECT_EQ(big.body().levelOfDetail(), 1u);
    EXPECT_EQ(big.body().texture()->getLOD(), 1u);
    EXPECT_EQ(big.body().residentBytes(), full - 256 * 256 * 2);
    EXPECT_EQ(backdrop.body().levelOfDetail(), 1u);
    EXPECT_EQ(memory.reductionCount(), 2u);

    // Between the thresholds nothing moves.
    frame({&big, &backdrop, &blank});
    EXPECT_EQ(big.body().levelOfDetail(), 1u);
    EXPECT_EQ(backdrop.body().levelOfDetail(), 1u);

    // A body deleted while reduced leaves the stack.
    backdrop = RenTexture();
    EXPECT_EQ(memory.reductionCount(), 1u);

    // A light frame gives every level back at once.
    frame({&stone});
    EXPECT_EQ(big.body().levelOfDetail(), 0u);
    EXPECT_EQ(big.body().texture()->getLOD(), 0u);
    EXPECT_EQ(big.body().residentBytes(), full);
    EXPECT_EQ(memory.reductionCount(), 0u);
}

TEST_F(RenTextureMemoryTest, LargeTextureMemoriesKeepTheirBudget)
{
    // 3 GB: 19 times that does not fit in 32 bits.
    const std::uint32_t available = 3u << 30;
    gfx::Faults::instance().setAvailableTextureMemory(available);
    RenTexManager& manager = start(512 * megabytes);
    const RenTexture big = manager.createTexture("big.tga");
    frame({&big});
    EXPECT_EQ(manager.memoryManager().budget(), std::uint32_t(std::uint64_t(available) * 19 / 23));
    EXPECT_EQ(manager.memoryManager().reserve(), manager.memoryManager().budget() / 7);
    frame({&big});
    EXPECT_EQ(big.body().levelOfDetail(), 0u);
}

TEST_F(RenTextureMemoryTest, TextureFiguresJoinTheStatistics)
{
    RenTexManager& manager = start(512 * megabytes);
    const RenTexture stone = manager.createTexture("stone.tga");
    RenStatistics& statistics = *pDevice_->statistics();
    statistics.setSampleInterval(0.01);
    statistics.show();
    // Set twice a frame, counted once, beside the "no texture" body that every frame starts
    // with; the first sample may start part way.
    const std::string expected =
        "Textures: no=2; nHit=2; hit bytes=" + std::to_string(stone.body().residentBytes()) + "; ";
    std::string text;
    for (int i = 0; i < 1000 && text.find(expected) == std::string::npos; ++i)
    {
        frame({&stone, &stone});
        text = statistics.text().c_str();
    }
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(text.find("average LOD=100%\n"), std::string::npos) << text;
}

TEST_F(RenTextureMemoryTest, TheRegistryNamesTheConfigurationFile)
{
    SysRegistry::instance().setCompanyName("Orvane");
    SysRegistry::instance().setProductName("Velmora 2");
    SysRegistry::instance().setStringValue("options", "Texture Memory Config File", "config/memory.dat",
                                           SysRegistry::CURRENT_USER);
    fs::create_directories("config");
    testsupport::writeFile("config/memory.dat", "TextureMemoryConfig\n{\nMemoryThreshold 256\nDimensionThreshold 200\n}\n");
    expectSizes(start(128 * megabytes), {{"big.tga", 128, 128}, {"wide.tga", 128, 64}});
    // Read at the first texture and kept: big.tga, loaded again, is still halved.
    testsupport::writeFile("config/memory.dat", "");
    expectSizes(RenTexManager::instance(), {{"big.tga", 128, 128}});
}

TEST_F(RenTextureMemoryTest, TheTerrainFileComesFromThePackedGameRoot)
{
    // Only the folders are on disk; the file is read from the archive the build packs.
    fs::create_directories("models");
    fs::copy(testsupport::demoDir() / "models" / "terrain", "models/terrain", fs::copy_options::recursive);
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    const RenTerrainTextureConfig terrain(SysPathName("TerrainTextureConfig.dat"));
    EXPECT_TRUE(terrain.isEnabled());
    EXPECT_EQ(terrain.exceptionFolders().size(), 1u);
    EXPECT_TRUE(terrain.matches("models/terrain/ground.tga"));
}

TEST(RenTextureMemoryConfigTest, ExceptionLinesThatWouldCostTooMuchToCompileAreRefused)
{
    SysMetaFile::setUseMetaFile(false);
    // "a" and 32 '+': regcomp alone would take gigabytes.
    const fs::path reproducer =
        testsupport::sourceDir() / "libdev/render/fuzz/corpus/texturememoryconfig/sysmemconfig-regex-chain.dat";
    testing::internal::CaptureStderr();
    const RenTextureMemoryConfig chain(SysPathName(reproducer.string()), 0);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(chain.exceptions().empty());
    EXPECT_NE(messages.find("sysmemconfig-regex-chain.dat(2): exception \"a++++"), std::string::npos) << messages;
    EXPECT_NE(messages.find("refused: the pattern repeats too much"), std::string::npos) << messages;

    // The line is refused whole; the lines around it are read.
    testsupport::writeFile("mixed.dat", "Exceptions:\n^gui/\n.*ok a{1,255}{1,255}\n" + std::string(300, 'x') +
                                            "\n\\.tga$\n");
    testing::internal::CaptureStderr();
    const RenTextureMemoryConfig mixed(SysPathName("mixed.dat"), 0);
    messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(mixed.exceptions().size(), 2u);
    EXPECT_EQ(mixed.exceptions()[0].pattern(), "^gui/");
    EXPECT_EQ(mixed.exceptions()[1].pattern(), "\\.tga$");
    EXPECT_NE(messages.find("mixed.dat(3): exception \"a{1,255}{1,255}\" refused"), std::string::npos) << messages;
    EXPECT_NE(messages.find("mixed.dat(4)"), std::string::npos) << messages;
    EXPECT_NE(messages.find("longer than 256 characters"), std::string::npos) << messages;
}
