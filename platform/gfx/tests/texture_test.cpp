// Textures, stages, fog, lighting and images from files.

#include "platform/gfx/tests/gfxfixture.hpp"
#include "platform/gfx/tests/imagefiles.hpp"

#include "platform/gfx/matrices.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/texturefile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gfx::test
{

namespace
{
// Draws small quads with known textures, stage states, lights and fog, and compares the pixels
// read back with values worked out from the fixed-function formulas; the file tests write images
// into the working directory and load them with createTextureFromFile. TextureTest::SetUp gives
// each test a blue target with lighting off, texture() builds a one-level texture and quad() draws
// it in screen space. Device state carries over from one draw to the next within a test, so later
// quads build on earlier settings. readBack() has to follow the drawing before pixel() can see it.
struct BasicVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// Must describe BasicVertex exactly: position, normal, then one uv pair, eight floats in that
// order. The draws pass sizeof(BasicVertex) as the stride, so a new member needs a matching flag
// here.
constexpr std::uint32_t basicFormat = fvf::xyz | fvf::normal | fvf::tex1;

class TextureTest : public GfxTest
{
protected:
    void SetUp() override
    {
        // The base must run first, because the next lines already use device_.
        GfxTest::SetUp();
        // Blue marks pixels that no quad touched, and the alpha test relies on it. Depth 1.0 lies
        // behind the 0.5 that quad() uses.
        device_->clear(0, nullptr, clear::target | clear::zBuffer, argb(255, 0, 0, 255), 1.0f, 0);
        device_->setRenderState(RenderState::lighting, 0);
    }

    // A quad over pixels [left, right) x [top, bottom) with uv 0 to 1.
    void quad(float left, float top, float right, float bottom, Colour diffuse = 0xFFFFFFFFu)
    {
        // Pixel centres lie at whole coordinates, so the half-pixel shift puts the edges between
        // pixels. For a quad from 0 to 32, pixel 8 then reads u = 8.5 / 32, about 0.27. The strip
        // order is top left, top right, bottom left, bottom right.
        const TlVertex v[4] = {{left - 0.5f, top - 0.5f, 0.5f, 1, diffuse, 0, 0, 0},
                               {right - 0.5f, top - 0.5f, 0.5f, 1, diffuse, 0, 1, 0},
                               {left - 0.5f, bottom - 0.5f, 0.5f, 1, diffuse, 0, 0, 1},
                               {right - 0.5f, bottom - 0.5f, 0.5f, 1, diffuse, 0, 1, 1}};
        // Replaces the vertex format on every call, so a test that mixes quad() with BasicVertex
        // draws has to select basicFormat again afterwards.
        device_->setVertexShader(tlFormat);
        ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, v, sizeof(TlVertex)), ok);
    }

    // Takes texels row by row, w * h of them, and copies four bytes for each, so the format has to
    // be a 32-bit one. The result has one level and is in the managed pool.
    Ref<Texture> texture(std::uint32_t w, std::uint32_t h, Format format, const std::vector<std::uint32_t>& argbTexels)
    {
        Ref<Texture> t;
        // EXPECT instead of ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(device_->createTexture(w, h, 1, 0, format, Pool::managed, t.address()), ok);
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, &locked, nullptr, 0), ok);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4,
                            &argbTexels[y * w + x], 4);
        t->unlockRect(0);
        return t;
    }
};

