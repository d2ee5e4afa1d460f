// Drawing: vertex formats, buffers, transforms, pixel centres, culling, depth and blending.

#include "platform/gfx/tests/gfxfixture.hpp"

#include "platform/gfx/indexbuffer.hpp"
#include "platform/gfx/matrices.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/vertexbuffer.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::gfx::test
{

namespace
{
// The members follow the order the vertex format prescribes: position, normal, diffuse, then
// texture coordinates. The struct is copied to the device as raw bytes with its sizeof as the
// stride, so a change here needs the same change in colouredFormat.
struct ColouredVertex
{
    float x, y, z;
    float nx, ny, nz;
    Colour diffuse;
    float u, v;
};
constexpr std::uint32_t colouredFormat = fvf::xyz | fvf::normal | fvf::diffuse | fvf::tex1;

// The weight sits directly after the position and belongs to the first world matrix; the second
// gets 1 minus it. There is no diffuse colour, so tests using this vertex take their colour from
// elsewhere.
struct Blend2Vertex
{
    float x, y, z;
    float weight;
    float nx, ny, nz;
    float u, v;
};
constexpr std::uint32_t blend2Format = fvf::xyzB1 | fvf::normal | fvf::tex1;

// Starts each test from a black frame at depth 1, with lighting off and stage 0 passing the vertex
// colour through, so that a pixel can be compared with the diffuse colour of the shape drawn
// there.
class DrawTest : public GfxTest
{
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        device_->clear(0, nullptr, clear::target | clear::zBuffer, argb(255, 0, 0, 0), 1.0f, 0);
        device_->setRenderState(RenderState::lighting, 0);
        // Selecting the second argument, set to diffuse, replaces the default modulate, so no
        // texture enters the result.
        device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg2);
        device_->setTextureStageState(0, StageState::colourArg2, textureArg::diffuse);
        device_->setTextureStageState(0, StageState::alphaOp, textureOp::selectArg2);
        device_->setTextureStageState(0, StageState::alphaArg2, textureArg::diffuse);
    }

    // Draws a rectangle given in target pixels as a strip of two triangles. It leaves tlFormat set
    // as the vertex format, so a test that goes on with other vertices has to set its own.
    void tlQuad(float left, float top, float right, float bottom, Colour colour, float z = 0.5f)
    {
        const TlVertex v[4] = {{left, top, z, 1, colour, 0, 0, 0},
                               {right, top, z, 1, colour, 0, 1, 0},
                               {left, bottom, z, 1, colour, 0, 0, 1},
                               {right, bottom, z, 1, colour, 0, 1, 1}};
        device_->setVertexShader(tlFormat);
        ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, v, sizeof(TlVertex)), ok);
    }

    // Pixels of the frame matching the colour, counted.
    int count(Colour colour)
    {
        // Counts in frame_, so readBack has to run after the last draw of interest; the top byte
        // is ignored.
        int n = 0;
        for (std::uint32_t c : frame_)
            n += (c & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

const Colour red = argb(255, 255, 0, 0);
const Colour blue = argb(255, 0, 0, 255);
const Colour green = argb(255, 0, 255, 0);
} // namespace

TEST_F(DrawTest, PretransformedPixelCentresAreWholeNumbers)
{
    // Centres 3 to 12 and 4 to 9 lie inside; without the half-pixel shift column 12 and row 9 drop out.
    tlQuad(2.6f, 3.6f, 12.4f, 9.4f, red);
    readBack();
    for (int y = 0; y < int(height_); ++y)
        for (int x = 0; x < int(width_); ++x)
        {
            // Both bounds are inclusive: 10 columns by 6 rows.
            const bool inside = x >= 3 && x <= 12 && y >= 4 && y <= 9;
            ASSERT_TRUE(near(pixel(x, y), inside ? Rgb{255, 0, 0} : Rgb{0, 0, 0}, 0)) << x << ", " << y;
        }
}

TEST_F(DrawTest, EdgesOnWholePixelsTakeTheTopAndLeftRowsOnly)
{
    // Direct3D's top-left rule: a rectangle from (2, 3) to (6, 8) covers columns 2 to 5 and rows
    // 3 to 7, pre-transformed or through the matrices.
    const auto inside = [](int x, int y) { return x >= 2 && x < 6 && y >= 3 && y < 8; };
    tlQuad(2, 3, 6, 8, red);
    Matrix projection;
    // Bottom is the height and top is 0, so y runs downwards and one unit is one pixel, as with
    // pre-transformed vertices.
    orthoOffCenterLH(&projection, 0, float(width_), float(height_), 0, 0, 10);
    device_->setTransform(TransformState::projection, &projection);
    // The same rectangle moved 8 to the right, so both paths can be checked in one frame with the
    // same rule.
    const ColouredVertex quad[4] = {{10, 3, 1, 0, 0, -1, green, 0, 0},
                                    {14, 3, 1, 0, 0, -1, green, 0, 0},
                                    {10, 8, 1, 0, 0, -1, green, 0, 0},
                                    {14, 8, 1, 0, 0, -1, green, 0, 0}};
    // Turned off so that the winding plays no part in what is tested.
    device_->setRenderState(RenderState::cullMode, cull::none);
    device_->setVertexShader(colouredFormat);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, quad, sizeof(ColouredVertex)), ok);
    readBack();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Subtracting 8 maps the green rectangle back onto the red one, so a single predicate
            // serves for both.
            const Rgb expected = inside(x, y) ? Rgb{255, 0, 0} : inside(x - 8, y) ? Rgb{0, 255, 0} : Rgb{0, 0, 0};
            ASSERT_TRUE(near(pixel(x, y), expected, 0)) << x << ", " << y;
        }
}

