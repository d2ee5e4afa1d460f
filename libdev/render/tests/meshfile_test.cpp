/*
 * Exercises loading ".tqm" text meshes into RenMesh objects, model trees and fixed instances.
 * Several tests build a file from the header, material and triangle helpers, write it to disk,
 * load it by path and mesh name, and compare the result with the numbers in the text; others draw
 * demo models and compare pixels. Vertex stores, registry values and the current folder are shared
 * beyond a single mesh, so the order of loads and settings matters. Loaded meshes may share one
 * vertex store, so mesh-relative vertex numbers must be kept apart from the store-relative indices
 * in triangle groups.
 */
#include "demotextures.hpp"
#include "meshfixture.hpp"

#include "render/boundingvolume.hpp"
#include "render/importconventions.hpp"
#include "render/materialvec.hpp"
#include "render/meshimportscale.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/meshmanager.hpp"
#include "render/modelmeshset.hpp"
#include "render/multitexture.hpp"
#include "render/spintfpolygon.hpp"
#include "render/texture.hpp"
#include "render/ttfpolygon.hpp"
#include "render/texmanager.hpp"
#include "render/trigroup.hpp"
#include "render/vertexdatasubset.hpp"
#include "render/vertexstore.hpp"
#include "render/tests/reportcollector.hpp"

#include "maths/conventionsconverter.hpp"
#include "maths/coordsystem.hpp"
#include "maths/quaternion.hpp"
#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Put once at the front of a file, before its meshes. The axes given here make the loader convert
// every position: a point one unit forward, (0,-1,0), comes out as (1,0,0) in the program.
const char* const header = ".tqm 1.0\nheader { copyright (\"c\"), author (\"a\"), "
                           "axis set { forward (-y), up (+z), <right_handed> } }\n";

// One entry of a materials block. The id is what facets and polygons refer to as "#id", and the
// rest holds the colours, with a texture in front of them if there is one. Every entry is written
// single-sided, which is why the groups loaded from it are expected to be back-face culled.
std::string materialText(int id, const std::string& name, const std::string& rest)
{
    return std::to_string(id) + " \"" + name + "\", " + rest + ", <single_sided>, <coplanar_not>, <sort_depth>;\n";
}

// White, opaque, untextured and not glowing, for tests where the material's values don't matter.
const std::string plain = "ambient (1,1,1), diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1), fog (1)";

// A triangle mesh with the vertices' diffuse colours and opacities given.
std::string triangleMesh(const std::string& name, const std::string& materials,
                         const std::vector<std::string>& vertexColours = {"(1,1,1)", "(1,1,1)", "(1,1,1)"},
                         const std::vector<std::string>& opacities = {"1", "1", "1"}, const std::string& extra = "")
{
    // Each corner is off the others along a different axis, so a wrong axis conversion shows up in
    // the loaded positions: the second one becomes (1,0,0), the third stays at (0,0,1).
    const char* const positions[] = {"(0,0,0)", "(0,-1,0)", "(0,0,1)"};
    // The transform changes nothing, and the one normal, number 1, is shared by all three
    // vertices.
    std::string text = "mesh \"" + name + "\" {\n transform { translation (0,0,0), rotation (0, (0,0,1)), "
                       "scale (1,1,1) }\n materials {\n" + materials + " }\n normals { 1 (1,0,0); }\n vertices {\n";
    // Both lists need at least three entries, as they are indexed without a check. Vertices are
    // numbered from 1 in the file but from 0 once loaded, so "#1, #2, #3" refer to vertices 0, 1
    // and 2.
    for (int i = 0; i < 3; ++i)
        text += "  " + std::to_string(i + 1) + " " + positions[i] + ", #1, uv (0,0), diffuse " + vertexColours[i] +
                ", specular (0,0,0), illum (0), opacity (" + opacities[i] + ");\n";
    // The extra text goes inside the mesh's braces, after the face groups, so it can add further
    // sections such as "turn to face" polygons.
    return text + " }\n facets { 1 #1, #2, #3; }\n face groups { 1 #1, { #1; }; }\n" + extra + "}\n";
}

