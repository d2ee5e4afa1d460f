/*
 * Records the draws and clears a gfx::Device reports and replays them with fixed-function OpenGL
 * to time them. Between start() and stop() the device's observer callback reads the live OpenGL
 * state, so it needs the device's context to be current, and copies out the vertices and textures
 * that the draw uses. The records then stand apart from the device and can be written to a binary
 * file and read back. Replay opens its own hidden context, joins neighbouring draws where it can,
 * and sends only the state that differs from the draw before.
 */
#include "bench/screens/framecapture.hpp"

#include "platform/gfx/types.hpp"

// Has to come before the OpenGL headers: it makes glext.h declare the newer entry points, such as
// glGetTextureImage, which are called here directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <type_traits>

namespace gfx = platform::gfx;

namespace benchscreens
{
namespace
{
// Eight characters with no terminating zero, so sizeof gives exactly the bytes that write() puts
// out and read() compares.
constexpr char magic[8] = {'v', 'l', '2', 'f', 'r', 'a', 'm', '1'};

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::int32_t enabled(GLenum capability)
{
    return glIsEnabled(capability) ? 1 : 0;
}

// The result is stored as the captured mode. No OpenGL mode is negative, which leaves -1 free to
// mark a clear.
GLenum modeOf(gfx::PrimitiveType type)
{
    switch (type)
    {
    case gfx::PrimitiveType::pointList: return GL_POINTS;
    case gfx::PrimitiveType::lineList: return GL_LINES;
    case gfx::PrimitiveType::lineStrip: return GL_LINE_STRIP;
    case gfx::PrimitiveType::triangleStrip: return GL_TRIANGLE_STRIP;
    case gfx::PrimitiveType::triangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Little-endian scalars and vectors of them.
class Writer
{
public:
    explicit Writer(std::ostream& out) : out_(out) {}
    template <class T> void put(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out_.write(reinterpret_cast<const char*>(bytes), sizeof(T));
    }
    // No count is written, since the length is part of the type. Changing an array's size in the
    // state therefore changes the file layout.
    template <class T, std::size_t N> void put(const std::array<T, N>& values)
    {
        for (const T& v : values)
            put(v);
    }
    // A 32-bit element count comes first, then the elements without padding: three floats take 4 +
    // 12 = 16 bytes.
    template <class T> void put(const std::vector<T>& values)
    {
        put(std::uint32_t(values.size()));
        for (const T& v : values)
            put(v);
    }

private:
    std::ostream& out_;
};

// The counterpart of Writer. A failure is remembered, so a caller can read many fields in a row
// and test failed() once afterwards.
class Reader
{
public:
    explicit Reader(std::istream& in) : in_(in) {}
    template <class T> void get(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        // Zeroed first so that a short read still gives the value defined contents.
        unsigned char bytes[sizeof(T)] = {};
        if (!in_.read(reinterpret_cast<char*>(bytes), sizeof(T)))
            failed_ = true;
        std::memcpy(&value, bytes, sizeof(T));
    }
    template <class T, std::size_t N> void get(std::array<T, N>& values)
    {
        for (T& v : values)
            get(v);
    }
    template <class T> void get(std::vector<T>& values)
    {
        std::uint32_t n = 0;
        get(n);
        // The count is tested before resize(), so a damaged file can't ask for a huge allocation.
        // The limit is 67108864 elements; beyond it the vector keeps its old contents and the
        // reader is marked as failed.
        if (failed_ || n > (1u << 26))
        {
            failed_ = true;
            return;
        }
        values.resize(n);
        for (T& v : values)
            get(v);
    }
    bool failed() const { return failed_; }

private:
    std::istream& in_;
    bool failed_ = false;
};

// Calls s on the state's fields in file order. Both write() and read() go through here, so the two
// can't drift apart, but adding, removing or moving a line makes existing files unreadable. The
// state is taken by non-const reference because reading fills it in.
template <class Stream> void fields(Stream& s, CapturedState& st)
{
    s(st.mode);
    s(st.clearMask);
    s(st.clearColour);
    s(st.clearDepth);
    s(st.modelView);
    s(st.projection);
    s(st.viewport);
    s(st.depthRange);
    s(st.pretransformed);
    s(st.texture);
    s(st.textureMode);
    s(st.blend);
    s(st.blendSource);
    s(st.blendDestination);
    s(st.alphaTest);
    s(st.alphaFunction);
    s(st.alphaReference);
    s(st.depthTest);
    s(st.depthWrite);
    s(st.depthFunction);
    s(st.cull);
    s(st.cullFace);
    s(st.frontFace);
    s(st.shadeModel);
    s(st.lighting);
    s(st.normalize);
    s(st.localViewer);
    s(st.colourMaterial);
    s(st.colourMaterialMode);
    s(st.modelAmbient);
    s(st.material);
    s(st.lightOn);
    for (auto& light : st.lights)
        s(light);
}

void readRaster(CapturedState& st)
{
    glGetFloatv(GL_MODELVIEW_MATRIX, st.modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, st.projection.data());
    glGetIntegerv(GL_VIEWPORT, st.viewport.data());
    glGetFloatv(GL_DEPTH_RANGE, st.depthRange.data());
    st.blend = enabled(GL_BLEND);
    // Settings behind a disabled switch are not read and stay as in a new CapturedState. Draws
    // that differ only in settings without effect can then still be merged, and replay need not
    // send them.
    if (st.blend)
    {
        st.blendSource = integer(GL_BLEND_SRC_RGB);
        st.blendDestination = integer(GL_BLEND_DST_RGB);
    }
    st.alphaTest = enabled(GL_ALPHA_TEST);
    if (st.alphaTest)
    {
        st.alphaFunction = integer(GL_ALPHA_TEST_FUNC);
        glGetFloatv(GL_ALPHA_TEST_REF, &st.alphaReference);
    }
    st.depthTest = enabled(GL_DEPTH_TEST);
    st.depthWrite = integer(GL_DEPTH_WRITEMASK);
    st.depthFunction = integer(GL_DEPTH_FUNC);
    st.cull = enabled(GL_CULL_FACE);
    if (st.cull)
    {
        st.cullFace = integer(GL_CULL_FACE_MODE);
        st.frontFace = integer(GL_FRONT_FACE);
    }
    st.shadeModel = integer(GL_SHADE_MODEL);
}

void readLighting(CapturedState& st)
{
    st.lighting = enabled(GL_LIGHTING);
    // With lighting off the remaining fields stay untouched, for the same reason as in
    // readRaster().
    if (!st.lighting)
        return;
    st.normalize = enabled(GL_NORMALIZE);
    st.localViewer = integer(GL_LIGHT_MODEL_LOCAL_VIEWER);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, st.modelAmbient.data());
    st.colourMaterial = enabled(GL_COLOR_MATERIAL);
    if (st.colourMaterial)
        st.colourMaterialMode = integer(GL_COLOR_MATERIAL_PARAMETER);
    // Sixteen floats for four colours, then the shininess at index 16. Only the front material is
    // read, and replay sets it on both faces.
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, &st.material[0]);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, &st.material[4]);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, &st.material[8]);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, &st.material[12]);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &st.material[16]);
    for (int i = 0; i < 8; ++i)
    {
        const GLenum light = GL_LIGHT0 + GLenum(i);
        st.lightOn[std::size_t(i)] = enabled(light);
        if (!st.lightOn[std::size_t(i)])
            continue;
        // Each light is packed into 24 floats: three colours at 0, 4 and 8, position at 12, spot
        // direction at 16 (three floats), then five single values at 19 to 23. applyState()
        // unpacks by the same offsets. OpenGL returns the position and spot direction in eye
        // space.
        float* p = st.lights[std::size_t(i)].data();
        glGetLightfv(light, GL_AMBIENT, p);
        glGetLightfv(light, GL_DIFFUSE, p + 4);
        glGetLightfv(light, GL_SPECULAR, p + 8);
        glGetLightfv(light, GL_POSITION, p + 12);
        glGetLightfv(light, GL_SPOT_DIRECTION, p + 16);
        glGetLightfv(light, GL_SPOT_CUTOFF, p + 19);
        glGetLightfv(light, GL_SPOT_EXPONENT, p + 20);
        glGetLightfv(light, GL_CONSTANT_ATTENUATION, p + 21);
        glGetLightfv(light, GL_LINEAR_ATTENUATION, p + 22);
        glGetLightfv(light, GL_QUADRATIC_ATTENUATION, p + 23);
    }
}