TEST_F(DrawTest, CounterClockwiseCullingRemovesTheReversedTriangle)
{
    // On screen, with y down, the corners run right and then down to the left, which is clockwise.
    // Swapping the last two gives the reversed triangle.
    const TlVertex clockwise[3] = {{4, 4, 0.5f, 1, red, 0, 0, 0}, {30, 4, 0.5f, 1, red, 0, 0, 0},
                                   {4, 30, 0.5f, 1, red, 0, 0, 0}};
    const TlVertex reversed[3] = {clockwise[0], clockwise[2], clockwise[1]};
    device_->setVertexShader(tlFormat);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleList, 1, reversed, sizeof(TlVertex)), ok);
    readBack();
    EXPECT_EQ(count(red), 0);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleList, 1, clockwise, sizeof(TlVertex)), ok);
    readBack();
    const int drawn = count(red);
    // The two legs are 26 long, so the area is 26 × 26 / 2 = 338 pixels; the bound leaves room for
    // the slanted edge.
    EXPECT_GT(drawn, 300);
    // Clears the colour but not the depth. The next triangle has the same depth of 0.5 and still
    // passes, since the default depth test accepts equal values.
    device_->clear(0, nullptr, clear::target, 0, 1.0f, 0);
    device_->setRenderState(RenderState::cullMode, cull::none);
    device_->drawPrimitiveUP(PrimitiveType::triangleList, 1, reversed, sizeof(TlVertex));
    readBack();
    // The same pixels must light whichever way round the triangle is given.
    EXPECT_EQ(count(red), drawn);
    device_->clear(0, nullptr, clear::target, 0, 1.0f, 0);
    // The opposite setting now has to remove the triangle that the default kept.
    device_->setRenderState(RenderState::cullMode, cull::clockwise);
    device_->drawPrimitiveUP(PrimitiveType::triangleList, 1, clockwise, sizeof(TlVertex));
    readBack();
    EXPECT_EQ(count(red), 0);
}

TEST_F(DrawTest, TransformedQuadLandsWhereTheMatricesSay)
{
    // World moves x by 8; an orthographic window of the whole target in pixels, y down.
    Matrix world = Matrix::identity();
    // Vectors are rows, so the translation sits in the last row of the matrix.
    world.m[3][0] = 8.0f;
    Matrix projection;
    orthoOffCenterLH(&projection, 0, float(width_), float(height_), 0, 0, 10);
    device_->setTransform(TransformState::world, &world);
    device_->setTransform(TransformState::projection, &projection);
    const ColouredVertex quad[4] = {{0.6f, 2.6f, 1, 0, 0, -1, green, 0, 0},
                                    {10.4f, 2.6f, 1, 0, 0, -1, green, 0, 0},
                                    {0.6f, 12.4f, 1, 0, 0, -1, green, 0, 0},
                                    {10.4f, 12.4f, 1, 0, 0, -1, green, 0, 0}};
    device_->setRenderState(RenderState::cullMode, cull::none);
    device_->setVertexShader(colouredFormat);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, quad, sizeof(ColouredVertex)), ok);
    readBack();
    // After the move the quad spans x from 8.6 to 18.4 and y from 2.6 to 12.4, which takes in the
    // centres 9 to 18 and 3 to 12.
    EXPECT_EQ(count(green), 10 * 10);
    EXPECT_TRUE(near(pixel(9, 3), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(18, 12), {0, 255, 0}, 0));
    // One pixel outside on the left and, in the next line, on the right, so a shift by one column
    // would show.
    EXPECT_TRUE(near(pixel(8, 3), {0, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(19, 12), {0, 0, 0}, 0));
}

TEST_F(DrawTest, DepthTestKeepsTheNearerQuadWhateverTheOrder)
{
    // The nearer quad goes first, so the farther one has to lose in the overlap from 10 to 19 in
    // both directions.
    tlQuad(0, 0, 20, 20, red, 0.3f);
    tlQuad(10, 10, 30, 30, blue, 0.6f);
    readBack();
    EXPECT_TRUE(near(pixel(15, 15), {255, 0, 0}, 0));
    // Outside the overlap the farther quad shows, which proves it was drawn at all.
    EXPECT_TRUE(near(pixel(25, 25), {0, 0, 255}, 0));
    // With the comparison switched to always, the later draw wins although it lies behind.
    device_->setRenderState(RenderState::zFunc, cmp::always);
    tlQuad(10, 10, 30, 30, blue, 0.6f);
    readBack();
    EXPECT_TRUE(near(pixel(15, 15), {0, 0, 255}, 0));
}

