// Triangle groups: index ranges, growth, the builder, drawing, culling, the frame-end list;
// and the alpha-sorted list that orders translucent pieces, read back headless.

#include "geometryfixture.hpp"

#include "render/alphasortlist.hpp"
#include "render/colour.hpp"
#include "render/deferreditem.hpp"
#include "render/impl/devicei.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/statemanager.hpp"
#include "render/trigroup.hpp"
#include "render/vertexdata.hpp"

#include "render/lightmanager.hpp"
#include "render/mesh.hpp"
#include "render/multitexture.hpp"
#include "render/texmanager.hpp"
#include "render/ttfpolygon.hpp"
#include "render/uvtranslation.hpp"
#include "render/tribatcher.hpp"

#include "persistence/persistence.hpp"
#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/indexbuffer.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// Depth in these tests is the x coordinate: the quads face down -x and reach from -50 to 50 in y
// and z, so one pixel near the middle of the target tells which quad was drawn, and in what order.
class RenTriGroupTest : public RenGeometryTest
{
protected:
    // Vertex i sits at x = i, so no two vertices are alike and a vertex's index can be read off
    // its position. Tests rely on this when they check index ranges and centres.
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
        // The corners run round the edge of the quad, which quadIndices needs: it splits the quad
        // into two triangles along the diagonal from corner 0 to corner 2.
        for (const auto& [y, z] : {std::pair{-50.0f, -50.0f}, {50.0f, -50.0f}, {50.0f, 50.0f}, {-50.0f, 50.0f}})
        {
            RenIColouredVertex v(MexPoint3d(d, y, z), MexVec3(-1, 0, 0), MexPoint2d());
            v.colour = colour;
            records.push_back(v);
        }
        return records;
    }
    static constexpr std::uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};

    // Half-transparent blue drawn over half-transparent red drawn over the background.
    ::testing::AssertionResult blueOverRedAt(std::uint32_t x, std::uint32_t y)
    {
        // The quads' alpha byte is 0x80, which is 128 of 255 and not exactly a half; using 0.5
        // here would shift the expected colours.
        const double a = 128 / 255.0;
        const RenColour& bg = device().backgroundColour();
        const auto blend = [a](double src, double dst) { return src * a + dst * (1 - a); };
        // The inner blend is the red quad over the background, the outer one the blue quad over
        // that result. Over black this gives red 64 and blue 128; the opposite order would give
        // red 128 and blue 64, so the pixel tells the two orders apart.
        const int r = int(std::lround(255 * blend(0, blend(1, bg.r()))));
        const int g = int(std::lround(255 * blend(0, blend(0, bg.g()))));
        const int b = int(std::lround(255 * blend(1, blend(0, bg.b()))));
        return pixelNear(pixelAt(x, y), r, g, b);
    }

    // The room of 4 vertices and 6 indices is exactly one quad. The records die when this returns
    // while the group lives on in the caller's hands, so the group must not depend on their memory
    // after setQuad.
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
    // The last two arguments are the usage flags and the room in triangles; a room of 1 triangle
    // is a capacity of 3 indices.
    RenITriList group(data.get(), RenMaterial(), 2, 1);
    {
        RenITriGroup::Builder builder(group, false);
        // The largest index stands in the middle on purpose: the range has to come from looking at
        // all three corners, not from the first and last. From 7, 9, 8 it is 7 to 9, which spans 9
        // - 7 + 1 = 3 vertices.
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
    // After the primitive type come the smallest index and the vertex count, 7 and 3, then the
    // start index 0 and one triangle. The draw names only the vertices the group spans, not all
    // ten of the data.
    EXPECT_EQ(tracedEntries("drawIndexedPrimitive"), std::vector<std::string>{"drawIndexedPrimitive 4 7 3 0 1"});
    endViewportAndFrame();

    std::ostringstream text;
    group.print(text);
    // A reverse search that may start only at position 0 is a test for a prefix, so the rest of
    // the printed line is left open.
    EXPECT_EQ(text.str().rfind("Static indexed triangle list, nTris=1, ", 0), 0u) << text.str();
}

