// The fog-of-war visual on a headless device: its textures' size and contents (read back from
// the device's textures), the three colours and their mix, the frozen, reveal-all and hidden
// states, the memento's saved form and its restoring, and a visual without textures.

#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/fogofwarvisualmemento.hpp"
#include "game/logic/scenario/tests/flatspace.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include "base/usererror.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/texture.hpp"
#include "render/device.hpp"
#include "render/globaltexture.hpp"
#include "render/tests/reportcollector.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturestage.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// The demo's colours: fogged (0, 0, 0, 1), explored (64, 64, 64, 255) / 255, active (1, 1, 1, 0).
constexpr std::uint32_t FOGGED = 0xFF000000;
// Alpha is the highest byte and 64 is 0x40, so explored is an opaque dark grey, while active is
// white with an alpha of 0.
constexpr std::uint32_t EXPLORED = 0xFF404040;
constexpr std::uint32_t ACTIVE = 0x00FFFFFF;
constexpr std::uint32_t LOCAL_RACE = 1;
// The side of a fog cell in world units; the 40 by 30 cells of the fixture cover 400 by 300.
constexpr float CELL = 10.0f;

// Builds a headless device, a flat navigation space and a fog handler that tracks one race. Tests
// reveal circles, refill the grid from them and then let a visual draw it. Revealing alone does
// not reach the grid, and a refill does not reach the texture until the visual updates.
class VLLogFogOfWarVisualTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scntest::useDemoData();
        // The fog's data have to be in the working folder before the scene manager is made, since
        // its device is given a path into that folder.
        std::filesystem::create_directories("models");
        std::filesystem::copy(testsupport::demoDir() / "models" / "fow", "models/fow",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // Keeps textures at four bytes a texel, which texels() relies on when it copies rows and
        // which lets colours be compared exactly.
        RenTexManager::instance().setUse16BitFormats(false);
        pScenes_ =
            std::make_unique<W4dSceneManager>(new RenDevice(nullptr, true, 64, 48, SysPathName("Models/FoW/FoW.gtd")));
        W4dManager::instance().sceneManager(pScenes_.get());
        pSpace_ = scntest::flatSpace(400.0f);
        pHandler_ = std::make_unique<NavFogOfWarHandler>(*pSpace_, MexPoint2d(0.0f, 0.0f), CELL, 40, 30);
        // Only a tracked race has a grid; a visual for another race finds no cells.
        pHandler_->trackRace(LOCAL_RACE);
    }
    void TearDown() override
    {
        // Taken down in the reverse order: the handler before the space it was made from, and the
        // global pointer cleared before the scene manager goes. The faults are reset so that an
        // injected failure cannot reach the next test.
        pHandler_.reset();
        pSpace_.reset();
        W4dManager::instance().sceneManager(nullptr);
        pScenes_.reset();
        gfx::Faults::instance().reset();
    }

    // Replaces the fog colours of the demo's general data (before the first visual reads them).
    static void setColours(const std::string& fogged, const std::string& explored, const std::string& active)
    {
        const std::string text = testsupport::readFile("data/parmdata.dat");
        std::string changed = std::regex_replace(text, std::regex("fogged_colour [^\n]*"), "fogged_colour " + fogged);
        changed = std::regex_replace(changed, std::regex("explored_colour [^\n]*"), "explored_colour " + explored);
        changed = std::regex_replace(changed, std::regex("active_colour [^\n]*"), "active_colour " + active);
        // Guards against patterns that no longer match the data file, which would leave the test
        // running with the demo's own colours.
        ASSERT_NE(changed, text);
        testsupport::writeFile("data/parmdata.dat", changed);
    }

    // The local race sees round cell (column, row), radius in cells, from the next refill on.
    void reveal(int column, int row, float radius)
    {
        // Converts cells to world units with the circle on the cell's centre: reveal(10, 10, 2)
        // gives a circle of radius 20 around (105, 105). A radius of 0.5 cells reaches no
        // neighbour's centre, so it clears a single cell.
        pHandler_->revealCircle(LOCAL_RACE,
                                MexCircle2d(MexPoint2d((column + 0.5f) * CELL, (row + 0.5f) * CELL), radius * CELL));
    }
    // The grid refilled at the given world time from what is revealed.
    void refill(double time)
    {
        W4dManager::instance().setTime(time);
        pHandler_->update(*pSpace_);
    }
    RenGlobalTexture& globalTexture() { return *pScenes_->pDevice()->globalTexture(); }

    // The first level of a 32-bit texture as it lies on the device, rows of its width.
    static std::vector<std::uint32_t> texels(const RenTexture& texture)
    {
        std::vector<std::uint32_t> result(std::size_t{texture.width()} * texture.height());
        gfx::Texture* pTexture = texture.body().texture();
        gfx::LockedRect locked;
        // The failure is not fatal here because GoogleTest's ASSERT macros need a function that
        // returns void.
        EXPECT_EQ(pTexture->lockRect(0, &locked, nullptr, gfx::lock::readOnly), gfx::ok);
        // Rows are copied one by one, since the device may pad them: the pitch can be larger than
        // four bytes times the width.
        for (std::uint32_t y = 0; y < texture.height(); ++y)
            std::memcpy(&result[std::size_t{y} * texture.width()],
                        static_cast<const std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch,
                        std::size_t{texture.width()} * 4);
        pTexture->unlockRect(0);
        return result;
    }
    // Reads the device again on each call, so the value is the one drawn last and not an earlier
    // copy.
    static std::uint32_t texel(const RenTexture& texture, std::uint32_t x, std::uint32_t y)
    {
        return texels(texture)[std::size_t{y} * texture.width() + x];
    }

    std::unique_ptr<W4dSceneManager> pScenes_;
    std::unique_ptr<NavManager> pSpace_;
    std::unique_ptr<NavFogOfWarHandler> pHandler_;
};