// Adds disk loading, the demo textures and short accessors to the mesh fixture.
class RenMeshFileTest : public RenMeshFixture
{
protected:
    void SetUp() override
    {
        // Files come from disk, not from the packed archive.
        platform::registry::setString(platform::registry::Hive::currentUser, "SOFTWARE\\Orvane\\Velmora 2\\Metafile",
                                      "use metafile", "off");
        // The registry value is written before this call, so anything the fixture's set-up opens
        // already finds it.
        RenMeshFixture::SetUp();
        rentest::searchDemoTextures();
    }

    static CtlCountedPtr<RenMesh> load(const char* path, const char* name, double scale = 1.0)
    {
        // Starts unset and stays so when the load fails, so callers test isSet() for a bad file, a
        // bad reference or an absent mesh name.
        CtlCountedPtr<RenMesh> mesh;
        RenMesh::load(mesh, SysPathName(path), name, scale);
        return mesh;
    }

    // The mesh holds a subset, a range beginning at first() within a larger store; this returns
    // the store under it. The pointer is not owned and serves mainly to tell whether two meshes
    // share a store.
    static const RenIVertexDataBase* store(const RenMesh& mesh) { return mesh.vertexData()->vertexData().get(); }

    // Each polygon comes out as its corner count followed by its indices, so one triangle gives
    // four numbers, such as 3, 0, 1, 2. The indices count from the start of the store, not of the
    // mesh.
    static std::vector<std::uint32_t> faces(const RenITriGroup& group)
    {
        // The call appends materials too, which are dropped here; the indices are copied into a
        // std::vector so that gtest can compare them with a literal one.
        ctl_vector<std::uint32_t> indices;
        ctl_vector<RenMaterial> materials;
        group.appendTo(indices, materials);
        return std::vector<std::uint32_t>(indices.begin(), indices.end());
    }
};
} // namespace

