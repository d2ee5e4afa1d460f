#pragma once
// The rendering device: Direct3D 8's pipeline over OpenGL.
//
// What it promises, in the renderer's terms:
// - Render states and texture-stage states start at Direct3D 8's defaults and are read back as
//   set; they take effect at the next draw or clear (latched there).
// - Matrices are used as given (row vectors, left-handed, depth 0 to 1) and read back unchanged.
//   Pixel centres are integers; pre-transformed vertices are in render-target pixels with
//   depth 0 to 1 and rhw.
// - Counter-clockwise culling removes triangles that appear counter-clockwise on the screen.
// - The frame is drawn into an image of the back buffer's format (16-bit quantisation is real)
//   with a 16-bit depth buffer; present shows it in the window, through the gamma ramp, and
//   keeps it as the front buffer. clear acts on the current viewport only.
// - Texture stages cascade as Direct3D's do: colour and alpha operations 1 to 26 with
//   arguments diffuse, current, texture, factor, specular, complement and alpha replicate; a
//   stage without a texture reads white; specular is added after the stages, then fog.
//   PREMODULATE acts as SELECTARG1 and the bump operations pass the current colour on (bump
//   mapping is not reported, so no caller relies on them).
// - Vertex formats: position (xyz, xyz with rhw, xyz with 1 to 3 blend weights), normal,
//   diffuse, specular, texture coordinate sets of 2 floats. Blending over world matrices 0 to 3
//   (vertexBlend) is done on the processor.
// - The hardware cursor calls may come from any thread; they take effect on the thread that
//   presents (present, or applyCursor).
// - Resources count their device, so it lives until the last of them is released; the device
//   does not count what is set on it: a texture or buffer released while set is unset.
// - Not drawn here: bump mapping (not reported), stencil, clip planes, point sprites, patches.

#include "platform/gfx/types.hpp"
#include "platform/gfx/unknown.hpp"

#include <cstdint>
#include <memory>
#include <ostream>

namespace platform::gfx
{

class Direct3D;
class DeviceImpl;
class IndexBuffer;
class Surface;
class Texture;
class VertexBuffer;

// What the layer counts of its work, for the benchmarks: the draw calls that reach OpenGL, the
// calls that change a state the device keeps (render and stage states, textures, transforms,
// viewport, material, lights, vertex format, stream source and indices) and the triangles drawn.
struct DeviceCounters
{
    std::uint64_t drawCalls = 0;
    std::uint64_t stateChanges = 0;
    std::uint64_t triangles = 0;
};

// A draw or a clear as it goes to OpenGL, every state latched (a benchmark reads OpenGL's state
// to capture a frame). A clear gives its flags, colour and depth and no vertices. Vertex i of the draw is at pVertices + (base + i) * stride, where i is an index of the
// draw (indexed) or first + the vertex's number (not indexed); processor blending has been done.
struct ObservedDraw
{
    PrimitiveType type = PrimitiveType::triangleList;
    std::uint32_t primitiveCount = 0;
    const std::uint8_t* pVertices = nullptr;
    std::uint32_t vertexFormat = 0;
    std::uint32_t stride = 0;
    std::int64_t base = 0;
    std::uint32_t first = 0;
    std::uint32_t vertexCount = 0;
    // Null when not indexed.
    const std::uint8_t* pIndices = nullptr;
    std::uint32_t indexBytes = 0;
    std::uint32_t indexCount = 0;
    bool clear = false;
    std::uint32_t clearFlags = 0;
    Colour clearColour = 0;
    float clearZ = 1.0f;
};
using DrawObserver = void (*)(const ObservedDraw& draw, void* pContext);

class Device : public Unknown
{
public:
    const DeviceCounters& counters() const;
    void resetCounters();
    // Called at every draw until set to null.
    void setDrawObserver(DrawObserver observer, void* pContext);

