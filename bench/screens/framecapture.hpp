#pragma once
// One frame as it went to OpenGL, for the battle frame benchmark's anchor: captured through the
// graphics layer's draw observer (every clear and draw with its vertices as drawn, after the
// processor's blending, the OpenGL state it was drawn with and the texels of its texture), kept in
// a file, and drawn again by plain OpenGL calls in a window of its own: one draw for each run of
// draws with the same state (at most one per mesh), client-side arrays, fixed-function lighting
// and texturing (the first texture stage).

#include "platform/gfx/device.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace benchscreens
{

struct CapturedState
{
    // -1 for a clear; else the OpenGL primitive.
    std::int32_t mode = -1;
    std::int32_t clearMask = 0;
    std::array<float, 4> clearColour{};
    float clearDepth = 1.0f;
    std::array<float, 16> modelView{};
    std::array<float, 16> projection{};
    std::array<std::int32_t, 4> viewport{};
    std::array<float, 2> depthRange{};
    std::int32_t pretransformed = 0;
    // Index into the textures, -1 for none.
    std::int32_t texture = -1;
    std::int32_t textureMode = 0;
    std::int32_t blend = 0;
    std::int32_t blendSource = 0;
    std::int32_t blendDestination = 0;
    std::int32_t alphaTest = 0;
    std::int32_t alphaFunction = 0;
    float alphaReference = 0.0f;
    std::int32_t depthTest = 0;
    std::int32_t depthWrite = 0;
    std::int32_t depthFunction = 0;
    std::int32_t cull = 0;
    std::int32_t cullFace = 0;
    std::int32_t frontFace = 0;
    std::int32_t shadeModel = 0;
    std::int32_t lighting = 0;
    std::int32_t normalize = 0;
    std::int32_t localViewer = 0;
    std::int32_t colourMaterial = 0;
    std::int32_t colourMaterialMode = 0;
    std::array<float, 4> modelAmbient{};
    std::array<float, 17> material{};
    std::array<std::int32_t, 8> lightOn{};
    // Ambient, diffuse, specular, position, spot direction (3), cut-off, exponent, attenuation (3).
    std::array<std::array<float, 24>, 8> lights{};

    bool operator==(const CapturedState& other) const = default;
};

struct CapturedDraw
{
    CapturedState state;
    std::vector<float> positions; // 3 a vertex
    std::vector<float> normals; // 3 a vertex, or none
    std::vector<std::uint8_t> colours; // B, G, R, A a vertex, or none
    std::vector<float> texCoords; // 2 a vertex, or none
    std::vector<std::uint32_t> indices; // none: drawn in order
    std::uint32_t triangles = 0;
};

struct CapturedTexture
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t minFilter = 0;
    std::int32_t magFilter = 0;
    std::int32_t wrapS = 0;
    std::int32_t wrapT = 0;
    std::vector<std::uint8_t> texels; // B, G, R, A, rows bottom up as OpenGL holds them
};

class FrameCapture
{
public:
    // Every clear and draw of the device from now until stop.
    void start(platform::gfx::Device& device);
    void stop();
    bool write(const std::string& path) const;
    bool read(const std::string& path);

    const std::vector<CapturedDraw>& draws() const { return draws_; }
    const std::vector<CapturedTexture>& textures() const { return textures_; }
    std::uint64_t triangles() const;
    // The draws with each run of one state (and list primitives) made one.
    std::vector<CapturedDraw> merged() const;

private:
    static void observe(const platform::gfx::ObservedDraw& draw, void* pContext);
    void add(const platform::gfx::ObservedDraw& draw);
    std::int32_t textureIndex(std::uint32_t name);

    platform::gfx::Device* pDevice_ = nullptr;
    std::vector<CapturedDraw> draws_;
    std::vector<CapturedTexture> textures_;
    std::vector<std::uint32_t> textureNames_;
};

// The anchor's frames in this process, which has no window yet: a hidden window of the size with
// an OpenGL context (16-bit depth) of its own, the textures made once, then each frame every
// merged draw and a swap. The milliseconds of each frame; false with the reason when no context.
bool drawCapturedFrames(const FrameCapture& capture, int width, int height, int frames, std::vector<double>* pMs,
                        std::string* pError);

} // namespace benchscreens