TEST_F(RenMeshFileTest, LoadsTheNamedMeshWithMaterialsAndPolygons)
{
    // The two polygons use materials 2 and 3, leaving material 1 to the triangle, so each of the
    // three materials is in use by something.
    const std::string extra =
        " turn to face { 1 centre (0,-2,0), width (2), height (3), depth (0.5), #2, "
        "{ uv (0,0); uv (1,0); uv (1,1); uv (0,1); }; }\n"
        " spin to face { 1 centre (0,0,2), axis (0,0,1), #3, { (0,0), uv (0,0); (1,0), uv (1,0); (0,1), uv (0,1); }; }\n";
    const std::string materials =
        materialText(1, "glow", "ambient (1,1,1), diffuse (1,0,0), specular (0,0.5,0), illum (0.5), opacity (0.75), fog (1)") +
        materialText(2, "grass", "texture { \"grass.bmp\", <blend_bilinear>, <u_clamp>, <v_tile> }, " + plain) +
        materialText(3, "stone", "texture { \"stone.tga\", <blend_point_sample>, <u_tile>, <v_tile> }, " + plain);
    testsupport::writeFile("model.tqm", header + triangleMesh("tri", materials, {"(1,1,1)", "(1,1,1)", "(1,1,1)"},
                                                              {"1", "1", "1"}, extra));
    // Made before the load, since the messages searched further down are those that the load
    // reports.
    ReportCollector reports;
    const CtlCountedPtr<RenMesh> mesh = load("model", "tri");
    ASSERT_TRUE(mesh.isSet());
    EXPECT_EQ(mesh->name(), "tri");
    EXPECT_EQ(mesh->nVertices(), 3u);
    ASSERT_EQ(mesh->nTriGroups(), 1u);
    // The file's corners 0, 1, 2 are drawn as 0, 2, 1; but this file is right-handed, and its
    // conversion into the program's left-handed axes mirrors it, which turns them back.
    EXPECT_EQ(faces(mesh->triGroup(0)), (std::vector<std::uint32_t>{3, 0, 1, 2}));
    EXPECT_TRUE(mesh->triGroup(0).backFaceCulled());
    ASSERT_EQ(mesh->nTTFs(), 1u);
    // The file's centre (0,-2,0) lies two units forward, which is +x in the program.
    EXPECT_EQ(mesh->ttf(0).position(), MexPoint3d(2, 0, 0));
    ASSERT_EQ(mesh->nSTFs(), 1u);
    EXPECT_EQ(mesh->stf(0).points().size(), 3u);

    std::unique_ptr<RenMaterialVec> pMaterials;
    mesh->materials(pMaterials);
    // Fatal on a mismatch, because entries 0 to 2 are indexed below.
    ASSERT_EQ(pMaterials->size(), 3u);
    // Half illumination of red: glows half red, diffuse black with the opacity as alpha.
    const RenMaterial& glow = (*pMaterials)[0];
    EXPECT_TRUE(glow.emissive().isNearlyEqual(RenColour(0.5f, 0, 0)));
    EXPECT_TRUE(glow.diffuse().isNearlyEqual(RenColour(0, 0, 0, 0.75f)));
    EXPECT_TRUE(glow.specular().isNearlyEqual(RenColour(0, 0.5f, 0)));
    const RenMaterial& grass = (*pMaterials)[1];
    EXPECT_NE(grass.texture().fileName().find("grass.bmp"), string::npos);
    EXPECT_TRUE(grass.texture().isBilinear());
    // The file clamps u and tiles v, which clamp() reports as 1.
    EXPECT_EQ(grass.textureEffect()->clamp(), 1);
    // The stone texture has its multi-texture file beside it.
    const RenMaterial& stone = (*pMaterials)[2];
    EXPECT_NE(stone.textureEffect()->stageCount(), 1u);
    const std::string found = "Found multi-texturing definition file ";
    // The first and the last occurrence being at the same place means the message appears no more
    // than once. That would also hold if it were missing altogether, so the next check is needed
    // to show that the file was reported.
    EXPECT_EQ(reports.texts.find(found), reports.texts.rfind(found)) << reports.texts;
    EXPECT_NE(reports.texts.find("stone.mtd\n"), std::string::npos) << reports.texts;

    // At scale 2 (a second entry of the mesh manager's kind) vertices and rectangles double, and
    // the import scale is given back afterwards.
    const CtlCountedPtr<RenMesh> doubled = load("model", "tri", 2.0);
    ASSERT_TRUE(doubled.isSet());
    // The corner (0,-1,0) converts to (1,0,0) and is then doubled; likewise the rectangle's centre
    // goes from 2 to 4 and its width from 2 to 4.
    EXPECT_EQ(doubled->vertex(1).position(), MexPoint3d(2, 0, 0));
    EXPECT_EQ(doubled->ttf(0).position(), MexPoint3d(4, 0, 0));
    ASSERT_TRUE(doubled->ttf(0).asRectangle());
    EXPECT_FLOAT_EQ(doubled->ttf(0).asRectangle()->width(), 4.0f);
    EXPECT_FALSE(RenMeshImportScale::instance().isSet());

    // The extension: "tqm" in any case reads the file; any other reads the path without it.
    EXPECT_TRUE(load("model.TQM", "tri").isSet());
    EXPECT_FALSE(load("model.x", "tri").isSet());
    EXPECT_FALSE(load("model", "absent").isSet());
}