// The shift picks the channel, 24 for alpha, 16 for red, 8 for green and 0 for blue, and the
// result runs from 0 to 1.
float channel(Colour c, int shift) { return float((c >> shift) & 0xFF) / 255.0f; }
// Clamping before rounding gives the saturation of a colour stage: 1.2 becomes 255, -0.2 becomes 0
// and 0.5 becomes 128.
int toByte(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

TEST_F(TextureTest, SixteenBitTextureLocksToItsWordsAndDraws)
{
    Ref<Texture> t;
    ASSERT_EQ(device_->createTexture(2, 2, 1, 0, Format::r5g6b5, Pool::managed, t.address()), ok);
    SurfaceDesc desc;
    t->getLevelDesc(0, &desc);
    // 2 x 2 texels of two bytes each.
    EXPECT_EQ(desc.size, 8u);
    LockedRect locked;
    ASSERT_EQ(t->lockRect(0, &locked, nullptr, 0), ok);
    EXPECT_EQ(locked.pitch, 4);
    // Pure red, green, blue and white in 5-6-5 bits, one per quarter of the quad, so both channel
    // order and row order are checked.
    const std::uint16_t words[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::memcpy(locked.bits, words, 4);
    // The second row starts at the pitch, not simply after the first row's texels.
    std::memcpy(static_cast<std::uint8_t*>(locked.bits) + locked.pitch, words + 2, 4);
    t->unlockRect(0);
    device_->setTexture(0, t.get());
    // The first colour argument is not set; the expected colours depend on its initial value being
    // the texture.
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    // Each texel covers 16 x 16 pixels, and the samples at 8 and 24 fall in the middle of them,
    // clear of the borders.
    quad(0, 0, 32, 32);
    readBack();
    EXPECT_TRUE(near(pixel(8, 8), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(24, 8), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(8, 24), {0, 0, 255}, 0));
    EXPECT_TRUE(near(pixel(24, 24), {255, 255, 255}, 0));

    // A file loaded into R5G6B5 locks to the words of its colours.
    writeTga("quad.tga", 2, 1, {0xFFFF0000u, 0xFF808080u}, 24);
    Ref<Texture> fromFile;
    ImageInfo info;
    ASSERT_EQ(createTextureFromFile(device_.get(), "quad.tga", 0, 0, 1, 0, Format::r5g6b5, Pool::managed,
                                    imageFilter::box, imageFilter::box, 0, &info, fromFile.address()),
              ok);
    EXPECT_EQ(info.width, 2u);
    // The info describes the file and not the texture: 24-bit texels are reported as X8R8G8B8
    // although R5G6B5 was requested.
    EXPECT_EQ(info.format, Format::x8r8g8b8);
    ASSERT_EQ(fromFile->lockRect(0, &locked, nullptr, lock::readOnly), ok);
    const auto* p = static_cast<const std::uint8_t*>(locked.bits);
    // The word is put together low byte first, as it lies in the locked memory.
    EXPECT_EQ(p[0] | p[1] << 8, 0xF800);
    // Grey 128 of 255 scales to 16 of 31 in red and blue and to 32 of 63 in green.
    EXPECT_EQ(p[2] | p[3] << 8, (16 << 11) | (32 << 5) | 16);
    fromFile->unlockRect(0);
}

TEST_F(TextureTest, ColourKeyedTexelsVanishUnderAlphaTest)
{
    writeTga("keyed.tga", 2, 1, {0xFFFF00FFu, 0xFF00FF00u}, 24);
    Ref<Texture> t;
    // useDefault asks for the full chain of levels, so 2 x 1 is followed by 1 x 1, two in all. The
    // key includes alpha 255, which is what texels from a 24-bit file carry.
    ASSERT_EQ(createTextureFromFile(device_.get(), "keyed.tga", 0, 0, useDefault, 0, Format::a1r5g5b5, Pool::managed,
                                    imageFilter::box, imageFilter::box, 0xFFFF00FFu, nullptr, t.address()),
              ok);
    EXPECT_EQ(t->getLevelCount(), 2u);
    LockedRect locked;
    t->lockRect(0, &locked, nullptr, lock::readOnly);
    const auto* p = static_cast<const std::uint8_t*>(locked.bits);
    // The keyed texel loses its colour as well as its alpha bit: magenta becomes all zero.
    EXPECT_EQ(p[0] | p[1] << 8, 0x0000);
    // The other texel keeps the alpha bit, 0x8000, and full green in five bits.
    EXPECT_EQ(p[2] | p[3] << 8, 0x8000 | (31 << 5));
    t->unlockRect(0);

    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    // Alpha has to come from the texture as well, or the alpha test would not see the keyed
    // texel's 0.
    device_->setTextureStageState(0, StageState::alphaOp, textureOp::selectArg1);
    device_->setRenderState(RenderState::alphaTestEnable, 1);
    // Together with the reference of 0 this rejects alpha 0 and passes anything above it.
    device_->setRenderState(RenderState::alphaFunc, cmp::greater);
    device_->setRenderState(RenderState::alphaRef, 0);
    quad(0, 0, 32, 16);
    readBack();
    // The blue is the clear colour from SetUp showing through.
    EXPECT_TRUE(near(pixel(8, 8), {0, 0, 255}, 0)) << "keyed texel drawn";
    EXPECT_TRUE(near(pixel(24, 8), {0, 255, 0}, 0));
}

TEST_F(TextureTest, TextureTranslationShiftsTheImage)
{
    Ref<Texture> t = texture(2, 1, Format::x8r8g8b8, {0xFFFF0000u, 0xFF00FF00u});
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    quad(0, 0, 32, 8);
    Matrix shift = Matrix::identity();
    // A two-coordinate input is extended with a 1 in third place, so row 2 acts as the
    // translation; an offset in row 3 would have no effect.
    shift.m[2][0] = 0.5f; // u + 0.5, as a two-coordinate transform holds it
    device_->setTransform(TransformState::texture0, &shift);
    // Setting the matrix is not enough: the stage applies it once these flags ask for two
    // transformed coordinates.
    device_->setTextureStageState(0, StageState::textureTransformFlags, transformFlags::count2);
    quad(0, 16, 32, 24);
    readBack();
    EXPECT_TRUE(near(pixel(8, 4), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(24, 4), {0, 255, 0}, 0));
    // Pixel 8 moves from u = 0.27 to 0.77 and reads green. Pixel 24 moves from 0.77 to 1.27, which
    // wraps to 0.27 and reads red.
    EXPECT_TRUE(near(pixel(8, 20), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(24, 20), {255, 0, 0}, 0));
    // Clamped, the shifted half takes the edge texel.
    device_->setTextureStageState(0, StageState::addressU, address::clamp);
    quad(0, 32, 32, 40);
    readBack();
    EXPECT_TRUE(near(pixel(24, 36), {0, 255, 0}, 0));
}

TEST_F(TextureTest, StageOperationsFollowTheirFormulas)
{
    // The two colours are chosen so that some results leave the range: adding gives red 300,
    // clamped to 255, and subtracting gives green -50, clamped to 0.
    const Colour d = argb(160, 200, 100, 40);  // diffuse
    const Colour f = argb(64, 100, 150, 250);  // texture factor
    struct Case
    {
        std::uint32_t op;
        std::uint32_t arg1;
        std::uint32_t arg2;
        Rgb expected;
    };
    auto c = [](Colour x, int s) { return channel(x, s); };
    // Evaluates the formula for red, green and blue by passing each channel's shift, then
    // saturates and rounds. For modulate, red is 200 * 100 / 255, about 78.
    auto rgb = [&](auto fn) { return Rgb{toByte(fn(16)), toByte(fn(8)), toByte(fn(0))}; };
    const float da = c(d, 24);
    const float fa = c(f, 24);
    // No texture is set in this test, so a texture argument reads as white. That is why the blend
    // formulas end in (1 - fa) and (1 - da) without a further factor. With factor alpha 64,
    // blended red is 200 * 64 / 255 + 191, about 241.
    const Case cases[] = {
        {textureOp::modulate, textureArg::diffuse, textureArg::factor, rgb([&](int s) { return c(d, s) * c(f, s); })},
        {textureOp::modulate2x, textureArg::diffuse, textureArg::factor,
         rgb([&](int s) { return 2 * c(d, s) * c(f, s); })},
        {textureOp::add, textureArg::diffuse, textureArg::factor, rgb([&](int s) { return c(d, s) + c(f, s); })},
        {textureOp::subtract, textureArg::diffuse, textureArg::factor, rgb([&](int s) { return c(d, s) - c(f, s); })},
        {textureOp::addSigned, textureArg::diffuse, textureArg::factor,
         rgb([&](int s) { return c(d, s) + c(f, s) - 0.5f; })},
        {textureOp::blendFactorAlpha, textureArg::diffuse, textureArg::texture,
         rgb([&](int s) { return c(d, s) * fa + (1 - fa); })},
        {textureOp::blendDiffuseAlpha, textureArg::factor, textureArg::texture,
         rgb([&](int s) { return c(f, s) * da + (1 - da); })},
        {textureOp::selectArg1, textureArg::diffuse | textureArg::complement, textureArg::factor,
         rgb([&](int s) { return 1 - c(d, s); })},
        {textureOp::selectArg1, textureArg::factor | textureArg::alphaReplicate, textureArg::factor,
         rgb([&](int) { return fa; })},
        {textureOp::dotProduct3, textureArg::diffuse, textureArg::factor, rgb([&](int) {
             // One number goes to all three channels, so the shift passed in is ignored. Each
             // channel is first centred around 0. For these colours the sum is about -0.21, and
             // four times that clamps to 0, black.
             float dot = 0;
             for (int s : {16, 8, 0})
                 dot += (c(d, s) - 0.5f) * (c(f, s) - 0.5f);
             return 4 * dot;
         })},
    };
    device_->setRenderState(RenderState::textureFactor, f);
    // Every operation gets its own strip, 8 wide and 4 high. All ten are drawn first, taking 40
    // rows, and are then checked from a single read back.
    int y = 0;
    for (const Case& k : cases)
    {
        device_->setTextureStageState(0, StageState::colourOp, k.op);
        device_->setTextureStageState(0, StageState::colourArg1, k.arg1);
        device_->setTextureStageState(0, StageState::colourArg2, k.arg2);
        quad(0, float(y), 8, float(y + 4), d);
        y += 4;
    }
    readBack();
    y = 0;
    for (const Case& k : cases)
    {
        // Row y + 2 lies inside the strip, away from its neighbours.
        EXPECT_TRUE(near(pixel(4, y + 2), k.expected)) << "operation " << k.op;
        y += 4;
    }
}

TEST_F(TextureTest, SecondStageModulatesTheFirst)
{
    // Red 128, green 64 and blue 192: three different values, so a mixed-up channel is noticed.
    Ref<Texture> t = texture(1, 1, Format::x8r8g8b8, {0xFF8040C0u});
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    device_->setTextureStageState(1, StageState::colourOp, textureOp::modulate2x);
    // current is the output of stage 0, here the plain texel, so stage 1 yields twice the texel
    // times the factor.
    device_->setTextureStageState(1, StageState::colourArg1, textureArg::current);
    device_->setTextureStageState(1, StageState::colourArg2, textureArg::factor);
    device_->setRenderState(RenderState::textureFactor, argb(255, 128, 255, 64));
    quad(0, 0, 8, 8);
    // A third stage without a texture reads white.
    device_->setTextureStageState(1, StageState::colourOp, textureOp::selectArg1);
    device_->setTextureStageState(1, StageState::colourArg1, textureArg::texture);
    quad(8, 0, 16, 8);
    readBack();
    // Green is 2 * 64 * 255 / 255 = 128, and blue is 2 * 192 * 64 / 255, about 96.
    EXPECT_TRUE(near(pixel(4, 4), {toByte(2 * (128 / 255.f) * (128 / 255.f)), toByte(2 * (64 / 255.f)),
                                   toByte(2 * (192 / 255.f) * (64 / 255.f))}));
    EXPECT_TRUE(near(pixel(12, 4), {255, 255, 255}, 0));
}

TEST_F(TextureTest, CameraSpaceNormalsGenerateCoordinates)
{
    // u follows the normal's x in camera space: +0.75 reads the right texel, -0.75 wraps to the left one.
    Ref<Texture> t = texture(2, 1, Format::x8r8g8b8, {0xFFFF0000u, 0xFF00FF00u});
    Matrix projection;
    // Bottom is the height and top is 0, so vertex positions are pixel coordinates with y growing
    // downwards.
    orthoOffCenterLH(&projection, 0, float(width_), float(height_), 0, 0, 10);
    device_->setTransform(TransformState::projection, &projection);
    // The flipped y axis also flips the winding on screen, so culling is turned off rather than
    // made to match.
    device_->setRenderState(RenderState::cullMode, cull::none);
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    // The coordinates come from the normal, and the 0, 0 stored as uv in the vertices is ignored.
    device_->setTextureStageState(0, StageState::texCoordIndex, texCoordIndex::cameraSpaceNormal);
    device_->setVertexShader(basicFormat);
    for (const float nx : {0.75f, -0.75f})
    {
        // The positive normal draws at rows 0 to 7 and the negative one at rows 16 to 23. With z =
        // 0.66 the normals have nearly unit length.
        const float top = nx > 0 ? 0.0f : 16.0f;
        const BasicVertex v[4] = {{0, top, 1, nx, 0, 0.66f, 0, 0}, {16, top, 1, nx, 0, 0.66f, 0, 0},
                                  {0, top + 8, 1, nx, 0, 0.66f, 0, 0}, {16, top + 8, 1, nx, 0, 0.66f, 0, 0}};
        ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, v, sizeof(BasicVertex)), ok);
    }
    readBack();
    EXPECT_TRUE(near(pixel(8, 4), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(8, 20), {255, 0, 0}, 0));
}

