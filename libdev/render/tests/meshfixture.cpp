/*
 * Draws small meshes on a headless device and turns the outcome into values a test can compare:
 * the pixels of a frame, the pixel a world point falls on, and the colour a turned cube should
 * show. SetUp has to run before a frame is drawn, and pixelOf reads the matrices that frame left
 * on the device, so it comes after. One table of faces feeds both the cube and the expected
 * colour, which keeps the two in step.
 */
#include "meshfixture.hpp"
#include "readback.hpp"

#include "render/impl/devicei.hpp"
#include "render/mesh.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace gfx = platform::gfx;

void RenMeshFixture::SetUp()
{
    // The faults are shared by the whole program, so settings of an earlier test are cleared
    // before the device is made.
    gfx::Faults::instance().reset();
    gfx::Faults::instance().setDesktopBitsPerPixel(32);
    pDevice_ = std::make_unique<RenDevice>(nullptr, true, WIDTH, HEIGHT);
    device().setBackgroundColour(RenColour(0, 0, 0));
    // Faces show their own colours, unfogged.
    state_.fog_ = false;
}

void RenMeshFixture::TearDown()
{
    pDevice_.reset();
}

std::vector<std::uint32_t> RenMeshFixture::frame(const std::function<void()>& draw)
{
    // An ASSERT can't be used here, since it returns without a value from a function that must
    // give one.
    EXPECT_TRUE(device().startFrame());
    device().startViewport(state_, camera_);
    draw();
    device().endViewport(state_, camera_);
    // Ending the viewport has finished the drawing, and endFrame has not yet presented it.
    std::vector<std::uint32_t> pixels = rentest::readBack().pixels;
    device().endFrame();
    return pixels;
}

void RenMeshFixture::pixelOf(const MexPoint3d& point, int& x, int& y)
{
    // Through the view and projection the device drew the last frame with.
    gfx::Device* pD = device().impl().d3dDevice();
    gfx::Matrix view;
    gfx::Matrix projection;
    pD->getTransform(gfx::TransformState::view, &view);
    pD->getTransform(gfx::TransformState::projection, &projection);
    const gfx::Matrix m = view * projection;
    // The point is a row vector, multiplied from the left, which is why the view comes before the
    // projection in the product.
    const float p[4] = {point.x(), point.y(), point.z(), 1};
    float clip[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            clip[c] += p[r] * m.m[r][c];
    // Pixel centres lie on whole screen coordinates.
    x = int(std::lround((clip[0] / clip[3] + 1) * 0.5f * WIDTH));
    // Clip y grows upwards but rows grow downwards, hence 1 - y. A clip position of (0, 0) gives
    // pixel (32, 24). The right and bottom edges give 64 and 48, one past the last pixel, so a
    // point used with at() must lie inside the view and in front of the camera.
    y = int(std::lround((1 - clip[1] / clip[3]) * 0.5f * HEIGHT));
}

const std::vector<RenCubeFace>& renCubeFaces()
{
    // The normals must stay unit vectors along an axis: renMakeCube picks its face axes and the
    // half-unit distance from them.
    static const std::vector<RenCubeFace> faces = {
        {MexVec3(-1, 0, 0), RenColour(1, 0, 0)},       {MexVec3(1, 0, 0), RenColour(0, 1, 0)},
        {MexVec3(0, -1, 0), RenColour(0, 0, 1)},       {MexVec3(0, 1, 0), RenColour(1, 1, 0)},
        {MexVec3(0, 0, -1), RenColour(0, 1, 1)},       {MexVec3(0, 0, 1), RenColour(1, 0, 1)},
    };
    return faces;
}

RenMaterial renGlowing(const RenColour& colour)
{
    RenMaterial material(RenColour(0, 0, 0));
    material.setEmissive(colour);
    return material;
}

CtlCountedPtr<RenMesh> renMakeCube()
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    for (const RenCubeFace& face : renCubeFaces())
    {
        const MexVec3& n = face.normal;
        // Two axes across the face, a then b, with a x b along the normal.
        const MexVec3 a = std::fabs(n.x()) > 0 ? MexVec3(0, 1, 0) : MexVec3(1, 0, 0);
        MexVec3 b;
        // b is n x a, so a x b gives n back: for n = (1,0,0), a is (0,1,0), b is (0,0,1) and a x b
        // is (1,0,0).
        MexVec3::crossProduct(n, a, b);
        // Goes half a unit out along the normal, then s and t across the face: for n = (1,0,0),
        // corner(-0.5, -0.5) is (0.5, -0.5, -0.5).
        const auto corner = [&](float s, float t) {
            return MexPoint3d(n.x() * 0.5f + a.x() * s + b.x() * t, n.y() * 0.5f + a.y() * s + b.y() * t,
                              n.z() * 0.5f + a.z() * s + b.z() * t);
        };
        // The faces share no vertices, since each needs its own normal and texture coordinates at
        // a corner.
        const RenMeshVertex v0 = mesh->addVertex(corner(-0.5f, -0.5f), n, MexPoint2d(0, 0));
        const RenMeshVertex v1 = mesh->addVertex(corner(0.5f, -0.5f), n, MexPoint2d(1, 0));
        const RenMeshVertex v2 = mesh->addVertex(corner(0.5f, 0.5f), n, MexPoint2d(1, 1));
        const RenMeshVertex v3 = mesh->addVertex(corner(-0.5f, 0.5f), n, MexPoint2d(0, 1));
        const RenMaterial material = renGlowing(face.colour);
        // (v1 - v0) x (v2 - v0) = a x b lies along the outward normal; in the program's
        // left-handed frame the reverse order is the one seen from outside.
        mesh->addTriangle(v0, v2, v1, material);
        mesh->addTriangle(v0, v3, v2, material);
    }
    return mesh;
}

RenColour renColourFacingCamera(const MexTransform3d& transform)
{
    for (const RenCubeFace& face : renCubeFaces())
    {
        // The transform works in place, so it gets a copy and the shared table stays as it is.
        MexVec3 world(face.normal);
        transform.transform(world);
        // Allows the face to be turned about 8 degrees away from the camera.
        if (world.x() < -0.99f)
            return face.colour;
    }
    // Grey is no face's colour, so a cube with no face square to the camera doesn't match by
    // accident.
    return RenColour(0.5f, 0.5f, 0.5f);
}

::testing::AssertionResult renPixelNear(std::uint32_t pixel, const RenColour& colour)
{
    const int expected[3] = {int(std::lround(colour.r() * 255)), int(std::lround(colour.g() * 255)),
                             int(std::lround(colour.b() * 255))};
    // Red is in bits 16 to 23, then green and blue: 0x00FF8000 gives (255, 128, 0). The top byte
    // is not compared.
    const int actual[3] = {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(expected[c] - actual[c]) > 2)
        {
            std::ostringstream text;
            text << "pixel 0x" << std::hex << std::setw(8) << std::setfill('0') << pixel << std::dec << " expected ("
                 << expected[0] << "," << expected[1] << "," << expected[2] << ") got (" << actual[0] << ","
                 << actual[1] << "," << actual[2] << ")";
            return ::testing::AssertionFailure() << text.str();
        }
    return ::testing::AssertionSuccess();
}
