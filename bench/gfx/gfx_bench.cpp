// A frame of 10,000 small textured triangles through the graphics layer, and the same frame drawn
// with plain OpenGL calls into the same target, in one run. Two shapes of frame: one draw per
// triangle (each with its own world matrix, as small meshes are drawn), and one draw for all.

#include "platform/gfx/device.hpp"
#include "platform/gfx/direct3d.hpp"
#include "platform/gfx/impl/deviceimpl.hpp"
#include "platform/gfx/impl/gl.hpp"
#include "platform/gfx/matrices.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/vertexbuffer.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace platform::gfx;

namespace
{
constexpr int triangles = 10000;
constexpr std::uint32_t width = 640;
constexpr std::uint32_t height = 480;

// The fields are laid out as vertexFormat names them, with no gaps: position at byte 0, diffuse at
// 12, texture coordinates at 16, 24 bytes in all. plainFrame writes the offsets 12 and 16 as
// numbers, so a change here has to be made there too.
struct Vertex
{
    float x, y, z;
    Colour diffuse;
    float u, v;
};
constexpr std::uint32_t vertexFormat = fvf::xyz | fvf::diffuse | fvf::tex1;

struct Scene
{
    Ref<Direct3D> d3d;
    Ref<Device> device;
    Ref<Texture> texture;
    Ref<VertexBuffer> buffer;
    std::vector<Vertex> vertices;
    // One matrix per triangle, read only by the frames that draw each triangle on its own.
    std::vector<Matrix> worlds;
    Matrix projection;
    unsigned glBuffer = 0;
    unsigned glTexture = 0;

