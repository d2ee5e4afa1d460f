// The device's frame cycle: creation, clear, present, read-back, lost devices and the trace.

#include "platform/gfx/tests/gfxfixture.hpp"

#include "platform/gfx/matrices.hpp"

#include <cmath>

namespace platform::gfx::test
{

namespace
{
using DeviceTest = GfxTest;

const Colour sky = argb(255, 51, 128, 204); // (0.2, 0.5, 0.8)
} // namespace

// The top byte is masked off on both sides, so colour alone is compared, without tolerance.
TEST_F(DeviceTest, ClearedFrameReadsBackEverywhere)
{
    ASSERT_EQ(device_->beginScene(), ok);
    ASSERT_EQ(device_->clear(0, nullptr, clear::target | clear::zBuffer, sky, 1.0f, 0), ok);
    ASSERT_EQ(device_->endScene(), ok);
    const auto pixels = readBack();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i] & 0xFFFFFF, sky & 0xFFFFFF) << "pixel " << i % width_ << ", " << i / width_;
}

TEST_F(DeviceTest, ClearActsOnTheViewportOnly)
{
    device_->clear(0, nullptr, clear::target, argb(255, 0, 0, 0), 1.0f, 0);
    // Starts at (10, 5) and is 20 wide and 30 high, so it holds columns 10 to 29 and rows 5 to 34;
    // the black from the first clear must survive around it.
    const Viewport vp{10, 5, 20, 30, 0.0f, 1.0f};
    ASSERT_EQ(device_->setViewport(&vp), ok);
    device_->clear(0, nullptr, clear::target, sky, 1.0f, 0);
    readBack();
    for (int y = 0; y < int(height_); ++y)
        for (int x = 0; x < int(width_); ++x)
        {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 35;
            ASSERT_TRUE(near(pixel(x, y), inside ? rgbOf(sky) : Rgb{0, 0, 0}, 0)) << x << ", " << y;
        }
}

TEST_F(DeviceTest, SixteenBitBackBufferQuantises)
{
    // A device of its own, since the check needs a back buffer in a 16-bit format.
    Ref<Device> device = makeDevice(16, 8, Format::r5g6b5);
    ASSERT_TRUE(device);
    Ref<Surface> back;
    ASSERT_EQ(device->getBackBuffer(0, BackBufferType::mono, back.address()), ok);
    SurfaceDesc desc;
    back->getDesc(&desc);
    EXPECT_EQ(desc.format, Format::r5g6b5);
    device->clear(0, nullptr, clear::target, argb(255, 255, 255, 255), 1.0f, 0);
    LockedRect locked;
    ASSERT_EQ(back->lockRect(&locked, nullptr, lock::readOnly), ok);
    // 16 texels of 2 bytes each.
    EXPECT_EQ(locked.pitch, 32);
    const auto* p = static_cast<const std::uint8_t*>(locked.bits);
    // Puts the first texel together from its low and high byte. White sets all five red, six green
    // and five blue bits, hence 0xFFFF.
    EXPECT_EQ(p[0] | p[1] << 8, 0xFFFF);
    back->unlockRect();
}

TEST_F(DeviceTest, FrontBufferIsTheLastPresentedFrame)
{
    device_->clear(0, nullptr, clear::target, sky, 1.0f, 0);
    ASSERT_EQ(device_->present(), ok);
    // Red reaches the back buffer but is not presented, so the front buffer must still show the
    // colour from before.
    device_->clear(0, nullptr, clear::target, argb(255, 255, 0, 0), 1.0f, 0);
    Ref<Surface> front;
    ASSERT_EQ(device_->createImageSurface(width_, height_, Format::a8r8g8b8, front.address()), ok);
    ASSERT_EQ(device_->getFrontBuffer(front.get()), ok);
    LockedRect locked;
    ASSERT_EQ(front->lockRect(&locked, nullptr, lock::readOnly), ok);
    const auto* p = static_cast<const std::uint32_t*>(locked.bits);
    // First and last texel, compared with their alpha, which is 255 in the cleared colour.
    EXPECT_EQ(p[0], sky);
    EXPECT_EQ(p[width_ * height_ - 1], sky);
    front->unlockRect();
}

