/*
 * Builds a small quad in memory and checks the render geometry made from it: which of two vertex
 * lists is filled, how positions, normals and winding come through the change of axes and the
 * scale, and which references between the mesh's lists are refused. Each test starts from a fresh
 * quad(), and those that need a variation change it before use. The geometry is constructed from
 * the mesh, a conventions converter, a scale and a switch that prevents coloured vertices. The
 * reference check is static and needs only the mesh.
 */
#include "render/impl/tqmgeometry.hpp"

#include "maths/conventionsconverter.hpp"
#include "render/tqmmesh.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A quad of two faces in one group, written forwards -y, up +z, right-handed.
TqmMesh quad()
{
    TqmMesh mesh("quad", "", TqmTransform());
    // With one material and one normal, 0 is the only valid index for either, and the vertices and
    // group below rely on that being their default.
    mesh.materials().push_back(TqmMaterial());
    // The normal points up and not out of the quad's plane, which lets a later test see up stay up
    // through the conversion.
    mesh.normals().push_back(MexVec3(0, 0, 1));
    const MexPoint3d corners[] = {{0, 0, 0}, {0, -1, 0}, {0, -1, 1}, {0, 0, 1}};
    for (const MexPoint3d& corner : corners)
    {
        TqmVertex vertex;
        vertex.position = corner;
        // White is set explicitly because any other colour selects the coloured vertex list.
        vertex.diffuse = TqmRgb{1, 1, 1};
        mesh.vertices().push_back(vertex);
    }
    // The two faces share corners 0 and 2, so four vertices give six indices.
    mesh.faces().push_back(TqmFace{{0, 1, 2}});
    mesh.faces().push_back(TqmFace{{0, 2, 3}});
    TqmFaceGroup group;
    group.faceIndices.push_back(0);
    group.faceIndices.push_back(1);
    mesh.faceGroups().push_back(group);
    return mesh;
}

// The arguments are forward axis, up axis and handedness, with a signed axis number: -2 is -y and
// 3 is +z, while 0 is right-handed and 1 left-handed. The converter is made on the first call and
// shared, so the reference stays good for the whole run.
const MexConventionsConverter& fileToProgram()
{
    static const MexConventionsConverter converter(MexAxisConventions(-2, 3, 0), MexAxisConventions(1, 3, 1));
    return converter;
}
} // namespace