// The vertices of the draw, from the first to the last it reads, and its indices from 0.
void readVertices(const gfx::ObservedDraw& d, CapturedDraw& out)
{
    // low and high are the first and last vertex to copy, both included. Without indices they
    // follow from the range of the draw.
    std::uint32_t low = d.first;
    std::uint32_t high = d.first + (d.vertexCount ? d.vertexCount - 1 : 0);
    std::vector<std::uint32_t> indices;
    if (d.pIndices)
    {
        indices.resize(d.indexCount);
        // Started at the opposite extremes so that the first index replaces both. Indices 10, 12,
        // 11 give low 10 and high 12; they are stored as 0, 2, 1 and only three vertices are
        // copied.
        low = 0xFFFFFFFFu;
        high = 0;
        for (std::uint32_t i = 0; i < d.indexCount; ++i)
        {
            std::uint32_t v = 0;
            // Indices are four bytes wide or else taken as two. memcpy is used because the byte
            // pointer need not be aligned for either type.
            if (d.indexBytes == 4)
                std::memcpy(&v, d.pIndices + 4 * std::size_t(i), 4);
            else
            {
                std::uint16_t s = 0;
                std::memcpy(&s, d.pIndices + 2 * std::size_t(i), 2);
                v = s;
            }
            indices[i] = v;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // Leaves the positions empty, which makes add() drop the draw.
        if (indices.empty())
            return;
        for (std::uint32_t& v : indices)
            v -= low;
        out.indices = std::move(indices);
    }
    const std::uint32_t format = d.vertexFormat;
    const std::uint32_t position = format & gfx::fvf::positionMask;
    const bool pretransformed = position == gfx::fvf::xyzRhw;
    // Each step of 2 above xyzRhw stands for one more blend weight. A position code of xyzRhw + 4
    // gives 2 weights, so the next field starts at 12 + 4 * 2 = 20.
    const std::uint32_t weights = position >= gfx::fvf::xyzB1 ? (position - gfx::fvf::xyzRhw) / 2 : 0;
    // From here the offset walks through the vertex in its fixed order: position, weights, normal,
    // point size, diffuse, specular, texture coordinates. An untransformed vertex with normal and
    // diffuse has them at 12 and 24, with texture coordinates at 28. Fields that are not copied,
    // such as point size and specular, must still be counted, or all that follow would be read
    // from the wrong place.
    std::size_t offset = pretransformed ? 16 : 12 + 4 * weights;
    const std::size_t normalAt = offset;
    if (format & gfx::fvf::normal)
        offset += 12;
    if (format & gfx::fvf::pointSize)
        offset += 4;
    const std::size_t diffuseAt = offset;
    if (format & gfx::fvf::diffuse)
        offset += 4;
    if (format & gfx::fvf::specular)
        offset += 4;
    const std::size_t texAt = offset;
    const bool textured = ((format & gfx::fvf::texCountMask) >> gfx::fvf::texCountShift) > 0;
    for (std::uint32_t v = low; v <= high; ++v)
    {
        // The base is added to the vertex number here and is not part of the stored indices.
        const std::uint8_t* p = d.pVertices + std::size_t(d.base + v) * d.stride;
        float xyz[3];
        // Only x, y and z are kept. The fourth float of a pretransformed position and any blend
        // weights are skipped.
        std::memcpy(xyz, p, 12);
        if (pretransformed)
        {
            // Pixel centres: whole numbers here, halves in OpenGL's window.
            xyz[0] += 0.5f;
            xyz[1] += 0.5f;
        }
        out.positions.insert(out.positions.end(), xyz, xyz + 3);
        if (format & gfx::fvf::normal)
        {
            float n[3];
            std::memcpy(n, p + normalAt, 12);
            out.normals.insert(out.normals.end(), n, n + 3);
        }
        // The four bytes are copied in memory order; drawOne() passes them to OpenGL as BGRA.
        if (format & gfx::fvf::diffuse)
            out.colours.insert(out.colours.end(), p + diffuseAt, p + diffuseAt + 4);
        if (textured)
        {
            // Only the first two floats of the first coordinate set are taken, whatever the number
            // of sets.
            float uv[2];
            std::memcpy(uv, p + texAt, 8);
            out.texCoords.insert(out.texCoords.end(), uv, uv + 2);
        }
    }
}

// Sends each group of state only if it differs from pLast, the state already in force. A null
// pLast means nothing is known about the context, so every group is sent. Anything else that
// changes this state between calls must be followed by a null pLast.
void applyState(const CapturedState& st, const CapturedState* pLast, const std::vector<GLuint>& textures, int width,
                int height)
{
    const bool first = !pLast;
    auto toggle = [](GLenum capability, bool on) {
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    };
    if (first || st.viewport != pLast->viewport || st.depthRange != pLast->depthRange)
    {
        glViewport(st.viewport[0], st.viewport[1], st.viewport[2], st.viewport[3]);
        glDepthRange(st.depthRange[0], st.depthRange[1]);
    }
    // A clear fills in only its box and clear values, so the rest of its state must not be
    // applied.
    if (st.mode < 0)
        return;
    if (first || st.pretransformed != pLast->pretransformed || st.projection != pLast->projection ||
        st.modelView != pLast->modelView)
    {
        glMatrixMode(GL_PROJECTION);
        if (st.pretransformed)
        {
            glLoadIdentity();
            // Maps window coordinates straight to the screen with y pointing down. The reversed 0
            // and -1 make depth come out as 2z - 1, so z = 0 lands on the near end and z = 1 on
            // the far end of the depth range.
            glOrtho(0.0, double(width), double(height), 0.0, 0.0, -1.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        else
        {
            glLoadMatrixf(st.projection.data());
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(st.modelView.data());
        }
    }
    if (first || st.texture != pLast->texture || st.textureMode != pLast->textureMode)
    {
        // A negative index means the draw has no texture.
        if (st.texture >= 0)
        {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, textures[std::size_t(st.texture)]);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, st.textureMode);
        }
        else
            glDisable(GL_TEXTURE_2D);
    }
    if (first || st.blend != pLast->blend || st.blendSource != pLast->blendSource ||
        st.blendDestination != pLast->blendDestination)
    {
        toggle(GL_BLEND, st.blend);
        if (st.blend)
            glBlendFunc(GLenum(st.blendSource), GLenum(st.blendDestination));
    }
    if (first || st.alphaTest != pLast->alphaTest || st.alphaFunction != pLast->alphaFunction ||
        st.alphaReference != pLast->alphaReference)
    {
        toggle(GL_ALPHA_TEST, st.alphaTest);
        if (st.alphaTest)
            glAlphaFunc(GLenum(st.alphaFunction), st.alphaReference);
    }
    if (first || st.depthTest != pLast->depthTest || st.depthWrite != pLast->depthWrite ||
        st.depthFunction != pLast->depthFunction)
    {
        toggle(GL_DEPTH_TEST, st.depthTest);
        glDepthMask(st.depthWrite ? GL_TRUE : GL_FALSE);
        glDepthFunc(GLenum(st.depthFunction));
    }
    if (first || st.cull != pLast->cull || st.cullFace != pLast->cullFace || st.frontFace != pLast->frontFace)
    {
        toggle(GL_CULL_FACE, st.cull);
        if (st.cull)
        {
            glCullFace(GLenum(st.cullFace));
            glFrontFace(GLenum(st.frontFace));
        }
    }
    if (first || st.shadeModel != pLast->shadeModel)
        glShadeModel(GLenum(st.shadeModel));
    // Lighting is treated as one group. When it is off, the function leaves before the details are
    // sent; that works because switching it on again counts as a change and sends them all.
    const bool lightingChanged = first || st.lighting != pLast->lighting || st.normalize != pLast->normalize ||
                                 st.localViewer != pLast->localViewer || st.modelAmbient != pLast->modelAmbient ||
                                 st.colourMaterial != pLast->colourMaterial ||
                                 st.colourMaterialMode != pLast->colourMaterialMode ||
                                 st.material != pLast->material || st.lightOn != pLast->lightOn ||
                                 st.lights != pLast->lights;
    if (!lightingChanged)
        return;
    toggle(GL_LIGHTING, st.lighting);
    if (!st.lighting)
        return;
    toggle(GL_NORMALIZE, st.normalize);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, st.localViewer);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, st.modelAmbient.data());
    // Not captured but fixed: the specular part is kept apart and added after texturing.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    if (st.colourMaterial)
    {
        // The parameter to track is chosen before enabling, because once enabled the current
        // colour is copied into it straight away. While enabled, the tracked parameter also
        // ignores glMaterialfv, so the disable in the other branch must come before the calls
        // below.
        glColorMaterial(GL_FRONT_AND_BACK, GLenum(st.colourMaterialMode));
        glEnable(GL_COLOR_MATERIAL);
    }
    else
        glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &st.material[0]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &st.material[4]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &st.material[8]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &st.material[12]);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, st.material[16]);
    // The positions as captured are in eye space.
    glMatrixMode(GL_MODELVIEW);
    // glLightfv transforms positions and spot directions by the current modelview matrix, so
    // identity keeps them as captured. The pop brings back the draw's own matrix, which a
    // following draw with equal matrices relies on without loading it again.
    glPushMatrix();
    glLoadIdentity();
    for (int i = 0; i < 8; ++i)
    {
        const GLenum light = GL_LIGHT0 + GLenum(i);
        const float* p = st.lights[std::size_t(i)].data();
        if (!st.lightOn[std::size_t(i)])
        {
            glDisable(light);
            continue;
        }
        glEnable(light);
        glLightfv(light, GL_AMBIENT, p);
        glLightfv(light, GL_DIFFUSE, p + 4);
        glLightfv(light, GL_SPECULAR, p + 8);
        glLightfv(light, GL_POSITION, p + 12);
        glLightfv(light, GL_SPOT_DIRECTION, p + 16);
        glLightf(light, GL_SPOT_CUTOFF, p[19]);
        glLightf(light, GL_SPOT_EXPONENT, p[20]);
        glLightf(light, GL_CONSTANT_ATTENUATION, p[21]);
        glLightf(light, GL_LINEAR_ATTENUATION, p[22]);
        glLightf(light, GL_QUADRATIC_ATTENUATION, p[23]);
    }
    glPopMatrix();
}

