// Meshes built in memory: vertices, groups by material, lines, bounds, collected triangles,
// and instances of a cube drawn and read back.

#include "meshfixture.hpp"

#include "render/boundingvolume.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/meshmanager.hpp"
#include "render/persistentclasses.hpp"
#include "render/scale.hpp"
#include "render/spintfpolygon.hpp"
#include "render/trigroup.hpp"
#include "render/uvtranslation.hpp"
#include "render/ttfpolygon.hpp"
#include "render/vertexdatasubset.hpp"
#include "render/vertexdata.hpp"

#include "maths/eulerangles.hpp"
#include "maths/radians.hpp"
#include "persistence/persistence.hpp"
#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

namespace
{
using RenMeshTest = RenMeshFixture;

// Distance of p from the infinite line through the two points. With d of length 1, the cross
// product's length is |v| times the sine of the angle, which is the perpendicular distance. For
// the line from (0,0,0) to (0,3,0) and p = (0.1,0,0) it is 0.1. The two points must differ, or
// there is no direction to normalise.
float distanceFromLine(const MexPoint3d& p, const MexPoint3d& from, const MexPoint3d& to)
{
    MexVec3 d(from, to);
    d.normalise();
    const MexVec3 v(from, p);
    MexVec3 across;
    MexVec3::crossProduct(v, d, across);
    return across.length();
}
} // namespace

TEST_F(RenMeshTest, NewMeshIsEmpty)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    ASSERT_TRUE(mesh.isSet());
    EXPECT_EQ(mesh->nVertices(), 0);
    EXPECT_EQ(mesh->nTriGroups(), 0u);
    EXPECT_EQ(mesh->nTriangles(), 0u);
    EXPECT_EQ(mesh->vertexData(), nullptr);
    const RenBoundingVolume& volume = mesh->boundingVolume();
    // Without vertices or polygons the box collapses to the origin instead of staying inverted or
    // infinite.
    EXPECT_EQ(volume.box().minCorner(), MexPoint3d(0, 0, 0));
    EXPECT_EQ(volume.box().maxCorner(), MexPoint3d(0, 0, 0));
    ctl_vector<MexPoint3d> positions;
    ctl_vector<int> polygons;
    ctl_vector<RenMaterial> materials;
    // Collecting from an empty mesh is allowed and reports 0 triangles.
    EXPECT_EQ(mesh->collectTriangles(positions, polygons, materials), 0u);
}

