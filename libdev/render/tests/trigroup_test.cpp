// Triangle groups: index ranges, growth, the builder, drawing, culling, the frame-end list;
// and the alpha-sorted list that orders translucent pieces, read back headless.

#include "geometryfixture.hpp"

#include "render/alphasortlist.hpp"
#include "render/colour.hpp"
#include "render/deferreditem.hpp"
#include "render/impl/devicei.hpp"
#include "render/material.hpp"
#include "render/statemanager.hpp"
#include "render/trigroup.hpp"
#include "render/vertexdata.hpp"

#include "platform/gfx/faults.hpp"
#include "platform/gfx/indexbuffer.hpp"

#include <cmath>
#include <sstream>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
class RenTriGroupTest : public RenGeometryTest
{
protected:
    RenIVertexDataPtr basicData(std::uint16_t n)
    {
        RenIVertexDataPtr data(new RenIBasicVertexData(&idevice(), n, 2));
        for (std::uint16_t i = 0; i < n; ++i)
            data->findOrAddVertex(MexPoint3d(float(i), 0, 0), MexVec3(0, 0, 1), MexPoint2d());
        return data;
    }

    // A screen-covering quad at depth d, in one colour.
    static std::vector<RenIColouredVertex> quadAt(float d, std::uint32_t colour)
    {
        std::vector<RenIColouredVertex> records;
        for (const auto& [y, z] : {std::pair{-50.0f, -50.0f}, {50.0f, -50.0f}, {50.0f, 50.0f}, {-50.0f, 50.0f}})
        {
            RenIColouredVertex v(MexPoint3d(d, y, z), MexVec3(-1, 0, 0), MexPoint2d());
            v.colour = colour;
            records.push_back(v);
        }
        return records;
    }
    static constexpr std::uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};

    std::unique_ptr<RenIColouredTriGroup> quadGroup(float d, std::uint32_t colour)
    {
        auto pGroup = std::make_unique<RenIColouredTriGroup>(4, 6);
        const std::vector<RenIColouredVertex> records = quadAt(d, colour);
        pGroup->setQuad(records.data(), 4, quadIndices);
        return pGroup;
    }
};
} // namespace

TEST_F(RenTriGroupTest, IndexRangeAndTheDrawItMakes)
{
    const RenIVertexDataPtr data = basicData(10);
    RenITriList group(data.get(), RenMaterial(), 2, 1);
    {
        RenITriGroup::Builder builder(group, false);
        EXPECT_TRUE(builder.addTriangle(7, 9, 8));
        std::uint16_t indices[3];
        builder.triangle(0, indices);
        EXPECT_EQ(indices[2], 8);
        builder.finish();
    }
    EXPECT_EQ(group.minIndex(), 7);
    EXPECT_EQ(group.maxIndex(), 9);
    EXPECT_EQ(group.nVertices(), 3);
    EXPECT_EQ(group.nTriangles(), 1u);
    // The centre is the centroid of the vertices spanned.
    EXPECT_EQ(group.centre(), MexPoint3d(8, 0, 0));

    startFrameAndViewport();
    startTrace();
    group.render(&idevice(), group.material(), false);
    EXPECT_EQ(tracedEntries("drawIndexedPrimitive"), std::vector<std::string>{"drawIndexedPrimitive 4 7 3 0 1"});
    endViewportAndFrame();

    std::ostringstream text;
    group.print(text);
    EXPECT_EQ(text.str().rfind("Static indexed triangle list, nTris=1, ", 0), 0u) << text.str();
}