    // The device comes first because the OpenGL calls at the end need its context. Both sides are
    // then filled from the same vertices and texels, so that the two kinds of frame draw equal
    // data.
    Scene()
    {
        d3d = Ref<Direct3D>(createDirect3D(sdkVersion));
        PresentParameters p;
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        p.backBufferFormat = Format::x8r8g8b8;
        p.windowed = true;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = Format::d16;
        d3d->createDevice(0, DeviceType::hal, nullptr, create::softwareVertexProcessing, &p, device.address());
        device->createTexture(8, 8, 1, 0, Format::a8r8g8b8, Pool::managed, texture.address());
        LockedRect locked;
        texture->lockRect(0, &locked, nullptr, 0);
        std::vector<std::uint32_t> texels(64);
        // A checkerboard by row plus column: texel 1 (row 0, column 1) has an odd sum and is
        // white, texel 9 (row 1, column 1) has an even one and is grey.
        for (int i = 0; i < 64; ++i)
            texels[i] = ((i / 8 + i % 8) & 1) ? 0xFFFFFFFFu : 0xFF808080u;
        // Row by row, since the locked pitch may be larger than the 32 bytes that 8 texels take.
        for (int y = 0; y < 8; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch, &texels[y * 8], 32);
        texture->unlockRect(0);

        // Each triangle sits at the origin; its world matrix places it on the screen.
        for (int i = 0; i < triangles; ++i)
        {
            // The moduli keep each channel within a byte: red 128 to 255, green 56 to 255, blue 64
            // to 127.
            const Colour c = argb(255, 128 + i % 128, 255 - i % 200, 64 + i % 64);
            vertices.push_back({0, 0, 0.5f, c, 0, 0});
            vertices.push_back({4, 0, 0.5f, c, 1, 0});
            vertices.push_back({0, 4, 0.5f, c, 0, 1});
            Matrix w = Matrix::identity();
            // Row 3 holds the translation. Taking the remainder by width - 4 leaves room for the
            // 4-unit legs: triangle 100 goes to x = 700 % 636 = 64 and y = 1300 % 476 = 348.
            w.m[3][0] = float((i * 7) % (width - 4));
            w.m[3][1] = float((i * 13) % (height - 4));
            // Added to the vertices' own 0.5 this gives depths from 0.5 to 0.9, inside the
            // projection's range of 0 to 10.
            w.m[3][2] = float(i % 5) * 0.1f;
            worlds.push_back(w);
        }
        device->createVertexBuffer(std::uint32_t(vertices.size() * sizeof(Vertex)), usage::writeOnly, vertexFormat,
                                   Pool::managed, buffer.address());
        std::uint8_t* pData = nullptr;
        buffer->lock(0, 0, &pData, 0);
        std::memcpy(pData, vertices.data(), vertices.size() * sizeof(Vertex));
        buffer->unlock();
        // Bottom is the height and top is 0, so one unit is one pixel and y grows downwards.
        orthoOffCenterLH(&projection, 0, float(width), float(height), 0, 0, 10);

        glCreateBuffers(1, &glBuffer);
        glNamedBufferData(glBuffer, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
        glCreateTextures(GL_TEXTURE_2D, 1, &glTexture);
        glTextureStorage2D(glTexture, 1, GL_RGBA8, 8, 8);
        // BGRA with the reversed packed type reads each 32-bit texel with alpha in its top byte,
        // which is how the values above are written.
        glTextureSubImage2D(glTexture, 0, 0, 0, 8, 8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        glTextureParameteri(glTexture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(glTexture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Set anew in every layer frame. Modulate with the diffuse colour as second argument is the
    // counterpart of GL_MODULATE in plainFrame.
    void layerStates()
    {
        device->setRenderState(RenderState::lighting, 0);
        device->setRenderState(RenderState::cullMode, cull::none);
        device->setTransform(TransformState::projection, &projection);
        device->setTexture(0, texture.get());
        device->setTextureStageState(0, StageState::colourOp, textureOp::modulate);
        device->setTextureStageState(0, StageState::colourArg2, textureArg::diffuse);
        device->setVertexShader(vertexFormat);
        device->setStreamSource(0, buffer.get(), sizeof(Vertex));
    }

    // The glFinish at the end makes the time include the drawing itself and not just the queuing
    // of commands. The clear colour 51, 128, 204 is plainFrame's 0.2, 0.5, 0.8 in bytes.
    void layerFrame(bool perTriangle)
    {
        device->beginScene();
        device->clear(0, nullptr, clear::target | clear::zBuffer, argb(255, 51, 128, 204), 1.0f, 0);
        layerStates();
        if (perTriangle)
            for (int i = 0; i < triangles; ++i)
            {
                // The start is counted in vertices but the length in primitives, so triangle i is
                // (i * 3, 1) here and (i * 3, 3) in glDrawArrays.
                device->setTransform(TransformState::world, &worlds[std::size_t(i)]);
                device->drawPrimitive(PrimitiveType::triangleList, std::uint32_t(i * 3), 1);
            }
        else
        {
            // Under the identity all triangles lie on top of each other at the origin, so the
            // one-draw frame does not show the same picture as the per-triangle one.
            const Matrix identity = Matrix::identity();
            device->setTransform(TransformState::world, &identity);
            device->drawPrimitive(PrimitiveType::triangleList, 0, triangles);
        }
        device->endScene();
        glFinish();
    }

    // The same frame in plain OpenGL: fixed-function texturing, the same target and matrices.
    void plainFrame(bool perTriangle)
    {
        // The raw calls below change OpenGL state without going through the device, hence
        // invalidateGl both before and after them. The context has to be current before the target
        // is bound.
        DeviceImpl& impl = device->impl();
        impl.makeCurrent();
        impl.bindTarget();
        impl.invalidateGl();
        glUseProgram(0);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.2f, 0.5f, 0.8f, 1.0f);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glMatrixMode(GL_PROJECTION);
        // The translation sits in elements 12 to 14 of the array, where OpenGL's column-major
        // order expects it, so the matrices load without being transposed.
        glLoadMatrixf(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glActiveTexture(GL_TEXTURE0);
        // A bound sampler object would override the nearest filters set on the texture itself.
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, glTexture);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Must precede the pointer calls: each of them records the buffer bound at that moment and
        // reads its last argument as a byte offset into it.
        glBindBuffer(GL_ARRAY_BUFFER, glBuffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<const void*>(12));
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(16));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
        if (perTriangle)
            for (int i = 0; i < triangles; ++i)
            {
                glLoadMatrixf(&worlds[std::size_t(i)].m[0][0]);
                glDrawArrays(GL_TRIANGLES, i * 3, 3);
            }
        else
        {
            glLoadIdentity();
            glDrawArrays(GL_TRIANGLES, 0, triangles * 3);
        }
        glDisable(GL_TEXTURE_2D);
        glFinish();
        impl.invalidateGl();
    }
};

// Made, and every kind of frame drawn once (so that the layer's shaders are compiled), before
// the first benchmark starts its clock.
Scene& scene()
{
    // Built on the first call and never deleted, so all four benchmarks share one device and one
    // set of resources.
    static Scene* pScene = [] {
        auto* pNew = new Scene();
        for (bool perTriangle : {true, false})
        {
            pNew->layerFrame(perTriangle);
            pNew->plainFrame(perTriangle);
        }
        return pNew;
    }();
    return *pScene;
}

// Items are triangles in all four benchmarks, so their rates compare directly, whatever the number
// of draws.
void layerPerTriangle(benchmark::State& state)
{
    Scene& frames = scene();
    for (auto _ : state)
        frames.layerFrame(true);
    state.SetItemsProcessed(state.iterations() * triangles);
}

void plainPerTriangle(benchmark::State& state)
{
    Scene& frames = scene();
    for (auto _ : state)
        frames.plainFrame(true);
    state.SetItemsProcessed(state.iterations() * triangles);
}

void layerOneDraw(benchmark::State& state)
{
    Scene& frames = scene();
    for (auto _ : state)
        frames.layerFrame(false);
    state.SetItemsProcessed(state.iterations() * triangles);
}

void plainOneDraw(benchmark::State& state)
{
    Scene& frames = scene();
    for (auto _ : state)
        frames.plainFrame(false);
    state.SetItemsProcessed(state.iterations() * triangles);
}
} // namespace

BENCHMARK(plainPerTriangle)->Unit(benchmark::kMillisecond);
BENCHMARK(layerPerTriangle)->Unit(benchmark::kMillisecond);
BENCHMARK(plainOneDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(layerOneDraw)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
