// Skinned meshes: faces partitioned into vertex sets by the device's blend matrices, palettes,
// bone volumes and a mesh drawn through its bone matrices.

#include "geometryfixture.hpp"

#include "render/impl/devicei.hpp"
#include "render/importconventions.hpp"
#include "platform/gfx/device.hpp"
#include "render/materialvec.hpp"
#include "render/persistentclasses.hpp"
#include "render/skinnedmesh.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "render/trigroup.hpp"
#include "render/vertexdata.hpp"

#include "maths/coordsystem.hpp"
#include "maths/transform3d.hpp"
#include "platform/gfx/faults.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
RenSkinnedVertexRecord vertex(float x, float y, std::initializer_list<std::pair<int, float>> influences)
{
    RenSkinnedVertexRecord r;
    r.position = MexPoint3d(x, y, 0.5f);
    r.normal = MexVec3(0, 0, -1);
    // Influences are stored in the order given, so a test decides whether they arrive sorted. The
    // record has to start with a count of zero for the index to work, and the callers here pass at
    // most four pairs.
    for (const auto& [bone, weight] : influences)
        r.influences[r.nInfluences++] = {std::uint8_t(bone), weight};
    return r;
}

RenSkinnedFace face(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint8_t material = 0)
{
    RenSkinnedFace f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    f.material = material;
    return f;
}

// A chain of bones: bone 0 has 0xFFFFFFFF for no parent and each later bone hangs from the one
// before, so parents(3) is {0xFFFFFFFF, 0, 1}. The root is pushed whatever n is, so n must be at
// least 1.
ctl_vector<std::uint32_t> parents(std::size_t n)
{
    ctl_vector<std::uint32_t> result;
    result.push_back(0xFFFFFFFF);
    for (std::size_t i = 1; i < n; ++i)
        result.push_back(std::uint32_t(i - 1));
    return result;
}

// Builds in the program's own axes, so that positions stay as given.
void build(RenSkinnedMesh& mesh, std::size_t nBones)
{
    RenImportConventionsScope scope;
    scope.set(MexCoordSystem::instance().conventions());
    mesh.build(parents(nBones));
}

// A quad in clip coordinates (x -0.5 to 0, y -0.5 to 0.5) whose corners have the influences,
// under a skeleton of two bones in their bind pose (both at the origin).
void quadOnBones(RenSkinnedMeshInstance& instance, const RenMaterial& material,
                 std::initializer_list<std::pair<int, float>> influences)
{
    // The order is the one used throughout these tests: material, vertices, createFaceLists,
    // faces, then build. The root bone and the bind pose are set on the instance once its mesh is
    // built.
    RenSkinnedMesh& mesh = instance.meshToBuild();
    instance.materials().push_back(material);
    const float quad[4][2] = {{-0.5f, -0.5f}, {0.0f, -0.5f}, {-0.5f, 0.5f}, {0.0f, 0.5f}};
    for (const auto& corner : quad)
        mesh.addVertex(vertex(corner[0], corner[1], influences));
    mesh.createFaceLists();
    // The two triangles share the edge from 1 to 2. The second is given as 1, 3, 2 and not 1, 2, 3
    // so that both wind the same way and face culling treats them alike.
    mesh.addFace(face(0, 1, 2));
    mesh.addFace(face(1, 3, 2));
    build(mesh, 2);
    instance.setRootBone(0);
    // The transforms stay the property of this function, which deletes them as soon as setBindPose
    // returns. The instance must therefore not hold on to the pointers.
    RenSkinnedMeshInstance::Transforms bind;
    bind.push_back(new MexTransform3d);
    bind.push_back(new MexTransform3d);
    instance.setBindPose(bind);
    for (MexTransform3d* p : bind)
        delete p;
}

