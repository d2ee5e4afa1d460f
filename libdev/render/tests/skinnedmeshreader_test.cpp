// The skinned mesh text reader: the demo goblin's skins, the file cache, and broken copies that
// show each message.

#include "demotextures.hpp"

#include "render/device.hpp"
#include "render/matbody.hpp"
#include "render/materialvec.hpp"
#include "render/multitexture.hpp"
#include "render/skinnedmesh.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "render/skinnedmeshreader.hpp"
#include "render/texmanager.hpp"

#include "platform/gfx/faults.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
class RenSkinnedMeshReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::gfx::Faults::instance().reset();
        SysMetaFile::setUseMetaFile(false);
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        rentest::searchDemoTextures();
        // The goblin's links, and a tail that hangs from nothing.
        for (const auto& [name, parent] : std::vector<std::pair<const char*, int>>{
                 {"torso", -1}, {"head", 0}, {"arm_left", 0}, {"arm_right", 0}, {"leg_left", 0}, {"leg_right", 0},
                 {"tail", -1}})
        {
            // A parent is an index into this same list, with -1 for none. The order fixes the
            // numbers that the tests expect: torso is 0, head 1, the arms 2 and 3, leg_left 4 and
            // tail 6.
            RenSkinnedMeshReader::Bone bone;
            bone.name = name;
            bone.parent = parent;
            skeleton_.push_back(bone);
        }
    }
    void TearDown() override
    {
        // The instances go before the device, since what they draw with was created on it.
        for (RenSkinnedMeshInstance* p : handedOut_)
            delete p;
        pDevice_.reset();
    }

    // Reads the text as a file of its own name; the message reported, if any.
    bool read(const std::string& name, const std::string& text, std::string* pMessage = nullptr)
    {
        // The reader is a single shared object that remembers files it has read by name. A name
        // that was read successfully once gives the remembered entries whatever the text now says,
        // so each text needs a name of its own.
        testsupport::writeFile(name, text);
        // The capture has to be ended by GetCapturedStderr, as googletest allows only one at a
        // time, so nothing between the two may return early.
        testing::internal::CaptureStderr();
        const RenSkinnedMeshReader::Entries* pEntries = nullptr;
        const bool ok = RenSkinnedMeshReader::instance().readFile(skeleton_, SysPathName(name.c_str()), pEntries);
        const std::string message = testing::internal::GetCapturedStderr();
        if (pMessage)
            *pMessage = message;
        // On failure pEntries is not to be used, so only a successful read adds to the instances
        // to delete.
        if (ok)
            keep(*pEntries);
        return ok;
    }
    void keep(const RenSkinnedMeshReader::Entries& entries)
    {
        // The entries belong to the reader, but the instances in them belong to the caller. They
        // have to be collected after each read, because the next read of the same file puts new
        // pointers into the same entries. An instance already held by a unique_ptr must not be
        // passed here as well, or it would be deleted twice.
        for (const RenSkinnedMeshReader::Entry& e : entries)
            handedOut_.push_back(e.pInstance);
    }

    std::unique_ptr<RenDevice> pDevice_;
    RenSkinnedMeshReader::Skeleton skeleton_;
    std::vector<RenSkinnedMeshInstance*> handedOut_;
};

// A one-triangle skin on the torso, with the lines that a case replaces.
std::string skinText(const std::string& weights = "Weight 1\nName torso\n", const std::string& bones = "1",
                     const std::string& material = "Texture none\nUMode WRAP\n")
{
    std::string vertices;
    // Only the third vertex takes the replaced bones and weights; the other two always hang on the
    // torso. A case can therefore spoil one vertex while the rest of the file stays valid.
    for (int i = 0; i < 3; ++i)
        vertices += "Vertex " + std::to_string(i) + "\n{\nOffset " + std::to_string(i) +
                    " 0 0\nNormal 0 0 1\nUV 0 0\nColour -1 0 0\nType 0\nBones " + (i == 2 ? bones : "1") + "\n{\n" +
                    (i == 2 ? weights : "Weight 1\nName torso\n") + "}\n}\n";
    // The text ends with the brace of the faces and then that of the mesh. The tests rely on this
    // when they cut at the last brace to leave the mesh open.
    return "Skinner Mesh Version: 2\nMesh torso\n{\nMaterials\n{\nDefault 0\nMaterial 0\n{\n" + material +
           "VMode WRAP\nBlend NONE\nAmbient 1 1 1\nDiffuse 1 0.5 0\nSpecular 0 0 0\nOpacity 0.25\nIllum 0\n}\n}\n"
           "Vertices 3\n" +
           vertices + "Faces 1\n{\nFace 0 0 1 2 Material 0\n}\n}\n";
}
} // namespace