TEST_F(DrawTest, AlphaBlendingMixesWithTheFrame)
{
    tlQuad(0, 0, 32, 32, blue);
    device_->setRenderState(RenderState::alphaBlendEnable, 1);
    device_->setRenderState(RenderState::srcBlend, blend::srcAlpha);
    device_->setRenderState(RenderState::destBlend, blend::invSrcAlpha);
    device_->setRenderState(RenderState::zFunc, cmp::always);
    tlQuad(0, 0, 32, 32, argb(128, 255, 0, 0));
    readBack();
    // Red is 255 × 128/255 = 128, and blue keeps 255 × 127/255 = 127.
    EXPECT_TRUE(near(pixel(5, 5), {128, 0, 127}));
}

TEST_F(DrawTest, BuffersDrawThroughLocksAndIndices)
{
    Ref<VertexBuffer> vb;
    ASSERT_EQ(device_->createVertexBuffer(8 * sizeof(TlVertex), usage::writeOnly, tlFormat, Pool::defaultPool,
                                          vb.address()),
              ok);
    VertexBufferDesc desc;
    vb->getDesc(&desc);
    EXPECT_EQ(desc.size, 8 * sizeof(TlVertex));
    EXPECT_EQ(desc.fvf, tlFormat);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &p, 0), ok);
    // Two quads: vertices 4 to 7 are the one drawn.
    const TlVertex quad[4] = {{2, 2, 0.5f, 1, green, 0, 0, 0}, {12, 2, 0.5f, 1, green, 0, 0, 0},
                              {2, 12, 0.5f, 1, green, 0, 0, 0}, {12, 12, 0.5f, 1, green, 0, 0, 0}};
    std::memcpy(p + 4 * sizeof(TlVertex), quad, sizeof quad);
    // A second lock is refused while the first is open.
    EXPECT_EQ(vb->lock(0, 0, &p, 0), err::invalidCall);
    ASSERT_EQ(vb->unlock(), ok);

    Ref<IndexBuffer> ib;
    // 12 bytes are six indices of 2 bytes each.
    ASSERT_EQ(device_->createIndexBuffer(12, 0, Format::index16, Pool::managed, ib.address()), ok);
    ASSERT_EQ(ib->lock(0, 0, &p, 0), ok);
    // Two triangles sharing the edge from 1 to 2, with the second listed so that both wind the
    // same way and survive the default culling.
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, indices, sizeof indices);
    ib->unlock();

    device_->setVertexShader(tlFormat);
    device_->setStreamSource(0, vb.get(), sizeof(TlVertex));
    // The base vertex 4 is added to each index, so 0 to 3 read vertices 4 to 7. The first four
    // vertices stay zero, and using them by mistake would lose the quad.
    device_->setIndices(ib.get(), 4);
    ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::triangleList, 0, 4, 0, 2), ok);
    readBack();
    EXPECT_EQ(count(green), 100);
    // Five vertices from base 4 would end at 9, past the 8 the buffer holds, so the draw must be
    // refused.
    EXPECT_EQ(device_->drawIndexedPrimitive(PrimitiveType::triangleList, 0, 5, 0, 2), err::invalidCall);

    // A rewrite of the vertices reaches the next draw.
    ASSERT_EQ(vb->lock(4 * sizeof(TlVertex), sizeof(TlVertex) * 4, &p, lock::discard), ok);
    for (int i = 0; i < 4; ++i)
    {
        TlVertex v = quad[i];
        v.diffuse = red;
        // Copied as bytes, because the lock hands out a plain byte pointer.
        std::memcpy(p + i * sizeof(TlVertex), &v, sizeof v);
    }
    vb->unlock();
    // Without indices the first vertex is given directly, here 4. The quad has the depth of the
    // green one and replaces it, as equal depth passes.
    ASSERT_EQ(device_->drawPrimitive(PrimitiveType::triangleStrip, 4, 2), ok);
    readBack();
    EXPECT_EQ(count(red), 100);

    // A draw without indices ignores the index buffer still set, however short it is.
    Ref<IndexBuffer> pair;
    // Room for two 16-bit indices, fewer than two triangles would need if the draw looked at them.
    ASSERT_EQ(device_->createIndexBuffer(4, 0, Format::index16, Pool::managed, pair.address()), ok);
    device_->setIndices(pair.get(), 0);
    device_->clear(0, nullptr, clear::target, argb(255, 0, 0, 0), 1.0f, 0);
    EXPECT_EQ(device_->drawPrimitive(PrimitiveType::triangleStrip, 4, 2), ok);
    readBack();
    EXPECT_EQ(count(red), 100);
}