TEST_F(RenMeshFileTest, VertexKindsFollowTheVertexColours)
{
    // An opacity of 0.5 lets the alpha checks below tell the material's share from that of the
    // vertices.
    const std::string materials = materialText(1, "m", "ambient (1,1,1), diffuse (1,1,1), specular (0,0,0), "
                                                       "illum (0), opacity (0.5), fog (1)");
    // The last two meshes each differ from white in a single vertex, one by 0.001 of blue and one
    // by 0.01 of opacity. Either is enough to need the coloured kind of vertex.
    testsupport::writeFile("kinds.tqm", header + triangleMesh("white", materials) + triangleMesh("white2", materials) +
                                            triangleMesh("offwhite", materials, {"(1,1,1)", "(1,1,0.999)", "(1,1,1)"}) +
                                            triangleMesh("seethrough", materials, {"(1,1,1)", "(1,1,1)", "(1,1,1)"},
                                                         {"1", "0.99", "1"}));
    const CtlCountedPtr<RenMesh> white = load("kinds", "white");
    const CtlCountedPtr<RenMesh> white2 = load("kinds", "white2");
    const CtlCountedPtr<RenMesh> offwhite = load("kinds", "offwhite");
    const CtlCountedPtr<RenMesh> seethrough = load("kinds", "seethrough");
    ASSERT_TRUE(white.isSet() && white2.isSet() && offwhite.isSet() && seethrough.isSet());

    // The meshes of one file share the store of their kind.
    EXPECT_EQ(store(*white), store(*white2));
    // The first white mesh takes entries 0 to 2, so the second begins at 3.
    EXPECT_EQ(white2->vertexData()->first(), 3u);
    // The shared accessor gives the store now in use for new meshes, so this comparison has to
    // come before the other file is loaded and starts new ones.
    EXPECT_EQ(store(*white), renVertexStores().basic().data().get());
    EXPECT_EQ(store(*offwhite), renVertexStores().coloured().data().get());
    EXPECT_EQ(store(*offwhite), store(*seethrough));

    std::unique_ptr<RenMaterialVec> pMaterials;
    white->materials(pMaterials);
    EXPECT_FLOAT_EQ((*pMaterials)[0].diffuse().alpha(), 0.5f);
    offwhite->materials(pMaterials);
    EXPECT_FLOAT_EQ((*pMaterials)[0].diffuse().alpha(), 0.5f);
    seethrough->materials(pMaterials);
    // 0.5 * 0.99 = 0.495: the one lower vertex opacity counts in full and is not averaged over the
    // three corners.
    EXPECT_FLOAT_EQ((*pMaterials)[0].diffuse().alpha(), 0.5f * 0.99f);

    // Another file starts new stores; with per-vertex colour prevented, colours are ignored.
    testsupport::writeFile("other.tqm", header + triangleMesh("offwhite", materials, {"(1,0,0)", "(1,1,1)", "(1,1,1)"}));
    // Has to be set before the load below, as the vertex kind is chosen while the mesh is being
    // read.
    platform::registry::setDword(platform::registry::Hive::currentUser, "Software\\Skarnel Ltd.\\Environment\\Render",
                                 "Prevent Per-Vertex Colour", 1);
    const CtlCountedPtr<RenMesh> other = load("other", "offwhite");
    ASSERT_TRUE(other.isSet());
    // Both are basic stores, yet not the same one; the first mesh still holds the earlier file's
    // store.
    EXPECT_NE(store(*other), store(*white));
    EXPECT_EQ(store(*other), renVertexStores().basic().data().get());
}

TEST_F(RenMeshFileTest, ChecksReferencesAndOpensANewStoreWhenOneIsFull)
{
    const std::string materials = materialText(1, "m", plain);
    std::string bad = triangleMesh("bad", materials);
    // Changes the first vertex's reference from normal 1 to normal 2, which the mesh doesn't have.
    // Only the two characters "#1" are replaced.
    bad.replace(bad.find("#1, uv"), 2, "#2");
    testsupport::writeFile("bad.tqm", header + triangleMesh("good", materials) + bad);
    // A dangling reference fails the mesh that contains it, while its neighbour in the same file
    // still loads.
    EXPECT_TRUE(load("bad", "good").isSet());
    EXPECT_FALSE(load("bad", "bad").isSet());

    // Two meshes of 40,000 vertices each: the second goes whole into a store of its own.
    std::string big = header;
    for (const char* name : {"first", "second"})
    {
        big += std::string("mesh \"") + name + "\" {\n transform { translation (0,0,0), rotation (0, (0,0,1)), "
               "scale (1,1,1) }\n materials {\n" + materials + " }\n normals { 1 (1,0,0); }\n vertices {\n";
        // Vertex n lies at (n,0,0), so a vertex's position tells its number. Together the meshes
        // would need 80,000 entries, more than the 65,536 that a 16-bit index can reach.
        for (int i = 1; i <= 40000; ++i)
            big += std::to_string(i) + " (" + std::to_string(i) +
                   ",0,0), #1, uv (0,0), diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1);\n";
        big += " }\n facets { 1 #1, #2, #40000; }\n face groups { 1 #1, { #1; }; }\n}\n";
    }
    testsupport::writeFile("big.tqm", big);
    const CtlCountedPtr<RenMesh> first = load("big", "first");
    const CtlCountedPtr<RenMesh> second = load("big", "second");
    ASSERT_TRUE(first.isSet() && second.isSet());
    EXPECT_EQ(first->nVertices(), 40000u);
    EXPECT_EQ(second->nVertices(), 40000u);
    EXPECT_NE(store(*first), store(*second));
    // In a store of its own the mesh begins at 0 rather than 40,000, and the facet's "#1, #2,
    // #40000" become 0, 1 and 39999.
    EXPECT_EQ(second->vertexData()->first(), 0u);
    EXPECT_EQ(faces(second->triGroup(0)), (std::vector<std::uint32_t>{3, 0, 1, 39999}));
    MexPoint3d last(40000, 0, 0);
    // The expected point goes through the converter from the file's axes, forward -y and up +z, to
    // the program's, so no converted value is written out by hand.
    MexConventionsConverter(MexAxisConventions(-2, 3, 0), MexCoordSystem::instance().conventions()).convertPoint(last);
    EXPECT_EQ(second->vertex(39999).position(), last);
}