TEST_F(RenMeshTest, VerticesAreSharedAndGroupsFollowTheirMaterials)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    const RenMeshVertex a = mesh->addVertex(MexPoint3d(0, 0, 0), MexPoint2d(0, 0));
    const RenMeshVertex again = mesh->addVertex(MexPoint3d(0, 0, 0), MexPoint2d(0, 0));
    // The same position and texture coordinates give back the vertex already there, so the count
    // stays at 1.
    EXPECT_EQ(a, again);
    EXPECT_EQ(mesh->nVertices(), 1);
    const RenMeshVertex b = mesh->addVertex(MexPoint3d(1, 0, 0), MexPoint2d(1, 0));
    // This overload takes a normal as well, which is read back below.
    const RenMeshVertex c = mesh->addVertex(MexPoint3d(0, 1, 0), MexVec3(0, 0, -1), MexPoint2d(0, 1));
    const RenMeshVertex d = mesh->addVertex(MexPoint3d(1, 1, 2), MexPoint2d(1, 1));
    EXPECT_EQ(mesh->nVertices(), 4);
    EXPECT_EQ(c.normal(), MexVec3(0, 0, -1));
    EXPECT_EQ(d.uv(), MexPoint2d(1, 1));

    const RenMaterial red = renGlowing(RenColour(1, 0, 0));
    const RenMaterial blue = renGlowing(RenColour(0, 0, 1));
    mesh->addTriangle(a, b, c, red);
    mesh->addTriangle(b, d, c, blue);
    // Red comes a second time after blue. The triangle has to join the first group rather than
    // open a third.
    mesh->addTriangle(a, c, d, red);
    ASSERT_EQ(mesh->nTriGroups(), 2u);
    EXPECT_EQ(mesh->triGroup(0).material(), red);
    EXPECT_EQ(mesh->triGroup(0).nTriangles(), 2u);
    EXPECT_EQ(mesh->triGroup(1).material(), blue);
    EXPECT_EQ(mesh->nTriangles(), 3u);

    std::unique_ptr<RenMaterialVec> materials;
    mesh->materials(materials);
    ASSERT_EQ(materials->size(), 2u);
    EXPECT_EQ((*materials)[1], blue);

    ctl_vector<MexPoint3d> positions;
    ctl_vector<int> polygons;
    ctl_vector<RenMaterial> perTriangle;
    EXPECT_EQ(mesh->collectTriangles(positions, polygons, perTriangle), 3u);
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[3], MexPoint3d(1, 1, 2));
    // Each triangle is a count of 3 followed by its vertex indices. They come out group by group,
    // not in the order added: red 0,1,2 and 0,2,3, then blue 1,3,2.
    const int expected[] = {3, 0, 1, 2, 3, 0, 2, 3, 3, 1, 3, 2};
    // The sizes must agree before the loop indexes both arrays.
    ASSERT_EQ(polygons.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(polygons[i], expected[i]) << i;
    ASSERT_EQ(perTriangle.size(), 3u);
    // The blue triangle was added second but is collected last, and its material moves with it.
    EXPECT_EQ(perTriangle[2], blue);

    // Bounds follow the vertices, also after one moves.
    EXPECT_EQ(mesh->boundingVolume().box().maxCorner(), MexPoint3d(1, 1, 2));
    // vertex() gives access to the mesh's own data, so moving it must also refresh bounds that
    // were already asked for.
    mesh->vertex(3).setPosition(MexPoint3d(1, 1, 5));
    EXPECT_EQ(mesh->boundingVolume().box().maxCorner(), MexPoint3d(1, 1, 5));
    // The middle of (0,0,0) and (1,1,5).
    EXPECT_EQ(mesh->boundingVolume().sphere().centre(), MexPoint3d(0.5f, 0.5f, 2.5f));
}

// A line is built as two crossed quads around it: 8 vertices and 4 triangles, visible from both
// sides. The offsets have to be perpendicular to the line whatever its direction.
TEST_F(RenMeshTest, LineBoxesAreAsWideWhateverTheDirection)
{
    const MexPoint3d from(1, 2, 3);
    // Both directions along z and x, a diagonal, and a vector that is neither axis-aligned nor of
    // unit length, so a fixed helper axis or a missing normalisation would show up.
    const MexVec3 directions[] = {MexVec3(0, 0, 1), MexVec3(0, 0, -1), MexVec3(1, 0, 0), MexVec3(-1, 0, 0),
                                  MexVec3(1, 1, 1), MexVec3(0, -3, 0.5f)};
    for (const MexVec3& direction : directions)
    {
        CtlCountedPtr<RenMesh> mesh;
        RenMesh::create(mesh);
        const MexPoint3d to(from.x() + direction.x(), from.y() + direction.y(), from.z() + direction.z());
        mesh->addLine(from, to, RenMaterial());
        ASSERT_EQ(mesh->nVertices(), 8) << direction;
        ASSERT_EQ(mesh->nTriGroups(), 1u);
        EXPECT_FALSE(mesh->triGroup(0).backFaceCulled());
        EXPECT_EQ(mesh->nTriangles(), 4u);
        // Every corner lies 0.1 from the line, so a quad is 0.2 across from edge to edge.
        for (std::uint16_t i = 0; i < 8; ++i)
            EXPECT_NEAR(distanceFromLine(mesh->vertex(i).position(), from, to), 0.1f, 1e-5f) << direction << " " << i;
        // The two quads cross at right angles.
        const MexVec3 first(from, mesh->vertex(0).position());
        // Vertices 0 and 4 belong to different quads; perpendicular offsets have a dot product of
        // 0.
        const MexVec3 second(from, mesh->vertex(4).position());
        EXPECT_NEAR(first.dotProduct(second), 0.0f, 1e-6f) << direction;
    }

    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    // The ends are about 0.00005 apart, too short to give a direction: no group is made.
    mesh->addLine(from, MexPoint3d(1.00005f, 2, 3), RenMaterial());
    EXPECT_EQ(mesh->nTriGroups(), 0u);
    // A second line of the same material joins the double-sided group, not a culled one.
    const RenMaterial material = renGlowing(RenColour(1, 1, 1));
    mesh->addTriangle(mesh->addVertex(MexPoint3d(5, 5, 5), MexPoint2d(0, 0)),
                      mesh->addVertex(MexPoint3d(6, 5, 5), MexPoint2d(0, 0)),
                      mesh->addVertex(MexPoint3d(5, 6, 5), MexPoint2d(0, 0)), material);
    mesh->addLine(from, MexPoint3d(0, 0, 0), material);
    // The triangle's group is culled, so the first line opens a double-sided group and this one
    // joins it: 4 + 4 = 8 triangles.
    mesh->addLine(MexPoint3d(0, 0, 0), MexPoint3d(0, 0, 1), material);
    ASSERT_EQ(mesh->nTriGroups(), 2u);
    EXPECT_TRUE(mesh->triGroup(0).backFaceCulled());
    EXPECT_EQ(mesh->triGroup(1).nTriangles(), 8u);
}