TEST_F(TextureTest, ReleasingASetTextureUnsetsIt)
{
    Ref<Texture> t = texture(1, 1, Format::x8r8g8b8, {0xFF00FF00u});
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    // Drawn while the texture is alive, though the frame is read after its release; the pixels
    // must still come out green.
    quad(0, 0, 8, 8);
    // This drops the test's reference; having the texture set must not keep it alive on the
    // device.
    t.reset();
    Ref<Texture> set;
    ASSERT_EQ(device_->getTexture(0, set.address()), ok);
    // getTexture succeeds and hands back an empty reference; an unset stage is not an error.
    EXPECT_FALSE(set);
    quad(8, 0, 16, 8);
    readBack();
    EXPECT_TRUE(near(pixel(4, 4), {0, 255, 0}, 0));
    // The stage still selects the texture argument, which now reads as white.
    EXPECT_TRUE(near(pixel(12, 4), {255, 255, 255}, 0));
}

TEST_F(TextureTest, LevelOfDetailPicksTheMostDetailedLevelDrawn)
{
    Ref<Texture> t;
    // Zero levels requests the full chain: 4 x 4, 2 x 2 and 1 x 1.
    ASSERT_EQ(device_->createTexture(4, 4, 0, 0, Format::x8r8g8b8, Pool::managed, t.address()), ok);
    ASSERT_EQ(t->getLevelCount(), 3u);
    // One flat colour per level, so the pixel tells which level was sampled.
    const Colour colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (std::uint32_t level = 0; level < 3; ++level)
    {
        SurfaceDesc desc;
        t->getLevelDesc(level, &desc);
        EXPECT_EQ(desc.width, 4u >> level);
        LockedRect locked;
        t->lockRect(level, &locked, nullptr, 0);
        // Texels are written back to back, which holds as long as a row takes exactly width * 4
        // bytes.
        for (std::uint32_t i = 0; i < desc.width * desc.height; ++i)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + i * 4, &colours[level], 4);
        t->unlockRect(level);
    }
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg1);
    // Four texels across four pixels, so the most detailed level fits exactly and is chosen while
    // no limit is set.
    quad(0, 0, 4, 4);
    // Returns the previous limit, 0.
    EXPECT_EQ(t->setLOD(1), 0u);
    EXPECT_EQ(t->getLOD(), 1u);
    // Same size as the first quad; only the limit can move the sampling to the green level.
    quad(8, 0, 12, 4);
    readBack();
    EXPECT_TRUE(near(pixel(2, 2), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(10, 2), {0, 255, 0}, 0));
}