// Issues one record after applyState() has set its state. The arrays are client memory that OpenGL
// reads during the call, so the record must stay alive and unchanged until then.
void drawOne(const CapturedDraw& d)
{
    const CapturedState& st = d.state;
    if (st.mode < 0)
    {
        // glClear ignores the viewport but obeys the scissor, so the scissor limits the clear to
        // the captured box. It also obeys the depth mask, which an earlier draw may have turned
        // off.
        glEnable(GL_SCISSOR_TEST);
        glScissor(st.viewport[0], st.viewport[1], st.viewport[2], st.viewport[3]);
        glClearColor(st.clearColour[0], st.clearColour[1], st.clearColour[2], st.clearColour[3]);
        glClearDepth(st.clearDepth);
        glDepthMask(GL_TRUE);
        glClear(GLbitfield(st.clearMask));
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const GLsizei vertices = GLsizei(d.positions.size() / 3);
    if (vertices == 0)
        return;
    glVertexPointer(3, GL_FLOAT, 0, d.positions.data());
    if (!d.normals.empty())
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, d.normals.data());
    }
    else
    {
        glDisableClientState(GL_NORMAL_ARRAY);
        // The current normal is undefined after a draw that used a normal array, so it is set
        // explicitly. The same holds for the colour below, where white leaves a modulated texture
        // unchanged.
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (!d.colours.empty())
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, d.colours.data());
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (!d.texCoords.empty())
    {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, d.texCoords.data());
    }
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (d.indices.empty())
        glDrawArrays(GLenum(st.mode), 0, vertices);
    else
        glDrawRangeElements(GLenum(st.mode), 0, GLuint(vertices - 1), GLsizei(d.indices.size()), GL_UNSIGNED_INT,
                            d.indices.data());
}
} // namespace