// Colours are compared as eight hex digits so that a failure shows the channels.
std::string hexText(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Every channel within one of the expected one.
bool nearTexel(std::uint32_t actual, std::uint32_t expected)
{
    // Compares the four channels byte by byte. The tolerance of one absorbs the rounding of mixed
    // colours.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 1)
            return false;
    return true;
}
} // namespace

TEST_F(VLLogFogOfWarVisualTest, AGridOf40By30DrawsIntoA64By64TextureKeepingItsRingAndTheRestFogged)
{
    reveal(10, 10, 2.0f);
    refill(1.0);
    ReportCollector reports;
    VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
    EXPECT_TRUE(reports.texts.ends_with("\nCreating 64x64 FoW visual\n")) << reports.texts;
    // 40 times 30: the count covers the grid's cells, not the 4096 texels of the texture.
    EXPECT_EQ(visual.cellCount(), 1200u);

    // This handle goes on naming the same device texture, so reading through it after an update
    // shows the redrawn contents.
    const RenTexture overlay = visual.fogTexture();
    ASSERT_EQ(overlay.width(), 64u);
    ASSERT_EQ(overlay.height(), 64u);
    EXPECT_TRUE(overlay.hasAlpha()) << "the demo's active colour is transparent";
    ASSERT_TRUE(globalTexture().hasTexture());
    EXPECT_EQ(globalTexture().textureStage()->texture(), overlay);

    // Cell (10, 10) is seen now, its neighbours a quarter fogged: 0.75 A + 0.25 (0.75 X + 0.25 G).
    const std::vector<std::uint32_t> drawn = texels(overlay);
    // One texel stands for one cell, so cell (column, row) lies at row * 64 + column. For the
    // neighbours the mix works out as alpha 0.25 * 255, about 0x40, and colour 0.75 * 255 + 0.25 *
    // 0.75 * 64, about 203 or 0xCB.
    EXPECT_EQ(hexText(drawn[10 * 64 + 10]), hexText(ACTIVE));
    EXPECT_TRUE(nearTexel(drawn[10 * 64 + 11], 0x40CBCBCB)) << hexText(drawn[10 * 64 + 11]);
    EXPECT_TRUE(nearTexel(drawn[9 * 64 + 10], 0x40CBCBCB)) << hexText(drawn[9 * 64 + 10]);
    std::size_t fogged = 0;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
        {
            // The grid's own outermost cells, columns 0 and 39 and rows 0 and 29, count as outside
            // too and stay fogged, as do the texels beyond the grid.
            const bool outside = x == 0 || y == 0 || x >= 39 || y >= 29;
            if (outside)
            {
                EXPECT_EQ(hexText(drawn[y * 64 + x]), hexText(FOGGED)) << x << ", " << y;
            }
            fogged += drawn[y * 64 + x] == FOGGED;
        }
    // The seen cell and its 8 neighbours (the corners at d^2 / r^2 = 1/2) are the only ones drawn.
    EXPECT_EQ(fogged, 64u * 64u - 9u);

    // The next refill sees another cell: the first shows the explored colour, a cell never seen
    // the fogged one.
    pHandler_->clearRevealedCircles(LOCAL_RACE);
    // The old circle had to be cleared first, as revealed circles stay in force from one refill to
    // the next. Otherwise cell (10, 10) would still count as seen.
    reveal(20, 15, 0.5f);
    refill(2.0);
    visual.update();
    // The visual keeps the clearest value each cell has had. Cell (10, 10) was fully seen, so it
    // is now wholly explored. Its neighbour was a quarter fogged, which gives 0.75 * 64 = 48 or
    // 0x30 in each colour channel.
    const std::vector<std::uint32_t> later = texels(overlay);
    EXPECT_EQ(hexText(later[15 * 64 + 20]), hexText(ACTIVE));
    EXPECT_EQ(hexText(later[10 * 64 + 10]), hexText(EXPLORED));
    EXPECT_EQ(hexText(later[5 * 64 + 5]), hexText(FOGGED));
    // 0.25 remembered, 1.0 now: (1 - 0.25) X + 0.25 G.
    EXPECT_TRUE(nearTexel(later[10 * 64 + 11], 0xFF303030)) << hexText(later[10 * 64 + 11]);

    // The covered area runs from the first cell's centre over 63 cells.
    MexPoint2d points[] = {MexPoint2d(5.0f, 5.0f), MexPoint2d(635.0f, 635.0f), MexPoint2d(320.0f, 162.5f)};
    // Each coordinate becomes (value - 5) / 630, so 320 gives 0.5 and 162.5 gives 0.25. Both axes
    // use the texture's 63 cells, although the grid has only 30 rows.
    visual.normalise(points[0]);
    visual.normalise(points[1]);
    visual.normalise(points[2]);
    EXPECT_FLOAT_EQ(points[0].x(), 0.0f);
    EXPECT_FLOAT_EQ(points[0].y(), 0.0f);
    EXPECT_FLOAT_EQ(points[1].x(), 1.0f);
    EXPECT_FLOAT_EQ(points[1].y(), 1.0f);
    EXPECT_FLOAT_EQ(points[2].x(), 0.5f);
    EXPECT_FLOAT_EQ(points[2].y(), 0.25f);
}