TEST_F(TextureTest, LitTexturedFoggedQuadMatchesTheFixedFunctionFormula)
{
    // A single texel makes the texture colour constant over the quad, so the uv values do not
    // affect the result.
    const Colour texel = argb(255, 200, 150, 100);
    Ref<Texture> t = texture(1, 1, Format::x8r8g8b8, {texel});
    Matrix projection;
    perspectiveOffCenterLH(&projection, -1, 1, -0.75f, 0.75f, 1, 100);
    device_->setTransform(TransformState::projection, &projection);
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, StageState::colourOp, textureOp::modulate);
    device_->setTextureStageState(0, StageState::colourArg1, textureArg::texture);
    device_->setTextureStageState(0, StageState::colourArg2, textureArg::diffuse);

    Material m{};
    m.diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
    m.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    // Emission in red alone makes that channel differ from a plain ambient and diffuse sum.
    m.emissive = {0.05f, 0.0f, 0.0f, 0.0f};
    device_->setMaterial(&m);
    Light light{};
    light.type = LightType::directional;
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.ambient = {0.1f, 0.1f, 0.1f, 1.0f};
    // Already of unit length, 0.36 + 0.64 = 1, so no scaling enters the expected value.
    light.direction = {0.6f, 0.0f, 0.8f};
    device_->setLight(0, &light);
    device_->lightEnable(0, true);
    const Colour ambient = argb(0, 32, 32, 32);
    device_->setRenderState(RenderState::lighting, 1);
    device_->setRenderState(RenderState::ambient, ambient);
    // The vertices carry no colour, so diffuse has to be taken from the material.
    device_->setRenderState(RenderState::diffuseMaterialSource, materialSource::material);

    const float fogStart = 4.0f;
    const float fogEnd = 20.0f;
    const Colour fogColour = argb(255, 0, 64, 255);
    device_->setRenderState(RenderState::fogEnable, 1);
    device_->setRenderState(RenderState::fogTableMode, fog::linear);
    // Render states are 32-bit integers; float values are passed by their bit pattern and not
    // converted.
    device_->setRenderState(RenderState::fogStart, std::bit_cast<std::uint32_t>(fogStart));
    device_->setRenderState(RenderState::fogEnd, std::bit_cast<std::uint32_t>(fogEnd));
    device_->setRenderState(RenderState::fogColour, fogColour);

    // Facing the camera at depth 10.
    const float z = 10.0f;
    // At depth 10 the corners at 5 project to half the screen width, so the quad covers the centre
    // pixel that is read.
    const BasicVertex v[4] = {{-5, 5, z, 0, 0, -1, 0, 0}, {5, 5, z, 0, 0, -1, 1, 0},
                              {-5, -5, z, 0, 0, -1, 0, 1}, {5, -5, z, 0, 0, -1, 1, 1}};
    device_->setVertexShader(basicFormat);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, v, sizeof(BasicVertex)), ok);
    readBack();

    const float nDotL = 0.8f; // normal (0, 0, -1) against the light's reverse direction
    const float material[3] = {m.diffuse.r, m.diffuse.g, m.diffuse.b};
    const float emissive[3] = {m.emissive.r, m.emissive.g, m.emissive.b};
    const int shifts[3] = {16, 8, 0};
    // Fog keeps (20 - 10) / 16 = 0.625 of the shaded colour; the remaining 0.375 is fog.
    const float f = (fogEnd - z) / (fogEnd - fogStart);
    int expected[3];
    for (int i = 0; i < 3; ++i)
    {
        // The sum is clamped before the texture multiplies it. The red members stand in for all
        // channels because the ambient and light colours are equal in each. Red: 0.05 + 0.5 * (32
        // / 255 + 0.1) + 0.8 * 0.8 is about 0.80.
        const float lit = std::min(1.0f, emissive[i] + m.ambient.r * (channel(ambient, shifts[i]) + light.ambient.r) +
                                             material[i] * light.diffuse.r * nDotL);
        const float shaded = lit * channel(texel, shifts[i]);
        // Fog mixes in after texturing. Red is 0.80 * 200 * 0.625, about 100, and the fog adds
        // nothing because its own red is 0.
        expected[i] = toByte(f * shaded + (1 - f) * channel(fogColour, shifts[i]));
    }
    EXPECT_TRUE(near(pixel(int(width_ / 2), int(height_ / 2)), {expected[0], expected[1], expected[2]}));

    // The light switched off leaves ambient and emissive only.
    device_->lightEnable(0, false);
    device_->setRenderState(RenderState::fogEnable, 0);
    // Selects the lit diffuse colour alone, so the texel drops out of the expected value.
    device_->setTextureStageState(0, StageState::colourOp, textureOp::selectArg2);
    device_->drawPrimitiveUP(PrimitiveType::triangleStrip, 2, v, sizeof(BasicVertex));
    readBack();
    // Appears in the failure message and not in the comparison. Expected green and blue are 0.5 *
    // 32 = 16; a disabled light that still gave its ambient would raise them to about 29.
    const float dark = m.ambient.r * (channel(ambient, 16) + light.ambient.r);
    EXPECT_TRUE(near(pixel(int(width_ / 2), int(height_ / 2)),
                     {toByte(emissive[0] + m.ambient.r * channel(ambient, 16)), toByte(m.ambient.g * channel(ambient, 8)),
                      toByte(m.ambient.b * channel(ambient, 0))}))
        << "ambient of the disabled light stays out: " << dark;
}

