// Camera-facing and spinning polygons drawn through meshes and read back: alignment after the
// camera turns, depth offsets, override materials taken in drawing order.

#include "demotextures.hpp"
#include "meshfixture.hpp"

#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/ttfimpl.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/spintfpolygon.hpp"
#include "render/ttfpolygon.hpp"

#include "maths/eulerangles.hpp"
#include "maths/radians.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include "testsupport/testfolder.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace
{
using RenTTFRenderTest = RenMeshFixture;

const RenColour red(1, 0, 0);

// The local rectangle ends with this function, so the mesh has to keep one of its own. Tests that
// inspect or change it reach it through ttf(0).
CtlCountedPtr<RenMesh> meshWithRectangle(const MexPoint3d& position, float width, float height, float depthOffset)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    RenTTFRectangle rectangle;
    rectangle.setWidth(width);
    rectangle.setHeight(height);
    rectangle.setPosition(position);
    rectangle.setDepthOffset(depthOffset);
    rectangle.setMaterial(renGlowing(red));
    mesh->addTTF(rectangle);
    return mesh;
}

// Returns p + a * s + b * t. With the camera's across and up vectors this steps over the picture
// whichever way the camera is turned.
MexPoint3d offsetBy(const MexPoint3d& p, const MexVec3& a, float s, const MexVec3& b, float t)
{
    return MexPoint3d(p.x() + a.x() * s + b.x() * t, p.y() + a.y() * s + b.y() * t, p.z() + a.z() * s + b.z() * t);
}
} // namespace

TEST_F(RenTTFRenderTest, RectangleStaysAlignedWhenTheCameraTurns)
{
    for (float degrees : {0.0f, 25.0f, -40.0f})
    {
        camera_.transform(MexTransform3d(
            MexEulerAngles(MexRadians(degrees * std::numbers::pi_v<float> / 180), MexRadians(0), MexRadians(0))));
        // The camera looks along its x axis, with y across the picture and z up.
        MexVec3 forward, across, up;
        camera_.transform().xBasis(forward);
        camera_.transform().yBasis(across);
        camera_.transform().zBasis(up);
        // The camera is only turned, not moved from the origin, so ten units along its forward
        // vector is the middle of the view at each angle.
        const MexPoint3d centre(forward.x() * 10, forward.y() * 10, forward.z() * 10);
        const CtlCountedPtr<RenMesh> mesh = meshWithRectangle(centre, 4, 2, 0);
        const RenFixedMeshInstance instance(mesh);
        const std::vector<std::uint32_t> pixels = frame([&] { instance.render(MexTransform3d()); });

        // Inside each corner the polygon, beyond each edge the background: its sides run along
        // the camera's own axes.
        for (float s : {-1.0f, 1.0f})
            for (float t : {-1.0f, 1.0f})
            {
                int x = 0, y = 0;
                // The rectangle reaches 2 across and 1 up from its centre. The point at 1.4 and
                // 0.6 is inside, 2.5 across is past the side, and 1.3 up is past the top or
                // bottom, each with some margin for rounding to pixels.
                pixelOf(offsetBy(centre, across, s * 1.4f, up, t * 0.6f), x, y);
                EXPECT_TRUE(renPixelNear(at(pixels, x, y), red)) << degrees << " inside " << s << "," << t;
                pixelOf(offsetBy(centre, across, s * 2.5f, up, t * 0.5f), x, y);
                EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(0, 0, 0))) << degrees << " beyond " << s;
                pixelOf(offsetBy(centre, across, s * 1.5f, up, t * 1.3f), x, y);
                EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(0, 0, 0))) << degrees << " above " << t;
            }
    }
}