TEST_F(RenMeshFileTest, CornersTurnBackOnlyWhenTheConversionMirrors)
{
    // A left-handed file is not mirrored into the program's axes: corners 0, 2, 1.
    std::string leftHanded = header;
    // 14 is the length of "<right_handed>". The forward and up axes stay the same, so handedness
    // is the one difference from the usual header.
    leftHanded.replace(leftHanded.find("<right_handed>"), 14, "<left_handed>");
    testsupport::writeFile("left.tqm", leftHanded + triangleMesh("tri", materialText(1, "m", plain)));
    const CtlCountedPtr<RenMesh> mesh = load("left", "tri");
    ASSERT_TRUE(mesh.isSet());
    EXPECT_EQ(faces(mesh->triGroup(0)), (std::vector<std::uint32_t>{3, 0, 2, 1}));
}

TEST_F(RenMeshFileTest, ARightHandedModelKeepsItsOutwardFaces)
{
    // The shrine is written right-handed: mirrored into the program's axes, its single-sided faces
    // must still face out, so its golden front shows, not the inside of its stone back.
    device().setBackgroundColour(RenColour(0, 0, 1));
    // With no lights, an unlit surface shows its colour multiplied by this, so the expected pixel
    // is scaled by it rather than fixed.
    const RenColour& ambient = state_.ambient_;
    const std::unique_ptr<RenFixedMeshInstance> shrine(
        RenFixedMeshInstance::load(SysPathName((testsupport::demoDir() / "models" / "shrine").string()), "shrine", 1.0));
    ASSERT_NE(shrine, nullptr);
    // Turned to face the camera (the models look along the program's +x).
    const MexTransform3d place(MexQuaternion(MexVec3(0, 0, 1), MexRadians(3.14159265f)), MexPoint3d(3, 0, 0));
    const std::vector<std::uint32_t> pixels = frame([&] { shrine->render(place); });
    int x = 0, y = 0;
    // A point 0.3 ahead of the model's origin: after the half turn its +x points back along -x,
    // giving 3 - 0.3 = 2.7.
    pixelOf(MexPoint3d(2.7f, 0, 0), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(ambient.r() * 0.9f, ambient.g() * 0.7f, ambient.b() * 0.2f)))
        << std::hex << at(pixels, x, y);
    pixelOf(MexPoint3d(2.7f, 0.5f, 0), x, y);
    EXPECT_TRUE(renPixelNear(at(pixels, x, y), RenColour(0, 0, 1))) << "beside it, the background";
    // The manager's meshes go with this test's device.
    RenMeshManager::clear();
}

