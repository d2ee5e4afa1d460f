// A tile model's ground: snapping, the cell grid, heights (holes included), lines and welding.

#include "terrain/tiledata.hpp"

#include "render/tests/meshfixture.hpp"

#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using Height = std::function<float(float, float)>;

// An n x n grid of quads over -5 .. 5 at the heights of the function; quads for which skip
// answers true are left out.
CtlCountedPtr<RenMesh> groundMesh(int n, const Height& height,
                                  const std::function<bool(int, int)>& skip = [](int, int) { return false; })
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    const RenMaterial material(RenColour(0.2f, 0.6f, 0.2f));
    const float step = 10.0f / float(n);
    const auto vertex = [&](int i, int j) {
        const float x = -5.0f + float(i) * step;
        const float y = -5.0f + float(j) * step;
        return mesh->addVertex(MexPoint3d(x, y, height(x, y)), MexPoint2d(0, 0));
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            if (skip(i, j))
                continue;
            // Turned as the meshes are: the reverse order is the one seen from above.
            mesh->addTriangle(vertex(i, j), vertex(i + 1, j + 1), vertex(i + 1, j), material);
            mesh->addTriangle(vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1), material);
        }
    return mesh;
}

const MexAlignedBox2d BOX(-5, -5, 5, 5);
} // namespace

class TileDataTest : public RenMeshFixture
{
};

TEST_F(TileDataTest, VerticesAreRoundedAndPulledOntoTheEdgesNearThem)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    const RenMaterial material;
    const RenMeshVertex a = mesh->addVertex(MexPoint3d(-4.95f, -5, 0), MexPoint2d(0, 0));
    const RenMeshVertex b = mesh->addVertex(MexPoint3d(4.8f, -4.8f, 0), MexPoint2d(1, 0));
    const RenMeshVertex c = mesh->addVertex(MexPoint3d(1.234f, 4.96f, 1.236f), MexPoint2d(1, 1));
    mesh->addTriangle(a, c, b, material);
    const TerrainTileData data(11, 11, BOX, &*mesh, "t");
    const MexPoint3d expected[] = {{-5, -5, 0}, {4.8f, -4.8f, 0}, {1.23f, 5, 1.24f}};
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        const MexPoint3d p = mesh->vertex(i).position();
        EXPECT_NEAR(p.x(), expected[i].x(), 1e-5) << i;
        EXPECT_NEAR(p.y(), expected[i].y(), 1e-5) << i;
        EXPECT_NEAR(p.z(), expected[i].z(), 1e-5) << i;
    }
    EXPECT_EQ(data.vertices().size(), 3u);
    EXPECT_EQ(data.cellEnds().size(), 100u);
}

TEST_F(TileDataTest, HeightsComeFromTheCellsTriangles)
{
    // Heights of the grid's vertices are whole hundredths, so snapping keeps the plane.
    const CtlCountedPtr<RenMesh> mesh = groundMesh(4, [](float x, float y) { return 0.5f * x - 0.2f * y + 1.0f; });
    const TerrainTileData data(11, 11, BOX, &*mesh, "plane");
    EXPECT_EQ(data.triangles().size(), 32u);
    EXPECT_EQ(data.cellEnds().back(), data.cellTriangles().size());
    // Inside, on the far edges (the last cell, not one past it) and clamped from outside.
    const float points[][2] = {{0, 0}, {1.3f, -2.7f}, {5, 5}, {5, -5}, {-5, 5}, {4.999f, 2}, {9, 9}, {-7, 1}};
    for (const auto& p : points)
    {
        MexVec3 normal;
        RenMaterial material;
        const float x = std::fmax(-5.0f, std::fmin(5.0f, p[0]));
        const float y = std::fmax(-5.0f, std::fmin(5.0f, p[1]));
        EXPECT_NEAR(data.height(p[0], p[1], &normal, &material), 0.5f * x - 0.2f * y + 1.0f, 1e-4) << p[0] << ", " << p[1];
        EXPECT_NEAR(normal.x(), -0.5f / std::sqrt(1.29f), 1e-4);
        EXPECT_NEAR(normal.y(), 0.2f / std::sqrt(1.29f), 1e-4);
        EXPECT_NEAR(normal.z(), 1.0f / std::sqrt(1.29f), 1e-4);
        EXPECT_TRUE(material.diffuse().isNearlyEqual(RenColour(0.2f, 0.6f, 0.2f)));
    }
    // A line down onto the ground is hit; one from below is not (the ground faces up).
    float distance = -1.0f;
    EXPECT_TRUE(data.intersect(MexLine3d(MexPoint3d(1, 1, 10), MexPoint3d(1, 1, -10)), &distance));
    EXPECT_NEAR(distance, 10.0f - 1.3f, 1e-4);
    distance = -1.0f;
    EXPECT_FALSE(data.intersect(MexLine3d(MexPoint3d(1, 1, -10), MexPoint3d(1, 1, 10)), &distance));
    EXPECT_FLOAT_EQ(distance, -1.0f) << "written on a hit only";
    // A slanting line across several cells.
    ASSERT_TRUE(data.intersect(MexLine3d(MexPoint3d(-4, -4, 6), MexPoint3d(4, 4, -6)), &distance));
    MexPoint3d hit;
    MexLine3d(MexPoint3d(-4, -4, 6), MexPoint3d(4, 4, -6)).pointAtDistance(distance, hit);
    EXPECT_NEAR(hit.z(), 0.5f * hit.x() - 0.2f * hit.y() + 1.0f, 1e-3);
}