TEST_F(RenSkinnedMeshReaderTest, DemoGoblinSkinsAndTheCache)
{
    const std::filesystem::path demo = testsupport::demoDir() / "models" / "goblin_skin.txt";
    const RenSkinnedMeshReader::Entries* pEntries = nullptr;
    ASSERT_TRUE(RenSkinnedMeshReader::instance().readFile(skeleton_, SysPathName(demo.string().c_str()), pEntries));
    keep(*pEntries);
    ASSERT_EQ(pEntries->size(), 2u);
    const RenSkinnedMeshReader::Entry& torso = (*pEntries)[0];
    EXPECT_EQ(torso.pInstance->mesh().name(), "torso");
    // The root bone is the link that has the mesh's name: torso is link 0 and the second skin's is
    // link 4.
    EXPECT_EQ(torso.pInstance->rootBone(), 0);
    // The list holds only the bones that weigh on this skin, so the legs and the tail are absent.
    EXPECT_EQ(std::vector<std::uint32_t>(torso.bonesUsed.begin(), torso.bonesUsed.end()),
              (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(torso.pInstance->mesh().nVertices(), 15u);
    ASSERT_EQ(torso.pInstance->mesh().nMaterials(), 1u);
    const RenMaterial& stone = torso.pInstance->mesh().materials()[0];
    EXPECT_TRUE(stone.hasTextureEffect());
    EXPECT_TRUE(stone.diffuse().isNearlyEqual(RenColour(0.4f, 0.7f, 0.3f, 1.0f)));
    // One, two and four bones a vertex: three vertex sets for the material.
    EXPECT_TRUE(torso.pInstance->mesh().isBuilt());
    EXPECT_EQ(torso.pInstance->mesh().vertexSetLists()[0]->size(), 3u);
    const RenSkinnedMeshReader::Entry& leg = (*pEntries)[1];
    EXPECT_EQ(leg.pInstance->rootBone(), 4);
    EXPECT_FALSE(leg.pInstance->mesh().materials()[0].hasTextureEffect());

    // Read again, under another case and from another folder: the same entries, new instances.
    std::filesystem::create_directories("elsewhere");
    // copy_file fails if the target exists, so the test needs a working folder without an earlier
    // copy.
    std::filesystem::copy_file(demo, "elsewhere/GOBLIN_SKIN.TXT");
    // The pointer is saved before the second read, because torso refers to an entry whose
    // pInstance that read replaces.
    const RenSkinnedMeshInstance* pFirst = torso.pInstance;
    const RenSkinnedMeshReader::Entries* pAgain = nullptr;
    ASSERT_TRUE(RenSkinnedMeshReader::instance().readFile(skeleton_, SysPathName("elsewhere/GOBLIN_SKIN.TXT"), pAgain));
    keep(*pAgain);
    // The same address comes back, so the cache looks files up by name alone, without the folder
    // and without regard to case.
    EXPECT_EQ(pAgain, pEntries);
    EXPECT_NE((*pAgain)[0].pInstance, pFirst);
    // The instances differ but share one mesh, which is not copied for each reader.
    EXPECT_EQ(&(*pAgain)[0].pInstance->mesh(), &pFirst->mesh());
}

TEST_F(RenSkinnedMeshReaderTest, TheCacheKeepsInstancesOfItsOwn)
{
    RenSkinnedMeshReader& reader = RenSkinnedMeshReader::instance();
    testsupport::writeFile("kept.txt", skinText());
    const RenSkinnedMeshReader::Entries* pEntries = nullptr;
    ASSERT_TRUE(reader.readFile(skeleton_, SysPathName("kept.txt"), pEntries));
    ASSERT_EQ(pEntries->size(), 1u);
    // The caller's instance is its own to change and delete.
    std::unique_ptr<RenSkinnedMeshInstance> pFirst((*pEntries)[0].pInstance);
    // The caller's instance is changed so that a copy made from it, rather than from the cache's
    // own, would show root bone 5.
    pFirst->setRootBone(5);
    ASSERT_TRUE(reader.readFile(skeleton_, SysPathName("kept.txt"), pEntries));
    std::unique_ptr<RenSkinnedMeshInstance> pSecond((*pEntries)[0].pInstance);
    EXPECT_NE(pSecond.get(), pFirst.get());
    EXPECT_EQ(pSecond->rootBone(), 0) << "a copy of the file's instance, not of the caller's";
    pFirst.reset();
    pSecond.reset();
    // Every instance handed out is gone: a third read copies the cache's own again.
    ASSERT_TRUE(reader.readFile(skeleton_, SysPathName("kept.txt"), pEntries));
    const std::unique_ptr<RenSkinnedMeshInstance> pThird((*pEntries)[0].pInstance);
    EXPECT_EQ(pThird->rootBone(), 0);
    // The vertices are still there after both earlier instances were deleted, so the cache keeps
    // the mesh alive.
    EXPECT_EQ(pThird->mesh().nVertices(), 3u);
    EXPECT_EQ((*pEntries)[0].bonesUsed.size(), 1u);
}

TEST_F(RenSkinnedMeshReaderTest, AcceptedVariations)
{
    const RenSkinnedMeshReader::Entries* pEntries = nullptr;
    EXPECT_TRUE(read("versiononly.txt", "Skinner Mesh Version: 2\n"));
    // The helper does not pass the entries out, so the file is read once more to look at them. A
    // file with nothing but its version counts as success with an empty list.
    ASSERT_TRUE(RenSkinnedMeshReader::instance().readFile(skeleton_, SysPathName("versiononly.txt"), pEntries));
    EXPECT_TRUE(pEntries->empty());

    std::string text = skinText();
    // The first line of the sample is cut off and replaced, so the keyword in capitals, the minor
    // version and the leading comment are tried together.
    EXPECT_TRUE(read("capitals.txt", "// a comment first\nSKINNER MESH VERSION: 2.1\n" + text.substr(text.find('\n') + 1)));
    // Without the mesh block's closing brace at the end of the file.
    EXPECT_TRUE(read("unclosed.txt", text.substr(0, text.rfind('}'))));
    // A weight on the root bone itself; MIRROR addressing wraps a texture.
    EXPECT_TRUE(read("mirror.txt", skinText("Weight 1\nName TORSO\n", "1", "Texture stone.tga\nUMode MIRROR\n")));
    // The last instance handed out is the one just read, so this line depends on the read above it
    // having succeeded.
    const RenMaterial& mirrored = handedOut_.back()->mesh().materials()[0];
    ASSERT_TRUE(mirrored.hasTextureEffect());
    EXPECT_EQ(mirrored.textureEffect()->clamp(), 0);
    EXPECT_TRUE(read("clamp.txt", skinText("Weight 1\nName torso\n", "1", "Texture stone.tga\nUMode CLAMP\n")));
    EXPECT_EQ(handedOut_.back()->mesh().materials()[0].textureEffect()->clamp(), 1);
    // Opacity 0.25 leaves three quarters of the diffuse alpha.
    EXPECT_NEAR(handedOut_.back()->mesh().materials()[0].diffuse().alpha(), 0.75f, 1e-6f);
}

TEST_F(RenSkinnedMeshReaderTest, BrokenFilesReportTheirFaultAndKeepNothing)
{
    const std::string good = skinText();
    // Only the first occurrence is replaced, and the text sought must exist, since replace throws
    // for a position of npos. That is why some cases below include the closing braces: "Material
    // 0" alone would hit the material block and not the face.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The five weights add up to 1, so their number is all that is wrong with them.
    const std::string fiveWeights =
        "Weight 0.2\nName torso\nWeight 0.2\nName head\nWeight 0.2\nName arm_left\nWeight 0.2\nName arm_right\n"
        "Weight 0.2\nName leg_left\n";
    // The faces are checked against the materials read before them.
    const std::size_t materials = good.find("Materials");
    const std::size_t vertices = good.find("Vertices");
    // The Materials block is moved behind the faces, just inside the mesh's closing brace. When
    // the face is read no material is known yet, so even index 0 is out of range.
    const std::string materialsLast = good.substr(0, materials) + good.substr(vertices, good.rfind('}') - vertices) +
                                      good.substr(materials, vertices - materials) + "}\n";
    struct Case
    {
        // Part of the expected error output. An empty string means that the file is refused
        // without a word, as for version 1.
        const char* message;
        std::string text;
    };
    // Cut down to 16 bits, 65536 and -65535 would turn into the valid vertices 0 and 1, and 256 in
    // 8 bits into material 0. The range therefore has to be checked on the full number, before it
    // is stored in the face.
    const Case cases[] = {
        {"", "Skinner Mesh Version: 1\n"},
        {"Unrecognised token", "Skinner Mesh Version: 2\nMush torso\n"},
        {"Invalid Mesh keyword", "Skinner Mesh Version: 2\nMesh torso extra\n"},
        {"Failed to find a link with the skin name 'cloak'", replaced("Mesh torso", "Mesh cloak")},
        {"Invalid Mesh syntaxt - Expected open brace {", replaced("Mesh torso\n{", "Mesh torso\n[")},
        {"The skin 'torso' is trying to exceed the maximum number of blends per vertex.", skinText(fiveWeights, "5")},
        {"The skin 'torso' has an invalid weighting hierarchy against the bone 'tail' which isn't a child of the root "
         "bone.",
         skinText("Weight 1\nName tail\n")},
        {"Failed to find a bone with the name 'wing'", skinText("Weight 1\nName wing\n")},
        {"Face has an invalid material index", materialsLast},
        {"Face has an invalid vertex index", replaced("Face 0 0 1 2", "Face 0 0 1 3")},
        // Values beyond the face's 16-bit vertices and 8-bit material are not taken modulo.
        {"Face has an invalid vertex index", replaced("Face 0 0 1 2", "Face 0 65536 1 2")},
        {"Face has an invalid vertex index", replaced("Face 0 0 1 2", "Face 0 0 -65535 2")},
        {"Face has an invalid material index", replaced("Material 0\n}\n}\n", "Material 256\n}\n}\n")},
        {"Face has an invalid material index", replaced("Material 0\n}\n}\n", "Material -1\n}\n}\n")},
        {"Invalid face data", replaced("Face 0 0", "Face 1 0")},
        {"Invalid Face token", replaced("Material 0\n}\n}\n", "Materal 0\n}\n}\n")},
        {"Invalid number of faces for skin", replaced("Faces 1", "Faces 0")},
        {"Invalid number of vertices", replaced("Vertices 3", "Vertices 0")},
        {"Vertex mismatch", replaced("Vertex 1", "Vertex 7")},
        {"Duplication of Faces section", good.substr(0, good.rfind('}')) + "Faces 1\n{\nFace 0 0 1 2 Material 0\n}\n}\n"},
        {"Invalid Mesh section - Component(s) are missing",
         good.substr(0, good.find("Faces 1")) + "}\n"},
        {"Invalid token for UMode keyword", replaced("UMode WRAP", "UMode SPIN")},
        {"Unrecognised token in material.", replaced("Illum 0\n", "Illum 0\n<glowing_alpha>\n")},
        {"Expected to find the Default keyword", replaced("Default 0", "Standard 0")},
        {"Unexpected token", replaced("Normal 0 0 1", "Normals 0 0 1")},
        {"Unrecognised keyword", replaced("Vertices 3", "Points 3")},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        std::string message;
        // A new name for each case keeps the good text read at the end of one round from answering
        // for the next.
        const std::string name = "broken" + std::to_string(n++) + ".txt";
        EXPECT_FALSE(read(name, c.text, &message)) << c.message;
        if (*c.message)
            EXPECT_NE(message.find(c.message), std::string::npos) << c.message << " in " << message;
        else
            EXPECT_EQ(message, "");
        // Nothing was kept: the fixed file reads afresh.
        EXPECT_TRUE(read(name, good)) << c.message;
    }
}