// Reuses one buffer for four draws, rewriting it in between. A draw must show the vertices the
// buffer held when it was issued, even where a later write uses the same slots.
TEST_F(DrawTest, ADynamicBufferRewrittenBetweenDrawsShowsEachDrawItsOwnVertices)
{
    Ref<VertexBuffer> vb;
    ASSERT_EQ(device_->createVertexBuffer(64 * sizeof(TlVertex), usage::dynamic | usage::writeOnly, tlFormat,
                                          Pool::defaultPool, vb.address()),
              ok);
    // Locks the whole buffer with discard but fills four vertices from the given one on. The
    // contents of the others do not matter, since each draw reads just what was written before it.
    const auto write = [&](std::uint32_t first, float left, float top, Colour colour) {
        std::uint8_t* p = nullptr;
        ASSERT_EQ(vb->lock(0, 0, &p, lock::discard), ok);
        const TlVertex quad[4] = {{left, top, 0.5f, 1, colour, 0, 0, 0},
                                  {left + 10, top, 0.5f, 1, colour, 0, 0, 0},
                                  {left, top + 10, 0.5f, 1, colour, 0, 0, 0},
                                  {left + 10, top + 10, 0.5f, 1, colour, 0, 0, 0}};
        std::memcpy(p + first * sizeof(TlVertex), quad, sizeof quad);
        ASSERT_EQ(vb->unlock(), ok);
    };
    const auto indexBuffer = [&](std::uint16_t first) {
        Ref<IndexBuffer> ib;
        std::uint8_t* p = nullptr;
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // this lambda returns the buffer.
        EXPECT_EQ(device_->createIndexBuffer(12, 0, Format::index16, Pool::managed, ib.address()), ok);
        EXPECT_EQ(ib->lock(0, 0, &p, 0), ok);
        const std::uint16_t indices[6] = {std::uint16_t(first), std::uint16_t(first + 1), std::uint16_t(first + 2),
                                          std::uint16_t(first + 2), std::uint16_t(first + 1), std::uint16_t(first + 3)};
        std::memcpy(p, indices, sizeof indices);
        ib->unlock();
        return ib;
    };
    device_->setVertexShader(tlFormat);
    device_->setStreamSource(0, vb.get(), sizeof(TlVertex));
    // Indices far into the buffer, with no base vertex.
    write(50, 2, 2, blue);
    const Ref<IndexBuffer> farIndices = indexBuffer(50);
    device_->setIndices(farIndices.get(), 0);
    // The smallest index is passed as 50 to match the indices 50 to 53, so the range read is known
    // without a base vertex.
    ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::triangleList, 50, 4, 0, 2), ok);
    // Small indices and a base vertex; the same vertices rewritten before the next draw.
    const Ref<IndexBuffer> nearIndices = indexBuffer(0);
    // Base 40 with indices 0 to 3 reads vertices 40 to 43, the slots that are filled twice below.
    device_->setIndices(nearIndices.get(), 40);
    write(40, 20, 2, green);
    ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::triangleList, 0, 4, 0, 2), ok);
    // Overwrites the very slots the green quad was just drawn from. If that draw saw the new
    // contents, green would vanish from the frame.
    write(40, 38, 2, red);
    ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::triangleList, 0, 4, 0, 2), ok);
    // A line from a first vertex: it lights its end pixel.
    {
        std::uint8_t* p = nullptr;
        ASSERT_EQ(vb->lock(0, 0, &p, lock::discard), ok);
        const TlVertex line[2] = {{2, 20, 0.5f, 1, green, 0, 0, 0}, {12, 20, 0.5f, 1, green, 0, 0, 0}};
        // The line takes slots 60 and 61, inside the buffer's 64.
        std::memcpy(p + 60 * sizeof(TlVertex), line, sizeof line);
        ASSERT_EQ(vb->unlock(), ok);
    }
    ASSERT_EQ(device_->drawPrimitive(PrimitiveType::lineList, 60, 1), ok);
    readBack();
    EXPECT_EQ(count(blue), 100);
    EXPECT_EQ(count(red), 100);
    // The green quad's 100 pixels plus the line's 11, columns 2 to 12 with the end pixel included.
    EXPECT_EQ(count(green), 100 + 11);
    // The green quad covers columns 20 to 29 and the red one 38 to 47, so the two probes fall
    // inside one each.
    EXPECT_TRUE(near(pixel(25, 7), {0, 255, 0}, 0)) << "the first rewrite";
    EXPECT_TRUE(near(pixel(43, 7), {255, 0, 0}, 0)) << "the second";
    std::string row;
    // Builds a picture of the first 16 columns of row 20, so that a failure shows which pixels
    // differ.
    for (int x = 0; x < 16; ++x)
        row += near(pixel(x, 20), {0, 255, 0}, 0) ? '#' : '.';
    EXPECT_EQ(row, "..###########...");
}