TEST_F(VLLogFogOfWarVisualTest, UpdateRedrawsOnlyWhenTheGridChangedAndTheFirstRefillCountsAsAChange)
{
    VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
    const RenTexture overlay = visual.fogTexture();
    // Cells changed without a refill are not drawn.
    pHandler_->raceGrid(LOCAL_RACE)->carveCircle({0, 0, 40, 30}, MexPoint2d(3.5f, 3.5f), 0.5f);
    // The circle was carved straight into the grid, in cell units and not world units. Without a
    // refill the visual sees no change, so the texture stays as it was.
    visual.update();
    EXPECT_EQ(hexText(texel(overlay, 3, 3)), hexText(FOGGED));

    reveal(6, 6, 0.5f);
    // A first refill at world time 0 must count as news too, even though the clock has not moved
    // on from zero.
    refill(0.0);
    visual.update();
    EXPECT_EQ(hexText(texel(overlay, 6, 6)), hexText(ACTIVE));
    pHandler_->raceGrid(LOCAL_RACE)->carveCircle({0, 0, 40, 30}, MexPoint2d(3.5f, 3.5f), 0.5f);
    // The last refill has already been drawn, so this update does nothing and the newly carved
    // cell stays out of the texture.
    visual.update();
    EXPECT_EQ(hexText(texel(overlay, 3, 3)), hexText(FOGGED));
}

