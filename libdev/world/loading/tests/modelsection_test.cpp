// The model section of entity description files: links from the first level's mesh file, plain
// and skinned levels, attachment points and override lines; the demo goblins.
#include "world/loading/tests/edfreads.hpp"

#include "render/meshimportscale.hpp"
#include "utility/pooledstring.hpp"
#include "utility/stringset.hpp"
#include "world/iattachmentdata.hpp"
#include "world/icomposite.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/meshlodtable.hpp"
#include "world/skinnedobject.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace
{
using w4dloadingtest::ModelFileDeviceTest;

// With the device, so that the points' meshes have their sizes.
class ModelSectionTest : public ModelFileDeviceTest
{
protected:
    bool readDemo(const char* name) { return readFile(SysPathName((testsupport::demoDir() / "models" / name).string())); }

    W4dEntity& link(const char* name) const
    {
        W4dEntity* pLink = nullptr;
        EXPECT_TRUE(entity().findLink(name, &pLink)) << name;
        return pLink ? *pLink : entity();
    }
    const W4dMeshObject* linkMeshes(const char* name) const
    {
        return dynamic_cast<const W4dMeshObject*>(link(name).physicalObject());
    }
};

W4dSkinnedObject* skinOf(const W4dEntity& link)
{
    return dynamic_cast<W4dSkinnedObject*>(link.physicalObject());
}

W4dSkinnedObject* pieceOwner(const W4dEntity& link)
{
    const auto* pPiece = dynamic_cast<const W4dPhysicalSkinnedObject*>(link.physicalObject());
    return pPiece ? pPiece->skinnedObject() : nullptr;
}

TEST_F(ModelSectionTest, DemoGoblinIsACompositeWithLinksAndBurnPoints)
{
    ASSERT_TRUE(readDemo("goblin.edf")) << error;
    EXPECT_EQ(entity().name().text(), "goblin.edf");
    ASSERT_TRUE(entity().isComposite());
    EXPECT_EQ(entity().composite().links().size(), 7u);
    // The links keep their places in the tree: the head under the torso, the eyes under the head.
    EXPECT_EQ(link("head").pParent(), &link("torso"));
    EXPECT_EQ(link("eyes").pParent(), &link("head"));
    EXPECT_EQ(link("torso").localTransform().position(), MexPoint3d(0, 0, 0.9f));
    for (const char* name : {"torso", "head", "arm_left", "leg_right"})
    {
        ASSERT_NE(linkMeshes(name), nullptr) << name;
        EXPECT_EQ(linkMeshes(name)->nLevels(), 2u) << name;
        EXPECT_FLOAT_EQ(linkMeshes(name)->lodTable()->distance(1), 150.0f) << name;
        EXPECT_EQ(link(name).linkId(), 0u) << name;
    }
    // The override line leaves the eyes one level.
    EXPECT_EQ(linkMeshes("eyes")->nLevels(), 1u);
    EXPECT_FLOAT_EQ(entity().composite().levelOfDetailDistance(), 150.0f);
    EXPECT_TRUE(entity().entityImpl().hasSpaceData());

    // The burn points in the order found, the head's within the torso's: one on the head, two on
    // the torso, sized by their meshes, in the program's axes (the file's -y forwards is +x).
    W4dIAttachmentData* pBurn = nullptr;
    ASSERT_TRUE(entity().entityImpl().attachmentData(W4dManager::instance().nameSet().insert("burn"), &pBurn));
    ASSERT_EQ(pBurn->entries().size(), 3u);
    const char* owners[] = {"head", "torso", "torso"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(pBurn->entries()[i].linkName.text()), owners[i]) << i;
    EXPECT_EQ(pBurn->entries()[0].position, MexPoint3d(0, 0, 0.18f));
    EXPECT_EQ(pBurn->entries()[1].position, MexPoint3d(0.15f, 0.1f, 0.1f));
    EXPECT_NEAR(pBurn->entries()[0].sizeX, 0.2f, 1e-5f);
    EXPECT_NEAR(pBurn->entries()[0].sizeZ, 0.1f, 1e-5f);
    EXPECT_NEAR(pBurn->entries()[1].sizeY, 0.1f, 1e-5f);
    // The points are no links.
    W4dEntity* pNone = nullptr;
    EXPECT_FALSE(entity().findLink("a_burn_1", &pNone));
}

TEST_F(ModelSectionTest, ImportScaleMovesLinksAndPoints)
{
    ASSERT_TRUE(read("import_scale 2\nmodel goblin_burn.tqm\ndistance 10\n")) << error;
    EXPECT_EQ(link("torso").localTransform().position(), MexPoint3d(0, 0, 1.8f));
    W4dIAttachmentData* pBurn = nullptr;
    ASSERT_TRUE(entity().entityImpl().attachmentData(W4dManager::instance().nameSet().insert("burn"), &pBurn));
    EXPECT_EQ(pBurn->entries()[0].position, MexPoint3d(0, 0, 0.36f));
    EXPECT_EQ(pBurn->entries()[2].position, MexPoint3d(-0.3f, -0.2f, -0.2f));
    EXPECT_FALSE(RenMeshImportScale::instance().isSet());
}

TEST_F(ModelSectionTest, LevelsGiveMeshesOnlyWithoutGaps)
{
    // The head has no mesh at level 1: it keeps one level, the torso three.
    ASSERT_TRUE(read("model goblin.tqm\ndistance 10\nmodel torso.tqm\ndistance 20\nmodel torso.tqm\ndistance 30\n"))
        << error;
    EXPECT_EQ(linkMeshes("torso")->nLevels(), 3u);
    EXPECT_EQ(linkMeshes("head")->nLevels(), 1u);
    // Override distances replace a link's own, fewer of them drop its later levels.
    ASSERT_TRUE(read("model goblin.tqm\ndistance 10\nmodel goblin.tqm\ndistance 20\n"
                     "override distances head 5\noverride distances torso 15 25\n"))
        << error;
    EXPECT_EQ(linkMeshes("head")->nLevels(), 1u);
    EXPECT_FLOAT_EQ(linkMeshes("head")->lodTable()->distance(0), 5.0f);
    EXPECT_FLOAT_EQ(linkMeshes("torso")->lodTable()->distance(1), 25.0f);
}

TEST_F(ModelSectionTest, FailingSectionsGiveTheirMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
        bool visuals; // the levels read before the failure keep their meshes
    };
    const Case cases[] = {
        {"model\n", "2 items expected", false},
        {"model goblin.tqm skinny goblin_skin.txt\n", "Invalid model section/skin declaration", false},
        {"model goblin.tqm x\ndistance 10\n", "Invalid model section/skin declaration", false},
        {"model goblin.tqm Skin goblin_skin.txt more\n", "Invalid model section/skin declaration", false},
        {"model goblin.tqm\ndistance -1\n", "Negative distances not allowed", false},
        {"model goblin.tqm\nname x\n", "'distance' keyword expected", false},
        {"model goblin.tqm\ndistance 10\nmodel goblin.tqm\ndistance 10\n", "Distance values must increase", false},
        {"model goblin.tqm\ndistance 10\nmodel cube.tqm\ndistance 20\n",
         "Link in lower LOD does not exist in LOD 0: cube", true},
        {"model goblin.tqm\ndistance 10\nmodel torso.tqm\ndistance 20\nmodel goblin.tqm\ndistance 30\n",
         "has Mesh at LOD 2but not at a previous LOD", true},
        {"model goblin.tqm Skin absent.txt\ndistance 10\n", "Skin file does not exist.", false},
        {"model goblin.tqm Skin goblin.tqm\ndistance 10\n", "Skin file was not loaded.", false},
        {"model goblin.tqm\ndistance 10\noverride distances\n", "4 items expected", true},
        {"model goblin.tqm\ndistance 10\noverride range head 5\n", "'distances' expected as 2nd item", true},
        {"model goblin.tqm\ndistance 10\noverride distances tail 5\n", "Mesh not found in hierarchy", true},
        {"model goblin.tqm\ndistance 10\noverride distances head near\n", "", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(read(c.text)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
        if (entity().isComposite() && !entity().composite().links().empty())
        {
            EXPECT_EQ(link("torso").hasPhysicalObject(), c.visuals) << c.text;
        }
    }
    // The failing level's line is the one named.
    EXPECT_FALSE(read("model goblin.tqm\ndistance 10\nmodel cube.tqm\ndistance 20\n"));
    EXPECT_NE(error.find("(3)"), std::string::npos) << error;
}

TEST_F(ModelSectionTest, DemoSkinnedGoblinPutsItsSkinsOnLinksAndPiecesOnBones)
{
    ASSERT_TRUE(readDemo("goblin_skin.edf")) << error;
    W4dSkinnedObject* pTorso = skinOf(link("torso"));
    ASSERT_NE(pTorso, nullptr);
    EXPECT_EQ(pTorso->nLevels(), 2u);
    EXPECT_EQ(pTorso->composite(), &entity());
    for (const char* bone : {"head", "arm_left", "arm_right"})
        EXPECT_EQ(pieceOwner(link(bone)), pTorso) << bone;
    // The left leg is a skin of its own, its own bone.
    W4dSkinnedObject* pLeg = skinOf(link("leg_left"));
    ASSERT_NE(pLeg, nullptr);
    const W4dEntity::Entities& links = entity().composite().links();
    EXPECT_EQ(links[pLeg->skinId()], &link("leg_left"));
    EXPECT_EQ(links[pTorso->skinId()], &link("torso"));
    // No bone of any skin: plain meshes from the mesh file, and a word about it.
    for (const char* plain : {"leg_right", "eyes"})
    {
        ASSERT_NE(linkMeshes(plain), nullptr) << plain;
        EXPECT_EQ(linkMeshes(plain)->nLevels(), 2u) << plain;
    }
    // The model has no name yet while its section is read.
    EXPECT_NE(information.find("Skin link eyes on  doesn't is not used as a bone. Creating a fixed mesh by default\n"),
              std::string::npos)
        << information;
    // The pieces take the boxes of their bones' vertices: the shoulder plate reaches the arms.
    MexPoint3d low;
    MexPoint3d high;
    pTorso->boneBounds(std::uint32_t(std::find(links.begin(), links.end(), &link("arm_left")) - links.begin()), &low,
                       &high);
    EXPECT_LT(low.x(), high.x());
}

TEST_F(ModelSectionTest, ASkinnedCopyBindsItsPiecesToTheCopy)
{
    ASSERT_TRUE(readDemo("goblin_skin.edf")) << error;
    W4dEntity root;
    W4dEntity first(entity(), &root, MexTransform3d());
    W4dEntity second(entity(), &root, MexTransform3d());
    const auto find = [](const W4dEntity& model, const char* name) {
        W4dEntity* pLink = nullptr;
        EXPECT_TRUE(model.findLink(name, &pLink));
        return pLink;
    };
    W4dSkinnedObject* pFirstSkin = skinOf(*find(first, "torso"));
    W4dSkinnedObject* pSecondSkin = skinOf(*find(second, "torso"));
    ASSERT_TRUE(pFirstSkin && pSecondSkin);
    EXPECT_NE(pFirstSkin, pSecondSkin);
    EXPECT_EQ(pFirstSkin->composite(), &first);
    EXPECT_EQ(pSecondSkin->composite(), &second);
    for (const char* bone : {"head", "arm_left", "arm_right"})
    {
        EXPECT_EQ(pieceOwner(*find(second, bone)), pSecondSkin) << bone;
        // The first copy's pieces still point at its own skinned object, the prototype's at its.
        EXPECT_EQ(pieceOwner(*find(first, bone)), pFirstSkin) << bone;
        EXPECT_EQ(pieceOwner(link(bone)), skinOf(link("torso"))) << bone;
    }
}
} // namespace