TEST_F(DrawTest, UserPointerIndexedDrawAndLines)
{
    const TlVertex v[4] = {{20, 20, 0.5f, 1, blue, 0, 0, 0}, {30, 20, 0.5f, 1, blue, 0, 0, 0},
                           {20, 30, 0.5f, 1, blue, 0, 0, 0}, {30, 30, 0.5f, 1, blue, 0, 0, 0}};
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    device_->setVertexShader(tlFormat);
    ASSERT_EQ(device_->drawIndexedPrimitiveUP(PrimitiveType::triangleList, 0, 4, 2, indices, Format::index16, v,
                                              sizeof(TlVertex)),
              ok);
    // The last-pixel state is on by default: a line lights its end pixel too; off, it stops before it.
    const TlVertex line[2] = {{2, 40, 0.5f, 1, green, 0, 0, 0}, {12, 40, 0.5f, 1, green, 0, 0, 0}};
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::lineList, 1, line, sizeof(TlVertex)), ok);
    // Goes right from (2, 44) to (6, 44) and then down to (6, 47), so the corner vertex belongs to
    // both segments.
    const TlVertex strip[3] = {{2, 44, 0.5f, 1, green, 0, 0, 0}, {6, 44, 0.5f, 1, green, 0, 0, 0},
                               {6, 47, 0.5f, 1, green, 0, 0, 0}};
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::lineStrip, 2, strip, sizeof(TlVertex)), ok);
    // Applies to the draw that follows; the lines above were issued while the state was still on
    // and must keep their end pixels.
    device_->setRenderState(RenderState::lastPixel, 0);
    const TlVertex shorter[2] = {{2, 42, 0.5f, 1, green, 0, 0, 0}, {12, 42, 0.5f, 1, green, 0, 0, 0}};
    const std::uint16_t pair[2] = {0, 1};
    // The shorter line goes through indices, so the indexed path is covered as well as the plain
    // one.
    ASSERT_EQ(device_->drawIndexedPrimitiveUP(PrimitiveType::lineList, 0, 2, 1, pair, Format::index16, shorter,
                                              sizeof(TlVertex)),
              ok);
    readBack();
    EXPECT_EQ(count(blue), 100);
    std::string row, corner, off;
    for (int x = 0; x < 16; ++x)
    {
        row += near(pixel(x, 40), {0, 255, 0}, 0) ? '#' : '.';
        // Row 42 holds the line drawn with the state off: columns 2 to 11, ten pixels against the
        // eleven of row 40.
        off += near(pixel(x, 42), {0, 255, 0}, 0) ? '#' : '.';
    }
    for (int y = 43; y < 48; ++y)
        corner += near(pixel(6, y), {0, 255, 0}, 0) ? '#' : '.';
    EXPECT_EQ(row, "..###########...");
    EXPECT_EQ(off, "..##########....");
    // Looks down column 6 from row 43: the row above the corner is empty, and rows 44 to 47 are
    // lit.
    EXPECT_EQ(corner, ".####") << "the strip's last vertex only";
}

TEST_F(DrawTest, FlatShadingTakesTheFirstVertexColour)
{
    device_->setRenderState(RenderState::shadeMode, shade::flat);
    // The three corners differ in colour, and the probes below lie near one corner each, so a
    // blend or a choice of another vertex would show.
    const TlVertex v[3] = {{2, 2, 0.5f, 1, red, 0, 0, 0}, {30, 2, 0.5f, 1, green, 0, 0, 0},
                           {2, 30, 0.5f, 1, blue, 0, 0, 0}};
    device_->setVertexShader(tlFormat);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleList, 1, v, sizeof(TlVertex)), ok);
    readBack();
    EXPECT_TRUE(near(pixel(5, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(20, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(5, 20), {255, 0, 0}, 0));
}

TEST_F(DrawTest, PretransformedVerticesFogByTheirSpecularAlpha)
{
    device_->setRenderState(RenderState::fogEnable, 1);
    // A linear vertex mode is set, yet the expected values come from the specular alpha alone:
    // pre-transformed vertices bring their fog factor with them.
    device_->setRenderState(RenderState::fogVertexMode, fog::linear);
    device_->setRenderState(RenderState::fogColour, argb(255, 0, 0, 255));
    const Colour specular = argb(64, 0, 0, 0); // a quarter of the vertex colour stays
    const TlVertex v[4] = {{0, 0, 0.5f, 1, red, specular, 0, 0}, {16, 0, 0.5f, 1, red, specular, 0, 0},
                           {0, 16, 0.5f, 1, red, specular, 0, 0}, {16, 16, 0.5f, 1, red, specular, 0, 0}};
    device_->setVertexShader(tlFormat);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, v, sizeof(TlVertex)), ok);
    readBack();
    const float f = 64.0f / 255.0f;
    // The factor is 64/255, so red comes to 64 and the blue fog to 191.
    EXPECT_TRUE(near(pixel(8, 8), {int(std::lround(255 * f)), 0, int(std::lround(255 * (1 - f)))}));
}