TEST_F(DeviceTest, RenderStatesStartAtTheDefaultsAndReadBackAsSet)
{
    struct Case
    {
        RenderState state;
        std::uint32_t value;
    };
    // States that hold a float keep its bit pattern: the fogEnd value 0x3F800000 is 1.0f.
    const Case defaults[] = {{RenderState::zEnable, zBuffer::on},
                             {RenderState::cullMode, cull::counterClockwise},
                             {RenderState::zFunc, cmp::lessEqual},
                             {RenderState::srcBlend, blend::one},
                             {RenderState::destBlend, blend::zero},
                             {RenderState::alphaFunc, cmp::always},
                             {RenderState::lighting, 1},
                             {RenderState::colourVertex, 1},
                             {RenderState::diffuseMaterialSource, materialSource::colour1},
                             {RenderState::ambientMaterialSource, materialSource::material},
                             {RenderState::textureFactor, 0xFFFFFFFFu},
                             {RenderState::fogEnd, 0x3F800000u},
                             {RenderState::vertexBlend, vertexBlend::disable}};
    for (const Case& c : defaults)
    {
        // Starts from a value that no row of the table expects, so a getter that reports ok but
        // writes nothing still fails the comparison.
        std::uint32_t v = 0xDEAD;
        ASSERT_EQ(device_->getRenderState(c.state, &v), ok);
        EXPECT_EQ(v, c.value) << "state " << std::uint32_t(c.state);
    }
    std::uint32_t v = 0;
    device_->getTextureStageState(0, StageState::colourOp, &v);
    EXPECT_EQ(v, textureOp::modulate);
    device_->getTextureStageState(0, StageState::alphaOp, &v);
    EXPECT_EQ(v, textureOp::selectArg1);
    // From stage 1 on the cascade starts disabled, while stage 0 modulates.
    device_->getTextureStageState(1, StageState::colourOp, &v);
    EXPECT_EQ(v, textureOp::disable);
    device_->getTextureStageState(1, StageState::colourArg2, &v);
    EXPECT_EQ(v, textureArg::current);
    // Each stage starts on the coordinate set of its own number, so stage 3 is checked against 3
    // rather than 0.
    device_->getTextureStageState(3, StageState::texCoordIndex, &v);
    EXPECT_EQ(v, 3u);

    device_->setRenderState(RenderState::alphaRef, 160);
    device_->getRenderState(RenderState::alphaRef, &v);
    EXPECT_EQ(v, 160u);
    Matrix m;
    perspectiveOffCenterLH(&m, -1, 1, -0.75f, 0.75f, 1, 500);
    device_->setTransform(TransformState::projection, &m);
    Matrix back;
    device_->getTransform(TransformState::projection, &back);
    // Exact equality holds because the matrix should come back as stored, with no arithmetic on
    // the way.
    EXPECT_EQ(back, m);
}

// Walks through a loss: the device reports that it needs a reset, present fails meanwhile, a first
// reset fails, and a second one brings it back.
TEST_F(DeviceTest, LostDeviceSkipsPresentUntilReset)
{
    Faults::instance().setCooperativeLevel(err::deviceNotReset);
    EXPECT_EQ(device_->testCooperativeLevel(), err::deviceNotReset);
    // present answers deviceLost even though the cooperative level says deviceNotReset.
    EXPECT_EQ(device_->present(), err::deviceLost);
    Faults::instance().setResetResult(err::deviceLost);
    PresentParameters p;
    p.backBufferWidth = width_;
    p.backBufferHeight = height_;
    p.backBufferFormat = Format::x8r8g8b8;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::d16;
    EXPECT_EQ(device_->reset(&p), err::deviceLost);
    Faults::instance().setResetResult(ok);
    // The injected cooperative level is not cleared by the test, so the two checks after this rely
    // on the successful reset to do it.
    EXPECT_EQ(device_->reset(&p), ok);
    EXPECT_EQ(device_->testCooperativeLevel(), ok);
    EXPECT_EQ(device_->present(), ok);
}

TEST_F(DeviceTest, ResetToAnotherSizeRemakesTheBackBuffer)
{
    PresentParameters p;
    p.backBufferWidth = 20;
    p.backBufferHeight = 10;
    p.backBufferFormat = Format::r5g6b5;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::d16;
    ASSERT_EQ(device_->reset(&p), ok);
    Ref<Surface> back;
    device_->getBackBuffer(0, BackBufferType::mono, back.address());
    SurfaceDesc desc;
    back->getDesc(&desc);
    EXPECT_EQ(desc.width, 20u);
    EXPECT_EQ(desc.height, 10u);
    EXPECT_EQ(desc.format, Format::r5g6b5);
    // No viewport is set after the reset, so its width shows that the reset made it follow the new
    // size.
    Viewport vp;
    device_->getViewport(&vp);
    EXPECT_EQ(vp.width, 20u);
    ASSERT_EQ(device_->clear(0, nullptr, clear::target, argb(255, 255, 0, 0), 1.0f, 0), ok);
    // The fixture's own sizes have to follow the reset before reading back, or the frame would be
    // taken at the old size.
    width_ = 20;
    height_ = 10;
    readBack();
    // The last column and row of the 20 × 10 target.
    EXPECT_TRUE(near(pixel(19, 9), {255, 0, 0}, 0));
}