TEST_F(RenTriGroupTest, RoomDoublesAndResetsKeepAFilledCount)
{
    const RenIVertexDataPtr data = basicData(4);
    RenITriList group(data.get(), RenMaterial(), 2, 1);
    EXPECT_EQ(group.capacity(), 3u);
    {
        RenITriGroup::Builder builder(group, false);
        // The first triangle fills the room of 3. The second needs 6 and doubles it, the third
        // needs 9 and doubles it to 12, and the fourth ends exactly at 12, so nothing grows.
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
    // Each triangle is written as four numbers, the corner count 3 and then its three indices, so
    // four triangles make 16 entries with one material each. Entry 3 is the last index of the
    // first triangle, written before the room grew twice.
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
    // The room is 0x60000000 indices. Twice that is 0xC0000000, which still fits in 32 bits, but
    // at two bytes an index its byte size does not. The limit of 0x7FFFFFFF indices takes
    // 0xFFFFFFFE bytes.
    huge.growTo(0x60000003u);
    EXPECT_EQ(huge.capacity(), 0x7FFFFFFFu);
    // The faults are shared by the whole process, so a failure left armed here would strike a
    // resource made by a later test.
    gfx::Faults::instance().reset();
}

TEST_F(RenTriGroupTest, BuilderWithoutALockWritesNothing)
{
    const RenIVertexDataPtr data = basicData(3);
    RenITriList group(data.get(), RenMaterial(), 2, 4);
    std::uint8_t* p = nullptr;
    // Holding the buffer's lock here makes the builder's own lock fail. The rest of the test means
    // nothing without it, hence the assertion that stops the test.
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
    // The room is still the 4 * 3 = 12 indices it was made with: a refused triangle neither counts
    // nor grows the buffer.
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
        // Set before the trace starts, so that the trace holds just the changes made by the
        // group's own drawing.
        states.setState(gfx::RenderState::cullMode, mode);
        startTrace();
        group.render(&idevice(), group.material(), false);
        EXPECT_EQ(states.state(gfx::RenderState::cullMode), mode);
        // When culling is already off there is nothing to switch, so the pair of state changes is
        // expected only for the other two modes. The state after drawing is checked for all three.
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
    // The position expected is the quad's first corner, not its centre, which would be (5, 0, 0).
    EXPECT_EQ(pGroup->position(), MexPoint3d(5, -50, -50));
    pGroup->renderOrDefer(&idevice(), pGroup->material(), nullptr, false);
    endViewportAndFrame();
    EXPECT_TRUE(pixelNear(pixelAt(32, 24), 0x20, 0xC0, 0x40));

    // Groups of one frame are deleted at its end.
    startFrameAndViewport();
    // The release hands the group over to the list, which deletes it when the frame ends; a
    // unique_ptr that kept it would delete it a second time.
    renFrameEndGroups().add(quadGroup(5, 0xFF0000FFu).release());
    EXPECT_EQ(renFrameEndGroups().size(), 1u);
    endViewportAndFrame();
    EXPECT_EQ(renFrameEndGroups().size(), 0u);
}

TEST_F(RenTriGroupTest, TranslucentQuadsBlendFarFirst)
{
    // The material's alpha is what sends the quads to the sorted list. The colours seen on screen
    // come from the vertices, which carry their own alpha of 0x80.
    RenMaterial translucent(RenColour(1, 1, 1, 0.5f));
    ASSERT_TRUE(translucent.isTranslucent());
    // Red at depth 10, blue at depth 5, both half transparent, offered near first.
    const auto pNear = quadGroup(5, 0x800000FFu);
    const auto pFar = quadGroup(10, 0x80FF0000u);
    startFrameAndViewport();
    // Near goes in before far, so drawing in the order of the calls would put red over blue and
    // fail the pixel test at the end.
    pNear->renderOrDefer(&idevice(), translucent, nullptr, false);
    pFar->renderOrDefer(&idevice(), translucent, nullptr, false);
    ASSERT_NE(idevice().alphaSortList(), nullptr);
    EXPECT_EQ(idevice().alphaSortList()->size(), 2u);
    endViewportAndFrame();
    EXPECT_TRUE(idevice().alphaSortList()->empty());

    // Far first: blue over (red over the background).
    EXPECT_TRUE(blueOverRedAt(32, 24));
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
    // The items carry no renderable, since they are only compared and printed here and never
    // drawn. The second argument is the depth.
    const RenDeferredTTF near(nullptr, 5, plain, nullptr, false);
    const RenDeferredTTF far(nullptr, 10, plain, nullptr, false);
    const RenDeferredTTF nearFirst(nullptr, 1, early, nullptr, false);
    const RenDeferredTTF farLast(nullptr, 100, late, nullptr, false);
    // To be less than another item means to be drawn before it, so the greater depth, 10 against
    // 5, is the lesser item.
    EXPECT_TRUE(far.lessThan(near));
    EXPECT_FALSE(near.lessThan(far));
    // Depth alone would decide both of these the other way. At depth 1 the early item would come
    // after the one at 10, but its priority -1 goes before 0; at depth 100 the late item would
    // come first, but its priority 1 puts it last.
    EXPECT_TRUE(nearFirst.lessThan(far));
    EXPECT_TRUE(near.lessThan(farLast));
    EXPECT_TRUE(nearFirst.lessThan(farLast));
    // A priority from <sort_intra_mesh_alpha> (not absolute) counts against an absolute item; between
    // two items that do not sort absolutely, depth alone decides.
    RenMaterial intra(RenColour(1, 1, 0, 0.5f));
    intra.setSortPriority(5);
    RenMaterial absolute(RenColour(0, 0, 1, 0.5f));
    absolute.setAbsoluteAlphaSort(true);
    const RenDeferredTTF intraFar(nullptr, 100, intra, nullptr, false);
    const RenDeferredTTF absoluteNear(nullptr, 1, absolute, nullptr, false);
    EXPECT_TRUE(absoluteNear.lessThan(intraFar)) << "priority 0 before 5";
    EXPECT_FALSE(intraFar.lessThan(absoluteNear));
    // Neither material sorts absolutely, so the priority 5 is ignored and depth 100 goes before
    // depth 5.
    EXPECT_TRUE(intraFar.lessThan(near));
    EXPECT_FALSE(near.lessThan(intraFar));
    // Not a NaN depth either breaks the order.
    const RenDeferredTTF lost(nullptr, std::nanf(""), plain, nullptr, false);
    // Every ordered comparison with a NaN is false, so comparing depths alone would make this item
    // equivalent to items of any depth, and a sort needs equivalence to be consistent. Here it has
    // a fixed place, after the item with a real depth.
    EXPECT_TRUE(near.lessThan(lost));
    EXPECT_FALSE(lost.lessThan(near));

    std::ostringstream text;
    text << near;
    EXPECT_EQ(text.str(), "Deferred null RenIDeferrableRenderable ptr\n  depth=5\n");
    endViewportAndFrame();
}

TEST_F(RenTriGroupTest, AnAbsoluteItemDrawsBeforeAFartherOneOfHigherIntraMeshPriority)
{
    // Red near (absolute, priority 0), blue far (intra-mesh priority 5): by priority the far blue
    // draws last, over the red.
    RenMaterial absolute(RenColour(1, 1, 1, 0.5f));
    absolute.setAbsoluteAlphaSort(true);
    RenMaterial intra(RenColour(1, 1, 1, 0.5f));
    intra.setSortPriority(5);
    // The two materials have the same colour and differ only in how they sort, so the vertex
    // colours alone show which quad was drawn last.
    const auto pNear = quadGroup(5, 0x80FF0000u);
    const auto pFar = quadGroup(10, 0x800000FFu);
    startFrameAndViewport();
    pNear->renderOrDefer(&idevice(), absolute, nullptr, false);
    pFar->renderOrDefer(&idevice(), intra, nullptr, false);
    ASSERT_EQ(idevice().alphaSortList()->size(), 2u);
    endViewportAndFrame();

    // This is the same picture as when blue is the nearer quad, though here it is the farther one.
    // Sorting by depth would leave red on top.
    EXPECT_TRUE(blueOverRedAt(32, 24)) << std::hex << pixelAt(32, 24);
}

TEST_F(RenTriGroupTest, FadingOpaquePieceIsDeferredAndRedrawnWithItsFactor)
{
    // Both the vertices and the material are opaque, so only the alpha factor can cause the piece
    // to be deferred.
    const auto pQuad = quadGroup(5, 0xFFFFFFFFu);
    startFrameAndViewport();
    renSetAlphaFactor(0.5f);
    pQuad->renderOrDefer(&idevice(), RenMaterial(RenColour(1, 1, 1)), nullptr, false);
    // The factor is global and is put back before the viewport ends. The deferred draw happens
    // after this point, so it has to use the factor that was in force when the piece was offered.
    renSetAlphaFactor(1.0f);
    ASSERT_EQ(idevice().alphaSortList()->size(), 1u);
    endViewportAndFrame();
    // Whatever factor the deferred draw set for itself must not leak into the drawing that
    // follows.
    EXPECT_EQ(renAlphaFactor(), 1.0f);

    // Without a list a translucent piece is drawn at once, blended.
    idevice().setAlphaSortingActive(false);
    startFrameAndViewport();
    idevice().setAlphaSortingActive(false);
    startTrace();
    pQuad->renderOrDefer(&idevice(), RenMaterial(RenColour(1, 1, 1, 0.5f)), nullptr, false);
    // Blending, state 27, is turned on for this one piece and off again after it, so opaque pieces
    // drawn later are not blended.
    EXPECT_EQ(tracedEntries("setRenderState 27"),
              (std::vector<std::string>{"setRenderState 27 1", "setRenderState 27 0"}));
    EXPECT_EQ(traced("drawIndexedPrimitive"), 1u);
    endViewportAndFrame();
}

namespace
{
// A list with its data and material, as a mesh writes them in one item.
struct ListAndData
{
    static const char* perClassName() { return "ListAndData"; }
    // The data goes before the list that refers to it, and reading must keep the same order. The
    // list read back is expected to point at the very data read with it.
    friend void perWrite(PerOstream& out, const ListAndData& item) { out << item.pData << item.pList; }
    friend void perRead(PerIstream& in, ListAndData& item) { in >> item.pData >> item.pList; }
    RenIVertexDataBase* pData = nullptr;
    RenITriList* pList = nullptr;
};

std::string written(const ListAndData& item)
{
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        // The inner scope destroys the output stream before the bytes are taken, so anything it
        // writes on closing is included.
        PerOstream out(buffer);
        out << item;
    }
    return buffer.str();
}

// With unsized, from a source that does not tell its size.
ListAndData readItem(const std::string& bytes, std::string* pError, bool unsized = false)
{
    std::stringstream buffer(bytes, std::ios::in | std::ios::binary);
    UnsizedSource unsizedSource(bytes);
    std::istream unsizedStream(&unsizedSource);
    // The cast gives both choices the same type, so the reader is bound to one of the two streams
    // themselves.
    PerIstream in(unsized ? unsizedStream : static_cast<std::istream&>(buffer));
    ListAndData item;
    in >> item;
    *pError = in.failed() ? in.errorText() : "";
    // The pointers may be null or hold objects read before an error. Either way the caller has to
    // free them, the list before its data.
    return item;
}
} // namespace

