#pragma once
// The device's state and its OpenGL backend. State is kept in Direct3D's terms and latched
// into OpenGL at draw and clear time, category by category, only where it changed.

#include "platform/gfx/device.hpp"
#include "platform/gfx/impl/context.hpp"
#include "platform/gfx/types.hpp"

#include <array>
#include <limits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gfx
{

class Direct3D;
class IndexBuffer;
class LockableBuffer;
class Surface;
class Texture;
class VertexBuffer;

// Everything that selects one generated fragment program.
struct ProgramKey
{
    struct Stage
    {
        std::uint8_t colourOp = 0;
        std::uint8_t colourArg[3] = {};
        std::uint8_t alphaOp = 0;
        std::uint8_t alphaArg[3] = {};
        std::uint8_t resultArg = 0;
    };
    std::array<Stage, maxStages> stages{};
    std::uint8_t stageCount = 0;
    std::uint8_t fogKind = 0; // 0 none, 1 exp, 2 exp2, 3 linear, 4 specular alpha
    std::uint8_t specular = 0;
    std::uint8_t pretransformed = 0;

    bool operator==(const ProgramKey& other) const;
};

struct ProgramKeyHash
{
    std::size_t operator()(const ProgramKey& key) const;
};

struct GlProgram
{
    unsigned program = 0;
    int textureFactor = -1;
    int fogColour = -1;
    int fogParameters = -1;
    int targetScale = -1;
    // What the program's uniforms were last given (NaN: never).
    std::array<float, 13> uniformValues = nanValues();

    static std::array<float, 13> nanValues()
    {
        std::array<float, 13> values;
        values.fill(std::numeric_limits<float>::quiet_NaN());
        return values;
    }
};

struct CursorState
{
    std::vector<std::uint32_t> image; // A8R8G8B8 texels
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t hotspotX = 0;
    std::uint32_t hotspotY = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool visible = false;
    std::uint32_t imageChanges = 0;
};

class DeviceImpl
{
public:
    DeviceImpl(Direct3D* pDirect3D, std::shared_ptr<GlContext> pContext, const PresentParameters& parameters,
               const CreationParameters& creation, const Caps& caps);
    ~DeviceImpl();

    bool initialise(std::string* pError);
    void setOwner(Device* pOwner) { pOwner_ = pOwner; }
    Device* owner() const { return pOwner_; }

    // Device operations (see device.hpp).
    Result testCooperativeLevel();
    std::uint32_t availableTextureMemory() const;
    Result direct3D(Direct3D** pp) const;
    const Caps& caps() const { return caps_; }
    const CreationParameters& creationParameters() const { return creation_; }
    const PresentParameters& presentParameters() const { return parameters_; }
    Result reset(PresentParameters* pParameters);
    Result present();
    Result backBuffer(Surface** pp);
    Result frontBuffer(Surface* pDestination);
    void setGammaRamp(const GammaRamp& ramp);
    void gammaRamp(GammaRamp* pRamp) const;

    Result setCursorProperties(std::uint32_t hotspotX, std::uint32_t hotspotY, Surface* pImage);
    void setCursorPosition(std::int32_t x, std::int32_t y);
    bool showCursor(bool show);
    void applyCursor();
    CursorState appliedCursor() const;

    Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                         Format format, Pool pool, Texture** pp);
    Result createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t vertexFormat, Pool pool,
                              VertexBuffer** pp);
    Result createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool, IndexBuffer** pp);
    Result createImageSurface(std::uint32_t width, std::uint32_t height, Format format, Surface** pp);
    Result copyRects(Surface* pSource, const Rect* pRects, std::uint32_t count, Surface* pDestination,
                     const Point* pPoints);

    Result beginScene();
    Result endScene();
    Result clear(std::uint32_t count, const Rect* pRects, std::uint32_t flags, Colour colour, float z);

    Result setTransform(TransformState state, const Matrix& matrix);
    Result transform(TransformState state, Matrix* pMatrix) const;
    Result setViewport(const Viewport& viewport);
    const Viewport& viewport() const { return viewport_; }
    Result setMaterial(const Material& material);
    const Material& material() const { return material_; }
    Result setLight(std::uint32_t index, const Light& light);
    Result light(std::uint32_t index, Light* pLight) const;
    Result lightEnable(std::uint32_t index, bool enable);
    Result lightEnabled(std::uint32_t index, bool* pEnable) const;

    Result setRenderState(RenderState state, std::uint32_t value);
    Result renderState(RenderState state, std::uint32_t* pValue) const;
    Result setStageState(std::uint32_t stage, StageState state, std::uint32_t value);
    Result stageState(std::uint32_t stage, StageState state, std::uint32_t* pValue) const;
    Result setTexture(std::uint32_t stage, Texture* pTexture);
    Result texture(std::uint32_t stage, Texture** pp) const;

    Result setVertexShader(std::uint32_t vertexFormat);
    std::uint32_t vertexShader() const { return fvf_; }
    Result setStreamSource(std::uint32_t stream, VertexBuffer* pBuffer, std::uint32_t stride);
    Result setIndices(IndexBuffer* pBuffer, std::uint32_t baseVertexIndex);

    Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount);
    Result drawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                std::uint32_t startIndex, std::uint32_t primitiveCount);
    Result drawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* pVertices,
                           std::uint32_t stride);
    Result drawIndexedPrimitiveUp(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                  std::uint32_t primitiveCount, const void* pIndices, Format indexFormat,
                                  const void* pVertices, std::uint32_t stride);

    const DeviceCounters& counters() const { return counters_; }
    void resetCounters() { counters_ = {}; }
    // Draws are not gathered while an observer looks on: it sees each as the renderer made it.
    void setDrawObserver(DrawObserver observer, void* pContext)
    {
        flushGathered();
        observer_ = observer;
        pObserverContext_ = pContext;
    }

    // The draws gathered so far, sent to OpenGL as one: called before anything that may read or
    // change what they depend on (every state change, every use of OpenGL, a texture lock).
    void flushGathered();

    // Used by resources, fonts and the image services.
    void makeCurrent();
    void bindTarget();
    // Forget what OpenGL holds: the next draw sets every category again.
    void invalidateGl();
    void readTarget(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, std::uint8_t* pOut,
                    std::uint32_t pitch);
    void writeTarget(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* pIn, std::uint32_t pitch);
    std::uint32_t targetWidth() const { return parameters_.backBufferWidth; }
    std::uint32_t targetHeight() const { return parameters_.backBufferHeight; }
    Format targetFormat() const { return parameters_.backBufferFormat; }
    void uploadTexture(Texture& texture);
    // A resource going away leaves the stages and streams that held it.
    void forget(const Texture* pTexture);
    void forget(const VertexBuffer* pBuffer);
    void forget(const IndexBuffer* pBuffer);
    void deleteGlTexture(unsigned name);
    void deleteGlBuffer(unsigned name);
    bool lost() const;