// Drops any earlier capture and registers this object by address. It must not be moved or
// destroyed, and the device must stay alive, until stop() is called.
void FrameCapture::start(gfx::Device& device)
{
    pDevice_ = &device;
    draws_.clear();
    textures_.clear();
    textureNames_.clear();
    device.setDrawObserver(&FrameCapture::observe, this);
}

// Ends the recording but keeps what was captured. A second call does nothing, since the device
// pointer is already null.
void FrameCapture::stop()
{
    if (pDevice_)
        pDevice_->setDrawObserver(nullptr, nullptr);
    pDevice_ = nullptr;
}

// The device takes a plain function with a context pointer; the context is the object start()
// passed in.
void FrameCapture::observe(const gfx::ObservedDraw& draw, void* pContext)
{
    static_cast<FrameCapture*>(pContext)->add(draw);
}

// Gives the position of a texture in the capture, copying it on first use. Later draws with the
// same OpenGL name share that copy, so texels and sampling settings are those of the first draw
// that used it. Expects the draw's texture unit to be active.
std::int32_t FrameCapture::textureIndex(std::uint32_t name)
{
    for (std::size_t i = 0; i < textureNames_.size(); ++i)
        if (textureNames_[i] == name)
            return std::int32_t(i);
    CapturedTexture t;
    glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_HEIGHT, &t.height);
    // A texture without a usable base level is not stored, and the draw is recorded as untextured.
    if (t.width <= 0 || t.height <= 0)
        return -1;
    t.texels.resize(std::size_t(t.width) * std::size_t(t.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // With a pack buffer bound, the destination pointer would be taken as an offset into that
    // buffer instead of an address in memory.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glGetTextureImage(name, 0, GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(t.texels.size()), t.texels.data());
    // A sampler object bound to the unit overrides the texture's own filter and wrap settings, so
    // its values are the ones that count. The binding queried is that of the active unit.
    const GLint sampler = integer(GL_SAMPLER_BINDING);
    if (sampler)
    {
        glGetSamplerParameteriv(GLuint(sampler), GL_TEXTURE_MIN_FILTER, &t.minFilter);
        glGetSamplerParameteriv(GLuint(sampler), GL_TEXTURE_MAG_FILTER, &t.magFilter);
        glGetSamplerParameteriv(GLuint(sampler), GL_TEXTURE_WRAP_S, &t.wrapS);
        glGetSamplerParameteriv(GLuint(sampler), GL_TEXTURE_WRAP_T, &t.wrapT);
    }
    else
    {
        glGetTextureParameteriv(name, GL_TEXTURE_MIN_FILTER, &t.minFilter);
        glGetTextureParameteriv(name, GL_TEXTURE_MAG_FILTER, &t.magFilter);
        glGetTextureParameteriv(name, GL_TEXTURE_WRAP_S, &t.wrapS);
        glGetTextureParameteriv(name, GL_TEXTURE_WRAP_T, &t.wrapT);
    }
    textures_.push_back(std::move(t));
    textureNames_.push_back(name);
    return std::int32_t(textures_.size() - 1);
}

void FrameCapture::add(const gfx::ObservedDraw& d)
{
    CapturedDraw out;
    CapturedState& st = out.state;
    if (d.clear)
    {
        // For a clear the viewport field holds the scissor box, which drawOne() uses to limit the
        // clear.
        glGetIntegerv(GL_SCISSOR_BOX, st.viewport.data());
        st.mode = -1;
        if (d.clearFlags & gfx::clear::target)
            st.clearMask |= GL_COLOR_BUFFER_BIT;
        if (d.clearFlags & gfx::clear::zBuffer)
            st.clearMask |= GL_DEPTH_BUFFER_BIT;
        // The colour is packed as alpha, red, green, blue from the top byte down: 0xFF804000 gives
        // red 128 / 255, green 64 / 255, blue 0 and alpha 1.
        st.clearColour = {float((d.clearColour >> 16) & 0xFF) / 255.0f, float((d.clearColour >> 8) & 0xFF) / 255.0f,
                          float(d.clearColour & 0xFF) / 255.0f, float((d.clearColour >> 24) & 0xFF) / 255.0f};
        st.clearDepth = d.clearZ;
        draws_.push_back(std::move(out));
        return;
    }
    st.mode = std::int32_t(modeOf(d.type));
    st.pretransformed = (d.vertexFormat & gfx::fvf::positionMask) == gfx::fvf::xyzRhw ? 1 : 0;
    readRaster(st);
    if (!st.pretransformed)
        readLighting(st);
    // Starts as disabled, so the draw counts as untextured if the call leaves the value alone.
    std::uint32_t colourOp = gfx::textureOp::disable;
    pDevice_->getTextureStageState(0, gfx::StageState::colourOp, &colourOp);
    if (colourOp != gfx::textureOp::disable)
    {
        const GLint active = integer(GL_ACTIVE_TEXTURE);
        // Texture and sampler bindings belong to the active unit. Unit 0 is selected for the query
        // and for textureIndex(), and the earlier unit is restored afterwards so that the device's
        // own state is not disturbed.
        glActiveTexture(GL_TEXTURE0);
        const GLint name = integer(GL_TEXTURE_BINDING_2D);
        if (name)
            st.texture = textureIndex(GLuint(name));
        glActiveTexture(GLenum(active));
        std::uint32_t arg1 = 0;
        pDevice_->getTextureStageState(0, gfx::StageState::colourArg1, &arg1);
        // Only a stage that passes the texture straight through becomes GL_REPLACE; other
        // operations are replayed as GL_MODULATE. The mask keeps the low four bits of the
        // argument, which name its source, and drops any flags above them.
        st.textureMode = colourOp == gfx::textureOp::selectArg1 && (arg1 & 0xF) == gfx::textureArg::texture ? GL_REPLACE
                                                                                                            : GL_MODULATE;
    }
    readVertices(d, out);
    if (out.positions.empty())
        return;
    if (st.mode == GL_TRIANGLES)
        out.triangles = d.primitiveCount;
    else if (st.mode == GL_TRIANGLE_STRIP || st.mode == GL_TRIANGLE_FAN)
        out.triangles = d.primitiveCount;
    draws_.push_back(std::move(out));
}

std::uint64_t FrameCapture::triangles() const
{
    std::uint64_t n = 0;
    for (const CapturedDraw& d : draws_)
        n += d.triangles;
    return n;
}

// Returns a copy in which runs of neighbouring draws with equal state are joined. Only neighbours
// are joined, so the drawing order stays the same, which blending depends on. Strips and fans are
// left alone because joining them would connect their shapes, and a clear, with mode -1, ends a
// run.
std::vector<CapturedDraw> FrameCapture::merged() const
{
    std::vector<CapturedDraw> out;
    for (const CapturedDraw& d : draws_)
    {
        const bool list = d.state.mode == GL_TRIANGLES || d.state.mode == GL_LINES || d.state.mode == GL_POINTS;
        // Both draws must also carry the same kinds of vertex data. Otherwise an optional array
        // would end up shorter than the positions and no longer line up with them.
        if (!out.empty() && list && out.back().state == d.state && out.back().normals.empty() == d.normals.empty() &&
            out.back().colours.empty() == d.colours.empty() && out.back().texCoords.empty() == d.texCoords.empty())
        {
            CapturedDraw& last = out.back();
            // The number of vertices already present, taken before more are added. Appending a
            // draw with indices 0, 1, 2 to one with four vertices adds 4, 5, 6.
            const std::uint32_t base = std::uint32_t(last.positions.size() / 3);
            // A draw without indices gets its implied ones, 0 to base - 1, written out first,
            // because the joined draw is indexed as a whole.
            if (last.indices.empty())
                for (std::uint32_t v = 0; v < base; ++v)
                    last.indices.push_back(v);
            if (d.indices.empty())
                for (std::uint32_t v = 0; v < d.positions.size() / 3; ++v)
                    last.indices.push_back(base + v);
            else
                for (std::uint32_t v : d.indices)
                    last.indices.push_back(base + v);
            last.positions.insert(last.positions.end(), d.positions.begin(), d.positions.end());
            last.normals.insert(last.normals.end(), d.normals.begin(), d.normals.end());
            last.colours.insert(last.colours.end(), d.colours.begin(), d.colours.end());
            last.texCoords.insert(last.texCoords.end(), d.texCoords.begin(), d.texCoords.end());
            last.triangles += d.triangles;
            continue;
        }
        out.push_back(d);
    }
    return out;
}

bool FrameCapture::write(const std::string& path) const
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(magic, sizeof magic);
    Writer w(file);
    w.put(std::uint32_t(textures_.size()));
    for (const CapturedTexture& t : textures_)
    {
        w.put(t.width);
        w.put(t.height);
        w.put(t.minFilter);
        w.put(t.magFilter);
        w.put(t.wrapS);
        w.put(t.wrapT);
        w.put(t.texels);
    }
    w.put(std::uint32_t(draws_.size()));
    for (const CapturedDraw& d : draws_)
    {
        // A copy, since fields() needs a state it could modify.
        CapturedState st = d.state;
        auto put = [&w](const auto& v) { w.put(v); };
        fields(put, st);
        w.put(d.positions);
        w.put(d.normals);
        w.put(d.colours);
        w.put(d.texCoords);
        w.put(d.indices);
        w.put(d.triangles);
    }
    // The stream keeps its error state, so a write that failed earlier still shows here.
    return bool(file);
}