TEST_F(RenTriGroupTest, RoomDoublesAndResetsKeepAFilledCount)
{
    const RenIVertexDataPtr data = basicData(4);
    RenITriList group(data.get(), RenMaterial(), 2, 1);
    EXPECT_EQ(group.capacity(), 3u);
    {
        RenITriGroup::Builder builder(group, false);
        const std::uint32_t expected[] = {3, 6, 12, 12};
        for (std::uint32_t capacity : expected)
        {
            EXPECT_TRUE(builder.addTriangle(0, 1, 2));
            EXPECT_EQ(group.capacity(), capacity);
        }
        builder.finish();
    }
    EXPECT_EQ(group.nIndices(), 12u);
    // Indices written before growing survive it.
    ctl_vector<std::uint32_t> faces;
    ctl_vector<RenMaterial> materials;
    group.appendTo(faces, materials);
    EXPECT_EQ(faces.size(), 16u);
    EXPECT_EQ(materials.size(), 4u);
    EXPECT_EQ(faces[0], 3u);
    EXPECT_EQ(faces[3], 2u);
    EXPECT_EQ(faces[15], 2u);

    // Doubling never wraps round 32 bits: a huge room (whose buffer could not be made) grows to
    // the largest one a buffer's byte size allows.
    gfx::Faults::instance().failResourceCreations(2);
    RenITriList huge(data.get(), RenMaterial(), 2, 0x60000000u / 3);
    EXPECT_EQ(huge.indexBuffer(), nullptr);
    huge.growTo(0x60000003u);
    EXPECT_EQ(huge.capacity(), 0x7FFFFFFFu);
    gfx::Faults::instance().reset();
}

TEST_F(RenTriGroupTest, BuilderWithoutALockWritesNothing)
{
    const RenIVertexDataPtr data = basicData(3);
    RenITriList group(data.get(), RenMaterial(), 2, 4);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(group.indexBuffer()->lock(0, 0, &p, 0), gfx::ok);
    {
        RenITriGroup::Builder builder(group, true);
        EXPECT_FALSE(builder.isLocked());
        EXPECT_FALSE(builder.addTriangle(0, 1, 2));
        builder.finish();
    }
    group.indexBuffer()->unlock();
    EXPECT_EQ(group.nIndices(), 0u);
    EXPECT_EQ(group.nVertices(), 0);
    EXPECT_EQ(group.capacity(), 12u);
}

TEST_F(RenTriGroupTest, DoubleSidedGroupGivesTheViewportItsCullingBack)
{
    const RenIVertexDataPtr data = basicData(3);
    RenITriList group(data.get(), RenMaterial(), 2, 1);
    {
        RenITriGroup::Builder builder(group, false);
        builder.addTriangle(0, 1, 2);
        builder.finish();
    }
    group.setBackFaceCulled(false);
    startFrameAndViewport();
    RenStateManager& states = *idevice().pStateManager();
    for (const std::uint32_t mode : {gfx::cull::none, gfx::cull::clockwise, gfx::cull::counterClockwise})
    {
        states.setState(gfx::RenderState::cullMode, mode);
        startTrace();
        group.render(&idevice(), group.material(), false);
        EXPECT_EQ(states.state(gfx::RenderState::cullMode), mode);
        if (mode != gfx::cull::none)
        {
            EXPECT_EQ(tracedEntries("setRenderState 22"),
                      (std::vector<std::string>{"setRenderState 22 1", "setRenderState 22 " + std::to_string(mode)}));
        }
    }
    endViewportAndFrame();
}

TEST_F(RenTriGroupTest, ColouredGroupDrawsItsOwnVertices)
{
    startFrameAndViewport();
    const auto pGroup = quadGroup(5, 0xFF20C040u);
    EXPECT_EQ(pGroup->nTriangles(), 2u);
    EXPECT_EQ(pGroup->position(), MexPoint3d(5, -50, -50));
    pGroup->renderOrDefer(&idevice(), pGroup->material(), nullptr, false);
    endViewportAndFrame();
    EXPECT_TRUE(pixelNear(pixelAt(32, 24), 0x20, 0xC0, 0x40));

    // Groups of one frame are deleted at its end.
    startFrameAndViewport();
    renFrameEndGroups().add(quadGroup(5, 0xFF0000FFu).release());
    EXPECT_EQ(renFrameEndGroups().size(), 1u);
    endViewportAndFrame();
    EXPECT_EQ(renFrameEndGroups().size(), 0u);
}