TEST_F(RenMeshFileTest, ModelTreeInTheFileAxesOrTheCallers)
{
    const std::string materials = materialText(1, "m", plain);
    std::string text = header;
    // Name, parent and translation of each mesh. An empty parent leaves out the " : " part and
    // puts the mesh directly under the root, so the tree is root, a, b, c.
    const char* const meshes[][3] = {{"a", "", "(0,-1,0)"}, {"b", "a", "(0,0,1)"}, {"c", "b", "(1,0,0)"}};
    // The meshes have no vertices or facets, since only their places in the tree are compared. The
    // scale of 5 must not leak into the positions.
    for (const auto& m : meshes)
        text += std::string("mesh \"") + m[0] + "\"" + (*m[1] ? std::string(" : \"") + m[1] + "\"" : "") +
                " { transform { translation " + m[2] + ", rotation (0, (0,0,1)), scale (5,5,5) } materials { " +
                materials + " } }\n";
    testsupport::writeFile("abc.tqm", text);

    RenModelMeshSet set;
    // The ".lod" extension names no file that was written; the set is filled from "abc.tqm" all
    // the same.
    RenMesh::loadFromFile(SysPathName("abc.lod"), set);
    ASSERT_EQ(set.root().children().size(), 1u);
    const RenModelMeshEntry& a = *set.root().children()[0];
    ASSERT_EQ(a.children().size(), 1u);
    const RenModelMeshEntry& b = *a.children()[0];
    ASSERT_EQ(b.children().size(), 1u);
    const RenModelMeshEntry& c = *b.children()[0];
    EXPECT_EQ(a.meshName(), "a");
    EXPECT_EQ(a.expectedChildren(), 1u);
    EXPECT_EQ(b.expectedChildren(), 1u);
    EXPECT_EQ(c.meshName(), "c");
    // The file's forwards (-y) is the program's +x; its right (+x) the program's +y... as the
    // program is left-handed with forwards +x and up +z.
    EXPECT_EQ(a.transform().position(), MexPoint3d(1, 0, 0));
    // Relative to the parent: combined with a's position it would be (1,0,1).
    EXPECT_EQ(b.transform().position(), MexPoint3d(0, 0, 1));
    MexPoint3d right(1, 0, 0);
    MexConventionsConverter(MexAxisConventions(-2, 3, 0), MexCoordSystem::instance().conventions()).convertPoint(right);
    EXPECT_EQ(c.transform().position(), right);

    // The caller owns the returned instance. The root stands for no mesh, so the same call on it
    // gives null.
    std::unique_ptr<RenFixedMeshInstance> pInstance(b.loadMeshInstance());
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->mesh().name(), "b");
    EXPECT_EQ(set.root().loadMeshInstance(), nullptr);

    // The caller's conventions win: written in the program's own, nothing moves.
    RenModelMeshSet asWritten;
    {
        // The conventions hold only while this object lives, hence the inner block; the set is
        // declared outside it because it is read afterwards.
        RenImportConventionsScope scope;
        scope.set(MexCoordSystem::instance().conventions());
        RenMesh::loadFromFile(SysPathName("abc"), asWritten);
    }
    EXPECT_EQ(asWritten.root().children()[0]->transform().position(), MexPoint3d(0, -1, 0));

    RenModelMeshSet none;
    RenMesh::loadFromFile(SysPathName("absent"), none);
    // A file that can't be found leaves the set empty.
    EXPECT_TRUE(none.root().children().empty());
}