TEST_F(VLLogFogOfWarVisualTest, ACellFirstSeenWhileFrozenIsActiveWhileSeenAndFoggedAfterwards)
{
    VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
    const RenTexture overlay = visual.fogTexture();
    // Freezing stops the remembering but not the drawing of what is seen now.
    visual.setFrozen(true);
    EXPECT_TRUE(visual.isFrozen());
    reveal(7, 8, 0.5f);
    refill(1.0);
    visual.update();
    EXPECT_EQ(hexText(texel(overlay, 7, 8)), hexText(ACTIVE));

    pHandler_->clearRevealedCircles(LOCAL_RACE);
    // With nothing in sight and nothing remembered, the cell falls back to fogged instead of
    // explored.
    refill(2.0);
    visual.update();
    EXPECT_EQ(hexText(texel(overlay, 7, 8)), hexText(FOGGED));

    // Thawed, the visual remembers again.
    visual.setFrozen(false);
    // The cell has to be seen once more, because a sighting made while frozen is not caught up on
    // after the thaw.
    reveal(7, 8, 0.5f);
    refill(3.0);
    visual.update();
    pHandler_->clearRevealedCircles(LOCAL_RACE);
    refill(4.0);
    visual.update();
    EXPECT_EQ(hexText(texel(overlay, 7, 8)), hexText(EXPLORED));
}

TEST_F(VLLogFogOfWarVisualTest, OpaqueColoursMakeTexturesWithoutAlpha)
{
    // The colours have to be replaced before the visual is built. The explored colour has no
    // fourth number, and the result without alpha shows that such a colour counts as opaque.
    setColours("0 0 0 255", "128 128 128", "255 255 255 255");
    VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
    EXPECT_FALSE(visual.fogTexture().hasAlpha());
    visual.setRevealAll(true);
    EXPECT_FALSE(visual.fogTexture().hasAlpha());
    // The texture that reveal-all shows follows the configured active colour, here opaque white,
    // and has no alpha either.
    EXPECT_EQ(hexText(texel(visual.fogTexture(), 5, 5)), "FFFFFFFF");
}

TEST_F(VLLogFogOfWarVisualTest, RevealAllShowsTheClearTextureAndStopsRedrawing)
{
    VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
    const RenTexture overlay = visual.fogTexture();
    visual.setRevealAll(true);
    EXPECT_TRUE(visual.isRevealAll());
    // Fetched again because reveal-all switches to a second texture; the overlay's handle still
    // names the first.
    const RenTexture clear = visual.fogTexture();
    EXPECT_FALSE(clear == overlay);
    EXPECT_EQ(globalTexture().textureStage()->texture(), clear);
    // The drawn rectangle active, the ring and the rest fogged.
    const std::vector<std::uint32_t> shown = texels(clear);
    // The clear texture leaves out the same border as the overlay: columns 1 to 38 and rows 1 to
    // 28 are active, and the rest stays fogged.
    for (const auto& [x, y, expected] :
         {std::tuple{1u, 1u, ACTIVE}, std::tuple{38u, 28u, ACTIVE}, std::tuple{0u, 5u, FOGGED},
          std::tuple{39u, 5u, FOGGED}, std::tuple{5u, 29u, FOGGED}, std::tuple{50u, 50u, FOGGED}})
        EXPECT_EQ(hexText(shown[y * 64 + x]), hexText(expected)) << x << ", " << y;

    reveal(12, 12, 0.5f);
    refill(1.0);
    visual.update();
    // The refill did reveal this cell, but the overlay is left alone while reveal-all is on.
    EXPECT_EQ(hexText(texel(overlay, 12, 12)), hexText(FOGGED));
    EXPECT_EQ(visual.fogTexture(), clear);

    // Hidden shows the clear texture as well; showing the overlay again redraws it.
    VLLogFogOfWarVisual other(*pHandler_, LOCAL_RACE);
    // A second visual on the same handler has textures of its own but shares the one global
    // texture, so its changes decide what is shown from here on.
    const RenTexture otherOverlay = other.fogTexture();
    other.setHidden(true);
    EXPECT_TRUE(other.isHidden());
    EXPECT_EQ(globalTexture().textureStage()->texture(), other.fogTexture());
    EXPECT_FALSE(other.fogTexture() == otherOverlay);
    other.setHidden(false);
    EXPECT_EQ(other.fogTexture(), otherOverlay);
    EXPECT_EQ(globalTexture().textureStage()->texture(), otherOverlay);
    EXPECT_EQ(hexText(texel(otherOverlay, 12, 12)), hexText(ACTIVE));
}