TEST_F(TextureTest, FilesOfEveryKindLoad)
{
    const std::vector<std::uint32_t> texels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                                               0xFF000000u, 0xFF808080u};
    writeBmp("image.bmp", 3, 2, texels);
    // Written without alpha, which is why X8R8G8B8 is expected for it, whereas the 32-bit TGA
    // keeps A8R8G8B8.
    writePng("image.png", 3, 2, texels, false);
    writeTga("image32.tga", 3, 2, texels, 32);
    struct Case
    {
        const char* path;
        ImageFileFormat kind;
        Format format;
        int tolerance;
    };
    const Case cases[] = {{"image.bmp", ImageFileFormat::bmp, Format::x8r8g8b8, 0},
                          {"image.png", ImageFileFormat::png, Format::x8r8g8b8, 0},
                          {"image32.tga", ImageFileFormat::tga, Format::a8r8g8b8, 0}};
    for (const Case& k : cases)
    {
        Ref<Texture> t;
        ImageInfo info;
        // Sizes of 0 keep the file's dimensions, and Format::unknown lets the file decide the
        // texture format.
        ASSERT_EQ(createTextureFromFile(device_.get(), k.path, 0, 0, 1, 0, Format::unknown, Pool::managed,
                                        imageFilter::box, imageFilter::box, 0, &info, t.address()),
                  ok)
            << k.path;
        EXPECT_EQ(info.imageFileFormat, k.kind) << k.path;
        EXPECT_EQ(t->format(), k.format) << k.path;
        EXPECT_EQ(t->width(), 3u);
        EXPECT_EQ(t->height(), 2u);
        LockedRect locked;
        t->lockRect(0, &locked, nullptr, lock::readOnly);
        for (int i = 0; i < 6; ++i)
        {
            std::uint32_t c = 0;
            // Texel i lies at row i / 3 and column i % 3, so texel 4 is the middle of the second
            // row. A file stored bottom up but loaded unflipped would fail here.
            std::memcpy(&c, static_cast<const std::uint8_t*>(locked.bits) + (i / 3) * locked.pitch + (i % 3) * 4, 4);
            EXPECT_TRUE(near(c, rgbOf(texels[i]), k.tolerance)) << k.path << " texel " << i;
        }
        t->unlockRect(0);
    }
    // 16-bit TGA keeps its alpha bit.
    writeTga("image16.tga", 2, 1, {0xFFFF0000u, 0x0000FF00u}, 16);
    {
        Ref<Texture> t16;
        ImageInfo info16;
        ASSERT_EQ(createTextureFromFile(device_.get(), "image16.tga", 0, 0, 1, 0, Format::unknown, Pool::managed,
                                        imageFilter::box, imageFilter::box, 0, &info16, t16.address()),
                  ok);
        EXPECT_EQ(info16.format, Format::a1r5g5b5);
        LockedRect locked;
        t16->lockRect(0, &locked, nullptr, lock::readOnly);
        const auto* p = static_cast<const std::uint8_t*>(locked.bits);
        // 0x8000 for alpha plus 31 << 10 for red. The second texel had alpha 0, so it is 31 << 5
        // alone.
        EXPECT_EQ(p[0] | p[1] << 8, 0xFC00);
        EXPECT_EQ(p[2] | p[3] << 8, 0x03E0);
        t16->unlockRect(0);
    }

    // JPEG mixes colours over blocks: halves of red and blue, read away from the seam.
    std::vector<std::uint32_t> halves(16 * 16);
    // Columns 0 to 7 are red and 8 to 15 blue.
    for (int i = 0; i < 256; ++i)
        halves[i] = (i % 16) < 8 ? 0xFFFF0000u : 0xFF0000FFu;
    writeJpeg("image.jpg", 16, 16, halves);
    Ref<Texture> jpeg;
    ImageInfo info;
    ASSERT_EQ(createTextureFromFile(device_.get(), "image.jpg", 0, 0, 1, 0, Format::unknown, Pool::managed,
                                    imageFilter::box, imageFilter::box, 0, &info, jpeg.address()),
              ok);
    EXPECT_EQ(info.imageFileFormat, ImageFileFormat::jpg);
    EXPECT_EQ(jpeg->format(), Format::x8r8g8b8);
    {
        LockedRect locked;
        jpeg->lockRect(0, &locked, nullptr, lock::readOnly);
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        // Columns 2 and 13 are well inside their halves; the tolerance of 24 allows for lossy
        // compression.
        std::memcpy(&left, static_cast<const std::uint8_t*>(locked.bits) + 8 * locked.pitch + 2 * 4, 4);
        std::memcpy(&right, static_cast<const std::uint8_t*>(locked.bits) + 8 * locked.pitch + 13 * 4, 4);
        EXPECT_TRUE(near(left, {255, 0, 0}, 24));
        EXPECT_TRUE(near(right, {0, 0, 255}, 24));
        jpeg->unlockRect(0);
    }

    // A resized load halves by box filtering.
    writeTga("stripes.tga", 4, 2, {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu,
                                   0xFFFF0000u, 0xFF0000FFu}, 24);
    Ref<Texture> half;
    ASSERT_EQ(createTextureFromFile(device_.get(), "stripes.tga", 2, 1, 1, 0, Format::x8r8g8b8, Pool::managed,
                                    imageFilter::box, imageFilter::box, 0, nullptr, half.address()),
              ok);
    LockedRect locked;
    half->lockRect(0, &locked, nullptr, lock::readOnly);
    std::uint32_t c = 0;
    std::memcpy(&c, locked.bits, 4);
    // Each result texel averages 2 x 2 source texels, two red and two blue: 127.5 in each channel,
    // hence the tolerance of 1.
    EXPECT_TRUE(near(c, {128, 0, 128}, 1));
    half->unlockRect(0);
}

