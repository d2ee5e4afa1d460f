// Health bars and axis markers: the bar's points and texture coordinates by health and by the
// registry's foreground behaviour (read once per run, so each behaviour runs in a process of its
// own), and the axes' length from the registry.
#include "game/data/axismarker.hpp"
#include "game/data/marker.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/tests/actorfixture.hpp"

#include "maths/point2d.hpp"
#include "render/boundingvolume.hpp"
#include "render/mesh.hpp"
#include "render/texture.hpp"
#include "render/tests/demotextures.hpp"
#include "render/vertex.hpp"
#include "render/ttfpolygon.hpp"
#include "system/registry.hpp"
#include "system/metafile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"
#include "world/tests/scenefixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using gdtest::ActorTest;
using w4dtest::SceneTest;

namespace
{
class MarkerTest : public ActorTest
{
protected:
    std::string parmData() override
    {
        return gdtest::actorParmData("general\n{\nhealth_bar_texture healthbar.tga\nhealth_bar_height 0.1\n"
                                     "health_bar_depth_offset 0.25\n}\n");
    }
};

void setBehaviour(const char* behaviour)
{
    SysRegistry::instance().setStringValue("in game options\\health bar", "foreground behaviour", behaviour,
                                           SysRegistry::CURRENT_USER);
}
} // namespace