TEST_F(RenMeshFileTest, TheDemoModelsDrawAsExpected)
{
    // Without lights the models show the viewport's ambient light times their colours against a
    // blue background; the goblin's eyes glow in theirs.
    device().setBackgroundColour(RenColour(0, 0, 1));
    const RenColour& ambient = state_.ambient_;
    const auto lit = [&ambient](float r, float g, float b) {
        return RenColour(ambient.r() * r, ambient.g() * g, ambient.b() * b);
    };
    RenModelMeshSet goblin;
    const std::string path = (testsupport::demoDir() / "models" / "goblin").string();
    // Read and loaded in the game root, where the tunic's texture lies at the path the mesh file
    // names.
    const std::filesystem::path folder = std::filesystem::current_path();
    // The current folder belongs to the whole process. It stays changed until the instances are
    // loaded as well, because the relative texture path is needed then, and is put back straight
    // after.
    std::filesystem::current_path(testsupport::demoDir());
    RenMesh::loadFromFile(SysPathName(path), goblin);
    ASSERT_EQ(goblin.root().children().size(), 1u);

    // Turned to face the camera (the models look along the program's +x), 2.5 ahead, feet below.
    const MexTransform3d place(MexQuaternion(MexVec3(0, 0, 1), MexRadians(3.14159265f)), MexPoint3d(2.5f, 0, -0.9f));
    // Three parallel lists: index i is the same model part in each.
    std::vector<std::unique_ptr<RenFixedMeshInstance>> instances;
    std::vector<MexTransform3d> transforms;
    std::vector<std::string> names;
    // A std::function, so that the lambda can call itself by name. It visits a parent before its
    // children and hands down the parent's global transform. The return type has to be void for
    // ASSERT_NE, which leaves just the current call when it fails.
    const std::function<void(const RenModelMeshEntry&, const MexTransform3d&)> collect =
        [&](const RenModelMeshEntry& entry, const MexTransform3d& parent) {
            MexTransform3d global;
            // Entry transforms are relative to the parent, so each is combined with the parent's
            // global one to place the part in the world.
            parent.transform(entry.transform(), global);
            instances.emplace_back(entry.loadMeshInstance());
            ASSERT_NE(instances.back(), nullptr) << entry.meshName();
            transforms.push_back(global);
            names.push_back(entry.meshName().c_str());
            for (const RenModelMeshEntry* pChild : entry.children())
                collect(*pChild, global);
        };
    collect(*goblin.root().children()[0], place);
    std::filesystem::current_path(folder);
    ASSERT_EQ(instances.size(), 7u);

    const std::vector<std::uint32_t> pixels = frame([&] {
        for (std::size_t i = 0; i < instances.size(); ++i)
            instances[i]->render(transforms[i]);
    });
    const auto pixelAt = [&](const MexPoint3d& point) {
        int x = 0, y = 0;
        pixelOf(point, x, y);
        return at(pixels, x, y);
    };
    // Each part is sampled where its own origin falls on the screen. The head's pixel is not
    // compared.
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const MexPoint3d centre = transforms[i].position();
        if (names[i] == "eyes")
        {
            // Compared without the ambient factor, because the eyes glow with their own colour.
            EXPECT_TRUE(renPixelNear(pixelAt(centre), RenColour(1, 0.9f, 0.2f)));
        }
        else if (names[i] == "torso")
        {
            // The tunic in race 1's red texture.
            const std::uint32_t tunic = pixelAt(centre);
            // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            const int r = int((tunic >> 16) & 0xff), g = int((tunic >> 8) & 0xff), b = int(tunic & 0xff);
            // A texture has no single colour to compare with, so red need only clearly outweigh
            // the others: with green and blue at 40 it must exceed 85. The 5 keeps a nearly black
            // pixel from passing.
            EXPECT_TRUE(r > 2 * g + 5 && r > 2 * b + 5) << std::hex << "0x" << tunic;
        }
        else if (names[i] != "head")
        {
            EXPECT_TRUE(renPixelNear(pixelAt(centre), lit(0.3f, 0.6f, 0.2f)));
        }
    }
    EXPECT_TRUE(renPixelNear(pixelAt(MexPoint3d(2.5f, 1.2f, 0)), RenColour(0, 0, 1)));

    // The cube and the ground tile, each one mesh.
    const std::unique_ptr<RenFixedMeshInstance> cube(
        RenFixedMeshInstance::load(SysPathName((testsupport::demoDir() / "models" / "cube").string()), "cube", 1.0));
    ASSERT_NE(cube, nullptr);
    const std::unique_ptr<RenFixedMeshInstance> ground(
        RenFixedMeshInstance::load(SysPathName((testsupport::demoDir() / "models" / "ground").string()), "ground", 1.0));
    ASSERT_NE(ground, nullptr);
    const MexTransform3d cubePlace(MexPoint3d(3, 0, 0));
    const MexTransform3d groundPlace(MexPoint3d(6, 0, -1));
    const std::vector<std::uint32_t> second = frame([&] {
        cube->render(cubePlace);
        ground->render(groundPlace);
    });
    // Both single-sided: drawn only when their faces turn towards the camera.
    const RenColour background(0, 0, 1);
    int x = 0, y = 0;
    // Half a unit nearer the camera than the cube's centre. Here it matters only that something
    // was drawn, so the pixel is tested for not being background.
    pixelOf(MexPoint3d(2.5f, 0, 0), x, y);
    EXPECT_FALSE(renPixelNear(at(second, x, y), background)) << "cube";
    // Taken 1.5 to the side, off the line through the cube's centre. The point as far above eye
    // level as this one is below must stay background.
    pixelOf(MexPoint3d(6, 1.5f, -1), x, y);
    EXPECT_FALSE(renPixelNear(at(second, x, y), background)) << "ground";
    pixelOf(MexPoint3d(6, 1.5f, 1), x, y);
    EXPECT_TRUE(renPixelNear(at(second, x, y), background));
}