TEST_F(RenTTFRenderTest, ATexturesLeftEdgeIsOnTheLeftOfTheScreen)
{
    // Four texels in a row, red, red, blue, blue, as a 32-bit TGA: rectangles show text this way.
    std::string tga(18, '\0');
    // In a TGA header byte 2 is the image type, uncompressed true colour. Bytes 12 and 14 hold the
    // low parts of width and height, 16 the bits per pixel, and 17 the number of alpha bits.
    tga[2] = 2;
    tga[12] = 4;
    tga[14] = 1;
    tga[16] = 32;
    tga[17] = 8;
    // TGA stores a pixel as blue, green, red, alpha, so 00 00 ff ff is opaque red. The length 4 is
    // given because the zero bytes would otherwise end the string early.
    for (const char* bgra : {"\x00\x00\xff\xff", "\x00\x00\xff\xff", "\xff\x00\x00\xff", "\xff\x00\x00\xff"})
        tga.append(bgra, 4);
    testsupport::writeFile("left_right.tga", tga);
    // The texture is asked for by its bare file name, so the folder must be known before
    // createTexture is called.
    rentest::searchTexturesIn(testsupport::workDir().string());
    RenMaterial material = renGlowing(RenColour(1, 1, 1));
    material.setTexture(RenTexManager::instance().createTexture("left_right.tga"));

    for (float degrees : {0.0f, 30.0f})
    {
        camera_.transform(MexTransform3d(
            MexEulerAngles(MexRadians(degrees * std::numbers::pi_v<float> / 180), MexRadians(0), MexRadians(0))));
        MexVec3 forward;
        camera_.transform().xBasis(forward);
        const MexPoint3d centre(forward.x() * 10, forward.y() * 10, forward.z() * 10);
        CtlCountedPtr<RenMesh> mesh = meshWithRectangle(centre, 6, 2, 0);
        // asRectangle gives null for other kinds of polygon, as the adaptor test shows. Here the
        // mesh was just built with a rectangle, so it can be dereferenced. The material is
        // replaced on the mesh's own polygon, before the instance is made.
        RenTTFRectangle& rectangle = *mesh->ttf(0).asRectangle();
        rectangle.setMaterial(material);
        const RenFixedMeshInstance instance(mesh);
        // The empty frame is drawn with the turned camera first, so that pixelOf is asked after a
        // frame, as it is elsewhere in this file.
        frame([] {});
        int cx = 0, cy = 0;
        pixelOf(centre, cx, cy);
        const std::vector<std::uint32_t> pixels = frame([&] { instance.render(MexTransform3d()); });
        // The rectangle spans about 22 pixels across the middle of the screen.
        EXPECT_TRUE(renPixelNear(at(pixels, cx - 8, cy), RenColour(1, 0, 0))) << degrees << " left";
        // Each of the four texels is about 5.5 pixels wide, so the outer ones lie roughly 5.5 to
        // 11 pixels from the middle. Sampling at 8 stays clear of the outer edge and of the blend
        // between neighbouring texels.
        EXPECT_TRUE(renPixelNear(at(pixels, cx + 8, cy), RenColour(0, 0, 1))) << degrees << " right";
    }
}

TEST_F(RenTTFRenderTest, TheCamerasProjectionFindsWhatIsDrawnOffCentre)
{
    // Right of and above the centre: project and pointAt agree with the picture.
    const MexPoint3d centre(10, -3, 1.5f);
    const CtlCountedPtr<RenMesh> mesh = meshWithRectangle(centre, 1, 1, 0);
    const RenFixedMeshInstance instance(mesh);
    const std::vector<std::uint32_t> pixels = frame([&] { instance.render(MexTransform3d()); });
    const RenRect viewport{0, 0, float(WIDTH), float(HEIGHT)};
    // The camera is at its starting pose, looking along x, so y = -3 lies to the right and z = 1.5
    // above the middle.
    const MexPoint2d pixel = camera_.project(centre, viewport);
    EXPECT_TRUE(renPixelNear(at(pixels, int(pixel.x()), int(pixel.y())), red));
    // The column mirrored about the middle must be black. A projection and a picture flipped in
    // different ways could not pass both checks.
    EXPECT_TRUE(renPixelNear(at(pixels, WIDTH - 1 - int(pixel.x()), int(pixel.y())), RenColour(0, 0, 0)))
        << "nothing at the mirrored place";
    int x = 0, y = 0;
    pixelOf(centre, x, y);
    // pixelOf gives whole pixels while project gives fractions, hence the tolerance of one pixel.
    EXPECT_NEAR(pixel.x(), float(x), 1.0f);
    EXPECT_NEAR(pixel.y(), float(y), 1.0f);
    // The 10 is a depth along the viewing direction, not the length of the ray. The centre is
    // about 10.55 away from the eye, and stopping at 10 along the ray would give y of about -2.84
    // instead of -3.
    const MexPoint3d back = camera_.pointAt(pixel, viewport, 10.0);
    EXPECT_NEAR(back.y(), centre.y(), 1e-3f);
    EXPECT_NEAR(back.z(), centre.z(), 1e-3f);

    RenOrthographicCamera orthographic;
    // Negative y must fall in the right half here too, or switching between the cameras would
    // mirror the scene.
    const MexPoint2d p = orthographic.project(MexPoint3d(0, -1, 0), viewport);
    EXPECT_GT(p.x(), WIDTH / 2) << "the orthographic camera maps y as the perspective one does";
}