TEST_F(VLLogFogOfWarVisualTest, TheDestructorLeavesTheClearTextureShowing)
{
    // Declared outside the block so that the handle outlives the visual and can still be compared
    // with what is shown.
    RenTexture overlay;
    {
        VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
        overlay = visual.fogTexture();
    }
    ASSERT_TRUE(globalTexture().hasTexture());
    EXPECT_FALSE(globalTexture().textureStage()->texture() == overlay);
}

TEST_F(VLLogFogOfWarVisualTest, AMementoKeepsTheRememberedValuesAndFlagsThroughASavedForm)
{
    reveal(10, 10, 2.0f);
    refill(1.0);
    scntest::Bytes bytes;
    {
        VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
        // Freezing comes after the construction, which has already taken in the revealed cells;
        // that is why the memento holds them in spite of the flag.
        visual.setFrozen(true);
        visual.setRevealAll(true);
        // The caller owns the memento that createMemento returns.
        const std::unique_ptr<VLLogFogOfWarVisualMemento> pMemento(visual.createMemento());
        EXPECT_EQ(pMemento->cellCount(), 1200u);
        EXPECT_TRUE(pMemento->isFrozen());
        EXPECT_TRUE(pMemento->isRevealAll());
        bytes = scntest::saved(*pMemento);
    }
    // The memento in place and its implementation through a pointer, then the count, frozen,
    // reveal-all and each value framed.
    EXPECT_EQ(scntest::hex(bytes, 5, 1), "03");
    // 1200 is 0x4B0, stored with its lowest byte first.
    EXPECT_EQ(scntest::hex(bytes, 16, 4), "b0 04 00 00");
    EXPECT_EQ(scntest::hex(bytes, 25, 1), "01");
    EXPECT_EQ(scntest::hex(bytes, 31, 1), "01");
    EXPECT_EQ(scntest::hex(bytes, 32, 1), "00");
    // Five bytes of framing stand before each item. The count at 16 is therefore followed by the
    // flags at 25 and 31, and the first value lies at 32 + 5. It is 1.0, fully fogged, because
    // cell (0, 0) was never seen. A value takes nine bytes in all, as the size check below uses.
    EXPECT_EQ(scntest::hex(bytes, 37, 4), "00 00 80 3f");
    // The pointer closes with its object's id.
    EXPECT_EQ(bytes.size(), 32u + 1200u * 9u + 4u) << scntest::hex(bytes, 32 + 1200 * 9);

    // Starts empty, to be filled by the load, which returns an empty text when it succeeds.
    VLLogFogOfWarVisualMemento read{PerConstructor{}};
    ASSERT_EQ(scntest::load(bytes, read), "");
    EXPECT_EQ(read.cellCount(), 1200u);
    EXPECT_TRUE(read.isFrozen());
    EXPECT_TRUE(read.isRevealAll());
    // Values are stored row by row, 40 to a row. 0 is a cell fully seen, 1 one never seen, and
    // 0.25 the neighbour one cell from the centre of a circle of radius two: 1 / 4.
    EXPECT_FLOAT_EQ(read.values()[10 * 40 + 10], 0.0f);
    EXPECT_FLOAT_EQ(read.values()[10 * 40 + 11], 0.25f);
    EXPECT_FLOAT_EQ(read.values()[5 * 40 + 5], 1.0f);

    // A visual of a fresh grid takes the values and flags and draws them.
    pHandler_->clearRevealedCircles(LOCAL_RACE);
    refill(2.0);
    VLLogFogOfWarVisual restored(*pHandler_, LOCAL_RACE);
    // Fetched before the memento is set, because afterwards fogTexture() gives the clear texture
    // and the overlay could no longer be reached.
    const RenTexture overlay = restored.fogTexture();
    restored.setMemento(read);
    EXPECT_TRUE(restored.isFrozen());
    EXPECT_TRUE(restored.isRevealAll());
    EXPECT_EQ(globalTexture().textureStage()->texture(), restored.fogTexture());
    // Restoring redraws the overlay even though both flags are on: the cell is out of sight now
    // but remembered, so it is explored.
    EXPECT_EQ(hexText(texel(overlay, 10, 10)), hexText(EXPLORED));
}