class RenSkinnedMeshTest : public RenGeometryTest
{
protected:
    // A device whose hardware blends with up to h matrices.
    void deviceWithBlendMatrices(std::uint32_t h)
    {
        // The old device goes first, and the override is installed before the new one is created,
        // so that the new device starts out with these limits. The lambda copies h because nothing
        // here takes the override out again, and it can outlive this call.
        pDevice_.reset();
        gfx::Faults::instance().setCapsOverride([h](gfx::Caps& caps) {
            caps.maxVertexBlendMatrices = h;
            caps.maxVertexBlendMatrixIndex = 0;
        });
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
    }
    // Positions are clip coordinates: identity view and projection.
    void startClipSpaceFrame()
    {
        // The matrices are set after the viewport has started, so that they replace whatever the
        // camera put there. They go straight to the underlying device, and have to be set again
        // for each frame.
        startFrameAndViewport();
        const gfx::Matrix identity = gfx::Matrix::identity();
        idevice().d3dDevice()->setTransform(gfx::TransformState::view, &identity);
        idevice().d3dDevice()->setTransform(gfx::TransformState::projection, &identity);
    }
};
} // namespace

TEST_F(RenSkinnedMeshTest, FacesGoToHardwareSetsAsFarAsTheDeviceBlends)
{
    struct Expected
    {
        std::uint32_t matrices;
        bool software;
        std::vector<std::uint8_t> palette;
    };
    struct Case
    {
        std::uint32_t hardwareMatrices;
        std::vector<Expected> sets;
    };
    // With two hardware matrices the sets of one and two bones stay in hardware and only the set
    // of four falls back to software. With none, even the set of a single bone is processed in
    // software; the palettes are the same either way.
    const Case cases[] = {
        {2, {{1, false, {0}}, {2, false, {1, 2}}, {4, true, {0, 1, 2, 3}}}},
        {0, {{1, true, {0}}, {2, true, {1, 2}}, {4, true, {0, 1, 2, 3}}}},
    };
    for (const Case& c : cases)
    {
        deviceWithBlendMatrices(c.hardwareMatrices);
        RenSkinnedMesh mesh;
        mesh.materials().push_back(RenMaterial());
        mesh.reserveVertices(9);
        for (int i = 0; i < 3; ++i)
            mesh.addVertex(vertex(float(i), 0, {{0, 1.0f}}));
        // Given in descending bone order: sorted before the palette is taken.
        for (int i = 0; i < 3; ++i)
            mesh.addVertex(vertex(float(i), 1, {{2, 0.3f}, {1, 0.7f}}));
        for (int i = 0; i < 3; ++i)
            mesh.addVertex(vertex(float(i), 2, {{3, 0.25f}, {2, 0.25f}, {1, 0.25f}, {0, 0.25f}}));
        mesh.createFaceLists();
        // The faces are added from four bones down to one, yet the expected sets run from one to
        // four. The order of the sets follows the number of matrices, not the order in which faces
        // arrive.
        mesh.addFace(face(6, 7, 8));
        mesh.addFace(face(3, 4, 5));
        mesh.addFace(face(0, 1, 2));
        // Bone 4 has no vertex, so it must turn up in no palette.
        build(mesh, 5);
        ASSERT_TRUE(mesh.isBuilt());

        ASSERT_EQ(mesh.vertexSetLists().size(), 1u);
        const RenSkinnedMesh::VertexSets& sets = *mesh.vertexSetLists()[0];
        ASSERT_EQ(sets.size(), c.sets.size()) << c.hardwareMatrices;
        for (std::size_t i = 0; i < sets.size(); ++i)
        {
            const RenSkinnedVertexSet& set = *sets[i];
            const Expected& e = c.sets[i];
            EXPECT_EQ(set.nMatrices_, e.matrices) << c.hardwareMatrices << " set " << i;
            EXPECT_EQ(set.softwareProcessing_, e.software) << c.hardwareMatrices << " set " << i;
            ASSERT_NE(set.pVertices_, nullptr);
            // A software set has one more flag bit than a hardware set: 10 is 2 plus 8.
            EXPECT_EQ(set.pVertices_->usageFlags(), e.software ? 10u : 2u);
            EXPECT_EQ(set.pVertices_->nVertices(), 3u);
            // The blend state is one less than the number of matrices, so 1, 2 and 4 give 0, 1 and
            // 3. That is how many weights need storing, since the last one is what remains of 1.
            EXPECT_EQ(set.blendState_, std::int32_t(e.matrices == 1 ? 0 : e.matrices == 2 ? 1 : 3));
            ASSERT_EQ(set.blendGroups_.size(), 1u);
            const RenSkinnedBlendGroup& group = *set.blendGroups_[0];
            ASSERT_EQ(group.paletteLength, e.palette.size());
            // This form of std::equal checks only the length of the first range, so the ASSERT on
            // paletteLength has to come before it.
            EXPECT_TRUE(std::equal(e.palette.begin(), e.palette.end(), group.palette)) << "set " << i;
            EXPECT_EQ(group.pTriList->nTriangles(), 1u);
            EXPECT_FALSE(group.pTriList->lightingFlag());
        }
        // The two-matrix vertices carry the weight of their lower bone.
        RenIBlend2VertexData::ReadLock read(static_cast<const RenIBlend2VertexData&>(*sets[1]->pVertices_));
        // The static_cast in the line above is not checked at run time. It relies on the
        // two-matrix set being at index 1, which holds in both cases.
        ASSERT_TRUE(read.isLocked());
        // The influences were given as bone 2 with 0.3, then bone 1 with 0.7. Sorting puts bone 1
        // first, so 0.7 is the weight stored; 0.3 here would mean that the weights were not moved
        // along with their bones.
        EXPECT_FLOAT_EQ(read[0].weight, 0.7f);
    }
}