TEST_F(TileDataTest, AHoleAnswersTheGroundFoundTowardsTheCentre)
{
    // Ground up to x = 3 only, on a steep plane.
    const CtlCountedPtr<RenMesh> mesh =
        groundMesh(5, [](float x, float) { return 10.0f + 2.0f * x; }, [](int i, int) { return i == 4; });
    const TerrainTileData data(11, 11, BOX, &*mesh, "hole");
    EXPECT_NEAR(data.height(2, 1, nullptr, nullptr), 14.0f, 1e-4);
    // Beyond the edge the probe misses until steps of 0.001 towards the centre bring it back
    // over the ground, at x = 2.9995.
    EXPECT_NEAR(data.height(3.0015f, 1.0f, nullptr, nullptr), 10.0f + 2.0f * 2.9995f, 2e-4);
}

TEST_F(TileDataTest, GroundThatTheProbeNeverMeetsGivesTheLowestHeightAfterBoundedSteps)
{
    // One corner quad only, away from the centre; and no mesh at all.
    const CtlCountedPtr<RenMesh> mesh =
        groundMesh(4, [](float x, float) { return 7.0f + x; }, [](int i, int j) { return i != 3 || j != 3; });
    const TerrainTileData corner(11, 11, BOX, &*mesh, "corner");
    const TerrainTileData none(11, 11, BOX, nullptr, "none");
    const auto started = std::chrono::steady_clock::now();
    MexVec3 normal(1, 0, 0);
    EXPECT_FLOAT_EQ(corner.height(-4, -4, &normal, nullptr), 7.0f + 2.5f);
    EXPECT_EQ(normal, MexVec3(0, 0, 1));
    EXPECT_FLOAT_EQ(corner.height(4.5f, 4.5f, nullptr, nullptr), 7.0f + 4.5f);
    EXPECT_FLOAT_EQ(none.height(1, 1, nullptr, nullptr), 0.0f);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(TileDataTest, APointThatIsNotFiniteGivesTheLowestHeightFacingUp)
{
    // The lowest vertex is at 20 - 5.
    const CtlCountedPtr<RenMesh> mesh =
        groundMesh(5, [](float x, float) { return 20.0f + x; }, [](int, int) { return false; });
    const TerrainTileData data(11, 11, BOX, &*mesh, "plane");
    const float lowest = 15.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& [x, y] : {std::pair{nan, 1.0f}, std::pair{1.0f, nan}, std::pair{inf, 1.0f}, std::pair{-inf, -inf}})
    {
        MexVec3 normal(1, 0, 0);
        EXPECT_FLOAT_EQ(data.height(x, y, &normal, nullptr), lowest) << x << ", " << y;
        EXPECT_EQ(normal, MexVec3(0, 0, 1));
    }
}

TEST_F(TileDataTest, WeldingMergesVerticesCloserThanFiveHundredths)
{
    for (const float gap : {0.049f, 0.051f})
    {
        const CtlCountedPtr<RenMesh> left = groundMesh(1, [](float, float) { return 0.0f; });
        const CtlCountedPtr<RenMesh> right = groundMesh(1, [](float, float) { return 0.0f; });
        TerrainTileData leftData(11, 11, BOX, &*left, "left");
        TerrainTileData rightData(11, 11, BOX, &*right, "right");
        // The right tile's corner at its x = -5, y = -5 (world 10, 0) is raised by the gap.
        std::uint16_t raised = 0;
        for (std::uint16_t i = 0; i < right->nVertices(); ++i)
        {
            const MexPoint3d p = right->vertex(i).position();
            if (p.x() == -5 && p.y() == -5)
            {
                right->vertex(i).setPosition(MexPoint3d(-5, -5, gap));
                raised = i;
            }
        }
        leftData.weldSeam(rightData, MexTransform3d(MexPoint3d(5, 5, 0)), *left, MexTransform3d(MexPoint3d(15, 5, 0)),
                          *right, 10, 10, 0, 10, 0, 0);
        // The left tile's corner at world (10, 0).
        float leftZ = -1.0f;
        for (std::uint16_t i = 0; i < left->nVertices(); ++i)
        {
            const MexPoint3d p = left->vertex(i).position();
            if (p.x() == 5 && p.y() == -5)
                leftZ = p.z();
        }
        const float rightZ = right->vertex(raised).position().z();
        if (gap < 0.05f)
        {
            EXPECT_NEAR(rightZ, 0.02f, 1e-5) << "welded at the middle, snapped to 0.01";
            EXPECT_FLOAT_EQ(leftZ, rightZ);
        }
        else
        {
            EXPECT_FLOAT_EQ(leftZ, 0.0f) << "left apart";
            EXPECT_NEAR(rightZ, 0.05f, 1e-5) << "snapped with its welded neighbours";
        }
    }
}