TEST_F(RenTriGroupTest, PersistedListReadsBackWithItsDataAndRefusesDamage)
{
    // The data is read through a pointer to its base class, so the concrete classes have to be
    // known to the reader first.
    renRegisterVertexDataClasses();
    const RenIVertexDataPtr data = basicData(10);
    RenMaterial material(RenColour(0.25f, 0.5f, 1.0f, 0.5f));
    RenITriList list(data.get(), material, 2, 2);
    {
        RenITriGroup::Builder builder(list, false);
        builder.addTriangle(7, 9, 8);
        builder.addTriangle(7, 8, 6);
        builder.finish();
    }
    list.setBackFaceCulled(false);
    const std::string bytes = written(ListAndData{data.get(), &list});

    std::string error;
    ListAndData read = readItem(bytes, &error);
    ASSERT_EQ(error, "");
    ASSERT_NE(read.pList, nullptr);
    // The owner of the data is declared before the owner of the list, so on leaving the test the
    // list, which points at the data, is destroyed first.
    const RenIVertexDataPtr readData(read.pData);
    const std::unique_ptr<RenITriList> pRead(read.pList);
    EXPECT_EQ(pRead->vertexData(), read.pData);
    // The two triangles 7, 9, 8 and 7, 8, 6 span vertices 6 to 9, which makes 4 vertices.
    EXPECT_EQ(pRead->minIndex(), 6);
    EXPECT_EQ(pRead->maxIndex(), 9);
    EXPECT_EQ(pRead->nVertices(), 4);
    EXPECT_EQ(pRead->nIndices(), 6u);
    EXPECT_EQ(pRead->capacity(), 6u);
    EXPECT_FALSE(pRead->backFaceCulled());
    EXPECT_EQ(pRead->centre(), list.centre());
    EXPECT_EQ(pRead->usageFlags(), 2u);
    EXPECT_TRUE(pRead->material() == material);
    ctl_vector<std::uint32_t> faces;
    ctl_vector<RenMaterial> materials;
    pRead->appendTo(faces, materials);
    ASSERT_EQ(faces.size(), 8u);
    EXPECT_EQ(faces[7], 6u);

    // The fields after the centre: flags, index count, room, then the indices.
    const std::uint32_t fields[3] = {2, 6, 6};
    // The place of the fields is found by their bytes, so the test need not know how long the
    // parts before them are. From there the index count is at 4, the room at 8 and the first index
    // at 12.
    const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(fields), sizeof fields));
    ASSERT_NE(at, std::string::npos);
    struct Case
    {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> value;
        const char* error;
    };
    // Each value is stored low byte first: 0, 0, 0, 0x10 is 0x10000000, and 9 exceeds the room of
    // 6. The index 2 lies below the smallest index claimed, 6.
    const Case cases[] = {
        {"room beyond the file", at + 8, {0, 0, 0, 0x10}, "does not fit in the"},
        {"count above the room", at + 4, {9, 0, 0, 0}, "triangle list of 9 indices in a room of 6"},
        {"index outside the range", at + 12, {2, 0}, "an index outside the range it claims"},
    };
    // A room of 2^28 indices (512 MB) from a source of unknown size is refused before it is made.
    for (const Case& c : cases)
        for (const bool unsized : {false, true})
        {
            // Each round damages a fresh copy, so only one field is wrong at a time and the error
            // can be tied to it.
            std::string damaged = bytes;
            std::memcpy(damaged.data() + c.offset, c.value.data(), c.value.size());
            ListAndData bad = readItem(damaged, &error, unsized);
            EXPECT_NE(error.find(c.error), std::string::npos)
                << c.what << (unsized ? " from a source of unknown size: " : ": ") << error;
            // A failed read may or may not leave a list behind. If it does, the list must claim no
            // indices, so that drawing it could not reach outside its data.
            if (bad.pList)
            {
                EXPECT_EQ(bad.pList->nIndices(), 0u) << c.what;
            }
            delete bad.pList;
            const RenIVertexDataPtr dropped(bad.pData);
        }

    // A data too short for the range the list claims.
    const RenIVertexDataPtr shortData = basicData(8);
    RenITriList reaching(shortData.get(), material, 2, 1);
    {
        RenITriGroup::Builder builder(reaching, false);
        builder.addTriangle(5, 6, 7);
        builder.finish();
    }
    // Cut down after the list is built, so the list still claims vertex 7 while the data has only
    // 0 to 6.
    shortData->setVertexCount(7);
    ListAndData bad = readItem(written(ListAndData{shortData.get(), &reaching}), &error);
    EXPECT_NE(error.find("triangle list reaching vertex 7 of a data of 7"), std::string::npos) << error;
    delete bad.pList;
    const RenIVertexDataPtr dropped(bad.pData);

    // A list whose buffer cannot be locked is stored without indices.
    std::uint8_t* p = nullptr;
    // With the lock held here, writing cannot get at the indices. The item is still well formed:
    // it reads back without an error, as a list with no room and no buffer.
    ASSERT_EQ(list.indexBuffer()->lock(0, 0, &p, 0), gfx::ok);
    const std::string unlocked = written(ListAndData{data.get(), &list});
    list.indexBuffer()->unlock();
    ListAndData empty = readItem(unlocked, &error);
    EXPECT_EQ(error, "");
    ASSERT_NE(empty.pList, nullptr);
    EXPECT_EQ(empty.pList->capacity(), 0u);
    EXPECT_EQ(empty.pList->indexBuffer(), nullptr);
    delete empty.pList;
    const RenIVertexDataPtr emptyData(empty.pData);
}