TEST_F(RenSkinnedMeshTest, BoneVolumesHoldTheHalfExtentsOfTheirVertices)
{
    RenSkinnedMesh mesh;
    mesh.materials().push_back(RenMaterial());
    mesh.addVertex(vertex(1, 2, {{0, 1.0f}}));
    mesh.addVertex(vertex(3, 6, {{0, 0.5f}, {1, 0.5f}}));
    mesh.addVertex(vertex(9, 9, {{0, 0.4f}, {1, 0.6f}})); // 0.4 is not enough for bone 0
    mesh.createFaceLists();
    mesh.addFace(face(0, 1, 2));
    build(mesh, 3);
    MexPoint3d low, high;
    // Bone 0 takes the first two vertices: x runs from 1 to 3 and y from 2 to 6, so the half
    // extents are 1 and 2. The box is centred on the origin, not on the vertices, and z is flat
    // because all vertices share one depth.
    mesh.boneVolume(0, low, high);
    EXPECT_EQ(low, MexPoint3d(-1, -2, 0));
    EXPECT_EQ(high, MexPoint3d(1, 2, 0));
    mesh.boneVolume(1, low, high); // the second and third vertices
    EXPECT_EQ(low, MexPoint3d(-3, -1.5f, 0));
    EXPECT_EQ(high, MexPoint3d(3, 1.5f, 0));
    // A bone that exists but moves nothing gets a tiny box instead of an empty one, while an index
    // past the three bones, as in the next call, gets a high corner of zero.
    mesh.boneVolume(2, low, high); // no vertex
    EXPECT_EQ(low, MexPoint3d(0, 0, 0));
    EXPECT_EQ(high, MexPoint3d(0.01f, 0.01f, 0.01f));
    mesh.boneVolume(3, low, high);
    EXPECT_EQ(high, MexPoint3d(0, 0, 0));
    EXPECT_EQ(mesh.nVertices(), 3u);
    // One vertex of one bone, two of two: the face fits no palette and the build still ends.
    ASSERT_EQ(mesh.vertexSetLists()[0]->size(), 1u);
    EXPECT_TRUE((*mesh.vertexSetLists()[0])[0]->blendGroups_.empty());
}