private:
    enum Dirty : std::uint32_t
    {
        dirtyRaster = 1u << 0,
        dirtyLighting = 1u << 1,
        dirtyMaterial = 1u << 2,
        dirtyLights = 1u << 3,
        dirtyModelView = 1u << 4,
        dirtyProjection = 1u << 5,
        dirtyViewport = 1u << 6,
        dirtyProgram = 1u << 7,
        dirtyUniforms = 1u << 8,
        dirtyArrays = 1u << 9,
        dirtyTexGen = 1u << 10,
        dirtyAll = 0xFFFFFFFFu
    };

    struct LightSlot
    {
        Light light;
        bool enabled = false;
    };

    void setDefaultStates();
    bool makeTarget(std::string* pError);
    void releaseTarget();
    void latch(bool pretransformed);
    void applyRaster();
    void applyLighting();
    void applyMaterial();
    void applyLights();
    void applyModelView();
    void applyProjection();
    void applyViewport(bool pretransformed);
    void applyProgram();
    void applyUniforms();
    void applyTextures();
    void applySamplers(std::uint32_t stage);
    void applyTextureMatrix(std::uint32_t stage);
    void applyTexGen(std::uint32_t stage);
    std::uint32_t activeStages() const;
    GlProgram* program(const ProgramKey& key);
    void bindArrays(const std::uint8_t* pBase, unsigned buffer, std::uint32_t vertexFormat, std::uint32_t stride);
    // The buffer's GL buffer, made on its first draw, with what was written since the last one uploaded.
    static std::uint32_t uploaded(LockableBuffer& buffer, std::uint32_t use);
    Result draw(PrimitiveType type, std::uint32_t primitiveCount, bool indexed, std::uint32_t firstVertex,
                std::uint32_t minIndex, std::uint32_t vertexCount, std::uint32_t startIndex,
                const void* pUserVertices, std::uint32_t userStride, const void* pUserIndices, Format userIndexFormat);
    // The last pixel of each line, which Direct3D draws while the last-pixel state is on and OpenGL
    // leaves out: a point at each line's end vertex (vertex numbers, or indices plus base).
    void drawLastPixels(PrimitiveType type, std::uint32_t primitiveCount, std::uint32_t count, std::uint32_t firstVertex,
                        const std::uint8_t* pIndices, std::uint32_t indexBytes, std::int64_t base);
    bool blendOnProcessor() const;
    // Appends a small indexed triangle list with its vertices moved to world space; false (nothing
    // appended) when its world matrix cannot move its normals or an index lies outside the range.
    bool gather(const std::uint8_t* pVertices, std::uint32_t stride, std::uint32_t minIndex, std::uint32_t vertexCount,
                const std::uint8_t* pIndices, std::uint32_t indexBytes, std::uint32_t indexCount);
    const std::uint8_t* blendVertices(const std::uint8_t* pVertices, std::uint32_t stride, std::uint32_t first,
                                      std::uint32_t count, std::uint32_t* pOutFormat, std::uint32_t* pOutStride);
    void presentToWindow();
    void trace(const char* format, ...) const;

    Device* pOwner_ = nullptr;
    Direct3D* pDirect3D_;
    std::shared_ptr<GlContext> pContext_;
    PresentParameters parameters_;
    CreationParameters creation_;
    Caps caps_;

    // Direct3D state. Bound textures and buffers are not counted (they count the device);
    // one that is deleted is unbound.
    std::array<std::uint32_t, renderStateCount> renderStates_{};
    using StageStates = std::array<std::array<std::uint32_t, stageStateCount>, maxStages>;
    StageStates stageStates_{};
    // What a stage state's change leaves to latch again.
    void stageStateChanged(std::uint32_t stage, StageState state, std::uint32_t old, std::uint32_t value);
    std::array<Texture*, maxStages> textures_{};
    Matrix view_;
    Matrix projection_;
    std::array<Matrix, 4> world_;
    std::array<Matrix, maxStages> textureMatrices_;
    Viewport viewport_;
    Material material_{};
    std::map<std::uint32_t, LightSlot> lights_;
    std::uint32_t fvf_ = 0;
    VertexBuffer* pStream_ = nullptr;
    std::uint32_t streamStride_ = 0;
    IndexBuffer* pIndices_ = nullptr;
    std::uint32_t baseVertex_ = 0;
    bool inScene_ = false;
    GammaRamp gamma_{};
    bool gammaChanged_ = true;

    // Cursor calls queued from any thread; applied on the main thread.
    mutable std::mutex cursorMutex_;
    CursorState pendingCursor_;
    bool cursorPending_ = false;
    CursorState appliedCursor_;
    void* pSdlCursor_ = nullptr;

    // OpenGL side.
    std::uint32_t dirty_ = dirtyAll;
    std::uint32_t dirtyTextures_ = 0xFF;
    std::uint32_t dirtySamplers_ = 0xFF;
    std::uint32_t dirtyTextureMatrices_ = 0xFF;
    unsigned framebuffer_ = 0;
    unsigned colourTexture_ = 0;
    unsigned depthBuffer_ = 0;
    unsigned frontTexture_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned gammaTexture_ = 0;
    unsigned presentProgram_ = 0;
    std::array<unsigned, maxStages> samplers_{};
    std::unordered_map<ProgramKey, GlProgram, ProgramKeyHash> programs_;
    ProgramKey programKey_;
    GlProgram* pProgram_ = nullptr;
    bool viewportPretransformed_ = false;
    bool targetBound_ = false;
    std::array<const Texture*, maxStages> boundTextures_{};
    std::uint32_t enabledStages_ = 0;
    bool lastBlending_ = false;
    // The material OpenGL holds, when it is known.
    bool materialKnown_ = false;
    bool modelViewKnown_ = false;
    Matrix glModelView_;
    Material glMaterial_{};
    // Per stage, the coordinate source whose generation OpenGL holds (0xFFFFFFFF: not known).
    std::array<std::uint32_t, maxStages> texGenSources_{};
    // Vertex arrays last bound: source, format and stride.
    const std::uint8_t* arraysBase_ = nullptr;
    unsigned arraysBuffer_ = 0;
    std::uint32_t arraysFormat_ = 0;
    std::uint32_t arraysStride_ = 0;
    std::uint32_t arraysStages_ = 0;
    std::array<std::uint32_t, maxStages> arraysTexSources_{};
    // Consecutive small indexed triangle lists that differ only in their world matrix (and their
    // buffers) are gathered while every other state stays, and drawn as one list in world space.
    // Where the order of opaque lists cannot show (depth tested and written, no blending nor
    // stencil), lists that differ also in their material and texture stage states are gathered
    // too, one list for each material and stage states, drawn in the order they came.
    static constexpr std::uint32_t gatherLimit = 256;
    static constexpr std::uint32_t gatherMaterials = 8;
    struct Gathered
    {
        Material material{};
        StageStates stageStates{};
        std::vector<std::uint8_t> vertices;
        std::vector<std::uint16_t> indices;
    };
    std::array<Gathered, gatherMaterials> gathered_;
    std::uint32_t gatheredLists_ = 0; // of gathered_ in use
    std::uint32_t gatheredFormat_ = 0;
    std::uint32_t gatheredStride_ = 0;
    // Whether the states in force let opaque lists be drawn in any order.
    bool orderFree() const;
    // Sets the stage states, leaving what changed to latch again.
    void restoreStageStates(const StageStates& states);
    // Scratch of one gathered draw.
    std::vector<std::uint32_t> gatherIndices_;
    std::vector<std::uint32_t> gatherMap_;
    bool flushing_ = false;
    // Primitives sent since OpenGL was last told to start on them: llvmpipe's threads rasterise
    // what was sent while the rest of the frame is still being sent.
    static constexpr std::uint32_t flushPrimitives = 4096;
    std::uint32_t unflushedPrimitives_ = 0;
    void sent(std::uint32_t primitives);
    DeviceCounters counters_;
    DrawObserver observer_ = nullptr;
    void* pObserverContext_ = nullptr;
    std::vector<std::uint8_t> blendScratch_;
    std::vector<std::uint8_t> ownVertexScratch_;
};

} // namespace platform::gfx
