/*
 * Forwards the renderer's public device interface to a RenIDevice, which does the work, and
 * through it to the light and viewport managers. This layer itself owns just that implementation
 * and the optional global texture, and it ties their lifetimes together. The forwarding methods
 * use pImpl_ unchecked, so they work only between the end of the first constructor and the start
 * of the implementation's destruction.
 */
#include "render/device.hpp"

#include "render/globaltexture.hpp"

#include "render/impl/devicei.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/lightmanager.hpp"
#include "render/viewportstate.hpp"

RenDevice* renCurrentDevice();
void renClearCurrentDevice(const RenDevice* pDevice);

// The implementation receives this while pImpl_ is still empty, so its constructor may keep the
// pointer but must not call the forwarding methods through it.
RenDevice::RenDevice(WindowHandle window, bool windowed, int width, int height)
    : pImpl_(std::make_unique<RenIDevice>(window, this, windowed, width, height))
{
}

// The delegated constructor finishes first, so the implementation exists before the global texture
// is made. From then on the object counts as constructed, and an exception from the texture
// loading runs the destructor.
RenDevice::RenDevice(WindowHandle window, bool windowed, int width, int height, const SysPathName& globalTextureFile)
    : RenDevice(window, windowed, width, height)
{
    pGlobalTexture_ = std::make_unique<RenGlobalTexture>(globalTextureFile);
    // Called after the member is set, so globalTexture already answers while the textures load.
    pGlobalTexture_->loadValidationTextures(this);
}

RenDevice::~RenDevice()
{
    // The global texture goes while the implementation it was loaded with still exists. Both are
    // reset by hand because members would otherwise be destroyed only after the body, and so after
    // renClearCurrentDevice.
    pGlobalTexture_.reset();
    pImpl_.reset();
    renClearCurrentDevice(this);
}

RenDevice* RenDevice::current()
{
    return renCurrentDevice();
}

std::ostream& RenDevice::currentOut()
{
    // Needs a current device, as the pointer is used without a test.
    return current()->out();
}

bool RenDevice::startFrame() { return pImpl_->startFrame(); }
void RenDevice::endFrame() { pImpl_->endFrame(); }
void RenDevice::startViewport(RenViewportState& state, const RenCamera& camera) { pImpl_->startViewport(state, camera); }
void RenDevice::endViewport(RenViewportState& state, const RenCamera& camera) { pImpl_->endViewport(state, camera); }
const RenViewportState* RenDevice::currentViewportState() const { return pImpl_->currentViewportState(); }
float RenDevice::currentFogEnd() const
{
    const RenViewportState* pState = pImpl_->currentViewportState();
    // With no current viewport state the fog end is 0.
    return pState ? pState->fogEnd() : 0.0f;
}

void RenDevice::setMaxLights(std::uint32_t n) { pImpl_->lightManager().setMaxLights(n); }
std::uint32_t RenDevice::maxLights() const { return pImpl_->lightManager().maxLights(); }
void RenDevice::addLight(RenLight* pLight) { pImpl_->lightManager().addLight(pLight); }
void RenDevice::removeLight(RenLight* pLight) { pImpl_->lightManager().removeLight(pLight); }
void RenDevice::disableLighting() { pImpl_->lightManager().disableLighting(); }
void RenDevice::enableLighting() { pImpl_->lightManager().enableLighting(); }
bool RenDevice::isLightingEnabled() const { return pImpl_->lightManager().isLightingEnabled(); }

const RenColour& RenDevice::backgroundColour() const { return pImpl_->backgroundColour(); }
void RenDevice::setBackgroundColour(const RenColour& colour) { pImpl_->backgroundColour(colour); }

std::uint32_t RenDevice::windowWidth() const
{
    // The size comes from the full viewport and not from the window, whose handle may be null.
    return std::uint32_t(pImpl_->viewportManager().fullViewport().width);
}

std::uint32_t RenDevice::windowHeight() const
{
    return std::uint32_t(pImpl_->viewportManager().fullViewport().height);
}

RenDevice::WindowHandle RenDevice::window() const { return pImpl_->window(); }
bool RenDevice::isWindowed() const { return pImpl_->isWindowed(); }
void RenDevice::setGamma(double gamma) { pImpl_->setGamma(gamma); }
bool RenDevice::captureScreen(const SysPathName& path) { return pImpl_->captureScreen(path); }
const RenCapabilities& RenDevice::capabilities() const { return pImpl_->capabilities(); }
RenStatistics* RenDevice::statistics() const { return pImpl_->statistics(); }
std::ostream& RenDevice::out() { return pImpl_->out(); }
bool RenDevice::hardwareCursorAvailable() const { return pImpl_->useHardwareCursor(); }
// The address of a reference, so callers need no null test, but the pointer is good only as long
// as the implementation lives.
RenMouseCursor* RenDevice::mouseCursor() const { return &pImpl_->mouseCursor(); }
RenCursorList& RenDevice::cursors() const { return pImpl_->cursors(); }

std::ostream& operator<<(std::ostream& out, const RenDevice& device)
{
    return out << "RenDevice " << device.windowWidth() << "x" << device.windowHeight() << ": " << *device.pImpl_;
}