namespace
{
// An effect of two stages that the global texture cannot join: with it, materials take two
// passes.
RenMultiTexture::Ptr twoPassEffect(RenDevice* pDevice)
{
    testsupport::writeFile("twopass.mtd", "globaltexturecompatible false\n"
                                          "multitexture\n{\n quality 1\n stage\n {\n  texture stone.tga\n"
                                          "  colourop modulate\n }\n stage\n {\n  texture detail.tga\n"
                                          "  colourop modulate2x\n  colourarg2 current\n }\n}\n");
    return RenMultiTexture::fromFile(SysPathName("twopass.mtd"), pDevice);
}
} // namespace

TEST_F(RenTriGroupTest, SecondPassesTestDepthEqualOnlyWhenBlending)
{
    const RenMultiTexture::Ptr effect = twoPassEffect(pDevice_.get());
    ASSERT_TRUE(effect.isSet());
    const RenIVertexDataPtr data = basicData(3);
    RenITriList group(data.get(), RenMaterial(), 2, 1);
    {
        RenITriGroup::Builder builder(group, false);
        builder.addTriangle(0, 1, 2);
        builder.finish();
    }
    struct Case
    {
        const char* what;
        float alpha;
        float factor;
        std::vector<std::string> zFunc;
    };
    // State 23 is the depth comparison: 3 is equal, 4 is less or equal. With equal, the second
    // pass touches only pixels at the depth already stored there; it must be put back, or later
    // pieces at other depths would vanish.
    const std::vector<std::string> equalThenBack = {"setRenderState 23 3", "setRenderState 23 4"};
    const Case cases[] = {
        {"opaque", 1.0f, 1.0f, {}},
        {"translucent", 0.5f, 1.0f, equalThenBack},
        {"fading", 1.0f, 0.5f, equalThenBack},
    };
    startFrameAndViewport();
    for (const Case& c : cases)
    {
        RenMaterial material(RenColour(1, 1, 1, c.alpha));
        material.setMultiTexture(effect);
        ASSERT_EQ(material.body().passCount(true), 2) << c.what;
        // The alpha factor is global, so it is set just round the draw and returned to 1 before
        // the checks and the next case.
        renSetAlphaFactor(c.factor);
        startTrace();
        group.render(&idevice(), material, true);
        renSetAlphaFactor(1.0f);
        EXPECT_EQ(traced("drawIndexedPrimitive"), 2u) << c.what;
        EXPECT_EQ(tracedEntries("setRenderState 23"), c.zFunc) << c.what;
    }

    // A translucent two-pass piece draws at once, and the batcher never takes two passes.
    RenMaterial translucent(RenColour(1, 1, 1, 0.5f));
    translucent.setMultiTexture(effect);
    group.renderOrDefer(&idevice(), translucent, nullptr, true);
    EXPECT_TRUE(idevice().alphaSortList()->empty());
    startTrace();
    const RenIBasicVertex v(MexPoint3d(5, 0, 0), MexVec3(-1, 0, 0), MexPoint2d());
    // All three corners are the same point, so nothing shows on screen; only the number of draw
    // calls matters here.
    const RenIBasicVertex triangle[3] = {v, v, v};
    const std::uint16_t indices[3] = {0, 1, 2};
    idevice().triBatcher().addGroup(triangle, indices, gfx::Matrix::identity(), translucent, true);
    EXPECT_EQ(traced("drawIndexedPrimitiveUP"), 2u);
    // A two-stage effect alone, in one pass, is not batched either.
    idevice().triBatcher().addGroup(triangle, indices, gfx::Matrix::identity(), translucent, false);
    // The trace is not restarted, so the count adds up: two draws from the call with two passes
    // and one from this call.
    EXPECT_EQ(traced("drawIndexedPrimitiveUP"), 3u);
    endViewportAndFrame();
}