TEST_F(DrawTest, VertexBlendingUsesTheWorldMatricesByWeight)
{
    Matrix projection;
    orthoOffCenterLH(&projection, 0, float(width_), float(height_), 0, 0, 10);
    device_->setTransform(TransformState::projection, &projection);
    Matrix first = Matrix::identity();
    Matrix second = Matrix::identity();
    second.m[3][0] = 20.0f; // the second matrix moves 20 to the right
    device_->setTransform(worldMatrix(0), &first);
    device_->setTransform(worldMatrix(1), &second);
    device_->setRenderState(RenderState::vertexBlend, vertexBlend::weights1);
    device_->setRenderState(RenderState::cullMode, cull::none);
    // Blend2Vertex has no diffuse colour, so the stage takes the constant texture factor instead,
    // set to red below.
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    device_->setTextureStageState(0, StageState::colourArg1, textureArg::factor);
    device_->setRenderState(RenderState::textureFactor, red);
    // Left edge on the first matrix (weight 1), right edge on the second (weight 0).
    const Blend2Vertex quad[4] = {{2.5f, 2.5f, 1, 1, 0, 0, -1, 0, 0},
                                  {4.5f, 2.5f, 1, 0, 0, 0, -1, 0, 0},
                                  {2.5f, 10.5f, 1, 1, 0, 0, -1, 0, 0},
                                  {4.5f, 10.5f, 1, 0, 0, 0, -1, 0, 0}};
    device_->setVertexShader(blend2Format);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, quad, sizeof(Blend2Vertex)), ok);
    readBack();
    // From x = 2.5 to x = 24.5: centres 3 to 24, rows 3 to 10.
    EXPECT_EQ(count(red), 22 * 8);
    EXPECT_TRUE(near(pixel(24, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(25, 5), {0, 0, 0}, 0));
}

} // namespace platform::gfx::test

namespace platform::gfx::test
{
namespace
{
// Filled by observe through the context pointer; it has to stay in scope until the observer is
// removed.
struct Seen
{
    std::vector<ObservedDraw> draws;
    std::vector<float> xs; // the x of each vertex the draws read
};

// Called by the device for each draw and clear while the observer is set. It copies the x values
// out during the call, so the test does not read the vertex pointer afterwards.
void observe(const ObservedDraw& draw, void* pContext)
{
    auto& seen = *static_cast<Seen*>(pContext);
    seen.draws.push_back(draw);
    // A clear brings no vertices to read, so it is recorded without any.
    for (std::uint32_t i = 0; i < draw.vertexCount && !draw.clear; ++i)
    {
        float x = 0.0f;
        // The first vertex read is base + first, counted in strides, and x is the first float of
        // the position. memcpy avoids assuming that the bytes are aligned for a float.
        std::memcpy(&x, draw.pVertices + std::size_t(draw.base + draw.first + i) * draw.stride, 4);
        seen.xs.push_back(x);
    }
}
} // namespace

TEST_F(DrawTest, TheDeviceCountsItsWorkAndShowsEachDrawAsBlended)
{
    device_->setRenderState(RenderState::cullMode, cull::none);
    Matrix second = Matrix::identity();
    second.m[3][0] = 20.0f;
    device_->setTransform(worldMatrix(1), &second);
    device_->setRenderState(RenderState::vertexBlend, vertexBlend::weights1);
    // Zeroes the counters after the setup above, so its state changes are left out of the totals.
    device_->resetCounters();
    Seen seen;
    device_->setDrawObserver(&observe, &seen);

    // A state set to the value it holds is no change; the texture factor twice is one.
    device_->setRenderState(RenderState::cullMode, cull::none);
    device_->setRenderState(RenderState::textureFactor, red);
    device_->setRenderState(RenderState::textureFactor, red);
    device_->clear(0, nullptr, clear::target, argb(255, 0, 0, 0), 1.0f, 0);
    const Blend2Vertex quad[4] = {{2.5f, 2.5f, 1, 1, 0, 0, -1, 0, 0},
                                  {4.5f, 2.5f, 1, 0, 0, 0, -1, 0, 0},
                                  {2.5f, 10.5f, 1, 1, 0, 0, -1, 0, 0},
                                  {4.5f, 10.5f, 1, 0, 0, 0, -1, 0, 0}};
    device_->setVertexShader(blend2Format);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, quad, sizeof(Blend2Vertex)), ok);
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(device_->drawIndexedPrimitiveUP(PrimitiveType::triangleList, 0, 4, 2, indices, Format::index16, quad,
                                              sizeof(Blend2Vertex)),
              ok);
    // The third draw comes after this, so it counts in the counters but is not observed.
    device_->setDrawObserver(nullptr, nullptr);
    device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, quad, sizeof(Blend2Vertex));

    const DeviceCounters& counters = device_->counters();
    EXPECT_EQ(counters.drawCalls, 3u);
    // Three draws of two triangles each.
    EXPECT_EQ(counters.triangles, 6u);
    // The texture factor, the vertex format; the stream and indices the user draws leave unset
    // had been unset before.
    EXPECT_EQ(counters.stateChanges, 2u);

    // The clear and the two draws made while the observer was set; the clear is an entry here but
    // not one of the three drawCalls.
    ASSERT_EQ(seen.draws.size(), 3u);
    EXPECT_TRUE(seen.draws[0].clear);
    EXPECT_EQ(seen.draws[0].clearFlags, clear::target);
    for (std::size_t i = 1; i < 3; ++i)
    {
        EXPECT_FALSE(seen.draws[i].clear);
        // The vertices went in as xyzB1 but arrive as plain xyz, so the weights were used up
        // before the draw was shown.
        EXPECT_EQ(seen.draws[i].vertexFormat & fvf::positionMask, fvf::xyz) << "blended on the processor";
        EXPECT_EQ(seen.draws[i].vertexCount, 4u);
    }
    EXPECT_EQ(seen.draws[1].pIndices, nullptr);
    ASSERT_NE(seen.draws[2].pIndices, nullptr);
    EXPECT_EQ(seen.draws[2].indexCount, 6u);
    // 16-bit indices, 2 bytes each.
    EXPECT_EQ(seen.draws[2].indexBytes, 2u);
    // The right edge on the second matrix: 4.5 + 20.
    const std::vector<float> xs = {2.5f, 24.5f, 2.5f, 24.5f};
    // The strip supplied the first four values and the indexed list the rest. Both hold the quad's
    // four vertices in order, since observe walks vertices and not indices.
    EXPECT_EQ(std::vector<float>(seen.xs.begin(), seen.xs.begin() + 4), xs);
    EXPECT_EQ(std::vector<float>(seen.xs.begin() + 4, seen.xs.end()), xs);
}

} // namespace platform::gfx::test