TEST_F(RenSkinnedMeshTest, InstanceDrawsItsFacesWhereTheirBonesAre)
{
    RenSkinnedMeshInstance instance;
    // The quad hangs wholly on bone 1, so the bone's full movement shows in the picture while root
    // bone 0 stays where it is.
    quadOnBones(instance, RenMaterial(), {{1, 1.0f}});
    RenSkinnedMeshInstance::Transforms pose;
    pose.push_back(new MexTransform3d);
    pose.push_back(new MexTransform3d);
    EXPECT_TRUE(instance.hasBones());
    *pose[1] = MexTransform3d(MexPoint3d(0.5f, 0, 0));
    EXPECT_EQ(instance.setBoneTransforms(pose), 2u);

    startClipSpaceFrame();
    instance.render(MexTransform3d());
    endViewportAndFrame();
    // Moved half the clip space right: pixels 32 to 47 across, 12 to 35 down.
    const std::uint32_t background = pixelAt(5, 5);
    // A clip unit is 32 pixels across, so the quad moves 16 pixels, from columns 16 to 31 to
    // columns 32 to 47. Column 40 is covered only after the move and column 20 only before it.
    EXPECT_TRUE(pixelNear(pixelAt(40, 24), 255, 255, 255));
    EXPECT_EQ(pixelAt(20, 24), background);

    // A copy starts in the bind pose: the quad where the file put it.
    std::unique_ptr<RenMeshInstance> copy(instance.clone());
    startClipSpaceFrame();
    copy->render(MexTransform3d());
    endViewportAndFrame();
    EXPECT_TRUE(pixelNear(pixelAt(20, 24), 255, 255, 255));
    EXPECT_EQ(pixelAt(40, 24), background);
    for (MexTransform3d* p : pose)
        delete p;
}

TEST_F(RenSkinnedMeshTest, WrittenInstanceReadsBackAndDrawsTheSame)
{
    // The instance is read back through a pointer to its base class, so its own class has to be
    // known to the streams before that.
    renRegisterPersistentClasses();
    RenSkinnedMeshInstance written;
    quadOnBones(written, RenMaterial(RenColour(0.5f, 0.5f, 0.5f)), {{1, 0.5f}, {0, 0.5f}});
    RenSkinnedMeshInstance::Transforms pose;
    pose.push_back(new MexTransform3d);
    pose.push_back(new MexTransform3d);

    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        // The writer is closed by the end of this block, before the same buffer is read.
        PerOstream out(buffer);
        out << static_cast<const RenMeshInstance*>(&written);
    }
    // The source vertices are dropped once written.
    EXPECT_EQ(written.nVertices(), 0u);
    RenMeshInstance* pRead = nullptr;
    {
        PerIstream in(buffer);
        in >> pRead;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    const std::unique_ptr<RenMeshInstance> owner(pRead);
    auto* pSkinned = dynamic_cast<RenSkinnedMeshInstance*>(pRead);
    ASSERT_NE(pSkinned, nullptr);
    EXPECT_EQ(pSkinned->rootBone(), 0);
    EXPECT_TRUE(pSkinned->hasBones());
    EXPECT_EQ(pSkinned->blendMatrices().size(), 2u);
    const RenSkinnedMesh& read = pSkinned->mesh();
    EXPECT_TRUE(read.isBuilt());
    EXPECT_EQ(read.nBones(), 2u);
    ASSERT_EQ(read.vertexSetLists().size(), 1u);
    ASSERT_EQ(read.vertexSetLists()[0]->size(), 1u);
    const RenSkinnedVertexSet& set = *(*read.vertexSetLists()[0])[0];
    EXPECT_EQ(set.nMatrices_, 2u);
    EXPECT_EQ(set.blendState_, 1);
    ASSERT_EQ(set.blendGroups_.size(), 1u);
    EXPECT_EQ(set.blendGroups_[0]->paletteLength, 2u);
    // The corners name bone 1 before bone 0, yet the palette comes back in ascending order.
    EXPECT_EQ(set.blendGroups_[0]->palette[0], 0u);
    EXPECT_EQ(set.blendGroups_[0]->palette[1], 1u);
    // The triangle list and its set have to share one vertex buffer after reading, as they did
    // before; two equal copies would not do.
    EXPECT_EQ(set.blendGroups_[0]->pTriList->vertexData(), set.pVertices_);

    // Half on a bone moved by 0.5 and half on one that stays: the quad moves by 0.25.
    *pose[1] = MexTransform3d(MexPoint3d(0.5f, 0, 0));
    pSkinned->setBoneTransforms(pose);
    startClipSpaceFrame();
    pSkinned->render(MexTransform3d());
    endViewportAndFrame();
    const std::uint32_t background = pixelAt(5, 5);
    // A shift of 0.25 is 8 pixels, which puts the quad on columns 24 to 39. Column 22 would be
    // covered if it had not moved, and column 42 if it had followed bone 1 all the way, so the two
    // checks after this one rule out both.
    EXPECT_TRUE(pixelNear(pixelAt(30, 24), 255, 255, 255));
    EXPECT_EQ(pixelAt(22, 24), background);
    EXPECT_EQ(pixelAt(42, 24), background);
    for (MexTransform3d* p : pose)
        delete p;
}