TEST_F(RenMeshTest, PolygonsWidenTheBounds)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    // A single vertex at the origin, without triangles; whatever lies beyond it in the box comes
    // from the two polygons.
    mesh->addVertex(MexPoint3d(0, 0, 0), MexPoint2d(0, 0));
    RenTTFRectangle rectangle;
    rectangle.setWidth(4);
    rectangle.setPosition(MexPoint3d(10, 0, 0));
    mesh->addTTF(rectangle);
    ctl_vector<MexPoint2d> points;
    for (const MexPoint2d& p : {MexPoint2d(-1, 2), MexPoint2d(3, 0), MexPoint2d(0, -1)})
        points.push_back(p);
    // The points' first coordinate runs along the axis and the second is the distance from it.
    // From the base at z = -5, -1 and 3 reach z = -6 and -2; the distance 2 gives -2 to 2 in x and
    // y.
    mesh->addSTF(RenSpinTFPolygon(points, points, RenMaterial(), SpinAxis(MexPoint3d(0, 0, -5), MexVec3(0, 0, 1))));
    EXPECT_EQ(mesh->nTTFs(), 1);
    EXPECT_EQ(mesh->nSTFs(), 1);
    // The mesh keeps a copy, so later changes to the local rectangle do not reach it.
    EXPECT_NE(&mesh->ttf(0), &rectangle);
    const MexAlignedBox3d& box = mesh->boundingVolume().box();
    EXPECT_EQ(box.minCorner(), MexPoint3d(-2, -2, -6));
    // The rectangle at x = 10 with width 4 reaches x = 12. The 2 in z is its work too, since the
    // spun polygon ends at z = -2.
    EXPECT_EQ(box.maxCorner(), MexPoint3d(12, 2, 2));
    std::unique_ptr<RenMaterialVec> materials;
    mesh->materials(materials);
    // There are no triangles, so both entries belong to the polygons.
    EXPECT_EQ(materials->size(), 2u);
}

TEST_F(RenMeshTest, TwoCubeInstancesShowTheirFacesAtTheirTransforms)
{
    const CtlCountedPtr<RenMesh> cube = renMakeCube();
    // Four vertices for each of the six faces, and one group per face.
    EXPECT_EQ(cube->nVertices(), 24);
    EXPECT_EQ(cube->nTriGroups(), 6u);
    const RenFixedMeshInstance left(cube);
    const RenFixedMeshInstance right(cube);
    const MexTransform3d leftPlace(MexPoint3d(6, -1.5f, 0));
    // A quarter turn, so this cube shows the camera another face than the left one does.
    const MexTransform3d rightPlace(
        MexEulerAngles(MexRadians(std::numbers::pi_v<float> / 2), MexRadians(0), MexRadians(0)), MexPoint3d(6, 1.5f, 0));
    // Both instances are drawn in one frame from one mesh, so a transform left over from the first
    // would spoil the second.
    const std::vector<std::uint32_t> pixels = frame([&] {
        left.render(leftPlace);
        right.render(rightPlace);
    });
    int x = 0, y = 0;
    // x = 5.5 is the near face: the cube has side 1 and its centre is at x = 6.
    pixelOf(MexPoint3d(5.5f, -1.5f, 0), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), renColourFacingCamera(leftPlace))) << x << "," << y;
    pixelOf(MexPoint3d(5.5f, 1.5f, 0), x, y);
    const RenColour turned = renColourFacingCamera(rightPlace);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), turned)) << x << "," << y;
    // If both faces had the same colour, the pixel checks could not tell whether the turn was
    // applied.
    EXPECT_FALSE(turned.isNearlyEqual(renColourFacingCamera(leftPlace)));
    // Between them the background.
    pixelOf(MexPoint3d(6, 0, 0), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(0, 0, 0)));
}