namespace platform::gfx::test
{
namespace
{
// A quad of side 4 at the origin as an indexed list, in the diffuse colour.
struct IndexedQuad
{
    explicit IndexedQuad(Colour colour)
        : vertices{{{0, 0, 1, 0, 0, -1, colour, 0, 0},
                    {4, 0, 1, 0, 0, -1, colour, 1, 0},
                    {0, 4, 1, 0, 0, -1, colour, 0, 1},
                    {4, 4, 1, 0, 0, -1, colour, 1, 1}}}
    {
    }
    std::array<ColouredVertex, 4> vertices;
    std::array<std::uint16_t, 6> indices{0, 1, 2, 2, 1, 3};
};

// Draws small indexed lists that the device may hold back and send together. One unit is one pixel
// with y down, so a quad of side 4 covers 16 pixels.
class GatheredDrawTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        Matrix projection;
        orthoOffCenterLH(&projection, 0, float(width_), float(height_), 0, 0, 10);
        device_->setTransform(TransformState::projection, &projection);
        device_->setRenderState(RenderState::cullMode, cull::none);
        device_->setVertexShader(colouredFormat);
    }

    // The quad with its corner at (x, y).
    void drawAt(const IndexedQuad& quad, float x, float y)
    {
        // Position is given through the world matrix alone and the vertices stay the same, so
        // successive calls differ in nothing but that matrix.
        Matrix world = Matrix::identity();
        world.m[3][0] = x;
        world.m[3][1] = y;
        device_->setTransform(worldMatrix(0), &world);
        ASSERT_EQ(device_->drawIndexedPrimitiveUP(PrimitiveType::triangleList, 0, 4, 2, quad.indices.data(),
                                                  Format::index16, quad.vertices.data(), sizeof(ColouredVertex)),
                  ok);
    }
};
} // namespace

TEST_F(GatheredDrawTest, ListsApartOnlyInTheirWorldMatricesGoAsOneDrawAndShowWhereEachWasPlaced)
{
    const IndexedQuad quad(red);
    device_->resetCounters();
    drawAt(quad, 2, 2);
    drawAt(quad, 10, 2);
    drawAt(quad, 18, 6);
    // Reading the frame makes the device send the lists still waiting, so the counters are looked
    // at after it.
    readBack();
    // One draw for three calls, while the triangle count still adds up to 3 × 2.
    EXPECT_EQ(device_->counters().drawCalls, 1u);
    EXPECT_EQ(device_->counters().triangles, 6u);
    EXPECT_EQ(count(red), 3 * 16);
    for (const auto& [x, y] : {std::pair{2, 2}, {10, 2}, {18, 6}})
    {
        EXPECT_TRUE(near(pixel(x, y), {255, 0, 0}, 0)) << x << ", " << y;
        EXPECT_TRUE(near(pixel(x + 3, y + 3), {255, 0, 0}, 0)) << x << ", " << y;
        // The first pixel diagonally outside the quad, so one drawn too large or at a neighbour's
        // place would fail.
        EXPECT_TRUE(near(pixel(x + 4, y + 4), {0, 0, 0}, 0)) << x << ", " << y;
    }

    // A state changed between two lists ends the first: each is drawn as it was set up.
    device_->clear(0, nullptr, clear::target, argb(255, 0, 0, 0), 1.0f, 0);
    device_->resetCounters();
    drawAt(quad, 2, 20);
    // The three state changes come while the first quad may still be waiting. It has to keep its
    // red diffuse colour, and just the second may turn blue.
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    device_->setTextureStageState(0, StageState::colourArg1, textureArg::factor);
    device_->setRenderState(RenderState::textureFactor, blue);
    drawAt(quad, 10, 20);
    readBack();
    EXPECT_EQ(device_->counters().drawCalls, 2u);
    EXPECT_TRUE(near(pixel(3, 21), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(11, 21), {0, 0, 255}, 0));
}