TEST_F(RenSkinnedMeshTest, CountsBeyondASourceOfUnknownSizeAreRefused)
{
    renRegisterPersistentClasses();
    RenSkinnedMeshInstance written;
    quadOnBones(written, RenMaterial(RenColour(0.5f, 0.5f, 0.5f)), {{1, 0.5f}, {0, 0.5f}});
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(buffer);
        out << static_cast<const RenMeshInstance*>(&written);
    }
    const std::string bytes = buffer.str();
    // One list of one set of one blend group, blend state 1, two matrices.
    const std::uint32_t counts[5] = {1, 1, 1, 1, 2};
    // The five counts are found by their 20 bytes in a row, so the search depends on the writer
    // putting them next to each other in this order. A change to the format stops the test at the
    // ASSERT instead of damaging some other field.
    const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(counts), sizeof counts));
    ASSERT_NE(at, std::string::npos);
    for (const std::size_t offset : {at, at + 4, at + 8})
    {
        // Each round starts from a fresh copy, so that exactly one of the three counts, of lists,
        // sets or blend groups, is wrong at a time.
        std::string damaged = bytes;
        const std::uint32_t count = 0x10000000;
        // memcpy is used because the offset need not be aligned for a 32-bit write.
        std::memcpy(damaged.data() + offset, &count, 4);
        UnsizedSource source(damaged);
        std::istream stream(&source);
        PerIstream in(stream);
        RenMeshInstance* pRead = nullptr;
        in >> pRead;
        // A failed read may still have left an object behind, and the owner deletes it; a null
        // pointer does no harm.
        const std::unique_ptr<RenMeshInstance> owner(pRead);
        ASSERT_TRUE(in.failed()) << "count at " << offset - at;
        EXPECT_NE(std::string(in.errorText()).find("skinned mesh: a count larger than the file"), std::string::npos)
            << "count at " << offset - at << ": " << in.errorText();
    }
}

TEST_F(RenSkinnedMeshTest, TranslucentMaterialsWaitForTheAlphaSortedList)
{
    RenSkinnedMeshInstance instance;
    quadOnBones(instance, RenMaterial(RenColour(1.0f, 1.0f, 1.0f, 0.5f)), {{0, 1.0f}});
    startClipSpaceFrame();
    // Tracing starts after the frame has been set up, so the counts cover the instance's own
    // drawing and what ends the viewport and the frame.
    startTrace();
    instance.render(MexTransform3d());
    EXPECT_EQ(traced("drawIndexedPrimitive"), 0u);
    endViewportAndFrame();
    EXPECT_EQ(traced("drawIndexedPrimitive"), 1u);
    // The deferred draw set the bone matrix of its palette and turned blending off again.
    EXPECT_GE(traced("setTransform 256"), 1u);
    // The value starts at 1 so that a query that wrote nothing would fail the check.
    std::uint32_t blend = 1;
    idevice().d3dDevice()->getRenderState(gfx::RenderState::vertexBlend, &blend);
    EXPECT_EQ(blend, 0u);
}
