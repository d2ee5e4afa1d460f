#pragma once
// The device behind RenDevice: the graphics objects, presentation parameters, state caches,
// viewport and transform managers, statistics and the frame cycle.

#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/impl/snapshotmanager.hpp"

#include "base/stringostream.hpp"
#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::gfx
{
class Device;
class Direct3D;
class Font;
class IndexBuffer;
class VertexBuffer;
}

class RenAlphaSortList;
class RenCapabilities;
class RenGlobalTexture;
class RenCursorList;
class RenIViewportManager;
class RenMouseCursor;
class RenLightManager;
class RenStateManager;
class RenStatistics;
class RenTextureStateManager;
class RenTimeAccumulator;
class RenTransformManager;
class RenTriBatcher;
class RenUVTransformStateManager;
class RenViewportState;
class SysPathName;

// A value of the machine's "Global Settings" product, section "Render" (0 when missing or when
// the registry's root is not set); read through the recorder when asked.
std::uint32_t renGlobalRenderSetting(std::string_view name, bool recorded);

class RenIDevice
{
public:
    using WindowHandle = platform::gfx::WindowHandle;

    RenIDevice(WindowHandle window, RenDevice* pOwner, bool windowed, int width, int height);
    ~RenIDevice();
    RenIDevice(const RenIDevice&) = delete;
    RenIDevice& operator=(const RenIDevice&) = delete;

    static RenIDevice* pRenIDev();
    void makeCurrent();
    // False when construction failed: there is no graphics device.
    bool isUsable() const { return device_.get() != nullptr; }

    bool startFrame();
    void endFrame();
    void startViewport(RenViewportState& state, const RenCamera& camera);
    void endViewport(RenViewportState& state, const RenCamera& camera);

    platform::gfx::Device* d3dDevice() const { return device_.get(); }
    platform::gfx::Direct3D* direct3D() const { return d3dim_.get(); }
    RenStateManager* pStateManager() const { return pStateManager_.get(); }
    RenTextureStateManager* pTextureStateManager() const { return pTextureStateManager_.get(); }
    RenUVTransformStateManager& uvTransformStateManager() const { return *pUVTransformStateManager_; }
    // The owner's global texture, if any.
    RenGlobalTexture* globalTexture() const;
    RenLightManager& lightManager() const { return *pLightManager_; }
    RenIViewportManager& viewportManager() const { return *pViewportManager_; }
    RenTransformManager& transformManager() const { return *pTransformManager_; }
    const RenCapabilities& capabilities() const { return *caps_; }
    RenStatistics* statistics() const { return pStatistics_.get(); }
    RenMouseCursor& mouseCursor() const { return *pMouseCursor_; }
    RenCursorList& cursors() const { return *pCursorList_; }
    std::ostream& out() { return out_; }
    const platform::gfx::PresentParameters& presentationParameters() const { return presentationParams_; }

    std::uint32_t adapterIndex() const { return adapter_; }
    bool checkDeviceFormat(platform::gfx::ResourceType resourceType, platform::gfx::Format format) const;

    // The current alpha-sort list is the device's list while alpha sorting is active, else null.
    void setAlphaSortingActive(bool on);
    bool hasAlphaSortList() const { return pCurrentAlphaSortList_ != nullptr; }
    RenAlphaSortList* alphaSortList() const { return pCurrentAlphaSortList_; }
    RenTriBatcher& triBatcher() const { return *pTriBatcher_; }
    // Returns the three managers to captured states (deferred drawing).
    void restoreSnapshots(const RenSnapshotHandle& lightState, const RenSnapshotHandle& viewState,
                          const RenSnapshotHandle& transformState);
    void enableAlphaBlending();
    void disableAlphaBlending();
    bool isAlphaBlendEnabled() const;

    void clearAll();
    void clearDepth();
    void clearWithColour(const RenColour& colour);
    const RenColour& backgroundColour() const { return background_; }
    void backgroundColour(const RenColour& colour) { background_ = colour; }

    // The stream cache: each call reaches the device only when its value changes.
    void setVertexShader(std::uint32_t code);
    void setIndices(platform::gfx::IndexBuffer* pIndices);
    void setStreamSource(std::uint32_t streamNumber, platform::gfx::VertexBuffer* pVertices, std::uint32_t stride);
    void resetStreamCache();

    // The view-space depth of a model-space point under the live world and view matrices.
    float depthOf(float x, float y, float z) const;

    WindowHandle window() const { return window_; }
    bool isWindowed() const { return windowed_; }
    bool isTripleBuffered() const { return tripleBuffered_; }
    bool useHardwareCursor() const { return useHardwareCursor_; }
    const RenViewportState* currentViewportState() const { return pCurrentViewportState_; }
    // Where the frame's text starts below the statistics numbers, in pixels.
    int statisticsTextOffset() const { return statisticsTextOffset_; }
    double gamma() const { return gamma_; }
    void setGamma(double gamma);
    bool captureScreen(const SysPathName& path);

    friend std::ostream& operator<<(std::ostream& out, const RenIDevice& device);

private:
    bool createDevice(int width, int height);
    void setDefaultStates();
    void drawText(const string& text);
    // The statistics' time bars along the top of the current viewport.
    void drawTimeBars();
    void drawTextOnce(const string& text, int x, int y, const RenColour& colour);

    WindowHandle window_;
    RenDevice* pOwner_;
    bool windowed_ = false;
    RenColour background_ = RenColour::black();
    std::unique_ptr<RenCapabilities> caps_;
    std::unique_ptr<RenStatistics> pStatistics_;
    std::unique_ptr<RenCursorList> pCursorList_;
    std::unique_ptr<RenMouseCursor> pMouseCursor_;
    std::unique_ptr<RenTransformManager> pTransformManager_;
    std::unique_ptr<RenLightManager> pLightManager_;
    std::unique_ptr<RenIViewportManager> pViewportManager_;
    std::unique_ptr<RenStateManager> pStateManager_;
    std::unique_ptr<RenTextureStateManager> pTextureStateManager_;
    std::unique_ptr<RenUVTransformStateManager> pUVTransformStateManager_;
    platform::gfx::Ref<platform::gfx::Direct3D> d3dim_;
    platform::gfx::Ref<platform::gfx::Device> device_;
    platform::gfx::PresentParameters presentationParams_;
    std::unique_ptr<RenTriBatcher> pTriBatcher_;
    std::unique_ptr<RenAlphaSortList> pAlphaSortList_;
    RenAlphaSortList* pCurrentAlphaSortList_ = nullptr;
    platform::gfx::Ref<platform::gfx::Font> font_;
    bool fontFailed_ = false;
    StringOStream out_;
    int textX_ = 0;
    int textY_ = 0;
    int statisticsTextOffset_ = 0;
    std::unique_ptr<RenTimeAccumulator> pDxPolygonTime_;
    std::unique_ptr<RenTimeAccumulator> pMeshTime_;
    RenViewportState* pCurrentViewportState_ = nullptr;
    bool firstViewport_ = true;
    double gamma_ = 1.0;
    std::uint32_t vertexShader_ = 0;
    bool tripleBuffered_ = false;
    bool useHardwareCursor_ = false;
    platform::gfx::IndexBuffer* pLastIndexBuffer_ = nullptr;
    platform::gfx::VertexBuffer* pLastVertices_[16] = {};
    std::uint32_t adapter_ = 0;
};

// The current device's implementation (null when there is none).
inline RenIDevice* pRenIDev()
{
    return RenIDevice::pRenIDev();
}