TEST_F(GatheredDrawTest, OpaqueListsApartInStageStatesAndMaterialGoAsOneDrawEachWhileBlendedOnesKeepTheirOrder)
{
    Ref<Texture> texture;
    // A single texel, so the whole quad shows one colour whatever its texture coordinates are.
    ASSERT_EQ(device_->createTexture(1, 1, 1, 0, Format::a8r8g8b8, Pool::managed, texture.address()), ok);
    {
        LockedRect locked;
        ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), ok);
        std::memcpy(locked.bits, &green, 4);
        texture->unlockRect(0);
    }
    device_->setTexture(0, texture.get());
    const IndexedQuad quad(red);
    // Its z becomes 0.5 against 1 for the other quad, which the projection from 0 to 10 turns into
    // depths of 0.05 and 0.1.
    IndexedQuad nearQuad(blue);
    for (auto& v : nearQuad.vertices)
        v.z = 0.5f;
    // Materials no light reads (lighting is off), only to tell lists apart.
    Material first{};
    Material second{};
    second.diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    // The two lambdas switch the argument that stage 0 selects, so a quad shows either its vertex
    // colour or the green texture.
    const auto fromVertices = [&] { device_->setTextureStageState(0, StageState::colourArg2, textureArg::diffuse); };
    const auto fromTexture = [&] { device_->setTextureStageState(0, StageState::colourArg2, textureArg::texture); };
    struct Case
    {
        const char* name;
        bool blending;
        std::uint32_t drawCalls;
    };
    // Depth tested and written: one draw for each of the three material and stage state pairs.
    // Blended: a draw each time they change.
    for (const Case c : {Case{"depth tested and written", false, 3}, Case{"blended", true, 4}})
    {
        SCOPED_TRACE(c.name);
        // The blend factors keep their defaults of one and zero, so blending changes the grouping
        // but not the colours, and the same pixel checks serve both cases.
        device_->setRenderState(RenderState::alphaBlendEnable, c.blending ? 1 : 0);
        // Depth is cleared too, or the quads of the first case would still be in the depth buffer
        // for the second.
        device_->clear(0, nullptr, clear::target | clear::zBuffer, argb(255, 0, 0, 0), 1.0f, 0);
        device_->setMaterial(&first);
        device_->resetCounters();
        fromVertices();
        drawAt(quad, 2, 2);
        fromTexture();
        drawAt(quad, 10, 2);
        device_->setMaterial(&second);
        fromVertices();
        drawAt(quad, 18, 2);
        // In front of the quad drawn after it over it, however the lists are ordered.
        drawAt(nearQuad, 2, 12);
        device_->setMaterial(&first);
        fromTexture();
        drawAt(quad, 3, 13);
        readBack();
        EXPECT_EQ(device_->counters().drawCalls, c.drawCalls);
        // Five quads of two triangles; joining lists must not lose one.
        EXPECT_EQ(device_->counters().triangles, 10u);
        EXPECT_TRUE(near(pixel(3, 3), {255, 0, 0}, 0));
        EXPECT_TRUE(near(pixel(11, 3), {0, 255, 0}, 0));
        EXPECT_TRUE(near(pixel(19, 3), {255, 0, 0}, 0));
        // In the overlap of the quads at (2, 12) and (3, 13) the nearer blue one wins, in whatever
        // order the lists are sent.
        EXPECT_TRUE(near(pixel(4, 14), {0, 0, 255}, 0));
        // Past the blue quad's last pixel at (5, 15), so the green one shows.
        EXPECT_TRUE(near(pixel(6, 16), {0, 255, 0}, 0));
    }
    device_->setRenderState(RenderState::alphaBlendEnable, 0);
}

TEST_F(GatheredDrawTest, ATextureWrittenBetweenTwoListsReachesOnlyTheSecond)
{
    Ref<Texture> texture;
    ASSERT_EQ(device_->createTexture(1, 1, 1, 0, Format::a8r8g8b8, Pool::managed, texture.address()), ok);
    // Locks without the read-only flag, which makes the device send its waiting draws before the
    // texel changes.
    auto paint = [&](Colour colour) {
        LockedRect locked;
        ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), ok);
        std::memcpy(locked.bits, &colour, 4);
        texture->unlockRect(0);
    };
    paint(green);
    device_->setTexture(0, texture.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    device_->setTextureStageState(0, StageState::colourArg1, textureArg::texture);
    const IndexedQuad quad(red);
    drawAt(quad, 2, 2);
    // The first quad may still be waiting here. Were it sent after the write, it would come out
    // blue instead of green.
    paint(blue);
    drawAt(quad, 10, 2);
    readBack();
    // The vertices are red, so green and then blue also show that the colour really came from the
    // texture.
    EXPECT_TRUE(near(pixel(3, 3), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(11, 3), {0, 0, 255}, 0));
}

} // namespace platform::gfx::test