TEST_F(RenTTFRenderTest, DepthOffsetKeepsTheCentrePixel)
{
    // Off the middle of the screen, so the line of sight is oblique.
    const MexPoint3d centre(10, 2.5f, 1.25f);
    int cx = 0, cy = 0;
    frame([] {});
    // The pixel is found once, without any offset, and used for all three offsets: the polygon
    // moves along the line of sight. Moved straight along the viewing direction by -4, the centre
    // would appear at y = 2.5 * 10 / 6, about 4.17.
    pixelOf(centre, cx, cy);
    for (float offset : {-4.0f, 0.0f, 3.0f})
    {
        const CtlCountedPtr<RenMesh> mesh = meshWithRectangle(centre, 2, 2, offset);
        const RenFixedMeshInstance instance(mesh);
        const std::vector<std::uint32_t> pixels = frame([&] { instance.render(MexTransform3d()); });
        EXPECT_TRUE(renPixelNear(at(pixels, cx, cy), red)) << offset;
        // Nearer it covers more of the screen around the same centre, further less: at depth
        // 6, 10 and 13 the half side of 1 looks like 1.67, 1 and 0.77 at depth 10.
        int x = 0, y = 0;
        // 1.35 lies between the half sides 1 and 1.67, so only the polygon brought nearer covers
        // it.
        pixelOf(MexPoint3d(10, 2.5f + 1.35f, 1.25f), x, y);
        EXPECT_EQ(renPixelNear(at(pixels, x, y), red), offset < 0) << offset;
        // 0.88 lies between 0.77 and 1, so the polygon without an offset covers it as well, but
        // not the one moved away.
        pixelOf(MexPoint3d(10, 2.5f + 0.88f, 1.25f), x, y);
        EXPECT_EQ(renPixelNear(at(pixels, x, y), red), offset <= 0) << offset;
        // 0.6 is below even the smallest half side of 0.77, so this point is covered at each of
        // the three offsets.
        pixelOf(MexPoint3d(10, 2.5f - 0.6f, 1.25f - 0.6f), x, y);
        EXPECT_TRUE(renPixelNear(at(pixels, x, y), red)) << offset;
    }
}