TEST_F(VLLogFogOfWarVisualTest, AMementoOfAnotherSizeOrADamagedOneChangesNothing)
{
    reveal(10, 10, 0.5f);
    refill(1.0);
    VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
    const std::unique_ptr<VLLogFogOfWarVisualMemento> pMemento(visual.createMemento());
    scntest::Bytes bytes = scntest::saved(*pMemento);

    NavFogOfWarHandler small(*pSpace_, MexPoint2d(0.0f, 0.0f), CELL, 8, 8);
    small.trackRace(LOCAL_RACE);
    VLLogFogOfWarVisual other(small, LOCAL_RACE);
    // The memento was made by a visual that is not frozen, so this flag would be lost if a refused
    // memento were applied even in part.
    other.setFrozen(true);
    std::ostringstream log;
    BaseUserError& errors = BaseUserError::instance();
    const std::uint32_t warnings = errors.warningCount();
    errors.setStream(&log);
    other.setMemento(*pMemento);
    // The stream is detached before the checks, as it points to a local object.
    errors.setStream(nullptr);
    // A memento of the wrong size is reported as a warning and skipped, not treated as a fatal
    // error.
    EXPECT_EQ(errors.warningCount(), warnings + 1);
    EXPECT_NE(log.str().find("1200 cells"), std::string::npos) << log.str();
    EXPECT_TRUE(other.isFrozen());
    const std::unique_ptr<VLLogFogOfWarVisualMemento> pOwn(other.createMemento());
    EXPECT_EQ(pOwn->cellCount(), 64u);

    // The count sits after the memento's and its implementation's framing and its own tag and id.
    const std::size_t countAt = 5 + 1 + 5 + 5;
    // Confirms the offset before the bytes there are changed, so a different layout stops the test
    // instead of spoiling some other field.
    ASSERT_EQ(scntest::hex(bytes, countAt, 4), "b0 04 00 00");
    struct Case
    {
        const char* name;
        scntest::Bytes bytes;
    };
    scntest::Bytes huge = bytes;
    // Sets the highest byte of the count, which turns 1200 into 0x100004B0, or 268436656 values.
    huge[countAt + 3] = 0x10;
    scntest::Bytes oneMore = bytes;
    // Makes the count 1201 while the bytes still hold 1200 values.
    oneMore[countAt] = 0xb1;
    const Case cases[] = {{"a count beyond the bytes left", huge},
                          {"one value more than there are", oneMore},
                          {"cut inside the values", scntest::Bytes(bytes.begin(), bytes.begin() + 400)}};
    // The cut at 400 bytes falls in the 41st value, as (400 - 32) / 9 is just under 41. In all
    // three cases the failed load has to leave an empty memento, without the values read before
    // the failure.
    for (const Case& c : cases)
    {
        VLLogFogOfWarVisualMemento damaged{PerConstructor{}};
        EXPECT_NE(scntest::load(c.bytes, damaged), "") << c.name;
        EXPECT_EQ(damaged.cellCount(), 0u) << c.name;
        EXPECT_EQ(damaged.values(), nullptr) << c.name;
    }
}

TEST_F(VLLogFogOfWarVisualTest, WithoutTexturesTheVisualDrawsNothingYetRemembers)
{
    // Two failures are enough to leave this visual with neither its overlay nor its clear texture.
    gfx::Faults::instance().failResourceCreations(2);
    VLLogFogOfWarVisual visual(*pHandler_, LOCAL_RACE);
    EXPECT_TRUE(visual.fogTexture().isNull());
    reveal(4, 4, 0.5f);
    refill(1.0);
    // Nothing can be drawn, but the update still takes in the seen cell, which the memento below
    // shows with a value of 0.
    visual.update();
    // Switching what is shown has to work without textures too.
    visual.setRevealAll(true);
    const std::unique_ptr<VLLogFogOfWarVisualMemento> pMemento(visual.createMemento());
    EXPECT_FLOAT_EQ(pMemento->values()[4 * 40 + 4], 0.0f);

    // A race the handler does not track has no cells and draws all fogged.
    gfx::Faults::instance().reset();
    ReportCollector reports;
    VLLogFogOfWarVisual untracked(*pHandler_, 5);
    EXPECT_EQ(reports.texts, "Creating 1x1 FoW visual\n");
    // Without cells the texture shrinks to a single texel, which is fogged.
    EXPECT_EQ(untracked.cellCount(), 0u);
    EXPECT_EQ(hexText(texel(untracked.fogTexture(), 0, 0)), hexText(FOGGED));
}
