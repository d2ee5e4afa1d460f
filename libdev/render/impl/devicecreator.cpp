/*
 * Fills in the presentation parameters for one window or screen size and tries to create a device
 * with them. RenIDevice::createDevice builds one creator, copies it for each attempt, and changes
 * the back buffer count and vertex processing on the copy.
 */
#include "render/impl/devicecreator.hpp"

#include "platform/gfx/direct3d.hpp"
#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"

namespace gfx = platform::gfx;

namespace
{
int rejected(RenD3DChecker&, RenD3DChecker::Code) { return 2; }
} // namespace

RenDeviceCreator::RenDeviceCreator(std::uint32_t adapter, gfx::WindowHandle window, bool windowed, int width, int height)
    : vertexProcessing_(gfx::create::hardwareVertexProcessing), checker_(renD3DChecker()), hWnd_(window),
      adapterNo_(adapter)
{
    presentParams_ = gfx::PresentParameters{};
    presentParams_.backBufferWidth = std::uint32_t(width);
    presentParams_.backBufferHeight = std::uint32_t(height);
    presentParams_.backBufferCount = 1;
    presentParams_.swapEffect = gfx::SwapEffect::discard;
    presentParams_.windowed = windowed;
    presentParams_.enableAutoDepthStencil = true;
    presentParams_.autoDepthStencilFormat = gfx::Format::d16;
    // Full screen asks for a 16-bit back buffer; a window follows the desktop's depth, with
    // unknown for depths other than 16 and 32.
    if (!windowed)
        presentParams_.backBufferFormat = gfx::Format::r5g6b5;
    else
        switch (gfx::desktopBitsPerPixel())
        {
        case 16: presentParams_.backBufferFormat = gfx::Format::r5g6b5; break;
        case 32: presentParams_.backBufferFormat = gfx::Format::x8r8g8b8; break;
        default: presentParams_.backBufferFormat = gfx::Format::unknown; break;
        }
    // checker_ is this object's own copy, so these handlers do not alter the shared checker.
    checker_.setDefaultHandler(rejected);
    checker_.setAddedCodeHandler(rejected);
    checker_.addCode(gfx::err::notAvailable);
    checker_.addCode(gfx::err::outOfVideoMemory);
    checker_.addCode(gfx::err::invalidDevice);
}

bool RenDeviceCreator::createDevice(gfx::Direct3D* d3d, gfx::Ref<gfx::Device>& dev)
{
    // The call gets a copy, so anything it writes there stays out of presentParams_, which
    // RenIDevice keeps for later resets.
    gfx::PresentParameters tmp = presentParams_;
    return REN_CHECK_WITH(checker_, d3d->createDevice(adapterNo_, deviceType(), hWnd_, vertexProcessing(), &tmp, dev.address()));
}
