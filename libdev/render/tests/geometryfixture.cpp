/*
 * Builds a fresh headless device for each test, with the process-wide fault and trace singletons
 * put back to a known state around it. A test opens a frame and viewport, draws, reads the back
 * buffer and closes both again. Calls are counted only between startTrace and the end of the test.
 */
#include "geometryfixture.hpp"
#include "readback.hpp"

#include "render/impl/devicei.hpp"
#include "render/statemanager.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"

#include <cstdlib>
#include <sstream>

namespace gfx = platform::gfx;

void RenGeometryTest::SetUp()
{
    // Done before the device is built, so that faults left by an earlier test cannot hit its
    // construction.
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
    // Cleared first, so that counts begin at this call.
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
    return rentest::readBackAsStored().pixels;
}

void RenGeometryTest::startFrameAndViewport()
{
    state_.lighting_ = false;
    state_.fog_ = false;
    state_.backFaceCulling_ = false;
    // A failed ASSERT leaves only this helper; the calling test runs on without a viewport.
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
    // The shift binds tighter than the mask: 0xFF102030 gives 16, 32 and 48. Alpha is not
    // compared.
    const int pr = int(pixel >> 16 & 0xFF);
    const int pg = int(pixel >> 8 & 0xFF);
    const int pb = int(pixel & 0xFF);
    if (std::abs(pr - r) <= 2 && std::abs(pg - g) <= 2 && std::abs(pb - b) <= 2)
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "pixel (" << pr << "," << pg << "," << pb << ") where (" << r << "," << g << "," << b << ") was expected";
    return ::testing::AssertionFailure() << text.str();
}