TEST_F(RenTTFRenderTest, DepthOffsetLevelWithTheCameraStaysFinite)
{
    // The origin lies in the camera's own plane: the line of sight has no depth to move along.
    const CtlCountedPtr<RenMesh> mesh = meshWithRectangle(MexPoint3d(0, 5, 0), 1, 1, 2);
    const RenFixedMeshInstance instance(mesh);
    frame([&] { instance.render(MexTransform3d()); });
    for (const RenIBasicVertex& v : mesh->ttf(0).impl().vertices())
    {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // The vertices are exactly the unshifted corners of a 1 by 1 rectangle, so the depth
        // offset of 2 has left no trace in them.
        EXPECT_EQ(std::fabs(v.x), 0.5f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST_F(RenTTFRenderTest, OverrideMaterialsFollowTheGroupsAlsoPastInvisiblePolygons)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    // Two groups out of sight behind the camera.
    const RenMeshVertex a = mesh->addVertex(MexPoint3d(-5, 0, 0), MexPoint2d(0, 0));
    const RenMeshVertex b = mesh->addVertex(MexPoint3d(-5, 1, 0), MexPoint2d(0, 0));
    const RenMeshVertex c = mesh->addVertex(MexPoint3d(-5, 0, 1), MexPoint2d(0, 0));
    mesh->addTriangle(a, b, c, renGlowing(RenColour(0.2f, 0.2f, 0.2f)));
    // The different grey gives this triangle a group of its own, so two groups come before the
    // rectangles in the material order.
    mesh->addTriangle(a, c, b, renGlowing(RenColour(0.4f, 0.4f, 0.4f)));
    const float ys[3] = {-2, 0, 2};
    for (int i = 0; i < 3; ++i)
    {
        RenTTFRectangle rectangle;
        rectangle.setPosition(MexPoint3d(10, ys[i], 0));
        rectangle.setMaterial(renGlowing(red));
        rectangle.setVisible(i != 1);
        mesh->addTTF(rectangle);
    }
    std::unique_ptr<RenMaterialVec> own;
    mesh->materials(own);
    // Two triangle groups and three rectangles make five. The invisible rectangle keeps its place
    // in the list.
    ASSERT_EQ(own->size(), 5u);
    const RenColour overrides[5] = {RenColour(0, 0, 1), RenColour(0, 1, 1), RenColour(0, 1, 0),
                                    RenColour(1, 1, 0), RenColour(1, 0, 1)};
    CtlCountedPtr<RenMaterialVec> vector(new RenMaterialVec(5));
    for (const RenColour& colour : overrides)
        vector->push_back(renGlowing(colour));
    RenFixedMeshInstance instance(mesh);
    instance.setMaterialOverride(vector);
    const std::vector<std::uint32_t> pixels = frame([&] { instance.render(MexTransform3d()); });
    for (int i = 0; i < 3; ++i)
    {
        int x = 0, y = 0;
        pixelOf(MexPoint3d(10, ys[i], 0), x, y);
        // Rectangle i takes entry 2 + i: green for the first and magenta for the last. If the
        // invisible one did not use up its entry, the last would be drawn in yellow, entry 3.
        EXPECT_TRUE(renPixelNear(at(pixels, x, y), i == 1 ? RenColour(0, 0, 0) : overrides[2 + i])) << i;
    }
    // The override applies to the drawing alone. The mesh keeps its own visibility flags and
    // materials, which other instances of it may rely on.
    EXPECT_FALSE(mesh->ttf(1).isVisible());
    EXPECT_EQ(mesh->ttf(1).material(), renGlowing(red));
}

TEST_F(RenTTFRenderTest, SpinningPolygonTurnsAboutItsAxisOnly)
{
    // A vertical blade at x = 6: it turns to face the camera but stays upright.
    ctl_vector<MexPoint2d> points;
    // The outline's x runs along the axis and its y across it, so this blade is 2 high and 1 wide
    // once the axis points up.
    for (const MexPoint2d& p : {MexPoint2d(-1, -0.5f), MexPoint2d(1, -0.5f), MexPoint2d(1, 0.5f), MexPoint2d(-1, 0.5f)})
        points.push_back(p);
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    mesh->addSTF(RenSpinTFPolygon(points, points, renGlowing(red), SpinAxis(MexPoint3d(6, 0, 0), MexVec3(0, 0, 1))));
    const RenFixedMeshInstance instance(mesh);
    const std::vector<std::uint32_t> pixels = frame([&] { instance.render(MexTransform3d()); });
    int x = 0, y = 0;
    // Along the axis from z = -1 to 1, across it half a unit to each side.
    pixelOf(MexPoint3d(6, 0.25f, 0.7f), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), red));
    pixelOf(MexPoint3d(6, -0.25f, -0.7f), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), red));
    // Were the outline's two directions exchanged, the blade would reach 1 to each side and cover
    // this point at 0.9.
    pixelOf(MexPoint3d(6, 0.9f, 0), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(0, 0, 0)));
    pixelOf(MexPoint3d(6, 0, 1.4f), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(0, 0, 0)));

    // With the eye on the axis line the fallback second vector still gives a rotation.
    camera_.transform(MexTransform3d(MexPoint3d(6, 0, -20)));
    // faceTransform is called directly here, not through render, so the world transform is set
    // first instead of being left over from the last frame.
    device().impl().transformManager().setWorldTransform(MexTransform3d());
    platform::gfx::Matrix m;
    mesh->stf(0).faceTransform(camera_, m);
    for (int r = 0; r < 3; ++r)
    {
        // Each of the first three rows is a basis vector. A zero vector or a NaN from a failed
        // normalisation would miss the length 1.
        const float length = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
        EXPECT_NEAR(length, 1.0f, 1e-5f) << r;
    }
    // Row 0 is where the outline's x goes: onto the spin axis, here z. Row 3 holds the
    // translation, and its x is that of the axis base, 6.
    EXPECT_NEAR(m.m[0][2], 1.0f, 1e-6f);
    EXPECT_EQ(m.m[3][0], 6.0f);
}