TEST_F(RenTriGroupTest, TranslucentQuadsBlendFarFirst)
{
    RenMaterial translucent(RenColour(1, 1, 1, 0.5f));
    ASSERT_TRUE(translucent.isTranslucent());
    // Red at depth 10, blue at depth 5, both half transparent, offered near first.
    const auto pNear = quadGroup(5, 0x800000FFu);
    const auto pFar = quadGroup(10, 0x80FF0000u);
    startFrameAndViewport();
    pNear->renderOrDefer(&idevice(), translucent, nullptr, false);
    pFar->renderOrDefer(&idevice(), translucent, nullptr, false);
    ASSERT_NE(idevice().alphaSortList(), nullptr);
    EXPECT_EQ(idevice().alphaSortList()->size(), 2u);
    endViewportAndFrame();
    EXPECT_TRUE(idevice().alphaSortList()->empty());

    // Far first: blue over (red over the background).
    const double a = 128 / 255.0;
    const RenColour& bg = device().backgroundColour();
    const auto blend = [a](double src, double dst) { return src * a + dst * (1 - a); };
    const int r = int(std::lround(255 * blend(0, blend(1, bg.r()))));
    const int g = int(std::lround(255 * blend(0, blend(0, bg.g()))));
    const int b = int(std::lround(255 * blend(1, blend(0, bg.b()))));
    EXPECT_TRUE(pixelNear(pixelAt(32, 24), r, g, b));
}

TEST_F(RenTriGroupTest, SortOrderIsFarFirstOrByPriorityWhenAbsolute)
{
    startFrameAndViewport();
    RenMaterial plain(RenColour(1, 1, 1, 0.5f));
    RenMaterial early(RenColour(1, 0, 1, 0.5f));
    early.setAbsoluteAlphaSort(true);
    early.setSortPriority(-1);
    RenMaterial late(RenColour(0, 1, 1, 0.5f));
    late.setAbsoluteAlphaSort(true);
    late.setSortPriority(1);
    const RenDeferredTTF near(nullptr, 5, plain, nullptr, false);
    const RenDeferredTTF far(nullptr, 10, plain, nullptr, false);
    const RenDeferredTTF nearFirst(nullptr, 1, early, nullptr, false);
    const RenDeferredTTF farLast(nullptr, 100, late, nullptr, false);
    EXPECT_TRUE(far.lessThan(near));
    EXPECT_FALSE(near.lessThan(far));
    EXPECT_TRUE(nearFirst.lessThan(far));
    EXPECT_TRUE(near.lessThan(farLast));
    EXPECT_TRUE(nearFirst.lessThan(farLast));
    // Not a NaN depth either breaks the order.
    const RenDeferredTTF lost(nullptr, std::nanf(""), plain, nullptr, false);
    EXPECT_TRUE(near.lessThan(lost));
    EXPECT_FALSE(lost.lessThan(near));

    std::ostringstream text;
    text << near;
    EXPECT_EQ(text.str(), "Deferred null RenIDeferrableRenderable ptr\n  depth=5\n");
    endViewportAndFrame();
}

TEST_F(RenTriGroupTest, FadingOpaquePieceIsDeferredAndRedrawnWithItsFactor)
{
    const auto pQuad = quadGroup(5, 0xFFFFFFFFu);
    startFrameAndViewport();
    renSetAlphaFactor(0.5f);
    pQuad->renderOrDefer(&idevice(), RenMaterial(RenColour(1, 1, 1)), nullptr, false);
    renSetAlphaFactor(1.0f);
    ASSERT_EQ(idevice().alphaSortList()->size(), 1u);
    endViewportAndFrame();
    EXPECT_EQ(renAlphaFactor(), 1.0f);

    // Without a list a translucent piece is drawn at once, blended.
    idevice().setAlphaSortingActive(false);
    startFrameAndViewport();
    idevice().setAlphaSortingActive(false);
    startTrace();
    pQuad->renderOrDefer(&idevice(), RenMaterial(RenColour(1, 1, 1, 0.5f)), nullptr, false);
    EXPECT_EQ(tracedEntries("setRenderState 27"),
              (std::vector<std::string>{"setRenderState 27 1", "setRenderState 27 0"}));
    EXPECT_EQ(traced("drawIndexedPrimitive"), 1u);
    endViewportAndFrame();
}