// Replaces the current contents with those of a file. A wrong header leaves the object as it was;
// a failure after that can leave it partly filled, so the contents should be used only if this
// returns true.
bool FrameCapture::read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char head[sizeof magic] = {};
    if (!file.read(head, sizeof head) || std::memcmp(head, magic, sizeof magic) != 0)
        return false;
    Reader r(file);
    std::uint32_t n = 0;
    r.get(n);
    textures_.assign(r.failed() || n > 65536 ? 0 : n, CapturedTexture{});
    for (CapturedTexture& t : textures_)
    {
        r.get(t.width);
        r.get(t.height);
        r.get(t.minFilter);
        r.get(t.magFilter);
        r.get(t.wrapS);
        r.get(t.wrapT);
        r.get(t.texels);
        // glTexImage2D later reads width * height * 4 bytes without knowing the vector's size, so
        // the two must agree: 64 by 32 needs 8192 bytes.
        if (r.failed() || t.texels.size() != std::size_t(t.width) * std::size_t(t.height) * 4)
            return false;
    }
    r.get(n);
    draws_.assign(r.failed() || n > 1000000 ? 0 : n, CapturedDraw{});
    for (CapturedDraw& d : draws_)
    {
        auto get = [&r](auto& v) { r.get(v); };
        fields(get, d.state);
        r.get(d.positions);
        r.get(d.normals);
        r.get(d.colours);
        r.get(d.texCoords);
        r.get(d.indices);
        r.get(d.triangles);
        // applyState() uses the index without a check of its own. Negative values pass, as they
        // mean no texture.
        if (r.failed() || d.state.texture >= std::int32_t(textures_.size()))
            return false;
        const std::size_t vertices = d.positions.size() / 3;
        for (std::uint32_t i : d.indices)
            if (i >= vertices)
                return false;
    }
    return !r.failed();
}