TEST_F(RenMeshTest, OverrideMaterialsRecolourOneInstance)
{
    const CtlCountedPtr<RenMesh> cube = renMakeCube();
    RenFixedMeshInstance plain(cube);
    RenFixedMeshInstance recoloured(cube);
    // The face towards the camera is the first group: replace it alone.
    RenMeshInstance::MaterialMap substitutes;
    const RenColour grey(0.5f, 0.5f, 0.5f);
    // The key is built anew from the colour and still matches, because materials compare by
    // content.
    substitutes.emplace(renGlowing(renCubeFaces()[0].colour), renGlowing(grey));
    recoloured.substituteMaterials(substitutes);
    ASSERT_TRUE(recoloured.materialOverride().isSet());
    // The override lists all six materials of the mesh, including those not replaced, so a group
    // finds its material at its own index.
    EXPECT_EQ(recoloured.materialOverride()->size(), 6u);
    EXPECT_EQ((*recoloured.materialOverride())[1], renGlowing(renCubeFaces()[1].colour));
    // Both instances share the mesh, but the override belongs to one of them.
    EXPECT_FALSE(plain.materialOverride().isSet());

    const MexTransform3d top(MexPoint3d(6, -1.5f, 0));
    const MexTransform3d bottom(MexPoint3d(6, 1.5f, 0));
    const std::vector<std::uint32_t> pixels = frame([&] {
        plain.render(top);
        recoloured.render(bottom);
    });
    int x = 0, y = 0;
    pixelOf(MexPoint3d(5.5f, -1.5f, 0), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), renCubeFaces()[0].colour));
    pixelOf(MexPoint3d(5.5f, 1.5f, 0), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), grey));

    // A map without any of the mesh's materials leaves no override.
    RenMeshInstance::MaterialMap unrelated;
    unrelated.emplace(renGlowing(RenColour(0.1f, 0.2f, 0.3f)), renGlowing(grey));
    // The earlier override goes as well: grey does not survive a map in which nothing matches.
    recoloured.substituteMaterials(unrelated);
    EXPECT_FALSE(recoloured.materialOverride().isSet());

    RenMeshInstance::MaterialSet all;
    // Gathers the instance's materials into a set, one for each of the six differently coloured
    // faces.
    plain.addMaterialsTo(all);
    EXPECT_EQ(all.size(), 6u);
}

