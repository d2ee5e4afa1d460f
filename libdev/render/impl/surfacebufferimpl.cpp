/*
 * Creates an image surface of the given size and format on the current device, leaving pSurface_
 * null when there is no device or the creation fails.
 */
#include "render/impl/surfacebufferimpl.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"

#include "platform/gfx/device.hpp"

RenSurfaceBufferImpl::RenSurfaceBufferImpl(std::uint32_t width, std::uint32_t height, platform::gfx::Format format)
    : width_(width), height_(height), format_(format)
{
    RenIDevice* pDevImpl = pRenIDev();
    if (!pDevImpl || !pDevImpl->d3dDevice())
        return;
    // Dropping the reference on failure makes a null pSurface_ the one sign of a missing surface.
    if (!renD3DChecker().checkResult(
            pDevImpl->d3dDevice()->createImageSurface(width, height, format_, pSurface_.address()),
            "D:\\libdev\\Render\\Source\\SurfaceBufferImpl:24 "
            "pDevImpl->d3dDevice()->CreateImageSurface(width,height,format_,pSurface_.address())"))
        pSurface_.reset();
}