// Run in a child process by the test below, once per behaviour; in its own run it sees none set.
TEST_F(MarkerTest, HealthBarOfTheRegistrysBehaviour)
{
    VLPhysMobileActor goblin(entityOf("goblin"), NO_RACE);
    const string behaviourText = SysRegistry::instance().queryStringValue(
        "in game options\\health bar", "foreground behaviour", SysRegistry::CURRENT_USER);
    const bool reveal = behaviourText == "Reveal";
    EXPECT_EQ(VLPhysMarker::foregroundBehaviour(), reveal ? VLPhysMarker::REVEAL : VLPhysMarker::SHRINK);

    const float a = goblin.objectData()->healthBarLength() * 0.5f;
    ASSERT_GT(a, 0.0f);
    const struct
    {
        double percentage;
        float split;
        float fullEndV;
        float emptyStartV;
    } cases[] = {{50.0, 0.0f, reveal ? 0.5f : 0.0f, 0.5f},
                 {100.0, a, 0.0f, 0.0f},
                 {0.0, -a, reveal ? 1.0f : 0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        VLPhysMarker* pBar = new VLPhysMarker(goblin, c.percentage);
        EXPECT_EQ(pBar->pParent(), &goblin.entity());
        EXPECT_TRUE(pBar->doNotLight());
        ASSERT_EQ(pBar->mesh(0).nTTFs(), 1);
        const RenTTFPolygon& bar = pBar->mesh(0).ttf(0);
        ASSERT_EQ(bar.nVertices(), 8);
        // The full part runs from v 1 at its left end (0, 4) to its split (1, 5).
        EXPECT_FLOAT_EQ(bar.vertexUV(0).y(), 1.0f) << c.percentage;
        EXPECT_FLOAT_EQ(bar.vertexUV(1).y(), c.fullEndV) << c.percentage;
        EXPECT_FLOAT_EQ(bar.vertexUV(5).y(), c.fullEndV) << c.percentage;
        EXPECT_FLOAT_EQ(bar.vertexUV(1).x(), 0.5f);
        EXPECT_FLOAT_EQ(bar.vertexUV(5).x(), 1.0f);
        EXPECT_FLOAT_EQ(bar.vertexUV(2).y(), c.emptyStartV) << c.percentage;
        EXPECT_FLOAT_EQ(bar.vertexUV(3).y(), 0.0f);
        EXPECT_EQ(bar.material().texture().isNull(), false) << "the health bar texture";
        EXPECT_TRUE(bar.hasDepthOffset());
        EXPECT_FLOAT_EQ(bar.depthOffset(), -0.25f);
        // No class height: the bar stands its offset over the top of the model.
        EXPECT_FLOAT_EQ(bar.position().z(),
                        goblin.objectData()->healthBarOffset() + goblin.entity().boundingVolume().box().maxCorner().z());
        EXPECT_FLOAT_EQ(pBar->healthFraction(), c.percentage * 0.01);
        ctl_vector<RenIBasicVertex> points(8);
        bar.computeVertices(points);
        EXPECT_FLOAT_EQ(points[0].x, -a);
        EXPECT_FLOAT_EQ(points[1].x, c.split) << c.percentage;
        EXPECT_FLOAT_EQ(points[6].x, c.split) << c.percentage;
        EXPECT_FLOAT_EQ(points[7].x, a);
        EXPECT_FLOAT_EQ(points[0].y - points[4].y, 0.1f) << "the general bar height";
        delete pBar;
    }
}

TEST(VLPhysMarker, EachForegroundBehaviourInItsOwnProcess)
{
    if (testsupport::inTestChild())
        GTEST_SKIP();
    setBehaviour("Reveal");
    EXPECT_TRUE(testsupport::passesInChild("MarkerTest.HealthBarOfTheRegistrysBehaviour"));
    setBehaviour("shrink");
    EXPECT_TRUE(testsupport::passesInChild("MarkerTest.HealthBarOfTheRegistrysBehaviour"));
}

TEST_F(MarkerTest, TheBarStandsOverTheClasssHeightAndSplitsAtTheHealth)
{
    VLPhysMobileActor chief(entityOf("goblin_chief"), NO_RACE);
    ASSERT_TRUE(chief.objectData()->hasHeight());
    VLPhysMarker bar(chief, 75.0);
    const RenTTFPolygon& polygon = bar.mesh(0).ttf(0);
    EXPECT_FLOAT_EQ(polygon.position().z(), chief.objectData()->healthBarOffset() + 1.5f);
    EXPECT_FALSE(bar.intersectsLine(MexLine3d(MexPoint3d(-5, 0, 0), MexPoint3d(5, 0, 0)), nullptr,
                                    W4dEntity::HIGH));
}

TEST(VLPhysAxisMarker, TheRegistrysMultiplierGivesTheAxesLength)
{
    gdtest::HeadlessDevice device;
    W4dEntity root;
    const struct
    {
        std::uint32_t multiplier;
        float length;
    } cases[] = {{2500, 2.5f}, {0, 1.0f}};
    for (const auto& c : cases)
    {
        SysRegistry::instance().setIntegerValue("in game options", "Axis marker multiplier (x1000)", c.multiplier,
                                                SysRegistry::CURRENT_USER);
        EXPECT_FLOAT_EQ(VLPhysAxisMarker::axisLength(), c.length);
        VLPhysAxisMarker marker(&root, MexTransform3d());
        ctl_vector<MexPoint3d> positions;
        ctl_vector<int> triangles;
        ctl_vector<RenMaterial> materials;
        EXPECT_EQ(marker.mesh(0).collectTriangles(positions, triangles, materials) % 11, 0u) << "eleven strokes";
        ASSERT_FALSE(positions.empty());
        float most[3] = {-1e9f, -1e9f, -1e9f};
        float least = 1e9f;
        for (const MexPoint3d& p : positions)
        {
            most[0] = std::max(most[0], p.x());
            most[1] = std::max(most[1], p.y());
            most[2] = std::max(most[2], p.z());
            least = std::min(least, p.x());
        }
        // The letters stand at 1.1 times the length, 0.1 times it wide; the strokes are boxes 0.1 wide.
        const float width = 0.1f;
        for (float extent : most)
            EXPECT_NEAR(extent, 1.1f * c.length + width, 0.01f) << c.multiplier;
        EXPECT_NEAR(least, -0.1f * c.length - width, 0.01f);
    }
}

// The bar drawn: with half the health, as much of the full part's green as of the empty part's
// red; with all of it, green only.
TEST_F(SceneTest, AHealthBarShowsItsPartsInTheTexturesHalves)
{
    SysMetaFile::setUseMetaFile(false);
    testsupport::writeFile(testsupport::workDir() / "data/parmdata.dat",
                           gdtest::actorParmData("general\n{\nhealth_bar_texture healthbar.tga\nhealth_bar_height 0.4\n}\n"));
    // The bar's texture lies where a battle's level loads the props' textures.
    rentest::searchTexturesIn((testsupport::demoDir() / "models" / "Texture32").string());
    setBehaviour("reveal");

    // The bar's middle in the middle of the view: the class height 1.5, the offset 0.2 and half the length.
    W4dEntity* pEntity = gdtest::part(pRoot_, "goblin_chief", MexTransform3d(MexPoint3d(1.5f, 0, -2.2f)), nullptr);
    VLPhysMobileActor chief(pEntity, NO_RACE);
    const auto isRed = [](std::uint32_t p) { return ((p >> 16) & 0xff) > 100 && ((p >> 8) & 0xff) < 60; };
    const auto isGreen = [](std::uint32_t p) { return ((p >> 8) & 0xff) > 100 && ((p >> 16) & 0xff) < 60; };
    const struct
    {
        double health;
        double greenShare;
    } cases[] = {{50.0, 0.5}, {100.0, 1.0}, {25.0, 0.25}};
    for (const auto& c : cases)
    {
        auto* pBar = new VLPhysMarker(chief, c.health);
        const rentest::Frame drawn = frame();
        delete pBar;
        const int red = drawn.count(0, 0, drawn.width, drawn.height, isRed);
        const int green = drawn.count(0, 0, drawn.width, drawn.height, isGreen);
        ASSERT_GT(red + green, 100) << "the bar is drawn";
        EXPECT_NEAR(double(green) / (red + green), c.greenShare, 0.1) << c.health << "%: " << green << " green, " << red << " red";
    }
}