TEST_F(RenMeshTest, ScaledInstancesDrawLargerAndKeepTheirScale)
{
    const CtlCountedPtr<RenMesh> cube = renMakeCube();
    RenFixedMeshInstance instance(cube);
    RenScale twice;
    twice.x(2);
    twice.y(2);
    twice.z(2);
    // The flags are derived from the three factors, so they are recomputed once the factors are
    // set and before the scale is used.
    twice.recomputeFlags();
    instance.setScale(twice);
    const MexTransform3d place(MexPoint3d(8, 0, 0));
    // At scale 2 the near face lies at x = 7 and reaches 1 to either side.
    const std::vector<std::uint32_t> pixels = frame([&] { instance.render(place); });
    int x = 0, y = 0;
    // 0.8 lies inside the doubled half side of 1 but outside the plain 0.5, so an unscaled cube
    // would leave this pixel black.
    pixelOf(MexPoint3d(7, 0.8f, 0.8f), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), renCubeFaces()[0].colour)) << x << "," << y;

    RenScale thinner;
    thinner.x(0.5f);
    thinner.recomputeFlags();
    // The extra scale multiplies the instance's own for this call: x is 2 * 0.5 = 1, while y and z
    // stay 2 because `thinner` leaves them at 1.
    frame([&] { instance.renderScaled(place, thinner); });
    const RenScale used = device().impl().transformManager().currentScale();
    EXPECT_FLOAT_EQ(used.x(), 1);
    EXPECT_FLOAT_EQ(used.y(), 2);
    EXPECT_FLOAT_EQ(used.z(), 2);
    // The instance's own scale must not have absorbed the extra one.
    EXPECT_FLOAT_EQ(instance.scale()->x(), 2);

    // Nothing drawn for a zero alpha or a flat scale.
    const auto blank = [&](const RenFixedMeshInstance& drawn) {
        // Draws the instance alone and looks at the pixel where an unfaded cube of this scale or
        // larger would show.
        const std::vector<std::uint32_t> image = frame([&] { drawn.render(place); });
        pixelOf(MexPoint3d(7, 0, 0), x, y);
        return renPixelNear(at(image, x, y), RenColour(0, 0, 0));
    };
    RenFixedMeshInstance faded(cube);
    faded.setAlpha(0);
    EXPECT_TRUE(blank(faded));
    RenFixedMeshInstance flat(cube);
    RenScale flattened;
    // One factor of 0 is enough for the instance to be skipped.
    flattened.z(0);
    flattened.recomputeFlags();
    flat.setScale(flattened);
    EXPECT_TRUE(blank(flat));
}

TEST_F(RenMeshTest, MeshAndInstanceReadBackFromAFileDrawTheSameImage)
{
    // The classes must be registered before the instance is streamed through a base pointer.
    renRegisterPersistentClasses();
    const CtlCountedPtr<RenMesh> cube = renMakeCube();
    cube->setName("cube");
    RenTTFRectangle glow;
    glow.setPosition(MexPoint3d(-0.5f, 0.6f, 0.6f));
    glow.setWidth(0.5f);
    glow.setHeight(0.5f);
    glow.setMaterial(renGlowing(RenColour(1, 1, 1)));
    cube->addTTF(glow);
    // The glow and the line each bring a material of their own, which lengthens the override list
    // checked below.
    cube->addLine(MexPoint3d(-0.6f, -0.6f, -0.6f), MexPoint3d(-0.6f, 0.6f, -0.6f), renGlowing(RenColour(0, 0.5f, 1)));

    RenFixedMeshInstance written(cube);
    RenScale scale;
    scale.x(1.5f);
    scale.recomputeFlags();
    written.setScale(scale);
    RenMeshInstance::MaterialMap substitutes;
    substitutes.emplace(renGlowing(renCubeFaces()[0].colour), renGlowing(RenColour(0.25f, 0.75f, 0.5f)));
    written.substituteMaterials(substitutes);
    const MexTransform3d place(
        MexEulerAngles(MexRadians(0.3f), MexRadians(0.2f), MexRadians(0.1f)), MexPoint3d(5, 0.5f, 0.2f));
    // Drawn before writing, as the reference for the image drawn after reading, at the same
    // transform.
    const std::vector<std::uint32_t> before = frame([&] { written.render(place); });

    {
        // The scope closes the file before it is opened for reading; without that, buffered bytes
        // could be missing.
        std::ofstream file("instance.bin", std::ios::binary);
        PerOstream out(file);
        // Written as a pointer to the base class because it is read back into one.
        out << static_cast<const RenMeshInstance*>(&written);
    }
    RenMeshInstance* pRead = nullptr;
    {
        std::ifstream file("instance.bin", std::ios::binary);
        PerIstream in(file);
        in >> pRead;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    // Takes ownership before the checks, so a failing ASSERT does not leak the instance.
    const std::unique_ptr<RenMeshInstance> read(pRead);
    ASSERT_NE(dynamic_cast<RenFixedMeshInstance*>(pRead), nullptr);
    // The static_cast rests on the dynamic_cast checked just above.
    const RenFixedMeshInstance& instance = static_cast<const RenFixedMeshInstance&>(*pRead);
    EXPECT_EQ(instance.mesh().name(), "cube");
    EXPECT_EQ(instance.mesh().nVertices(), cube->nVertices());
    EXPECT_EQ(instance.mesh().nTriGroups(), cube->nTriGroups());
    EXPECT_EQ(instance.mesh().nTTFs(), 1);
    ASSERT_NE(instance.scale(), nullptr);
    EXPECT_EQ(instance.scale()->x(), 1.5f);
    ASSERT_TRUE(instance.materialOverride().isSet());
    // Six faces, the line and the glow: 6 + 1 + 1 = 8 entries.
    EXPECT_EQ(instance.materialOverride()->size(), 8u);

    const std::vector<std::uint32_t> after = frame([&] { instance.render(place); });
    std::size_t differing = 0;
    // Counts all differing pixels but reports just the first nine, so a wholly wrong image does
    // not flood the log.
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        differing += before[i] != after[i];
        if (before[i] != after[i] && differing < 10)
            ADD_FAILURE() << "pixel " << i % WIDTH << "," << i / WIDTH << " " << std::hex << before[i] << " now " << after[i];
    }
    EXPECT_EQ(differing, 0u);
    // Two black frames would also be equal. Counting pixels whose lower 24 bits are not 0 proves
    // that something was drawn.
    std::size_t lit = 0;
    for (std::uint32_t pixel : before)
        lit += (pixel & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 50u) << "the instance should cover part of the frame";
}