    Result testCooperativeLevel();
    std::uint32_t getAvailableTextureMem() const;
    Result getDirect3D(Direct3D** ppDirect3D) const;
    Result getDeviceCaps(Caps* pCaps) const;
    Result getCreationParameters(CreationParameters* pParameters) const;
    Result reset(PresentParameters* pParameters);
    Result present();
    Result getBackBuffer(std::uint32_t index, BackBufferType type, Surface** ppBackBuffer);
    Result getRenderTarget(Surface** ppTarget);
    // Copies the last presented image into an A8R8G8B8 surface of the back buffer's size.
    Result getFrontBuffer(Surface* pDestination);
    void setGammaRamp(std::uint32_t flags, const GammaRamp& ramp);
    void getGammaRamp(GammaRamp* pRamp) const;

    // Hardware cursor; callable from any thread. The image is an A8R8G8B8 surface.
    Result setCursorProperties(std::uint32_t hotspotX, std::uint32_t hotspotY, Surface* pImage);
    void setCursorPosition(std::int32_t x, std::int32_t y, std::uint32_t flags);
    // Returns whether the cursor was shown before.
    bool showCursor(bool show);
    // Applies queued cursor calls; main thread (present does it too).
    void applyCursor();

    Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                         Format format, Pool pool, Texture** ppTexture);
    Result createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t vertexFormat, Pool pool,
                              VertexBuffer** ppBuffer);
    Result createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                             IndexBuffer** ppBuffer);
    Result createImageSurface(std::uint32_t width, std::uint32_t height, Format format, Surface** ppSurface);
    // Same-format copies between image surfaces, texture levels and the back buffer.
    // Null rectangles copy the whole source; null points copy to each rectangle's own place.
    Result copyRects(Surface* pSource, const Rect* pSourceRects, std::uint32_t count, Surface* pDestination,
                     const Point* pDestinationPoints);

    Result beginScene();
    Result endScene();
    Result clear(std::uint32_t count, const Rect* pRects, std::uint32_t flags, Colour colour, float z,
                 std::uint32_t stencil);

    Result setTransform(TransformState state, const Matrix* pMatrix);
    Result getTransform(TransformState state, Matrix* pMatrix) const;
    Result setViewport(const Viewport* pViewport);
    Result getViewport(Viewport* pViewport) const;
    Result setMaterial(const Material* pMaterial);
    Result getMaterial(Material* pMaterial) const;
    Result setLight(std::uint32_t index, const Light* pLight);
    Result getLight(std::uint32_t index, Light* pLight) const;
    Result lightEnable(std::uint32_t index, bool enable);
    Result getLightEnable(std::uint32_t index, bool* pEnable) const;

    Result setRenderState(RenderState state, std::uint32_t value);
    Result getRenderState(RenderState state, std::uint32_t* pValue) const;
    Result setTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value);
    Result getTextureStageState(std::uint32_t stage, StageState state, std::uint32_t* pValue) const;
    Result setTexture(std::uint32_t stage, Texture* pTexture);
    Result getTexture(std::uint32_t stage, Texture** ppTexture) const;

    Result setVertexShader(std::uint32_t vertexFormat);
    Result getVertexShader(std::uint32_t* pVertexFormat) const;
    Result setStreamSource(std::uint32_t stream, VertexBuffer* pBuffer, std::uint32_t stride);
    Result setIndices(IndexBuffer* pBuffer, std::uint32_t baseVertexIndex);

    Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount);
    Result drawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                std::uint32_t startIndex, std::uint32_t primitiveCount);
    // The user-pointer draws leave no stream source and no indices set.
    Result drawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* pVertices,
                           std::uint32_t stride);
    Result drawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                  std::uint32_t primitiveCount, const void* pIndices, Format indexFormat,
                                  const void* pVertices, std::uint32_t stride);

    DeviceImpl& impl() { return *pImpl_; }

private:
    friend class Direct3D;
    explicit Device(std::unique_ptr<DeviceImpl> pImpl);
    ~Device() override;

    std::unique_ptr<DeviceImpl> pImpl_;
};

std::ostream& operator<<(std::ostream& out, const Device& device);

} // namespace platform::gfx
