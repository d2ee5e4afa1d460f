#include "geometryfixture.hpp"

#include "render/impl/devicei.hpp"
#include "render/statemanager.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/gfx/trace.hpp"

#include <cstdlib>
#include <sstream>

namespace gfx = platform::gfx;

void RenGeometryTest::SetUp()
{
    gfx::Faults::instance().reset();
    gfx::Trace::instance().enable(false);
    gfx::Trace::instance().clear();
    pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
}

void RenGeometryTest::TearDown()
{
    gfx::Trace::instance().enable(false);
    pDevice_.reset();
    gfx::Faults::instance().reset();
}

void RenGeometryTest::startTrace()
{
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
}

std::size_t RenGeometryTest::traced(const char* prefix) const
{
    return gfx::Trace::instance().count(prefix);
}

std::vector<std::string> RenGeometryTest::tracedEntries(const char* prefix) const
{
    std::vector<std::string> result;
    for (const std::string& entry : gfx::Trace::instance().entries())
        if (entry.rfind(prefix, 0) == 0)
            result.push_back(entry);
    return result;
}

std::vector<std::uint32_t> RenGeometryTest::readBack()
{
    gfx::Device* pD = idevice().d3dDevice();
    gfx::Ref<gfx::Surface> back;
    EXPECT_EQ(pD->getBackBuffer(0, gfx::BackBufferType::mono, back.address()), gfx::ok);
    gfx::SurfaceDesc desc;
    back->getDesc(&desc);
    gfx::Ref<gfx::Surface> same;
    EXPECT_EQ(pD->createImageSurface(desc.width, desc.height, desc.format, same.address()), gfx::ok);
    EXPECT_EQ(pD->copyRects(back.get(), nullptr, 0, same.get(), nullptr), gfx::ok);
    gfx::LockedRect locked;
    EXPECT_EQ(same->lockRect(&locked, nullptr, gfx::lock::readOnly), gfx::ok);
    std::vector<std::uint32_t> pixels(std::size_t(desc.width) * desc.height);
    for (std::uint32_t y = 0; y < desc.height; ++y)
        for (std::uint32_t x = 0; x < desc.width; ++x)
            pixels[y * desc.width + x] =
                static_cast<const std::uint32_t*>(locked.bits)[y * (std::uint32_t(locked.pitch) / 4) + x];
    same->unlockRect();
    return pixels;
}

void RenGeometryTest::startFrameAndViewport()
{
    state_.lighting_ = false;
    state_.fog_ = false;
    state_.backFaceCulling_ = false;
    ASSERT_TRUE(device().startFrame());
    device().startViewport(state_, camera_);
    // Unlit: vertices show their own colours.
    idevice().pStateManager()->setState(gfx::RenderState::lighting, 0);
}

void RenGeometryTest::endViewportAndFrame()
{
    device().endViewport(state_, camera_);
    device().endFrame();
}

::testing::AssertionResult pixelNear(std::uint32_t pixel, int r, int g, int b)
{
    const int pr = int(pixel >> 16 & 0xFF);
    const int pg = int(pixel >> 8 & 0xFF);
    const int pb = int(pixel & 0xFF);
    if (std::abs(pr - r) <= 2 && std::abs(pg - g) <= 2 && std::abs(pb - b) <= 2)
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "pixel (" << pr << "," << pg << "," << pb << ") where (" << r << "," << g << "," << b << ") was expected";
    return ::testing::AssertionFailure() << text.str();
}