TEST_F(RenMeshTest, InstancesShareTheUnityUVTransformUntilGivenOne)
{
    const CtlCountedPtr<RenMesh> cube = renMakeCube();
    RenFixedMeshInstance first(cube);
    const RenFixedMeshInstance second(cube);
    ASSERT_TRUE(first.uvTransform().isSet());
    EXPECT_TRUE(first.uvTransform()->isIdentity());
    // The same address: instances without a transform of their own point to one shared identity.
    EXPECT_EQ(&*first.uvTransform(), &*second.uvTransform());
    const CtlCountedPtr<RenUVTransform> scroll(new RenUVTranslation());
    first.setUVTransform(scroll);
    // Copying an instance shares its transform rather than cloning it, and the mesh too.
    const RenFixedMeshInstance copy(first);
    EXPECT_EQ(&*copy.uvTransform(), &*scroll);
    // A null pointer does not leave the instance without a transform; it returns to the shared
    // identity.
    first.setUVTransform(CtlCountedPtr<RenUVTransform>());
    EXPECT_EQ(&*first.uvTransform(), &*second.uvTransform());
    EXPECT_EQ(&copy.mesh(), &*cube);
}

// Uses no fixture, since each device has to be created in the child process, after the setting is
// stored. Text that is not a number, zero and negative values all fall back to 0.1.
TEST(RenMeshLineWidth, TheSettingCountsWhenItIsANumberAboveZero)
{
    struct Case
    {
        const char* setting;
        float width;
    };
    // In this style the child runs the test program anew instead of continuing a fork, so it
    // starts with no width read yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : {Case{"0.25", 0.25f}, Case{"0", 0.1f}, Case{"wide", 0.1f}, Case{"-2", 0.1f}, Case{"", 0.1f}})
    {
        const auto drawLine = [&c] {
            // Stored before the device and the line are made, because the first read decides for
            // the whole run.
            platform::registry::setString(platform::registry::Hive::currentUser,
                                          "Software\\Skarnel Ltd.\\Environment\\Render", "Line Width", c.setting);
            RenDevice device(nullptr, true, 16, 16);
            CtlCountedPtr<RenMesh> mesh;
            RenMesh::create(mesh);
            const MexPoint3d from(0, 0, 0);
            const MexPoint3d to(0, 3, 0);
            mesh->addLine(from, to, RenMaterial());
            const float width = distanceFromLine(mesh->vertex(0).position(), from, to);
            // 3 means the expected width and 4 another one. Neither is 0, so an ordinary exit
            // can't pass for success.
            std::exit(std::fabs(width - c.width) < 1e-5f ? 3 : 4);
        };
        // The width is read once per run: each setting in a process of its own.
        EXPECT_EXIT(drawLine(), testing::ExitedWithCode(3), "") << c.setting;
    }
}