TEST_F(TextureTest, BrokenAndOversizedFilesAreRefused)
{
    Ref<Texture> t;
    // A missing file has its own code, distinct from the one for a file with bad contents.
    EXPECT_EQ(createTextureFromFile(device_.get(), "missing.png", 0, 0, 1, 0, Format::unknown, Pool::managed,
                                    imageFilter::box, imageFilter::box, 0, nullptr, t.address()),
              err::notFound);
    // A TGA header claiming 65535 x 65535 texels is refused before anything is allocated.
    std::vector<std::uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8};
    FILE* pFile = std::fopen("huge.tga", "wb");
    std::fwrite(header.data(), 1, header.size(), pFile);
    std::fclose(pFile);
    EXPECT_EQ(createTextureFromFile(device_.get(), "huge.tga", 0, 0, 1, 0, Format::unknown, Pool::managed,
                                    imageFilter::box, imageFilter::box, 0, nullptr, t.address()),
              err::invalidData);
    writePng("cut.png", 8, 8, std::vector<std::uint32_t>(64, 0xFF102030u), false);
    // Forty bytes take in the PNG signature and header chunk, 33 bytes together, so the size can
    // still be read while the picture data is missing.
    std::vector<char> bytes(40);
    pFile = std::fopen("cut.png", "rb");
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
    pFile = std::fopen("cut.png", "wb");
    std::fwrite(bytes.data(), 1, n, pFile);
    std::fclose(pFile);
    EXPECT_EQ(createTextureFromFile(device_.get(), "cut.png", 0, 0, 1, 0, Format::unknown, Pool::managed,
                                    imageFilter::box, imageFilter::box, 0, nullptr, t.address()),
              err::invalidData);
    // After three refusals the reference is still empty; a failed load leaves no half-made texture
    // behind.
    EXPECT_FALSE(t);
}