TEST_F(DeviceTest, CreationFailuresAndTheTrace)
{
    Trace::instance().enable(true);
    // The first two attempts fail and the third goes through, like a caller that retries and then
    // asks for fewer back buffers.
    Faults::instance().failDeviceCreations(2, err::notAvailable);
    PresentParameters p;
    p.backBufferWidth = 32;
    p.backBufferHeight = 32;
    p.backBufferCount = 2;
    Ref<Device> device;
    const std::uint32_t flags = create::mixedVertexProcessing | create::multithreaded;
    EXPECT_EQ(d3d_->createDevice(0, DeviceType::hal, nullptr, flags, &p, device.address()), err::notAvailable);
    EXPECT_EQ(d3d_->createDevice(0, DeviceType::hal, nullptr, flags, &p, device.address()), err::notAvailable);
    p.backBufferCount = 1;
    EXPECT_EQ(d3d_->createDevice(0, DeviceType::hal, nullptr, flags, &p, device.address()), ok);
    ASSERT_TRUE(device);
    const auto entries = Trace::instance().entries();
    // Failed creations are traced as well, so three entries are expected for one device.
    ASSERT_EQ(Trace::instance().count("createDevice"), 3u);
    // 0x84 is the two creation flags combined, and the number after the arrow is the result code,
    // here err::notAvailable.
    EXPECT_EQ(entries[0], "createDevice adapter=0 type=1 flags=0x84 backBuffers=2 format=0 windowed=0 -> 0x8876086a");
    EXPECT_EQ(entries[2], "createDevice adapter=0 type=1 flags=0x84 backBuffers=1 format=0 windowed=0 -> 0x00000000");
    CreationParameters creation;
    device->getCreationParameters(&creation);
    EXPECT_EQ(creation.behaviourFlags, flags);
    EXPECT_EQ(createDirect3D(119), nullptr);
}

// Checks the caps and formats as they come first, then the same questions after the overrides.
TEST_F(DeviceTest, CapsAndFormatsCanBeOverridden)
{
    Caps caps;
    ASSERT_EQ(device_->getDeviceCaps(&caps), ok);
    EXPECT_TRUE(caps.textureFilterCaps & filterCaps::mipLinear);
    EXPECT_TRUE(caps.rasterCaps & rasterCaps::fogTable);
    EXPECT_FALSE(caps.textureOpCaps & textureOpCap(textureOp::bumpEnvMap));
    EXPECT_EQ(caps.maxVertexBlendMatrixIndex, 0u);
    EXPECT_GE(caps.maxTextureBlendStages, 2u);
    EXPECT_EQ(d3d_->checkDeviceFormat(0, DeviceType::hal, Format::r5g6b5, 0, ResourceType::texture, Format::a4r4g4b4), ok);
    EXPECT_EQ(d3d_->checkDeviceFormat(0, DeviceType::hal, Format::r5g6b5, 0, ResourceType::texture, Format::r8g8b8),
              err::notAvailable);

    // Receives the caps to edit in place and clears one bit, leaving the others as they were.
    Faults::instance().setCapsOverride([](Caps& c) { c.textureFilterCaps &= ~std::uint32_t(filterCaps::mipLinear); });
    Faults::instance().setTextureFormatSupport(Format::a4r4g4b4, false);
    Faults::instance().setAvailableTextureMemory(64u << 20);
    // Made after the overrides are in place; the format check below still asks the d3d_ object
    // from before them, so that one must look the override up when called.
    Ref<Device> device = makeDevice(16, 16, Format::r5g6b5);
    device->getDeviceCaps(&caps);
    EXPECT_FALSE(caps.textureFilterCaps & filterCaps::mipLinear);
    EXPECT_EQ(d3d_->checkDeviceFormat(0, DeviceType::hal, Format::r5g6b5, 0, ResourceType::texture, Format::a4r4g4b4),
              err::notAvailable);
    // 64u << 20 is 67108864 bytes, or 64 MiB.
    EXPECT_EQ(device->getAvailableTextureMem(), 64u << 20);
}

} // namespace platform::gfx::test
