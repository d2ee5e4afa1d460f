#pragma once
// The renderer's one graphics device on the game window, driven once per frame:
// startFrame, then startViewport ... endViewport per viewport, then endFrame.
// Everything else in the renderer reaches the device in use through RenDevice::current and
// RenIDevice::pRenIDev.

#include "render/colour.hpp"

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <memory>
#include <ostream>

class RenCamera;
class RenCapabilities;
class RenGlobalTexture;
class RenCursorList;
class RenIDevice;
class RenLight;
class RenStatistics;
class RenViewportState;
class RenMouseCursor;
class SysPathName;

class RenDevice
{
public:
    using WindowHandle = platform::gfx::WindowHandle;

    // The tool's device (the asset tool passes 640 by 480). A null window gives a device without
    // a window, whose frames are only read back.
    RenDevice(WindowHandle window, bool windowed, int width, int height);
    // The game's device: also the global texture of that definition file, with its textures.
    RenDevice(WindowHandle window, bool windowed, int width, int height, const SysPathName& globalTextureFile);
    ~RenDevice();
    RenDevice(const RenDevice&) = delete;
    RenDevice& operator=(const RenDevice&) = delete;

    static RenDevice* current();
    static std::ostream& currentOut();

    // False: the frame must be skipped (lost device).
    bool startFrame();
    void endFrame();
    void startViewport(RenViewportState& state, const RenCamera& camera);
    void endViewport(RenViewportState& state, const RenCamera& camera);
    const RenViewportState* currentViewportState() const;
    float currentFogEnd() const;

    void setMaxLights(std::uint32_t n);
    // 0: no limit.
    std::uint32_t maxLights() const;
    // The light manager applies a registered light while it is on; removing one that is not
    // registered does nothing.
    void addLight(RenLight* pLight);
    void removeLight(RenLight* pLight);
    void disableLighting();
    void enableLighting();
    bool isLightingEnabled() const;

    const RenColour& backgroundColour() const;
    void setBackgroundColour(const RenColour& colour);

    std::uint32_t windowWidth() const;
    std::uint32_t windowHeight() const;
    WindowHandle window() const;
    bool isWindowed() const;

    // The display gamma: the ramp (i / 255)^(1 / gamma) applied when frames are shown.
    void setGamma(double gamma);
    // The back buffer (windowed) or the last frame shown (full screen) as a 24-bit run-length
    // TGA file with the display gamma applied; true when the file was written.
    bool captureScreen(const SysPathName& path);

    const RenCapabilities& capabilities() const;
    RenStatistics* statistics() const;
    std::ostream& out();

    bool hasGlobalTexture() const { return pGlobalTexture_ != nullptr; }
    RenGlobalTexture* globalTexture() const { return pGlobalTexture_.get(); }
    bool hardwareCursorAvailable() const;
    RenMouseCursor* mouseCursor() const;
    RenCursorList& cursors() const;

    RenIDevice& impl() { return *pImpl_; }
    const RenIDevice& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const RenDevice& device);

private:
    std::unique_ptr<RenIDevice> pImpl_;
    std::unique_ptr<RenGlobalTexture> pGlobalTexture_;
};