TEST_F(RenMeshTest, InstancesLoadedAtAnyScaleShareTheMeshOfScaleOne)
{
    platform::registry::setString(platform::registry::Hive::currentUser, "SOFTWARE\\Orvane\\Velmora 2\\Metafile",
                                  "use metafile", "off");
    // Drops meshes left by earlier tests, so the sharing seen below arises from these loads alone.
    RenMeshManager::clear();
    const SysPathName path((testsupport::demoDir() / "models" / "cube").string());
    const std::unique_ptr<RenFixedMeshInstance> plain(RenFixedMeshInstance::load(path, "cube", 1.0));
    // 1.00005 is close enough to 1 to count as no scale: the instance gets the plain mesh and a
    // null scale.
    const std::unique_ptr<RenFixedMeshInstance> nearlyPlain(RenFixedMeshInstance::load(path, "cube", 1.00005));
    const std::unique_ptr<RenFixedMeshInstance> doubled(RenFixedMeshInstance::load(path, "cube", 2.0));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(nearlyPlain, nullptr);
    ASSERT_NE(doubled, nullptr);
    // The factor lives in the instance, not in the vertices, which is why one mesh can serve
    // different scales.
    EXPECT_EQ(&doubled->mesh(), &plain->mesh());
    EXPECT_EQ(&nearlyPlain->mesh(), &plain->mesh());
    EXPECT_EQ(plain->scale(), nullptr);
    EXPECT_EQ(nearlyPlain->scale(), nullptr);
    ASSERT_NE(doubled->scale(), nullptr);
    EXPECT_EQ(doubled->scale()->x(), 2.0f);
    EXPECT_EQ(doubled->scale()->z(), 2.0f);
    EXPECT_TRUE(doubled->scale()->uniformFlag());
    EXPECT_FALSE(doubled->scale()->unityFlag());
    // A name that is not found gives null, whatever the scale.
    EXPECT_EQ(RenFixedMeshInstance::load(path, "no such mesh", 2.0), nullptr);

    // The doubled instance covers twice the extent on the screen.
    const RenBoundingVolume& volume = plain->boundingVolume();
    // Half the height in y of the unscaled mesh. Samples at 0.5 and 1.5 times this lie inside and
    // outside the plain instance; the doubled one reaches 2 times, so 1.5 is inside it.
    const float half = (volume.box().maxCorner().y() - volume.box().minCorner().y()) / 2;
    const MexTransform3d place(MexPoint3d(10, 0, 0));
    // Draws the instance alone and tells whether the pixel at height y differs from the black
    // background.
    const auto covered = [&](const RenFixedMeshInstance& instance, float y) {
        const std::vector<std::uint32_t> pixels = frame([&] { instance.render(place); });
        int x = 0, row = 0;
        pixelOf(MexPoint3d(10, y, 0), x, row);
        return !renPixelNear(at(pixels, x, row), RenColour(0, 0, 0));
    };
    EXPECT_TRUE(covered(*plain, half * 0.5f));
    EXPECT_FALSE(covered(*plain, half * 1.5f));
    EXPECT_TRUE(covered(*doubled, half * 1.5f));
    // The manager is emptied while the instances still hold their mesh, so later tests start
    // without it.
    RenMeshManager::clear();
}

TEST_F(RenMeshTest, FadedInstanceBlendsOverTheBackground)
{
    const CtlCountedPtr<RenMesh> cube = renMakeCube();
    RenFixedMeshInstance faded(cube);
    faded.setAlpha(0.5f);
    const MexTransform3d place(MexPoint3d(6, 0, 0));
    const std::vector<std::uint32_t> pixels = frame([&] { faded.render(place); });
    // The alpha factor is global; after drawing it must be back at 1, or whatever is drawn next
    // would fade too.
    EXPECT_EQ(renAlphaFactor(), 1.0f);
    int x = 0, y = 0;
    pixelOf(MexPoint3d(5.5f, 0, 0), x, y);
    // Half of the face's red over black leaves red at 0.5.
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(0.5f, 0, 0)));
}