// Replays the capture the given number of times and stores one time in milliseconds per frame.
// Both pointers must be valid: pMs is cleared before the first frame, and pError is written only
// on failure.
bool drawCapturedFrames(const FrameCapture& capture, int width, int height, int frames, std::vector<double>* pMs,
                        std::string* pError)
{
    // A driver chosen in the environment wins; otherwise the offscreen driver is requested, so no
    // display is needed.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        *pError = std::string("no video: ") + SDL_GetError();
        return false;
    }
    // The replay uses matrix stacks, lighting and client arrays, which a core profile lacks. These
    // attributes take effect only if set before the window and context are created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* pWindow = SDL_CreateWindow("anchor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                           SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = pWindow ? SDL_GL_CreateContext(pWindow) : nullptr;
    if (!context)
    {
        *pError = std::string("no OpenGL context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(pWindow, context);
    // Keeps the swap from waiting for the display's refresh, which would otherwise set a floor
    // under the measured times.
    SDL_GL_SetSwapInterval(0);

    std::vector<GLuint> textures(capture.textures().size());
    if (!textures.empty())
        glGenTextures(GLsizei(textures.size()), textures.data());
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        const CapturedTexture& t = capture.textures()[i];
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.texels.data());
        // Only the base level was captured, so filters that use mipmaps need the smaller levels
        // built again; without them the texture would be incomplete.
        const bool mipmaps = t.minFilter != GL_NEAREST && t.minFilter != GL_LINEAR;
        if (mipmaps)
            glGenerateMipmap(GL_TEXTURE_2D);
        // Zero is not a valid filter or wrap mode, so it is replaced by a usable default.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter ? t.minFilter : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter ? t.magFilter : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS ? t.wrapS : GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT ? t.wrapT : GL_REPEAT);
    }
    // Merged once, outside the timed part. The list must outlive the loop, since pLast and the
    // vertex pointers refer into it.
    const std::vector<CapturedDraw> draws = capture.merged();
    glEnableClientState(GL_VERTEX_ARRAY);
    pMs->clear();
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto begin = std::chrono::steady_clock::now();
        // glClear obeys the scissor, the colour mask and the depth mask, any of which the previous
        // frame may have left restrictive.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Makes the first draw of each frame send its full state, so that frames do the same work
        // and do not depend on how the last one ended.
        const CapturedState* pLast = nullptr;
        for (const CapturedDraw& d : draws)
        {
            applyState(d.state, pLast, textures, width, height);
            drawOne(d);
            // A clear leaves the depth mask and scissor as it needs them: the next draw sets all.
            pLast = d.state.mode >= 0 ? &d.state : nullptr;
        }
        SDL_GL_SwapWindow(pWindow);
        // The time is wall clock on the calling thread, from before the frame's first clear until
        // the swap returns.
        pMs->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(pWindow);
    return true;
}

} // namespace benchscreens