TEST_F(RenMeshFileTest, ACopyOfAMeshOfASharedStoreHasVerticesOfItsOwnNumberedAlike)
{
    const std::string extra =
        " turn to face { 1 centre (0,-2,0), width (2), height (3), depth (0.5), #1, "
        "{ uv (0,0); uv (1,0); uv (1,1); uv (0,1); }; }\n"
        " spin to face { 1 centre (0,0,2), axis (0,0,1), #1, { (0,0), uv (0,0); (1,0), uv (1,0); (0,1), uv (0,1); }; }\n";
    const std::string materials = materialText(1, "m", plain);
    // The mesh to copy comes second on purpose: its vertices then start at entry 3, so a copy that
    // mistook store numbers for mesh numbers would show.
    testsupport::writeFile("pair.tqm", header + triangleMesh("before", materials) +
                                           triangleMesh("shared", materials, {"(1,1,1)", "(1,1,1)", "(1,1,1)"},
                                                        {"1", "1", "1"}, extra));
    const CtlCountedPtr<RenMesh> before = load("pair", "before");
    const CtlCountedPtr<RenMesh> source = load("pair", "shared");
    ASSERT_TRUE(before.isSet() && source.isSet());
    ASSERT_EQ(source->vertexData()->first(), 3u) << "the second mesh of the file's store";

    CtlCountedPtr<RenMesh> copy;
    RenMesh::createCopy(copy, *source);
    ASSERT_TRUE(copy.isSet());
    EXPECT_EQ(copy->name(), "shared");
    ASSERT_EQ(copy->nVertices(), 3u);
    EXPECT_NE(store(*copy), store(*source));
    EXPECT_EQ(copy->vertexData()->first(), 0u);
    EXPECT_EQ(store(*copy)->nVertices(), 3u) << "only its own vertices";
    // vertex(i) counts within the mesh, so vertex 1 of the source is entry 4 of its store but
    // entry 1 of the copy's.
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy->vertex(i).position(), source->vertex(i).position()) << i;
        EXPECT_EQ(copy->vertex(i).uv(), source->vertex(i).uv()) << i;
        EXPECT_EQ(copy->vertex(i).normal(), source->vertex(i).normal()) << i;
    }
    ASSERT_EQ(copy->nTriGroups(), 1u);
    std::vector<std::uint32_t> rebased = faces(source->triGroup(0));
    // Starts at 1 because entry 0 is the corner count, not an index. The rest move down by the
    // source's first entry, so store indices 3, 4, 5 become 0, 1, 2.
    for (std::size_t i = 1; i < rebased.size(); ++i)
        rebased[i] -= 3;
    EXPECT_EQ(faces(copy->triGroup(0)), rebased);
    EXPECT_TRUE(copy->triGroup(0).material() == source->triGroup(0).material());
    EXPECT_EQ(copy->triGroup(0).backFaceCulled(), source->triGroup(0).backFaceCulled());
    ASSERT_EQ(copy->nTTFs(), 1u);
    // The polygon is a separate object with equal contents, not one shared by both meshes.
    EXPECT_NE(&copy->ttf(0), &source->ttf(0));
    EXPECT_EQ(copy->ttf(0).position(), source->ttf(0).position());
    EXPECT_EQ(copy->nSTFs(), 1u);
    EXPECT_EQ(copy->boundingVolume().box().maxCorner(), source->boundingVolume().box().maxCorner());

    // Edits of either leave the other, and the mesh before them in the store, as they were.
    const MexPoint3d sourceCorner = source->vertex(1).position();
    copy->vertex(1).setPosition(MexPoint3d(0, 5, 7));
    EXPECT_EQ(source->vertex(1).position(), sourceCorner);
    // Moving a vertex must also bring the copy's bounding box up to date: its top is now the 7
    // just set, while the source's box stays below that.
    EXPECT_EQ(copy->boundingVolume().box().maxCorner().z(), 7.0f);
    EXPECT_LT(source->boundingVolume().box().maxCorner().z(), 7.0f);
    // This is entry 5 of the shared store. Writing to entry 2 instead would move the earlier
    // mesh's last corner, which the final check would catch.
    source->vertex(2).setPosition(MexPoint3d(9, 9, 9));
    EXPECT_NE(copy->vertex(2).position(), MexPoint3d(9, 9, 9));
    EXPECT_NE(before->vertex(2).position(), MexPoint3d(9, 9, 9));
}