TEST_F(TextureTest, TgaAndBmpFilesCutShortAreRefused)
{
    // Keeps the first bytes of a file: it reads up to keep bytes, then reopens the file for
    // writing, which empties it, and writes back as many as were read.
    const auto cut = [](const std::string& path, std::size_t keep) {
        std::vector<char> bytes(keep);
        FILE* pFile = std::fopen(path.c_str(), "rb");
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
        pFile = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, n, pFile);
        std::fclose(pFile);
    };
    // Returns just the result code; a texture that did load is released on return.
    const auto load = [this](const char* path) {
        Ref<Texture> t;
        return createTextureFromFile(device_.get(), path, 0, 0, 1, 0, Format::unknown, Pool::managed, imageFilter::box,
                                     imageFilter::box, 0, nullptr, t.address());
    };
    const std::vector<std::uint32_t> texels(8 * 8, 0xFF102030u);
    writeTga("whole.tga", 8, 8, texels, 24);
    writeBmp("whole.bmp", 8, 8, texels);
    // Loading the uncut files first shows that the later refusals come from the cut and not from
    // the writers.
    EXPECT_EQ(load("whole.tga"), ok);
    EXPECT_EQ(load("whole.bmp"), ok);
    writeTga("cut.tga", 8, 8, texels, 24);
    // An 18-byte header and 192 bytes of pixels, less one: a single missing byte is enough for
    // refusal.
    cut("cut.tga", 18 + 8 * 8 * 3 - 1);
    writeBmp("cut.bmp", 8, 8, texels);
    // Sixty bytes are fewer than the 64 pixels, even before headers are counted.
    cut("cut.bmp", 60);
    EXPECT_EQ(load("cut.tga"), err::invalidData);
    EXPECT_EQ(load("cut.bmp"), err::invalidData);
    // Found by fuzzing: a grey TGA of 3855 x 3855 pixels in 46 bytes read as a picture of black.
    const std::vector<std::uint8_t> grey = {0, 0, 3, 6, 0, 0, 2, 0, 0, 0, 0, 0, 0x0F, 0x0F, 0x0F, 0x0F, 8, 0,
                                            1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                            21, 22, 23, 24, 25, 26, 27, 28};
    FILE* pFile = std::fopen("grey.tga", "wb");
    std::fwrite(grey.data(), 1, grey.size(), pFile);
    std::fclose(pFile);
    // The claimed size calls for 14,861,025 pixels, and the load has to fail instead of filling in
    // the rest.
    EXPECT_EQ(load("grey.tga"), err::invalidData);
    // Run lengths: a packet holds at most 128 pixels, so 64 pixels need one packet.
    const std::vector<std::uint8_t> packed = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 8, 0, 0xBF, 0x80};
    pFile = std::fopen("packed.tga", "wb");
    std::fwrite(packed.data(), 1, packed.size(), pFile);
    std::fclose(pFile);
    // Twenty bytes stand for 64 pixels here, so a length check that expected a byte per pixel
    // would wrongly refuse a valid compressed file.
    EXPECT_EQ(load("packed.tga"), ok);
}

} // namespace platform::gfx::test