TEST(RenITqmGeometry, ChoosesTheVertexKindFromColoursAndOpacities)
{
    struct Case
    {
        const char* name;
        std::function<void(TqmMesh&)> change;
        bool prevent;
        bool coloured;
        bool translucent;
    };
    // A blue of 0.999 already counts as coloured and an opacity of 0.99 as translucent, whereas
    // 0.99995 still passes as opaque. The last row has both a colour and an opacity that would
    // count, and the switch overrides them.
    const Case cases[] = {
        {"white and opaque", [](TqmMesh&) {}, false, false, false},
        {"one off-white vertex", [](TqmMesh& m) { m.vertices()[2].diffuse.b = 0.999f; }, false, true, false},
        {"one translucent vertex", [](TqmMesh& m) { m.vertices()[1].opacity = 0.99f; }, false, false, true},
        {"opacity within the tolerance", [](TqmMesh& m) { m.vertices()[1].opacity = 0.99995f; }, false, false, false},
        {"switched off", [](TqmMesh& m) { m.vertices()[1].opacity = 0.5f; m.vertices()[0].diffuse.r = 0; }, true,
         false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TqmMesh mesh = quad();
        c.change(mesh);
        const RenITqmGeometry geometry(mesh, fileToProgram(), 1.0f, c.prevent);
        EXPECT_EQ(geometry.coloured(), c.coloured);
        EXPECT_EQ(geometry.translucent(), c.translucent);
        // One list holds all four vertices and the other stays empty; callers must ask
        // usesColouredVertices() before indexing either.
        EXPECT_EQ(geometry.colouredVertices().size(), geometry.usesColouredVertices() ? 4u : 0u);
        EXPECT_EQ(geometry.basicVertices().size(), geometry.usesColouredVertices() ? 0u : 4u);
    }

    TqmMesh mesh = quad();
    mesh.vertices()[1].diffuse = TqmRgb{1, 0, 0};
    mesh.vertices()[1].opacity = 0.5f;
    const RenITqmGeometry geometry(mesh, fileToProgram(), 1.0f, false);
    // The colour is packed as alpha, red, green, blue. An opacity of 0.5 gives 127.5 of 255,
    // rounded up to 0x80, and pure red gives FF0000. Vertex 0 was left alone and stays opaque
    // white.
    EXPECT_EQ(geometry.colouredVertices()[1].colour, 0x80FF0000u);
    EXPECT_EQ(geometry.colouredVertices()[0].colour, 0xFFFFFFFFu);
}

TEST(RenITqmGeometry, ConvertsScalesAndReversesTheWindingUnlessTheConversionMirrors)
{
    const TqmMesh mesh = quad();
    // Left-handed into left-handed: the file's corners 0, 1, 2 are drawn as 0, 2, 1.
    const MexConventionsConverter leftHanded(MexAxisConventions(-2, 3, 1), MexAxisConventions(1, 3, 1));
    // The second and third corners of each face change places: 0, 1, 2 becomes 0, 2, 1 and 0, 2, 3
    // becomes 0, 3, 2.
    EXPECT_EQ(RenITqmGeometry(mesh, leftHanded, 1.0f, false).groupIndices(0, 16),
              (ctl_vector<std::uint16_t>{0, 2, 1, 0, 3, 2}));

    // Right-handed into left-handed mirrors the mesh, which turns its corners back.
    const RenITqmGeometry geometry(mesh, fileToProgram(), 2.0f, false);
    // The file's forwards (-y) is the program's +x; up stays +z.
    const RenIBasicVertex& forwards = geometry.basicVertices()[1];
    // Corner 1 is (0, -1, 0), one unit forwards, so a scale of 2 puts it at (2, 0, 0).
    EXPECT_FLOAT_EQ(forwards.x, 2.0f);
    EXPECT_FLOAT_EQ(forwards.y, 0.0f);
    EXPECT_FLOAT_EQ(forwards.z, 0.0f);
    const RenIBasicVertex& up = geometry.basicVertices()[3];
    EXPECT_FLOAT_EQ(up.z, 2.0f);
    // The scale applies to positions and not to normals, which keep their unit length.
    EXPECT_FLOAT_EQ(up.nz, 1.0f);
    EXPECT_EQ(geometry.groupIndices(0, 16), (ctl_vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST(RenITqmGeometry, RejectsEveryReferenceOutsideItsList)
{
    // Each change breaks one reference in the quad, mostly by the first index past the end: normal
    // 1 of one, vertex 4 of four, face 2 of two, material 1 of one. Negative indices are tried as
    // well. The last entry has good references but 65536 vertices, a count that no longer fits the
    // 16-bit index type.
    const std::function<void(TqmMesh&)> faults[] = {
        [](TqmMesh& m) { m.vertices()[0].normalIndex = 1; },
        [](TqmMesh& m) { m.vertices()[0].normalIndex = -1; },
        [](TqmMesh& m) { m.faces()[1].vertexIndex[2] = 4; },
        [](TqmMesh& m) { m.faceGroups()[0].materialIndex = 1; },
        [](TqmMesh& m) { m.faceGroups()[0].faceIndices.push_back(2); },
        [](TqmMesh& m) {
            TqmTTF ttf;
            ttf.materialIndex = 3;
            // Four coordinates are what a TTF needs, so the material index is left as the only
            // fault.
            ttf.uvs.resize(4);
            m.ttfs().push_back(ttf);
        },
        [](TqmMesh& m) {
            TqmSTF stf;
            stf.materialIndex = -1;
            m.stfs().push_back(stf);
        },
        [](TqmMesh& m) { m.vertices().resize(65536, m.vertices()[0]); },
    };
    // The unchanged quad must pass, or the refusals below would say nothing about the faults.
    EXPECT_TRUE(RenITqmGeometry::referencesAreValid(quad()));
    int n = 0;
    for (const auto& fault : faults)
    {
        // The changes have no names, so a failure is labelled with its position in the list, from
        // 0.
        SCOPED_TRACE(n++);
        TqmMesh mesh = quad();
        fault(mesh);
        EXPECT_FALSE(RenITqmGeometry::referencesAreValid(mesh));
    }
}
