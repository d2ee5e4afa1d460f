// The triangle batcher: pieces of one material drawn by one call, batch sizes learnt from the
// last frame, alpha mode ordering, and pieces drawn at once when they do not fit.

#include "geometryfixture.hpp"

#include "render/impl/devicei.hpp"
#include "render/impl/tribatcherimpl.hpp"
#include "render/lightmanager.hpp"
#include "render/material.hpp"
#include "render/statemanager.hpp"
#include "render/tribatcher.hpp"

#include "platform/gfx/trace.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
class RenTriBatcherTest : public RenGeometryTest
{
protected:
    RenTriBatcher& batcher() { return idevice().triBatcher(); }

    // A quad of side 2 facing the camera, to be placed by its world matrix.
    static const std::vector<RenIBasicVertex>& quad()
    {
        static const std::vector<RenIBasicVertex> vertices = {
            RenIBasicVertex(MexPoint3d(0, -1, -1), MexVec3(-1, 0, 0), MexPoint2d(0, 0)),
            RenIBasicVertex(MexPoint3d(0, 1, -1), MexVec3(-1, 0, 0), MexPoint2d(1, 0)),
            RenIBasicVertex(MexPoint3d(0, 1, 1), MexVec3(-1, 0, 0), MexPoint2d(1, 1)),
            RenIBasicVertex(MexPoint3d(0, -1, 1), MexVec3(-1, 0, 0), MexPoint2d(0, 1)),
        };
        return vertices;
    }
    static constexpr std::uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};

    static gfx::Matrix at(float x, float y, float z)
    {
        gfx::Matrix m = gfx::Matrix::identity();
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }

    void addQuad(const RenMaterial& material, float y, float z, float depth = 10)
    {
        batcher().addGroup(quad(), quadIndices, at(depth, y, z), material, false);
    }

    const RenTriBatch& onlyBatchOf(const RenMaterial& material)
    {
        const ctl_pvector<RenTriBatch>* pBatches = batcher().impl().batchesOf(material);
        EXPECT_NE(pBatches, nullptr);
        EXPECT_EQ(pBatches->size(), 1u);
        return *(*pBatches)[0];
    }
};
} // namespace

TEST_F(RenTriBatcherTest, HundredQuadsOfOneMaterialAreOneDraw)
{
    const RenMaterial material(RenColour(0.2f, 0.9f, 0.6f));
    startFrameAndViewport();
    startTrace();
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            addQuad(material, float(i - 5) * 2 + 1, float(j - 5) * 2 + 1);
    EXPECT_EQ(traced("draw"), 0u);
    endViewportAndFrame();
    // Indices of each quad shifted past the vertices before it: all 400 vertices are used.
    EXPECT_EQ(tracedEntries("draw"), std::vector<std::string>{"drawIndexedPrimitive 4 0 400 0 200"});

    // Unlit, without lights: the prelit colour is the flat colour times the diffuse colour.
    const RenColour& flat = idevice().lightManager().flatColour();
    const auto channel = [](float c, float d) { return int(std::lround(std::clamp(c * d, 0.0f, 1.0f) * 255)); };
    for (const auto& [x, y] : {std::pair{32u, 24u}, {26u, 20u}, {38u, 28u}})
        EXPECT_TRUE(pixelNear(pixelAt(x, y), channel(flat.r(), 0.2f), channel(flat.g(), 0.9f), channel(flat.b(), 0.6f)))
            << x << "," << y;
}

TEST_F(RenTriBatcherTest, BatchRearmsWithAQuarterMoreThanItTookLastFrame)
{
    const RenMaterial material(RenColour(1, 0, 0));
    startFrameAndViewport();
    addQuad(material, 0, 0);
    {
        const RenTriBatch& batch = onlyBatchOf(material);
        ASSERT_NE(batch.vertices_, nullptr);
        EXPECT_EQ(batch.vertices_->reserved(), 100u);
        EXPECT_EQ(batch.indices_->reserved(), 150u);
    }
    // 30 quads in all: 120 vertices and 180 indices, more than the first ranges hold.
    for (int i = 1; i < 30; ++i)
        addQuad(material, 0, 0);
    EXPECT_EQ(onlyBatchOf(material).vertices_->count(), 120u);
    endViewportAndFrame();
    EXPECT_TRUE(onlyBatchOf(material).isEmpty_);

    startFrameAndViewport();
    addQuad(material, 0, 0);
    const RenTriBatch& batch = onlyBatchOf(material);
    ASSERT_NE(batch.vertices_, nullptr);
    EXPECT_EQ(batch.vertices_->reserved(), 150u);
    EXPECT_EQ(batch.indices_->reserved(), 225u);
    EXPECT_EQ(batch.totalVertices_, 4u);
    endViewportAndFrame();
}

TEST_F(RenTriBatcherTest, AlphaModeKeepsTheOrderOfThePieces)
{
    const RenMaterial red(RenColour(1, 0, 0));
    // Unlit materials differ after prelighting by their alpha alone.
    const RenMaterial blue(RenColour(0, 0, 1, 0.5f));
    startFrameAndViewport();
    // An empty flush leaves the culling and the buffers alone.
    idevice().pStateManager()->setState(gfx::RenderState::cullMode, gfx::cull::counterClockwise);
    startTrace();
    batcher().flush();
    EXPECT_EQ(traced("setRenderState 22"), 0u);
    EXPECT_EQ(gfx::Trace::instance().entries().size(), 0u);
    idevice().pStateManager()->setState(gfx::RenderState::cullMode, gfx::cull::none);

    batcher().setAlphaMode(true);
    startTrace();
    addQuad(red, 0, 0);
    addQuad(red, 2, 0);
    EXPECT_EQ(traced("drawIndexedPrimitive"), 0u);
    addQuad(blue, 0, 0, 5);
    // The red batch went first, whole.
    EXPECT_EQ(tracedEntries("drawIndexedPrimitive"), std::vector<std::string>{"drawIndexedPrimitive 4 0 8 0 4"});
    // Red again: drawn after the blue piece, never merged back into the earlier batch.
    addQuad(red, 0, 2);
    EXPECT_EQ(traced("drawIndexedPrimitive"), 2u);
    batcher().flush();
    EXPECT_EQ(traced("drawIndexedPrimitive"), 3u);
    batcher().setAlphaMode(false);
    endViewportAndFrame();
}

TEST_F(RenTriBatcherTest, PieceWithoutRoomIsDrawnAtOnce)
{
    const RenMaterial material(RenColour(0, 1, 0));
    startFrameAndViewport();
    // One piece takes every vertex of the buffer.
    const std::vector<RenIBasicVertex> many(RenTriBatcherImpl::maxVertices_, quad()[0]);
    const std::uint16_t triangle[3] = {0, 1, 2};
    startTrace();
    batcher().addGroup(many, triangle, at(10, 0, 0), material, false);
    EXPECT_EQ(traced("draw"), 0u);

    const std::vector<RenIBasicVertex> five = {quad()[0], quad()[1], quad()[2], quad()[3], quad()[0]};
    batcher().addGroup(five, quadIndices, at(10, 0, 0), material, false);
    EXPECT_EQ(tracedEntries("draw"), std::vector<std::string>{"drawIndexedPrimitiveUP 4 0 5 2 32"});
    endViewportAndFrame();
    EXPECT_EQ(traced("drawIndexedPrimitive "), 1u);
}