TEST_F(RenTriGroupTest, ScreenPolygonsOfAMeshDeferTogether)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    mesh->setName("sparks");
    RenTTFRectangle rectangle;
    rectangle.setPosition(MexPoint3d(10, 0, 0));
    rectangle.setWidth(40);
    rectangle.setHeight(40);
    rectangle.setMaterial(RenMaterial(RenColour(1, 0, 0, 0.5f)));
    mesh->addTTF(rectangle);
    // The same rectangle object is added again, now hidden. The single draw expected below shows
    // that the first addition stayed visible, so later changes to the object do not reach it.
    rectangle.setVisible(false);
    mesh->addTTF(rectangle);

    startFrameAndViewport();
    auto pItem = std::make_unique<BatchedDeferredTTFs>(mesh.operator->(), 10, RenMaterial(), nullptr, false);
    std::ostringstream text;
    text << *pItem;
    EXPECT_EQ(text.str(), "BatchedDeferredTTFs sparks at depth 10\n");
    // The text is taken before this, because the move leaves pItem empty. The trace starts after
    // it, so the draw counted is the one made when the viewport ends.
    idevice().alphaSortList()->push(std::move(pItem));
    startTrace();
    endViewportAndFrame();
    // The visible polygon only, through the batcher: its prelit red (the flat colour's) half
    // over the background.
    EXPECT_EQ(traced("drawIndexedPrimitive"), 1u);
    const RenColour& bg = device().backgroundColour();
    const double red = idevice().lightManager().flatColour().r();
    const double a = 128 / 255.0;
    // The material's red is 1, so its prelit red is the flat colour's red alone. Its green and
    // blue are 0, so those channels keep only the background's share, 1 - a.
    EXPECT_TRUE(pixelNear(pixelAt(32, 24), int(std::lround(255 * (a * red + (1 - a) * bg.r()))),
                          int(std::lround(255 * (1 - a) * bg.g())), int(std::lround(255 * (1 - a) * bg.b()))));
}

TEST_F(RenTriGroupTest, DeferredPieceKeepsTheUVTransformItWasGiven)
{
    RenMaterial textured(RenColour(1, 1, 1, 0.5f));
    textured.setTexture(RenTexManager::instance().createTexture("stone.tga"));
    ASSERT_TRUE(textured.hasTextureEffect());
    RenUVTranslation scroll(MexVec2(0.25f, 0));
    const auto pQuad = quadGroup(5, 0x80FFFFFFu);
    startFrameAndViewport();
    pQuad->renderOrDefer(&idevice(), textured, &scroll, false);
    ASSERT_EQ(idevice().alphaSortList()->size(), 1u);
    // The caller's transform moves on before the viewport ends; the item drew with its copy.
    scroll.setTranslation(MexVec2(0.5f, 0));
    endViewportAndFrame();
    gfx::Matrix stage0;
    ASSERT_EQ(idevice().d3dDevice()->getTransform(gfx::TransformState::texture0, &stage0), gfx::ok);
    // For texture coordinates of two components Direct3D takes the translation from the third row.
    // The value 0.25 is the one given with the piece; 0.5 would mean the item had kept a pointer
    // to the caller's transform.
    EXPECT_EQ(stage0.m[2][0], 0.25f);
}
