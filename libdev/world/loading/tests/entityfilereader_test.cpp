// Model files by extension: level-of-detail files and composite description files, and the
// dispatch that chooses their readers; the demo shadow and composite goblin.
#include "world/loading/entityfilereader.hpp"

#include "world/loading/tests/edfreads.hpp"

#include "render/boundingvolume.hpp"
#include "render/importconventions.hpp"
#include "utility/pooledstring.hpp"
#include "world/animationtable.hpp"
#include "world/childiterator.hpp"
#include "world/colourpulsedata.hpp"
#include "world/icomposite.hpp"
#include "world/lightdata.hpp"
#include "world/meshlodtable.hpp"
#include "world/shadow.hpp"
#include "world/texturecycle.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
using w4dloadingtest::ModelFileDeviceTest;

// Runs short model texts and the demo files through the extension dispatch and checks the entity
// that results: its mesh levels, links, shadow and automatic animation. readAs writes a text into
// the work folder and passes it to readPath, which also opens demo files directly. Both leave a
// new entity in pEntity and the reader's message in failure, so a check after a read concerns that
// read alone. The base fixture brings up the device and copies the demo meshes first; at the end
// it drops the entity and the cached meshes before the device.
class EntityFileTest : public ModelFileDeviceTest
{
protected:
    // Reads the text as the named file in the work folder into a fresh entity.
    bool readAs(const std::string& name, const std::string& text)
    {
        // The file is written under the work folder but opened by its bare name, so these reads
        // depend on a bare name resolving to that folder.
        testsupport::writeFile(testsupport::workDir() / name, text);
        return readPath(SysPathName(name));
    }
    bool readPath(const SysPathName& path)
    {
        // The assignment destroys the entity of the previous read. Mesh objects, links and
        // animation entries taken from it must not be used after another read.
        pEntity = std::make_unique<W4dEntity>();
        W4dEntityFileReader reader;
        const bool ok = reader.readFile(pEntity.get(), path, string());
        // The reader is local, so its reason is copied out before it goes. These reads do not fill
        // the base's error and information; print failure in messages here.
        failure = reader.failure();
        return ok;
    }
    // A missing link records a test failure and gives null. A link whose physical object is absent
    // or of another kind gives null without a failure, so assert on the result where that could
    // happen.
    const W4dMeshObject* linkMeshes(const char* name) const
    {
        W4dEntity* pLink = nullptr;
        EXPECT_TRUE(entity().findLink(name, &pLink)) << name;
        return pLink ? dynamic_cast<const W4dMeshObject*>(pLink->physicalObject()) : nullptr;
    }

    std::string failure;
};

// One level with its distance is written in the dialect of each reader: capitals for .lod, small
// letters for .edf, and MODEL in place of MESH for .cdf.
TEST_F(EntityFileTest, TheExtensionChoosesTheReader)
{
    const std::string lod = "MESH cube.tqm cube\nDISTANCE 30\n";
    EXPECT_TRUE(readAs("crate.lod", lod)) << failure;
    EXPECT_EQ(entity().name().text(), "crate.lod");
    EXPECT_TRUE(readAs("crate.edf", "mesh cube.tqm cube\ndistance 30\n"));
    EXPECT_TRUE(readAs("crate.cdf", "MODEL cube.tqm\nDISTANCE 30\n")) << failure;
    // The same cube file that gives a plain mesh through .lod becomes a composite here, which
    // shows that another reader was chosen.
    EXPECT_TRUE(entity().isComposite());
    // Only the exact text after the first "." counts: these are no model files, and the entity
    // is left as it was.
    for (const char* name : {"MODEL.LOD", "model.high.lod", "crate.txt", "crate"})
    {
        // The text read well as crate.lod above, so a refusal here can come only from the name.
        EXPECT_FALSE(readAs(name, lod)) << name;
        EXPECT_FALSE(entity().hasPhysicalObject()) << name;
        // The empty name sets a refused file apart from one whose reader was chosen and then
        // failed: that one does name the entity, as the failing level-of-detail cases check.
        EXPECT_EQ(entity().name().text(), "") << name;
    }
}

TEST_F(EntityFileTest, LevelOfDetailFilesGiveOneMeshALevel)
{
    // A first distance of 0 is accepted, and EMPTY_MESH closes the list without adding a level:
    // two MESH lines give two levels, and distance(1) is the 50 of the second.
    ASSERT_TRUE(readAs("crate.lod", "MESH cube.tqm cube\nDISTANCE 0\nMESH cube.tqm cube\nDISTANCE 50\nEMPTY_MESH\n"))
        << failure;
    ASSERT_NE(meshObject(), nullptr);
    EXPECT_EQ(meshObject()->nLevels(), 2u);
    EXPECT_FLOAT_EQ(meshObject()->lodTable()->distance(1), 50.0f);
    // Without the last DISTANCE, the last level reaches a million units.
    ASSERT_TRUE(readAs("crate.lod", "MESH cube.tqm cube\nDISTANCE 10\nMESH cube.tqm cube\n")) << failure;
    EXPECT_FLOAT_EQ(meshObject()->lodTable()->distance(1), 1000000.0f);
    // The demo shadow: black, so it is drawn unlit.
    ASSERT_TRUE(readPath(SysPathName((testsupport::demoDir() / "models/shadow.lod").string()))) << failure;
    EXPECT_EQ(entity().name().text(), "shadow.lod");
    EXPECT_TRUE(entity().doNotLight());
}

TEST_F(EntityFileTest, FailingLevelOfDetailFilesGiveTheirReason)
{
    struct Case
    {
        const char* text;
        const char* reason;
        bool meshes; // the levels read before the failure stay
    };
    // The mesh is in the entity as soon as its MESH line has been read: a DISTANCE line without a
    // value fails with the mesh already there, while a MESH line of two items leaves none.
    // Distances must rise strictly, so 5 after 5 fails. A small-letter keyword is not recognised,
    // and the reason depends on where it stands: as the first line there is no mesh data, after a
    // complete level ANIMATION_DATA was expected.
    const Case cases[] = {
        {"", "Empty file", false},
        {"EMPTY_MESH\n", "No MESH data found", false},
        {"DISTANCE 5\n", "MESH line required", false},
        {"MESH cube.tqm cube\nMESH cube.tqm cube\n", "DISTANCE line required", true},
        {"MESH cube.tqm cube\nEMPTY_MESH\n", "DISTANCE line required", true},
        {"MESH cube.tqm\n", "3 items expected on MESH line", false},
        {"MESH cube.tqm cube\nDISTANCE\n", "2 items expected on DISTANCE line", true},
        {"MESH cube.tqm cube\nDISTANCE -1\n", "Negative distances not allowed", true},
        {"MESH cube.tqm cube\nDISTANCE 5\nMESH cube.tqm cube\nDISTANCE 5\n", "Distance values must increase", true},
        {"MESH cube.tqm cube\nDISTANCE 5\nEMPTY_MESH now\n", "1 item expected on EMPTY_MESH line", true},
        {"MESH cube.tqm sphere\nDISTANCE 5\n", "File does not exist or mesh not found in file", false},
        {"MESH absent.tqm cube\nDISTANCE 5\n", "File does not exist or mesh not found in file", false},
        {"mesh cube.tqm cube\ndistance 5\n", "No MESH data found", false},
        {"MESH cube.tqm cube\nDISTANCE 5\nmesh cube.tqm cube\n", "ANIMATION_DATA expected", true},
        {"MESH cube.tqm cube\nDISTANCE 5\nANIMATION_DATA\n", "END expected", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(readAs("crate.lod", c.text)) << c.text;
        EXPECT_EQ(failure, c.reason) << c.text;
        // Each case starts with a new entity, so a mesh found here was put there by this text and
        // not by the case before.
        EXPECT_EQ(entity().hasPhysicalObject(), c.meshes) << c.text;
        // A failed read still names the entity.
        EXPECT_EQ(entity().name().text(), "crate.lod") << c.text;
    }
}

TEST_F(EntityFileTest, AnAgtFileBesideAMeshFileTurnsItsAxes)
{
    // The torso box is 0.5 by 0.3 by 0.6 as its file gives it; read with y up it stands on its side.
    const std::string lod = "MESH goblin.tqm torso\nDISTANCE 10\n";
    // The lambda looks up the current entity on each call, so it serves both reads. It returns the
    // sizes by value, which lets plain outlive the entity it was measured on.
    const auto extents = [this]() {
        const MexAlignedBox3d box = entity().physicalObject()->boundingVolume().box();
        return MexVec3(box.maxCorner().x() - box.minCorner().x(), box.maxCorner().y() - box.minCorner().y(),
                       box.maxCorner().z() - box.minCorner().z());
    };
    ASSERT_TRUE(readAs("torso.lod", lod)) << failure;
    const MexVec3 plain = extents();
    EXPECT_NEAR(plain.z(), 0.6f, 1e-4f);
    // An empty file is enough: its presence turns the axes. Its stem must match the mesh file
    // goblin.tqm, not torso.lod, and it is written after the first read so that read gives the
    // unturned sizes.
    testsupport::writeFile(testsupport::workDir() / "goblin.agt", "");
    // Meshes read once are kept by name: the file is read again.
    RenMeshManager::clear();
    ASSERT_TRUE(readAs("torso.lod", lod)) << failure;
    const MexVec3 turned = extents();
    // Height and depth change places: z goes from 0.6 to 0.3 and y from 0.3 to 0.6. Sizes carry no
    // sign, so these checks do not tell which way the box was turned.
    EXPECT_NEAR(turned.z(), plain.y(), 1e-4f);
    EXPECT_NEAR(turned.y(), plain.z(), 1e-4f);
    // The override must end with the read that needed it, or meshes read later in the same process
    // would have their axes turned too.
    EXPECT_FALSE(renImportConventionsOverridden());
}

// Every animation data entry of the entity's "auto_" of the given kind.
template <class Data>
std::vector<const Data*> autoEntries(W4dEntity& entity)
{
    // The pointers are borrowed from the entity's animation, in the order of its entries, and last
    // no longer than the entity.
    std::vector<const Data*> found;
    // autoAnimation makes the animation when the entity has none. Asking about an entity without
    // one therefore gives an empty list, but also adds an empty animation to it.
    W4dEntityAnimation& animation = W4dEntityFileReader::autoAnimation(&entity);
    for (std::size_t i = 0; i < animation.nEntries(); ++i)
        if (const auto* pData = dynamic_cast<const Data*>(&animation.entry(i)))
            found.push_back(pData);
    return found;
}

TEST_F(EntityFileTest, DemoCompositeGoblinHasLinksRangesAndAShadow)
{
    ASSERT_TRUE(readPath(SysPathName((testsupport::demoDir() / "models/goblin.cdf").string()))) << failure;
    EXPECT_EQ(entity().name().text(), "goblin.cdf");
    ASSERT_TRUE(entity().isComposite());
    // The seven are torso, head, two arms, two legs and eyes. The eyes hang under the head, so the
    // list holds nested links as well as the top one.
    EXPECT_EQ(entity().composite().links().size(), 7u);
    // Asserted because the next line dereferences a second lookup of the same link.
    ASSERT_NE(linkMeshes("torso"), nullptr);
    EXPECT_EQ(linkMeshes("torso")->nLevels(), 2u);
    // Levels are counted per link: the eyes have one where the torso has two.
    EXPECT_EQ(linkMeshes("eyes")->nLevels(), 1u);
    for (const W4dEntity* pLink : entity().composite().links())
        EXPECT_EQ(pLink->linkId(), 0u);
    // Its lantern glow plays in the automatic animation.
    EXPECT_EQ(autoEntries<W4dLightData>(entity()).size(), 1u);
    // The shadow hangs under the composite with the shadow file's mesh; a model with a shadow
    // keeps its lighting.
    W4dEntity* pShadow = W4dChildIterator(entity()).current();
    // A null child also casts to null, so this one assertion covers both a missing shadow and a
    // first child of another kind before the lines below dereference it.
    ASSERT_NE(dynamic_cast<W4dShadowProjected2d*>(pShadow), nullptr);
    EXPECT_EQ(pShadow->name().text(), "SHADOW_PROJ");
    EXPECT_TRUE(pShadow->hasPhysicalObject());
    EXPECT_FLOAT_EQ(pShadow->localTransform().position().z(), 0.05f);
    // Read by itself, shadow.lod does set this flag on its entity. The check would fail if the
    // shadow's flag reached the composite it hangs under.
    EXPECT_FALSE(entity().doNotLight());
}

// Each MODEL line is one level, and the meshes in its file go to the links of the same name. A
// link that a file leaves out simply gets no mesh at that level.
TEST_F(EntityFileTest, CompositeLevelsTakeTheirMeshesByNodeName)
{
    ASSERT_TRUE(readAs("goblin.cdf", "MODEL goblin.tqm\nDISTANCE 20\nMODEL goblin.tqm\nDISTANCE 40\n"
                                     "MODEL torso.tqm\nDISTANCE 80\n"))
        << failure;
    // The torso is in all three files and gets 20, 40 and 80. The head is missing from torso.tqm,
    // so it stops after 20 and 40.
    EXPECT_EQ(linkMeshes("torso")->nLevels(), 3u);
    EXPECT_FLOAT_EQ(linkMeshes("torso")->lodTable()->distance(2), 80.0f);
    EXPECT_EQ(linkMeshes("head")->nLevels(), 2u);
    // MESH_RANGES gives one link distances of its own; fewer leave it fewer levels.
    ASSERT_TRUE(readAs("goblin.cdf", "MODEL goblin.tqm\nDISTANCE 20\nMODEL goblin.tqm\nMESH_RANGES head 15\n"))
        << failure;
    // The torso keeps the file's own distances: 20, then a million because the second MODEL has no
    // DISTANCE. The head was given the single value 15, which replaces both and leaves it one
    // level.
    EXPECT_FLOAT_EQ(linkMeshes("torso")->lodTable()->distance(1), 1000000.0f);
    EXPECT_EQ(linkMeshes("head")->nLevels(), 1u);
    EXPECT_FLOAT_EQ(linkMeshes("head")->lodTable()->distance(0), 15.0f);
}

// The link cases fix the rule for levels: a later level may drop a link, but may not bring in one
// that level 0 lacks, nor bring back one that the level before it dropped.
TEST_F(EntityFileTest, FailingCompositeFilesGiveTheirReason)
{
    // Makes a copy of the torso file whose mesh name differs only in case. The 7 characters
    // replaced are the five letters and both quotes; if the quoted name were not in the file,
    // replace would throw on the position from find.
    std::string upper = testsupport::readFile(testsupport::workDir() / "torso.tqm");
    upper.replace(upper.find("\"torso\""), 7, "\"Torso\"");
    testsupport::writeFile(testsupport::workDir() / "upper.tqm", upper);
    struct Case
    {
        const char* text;
        const char* reason;
    };
    // Reasons are compared to the letter, spacing included, so a change to a message in the reader
    // needs the same change here.
    const Case cases[] = {
        {"", "No model data found"},
        {"MODEL\n", "2 items expected"},
        {"MODEL goblin.tqm\nDISTANCE\n", "2 items expected"},
        {"MODEL goblin.tqm\nDISTANCE 20\nMODEL upper.tqm\nDISTANCE 40\n",
         "Link in lower LOD does not exist in LOD 0( possibly case wrong? ): Torso"},
        {"MODEL goblin.tqm\nDISTANCE 20\nMODEL torso.tqm\nDISTANCE 40\nMODEL goblin.tqm\nDISTANCE 80\n",
         "Link head has Mesh at LOD 2but not at a previous LOD"},
        // After a level without its DISTANCE, another MODEL line is no keyword of the file.
        {"MODEL goblin.tqm\nMODEL goblin.tqm\nDISTANCE 40\n", "Unrecognised keyword"},
        {"MODEL goblin.tqm\nDISTANCE 20\nLIGHT on\n", "Unrecognised keyword"},
        {"MODEL goblin.tqm\nDISTANCE 20\nMESH_RANGES\n", "Range values must be supplied"},
        {"MODEL goblin.tqm\nDISTANCE 20\nMESH_RANGES tail 5\n", "Mesh not found in hierarchy"},
        {"MODEL goblin.tqm\nDISTANCE 20\nSHADOW_PROJ shadow.lod\n", "3 items expected"},
        {"MODEL goblin.tqm\nDISTANCE 20\nSHADOW_FIXED absent.lod 0.1\n", "File does not exist"},
        {"MODEL goblin.tqm\nDISTANCE 20\nSHADOW_FIXED crate.txt 0.1\n", "No MESH data found"},
        // A failing line fails the read even when every line after it is good.
        {"MODEL goblin.tqm\nDISTANCE 20\nMESH_RANGES tail 5\nANIMATION_DATA\nEND\n", "Mesh not found in hierarchy"},
        {"MODEL goblin.tqm\nDISTANCE 20\nSHADOW_FIXED absent.lod 0.1\nMESH_RANGES head 10\n", "File does not exist"},
    };
    // The SHADOW_FIXED case needs this file to exist. Its reason is about missing MESH data, not
    // the extension, so a shadow's file is read as level-of-detail text whatever it is called.
    testsupport::writeFile(testsupport::workDir() / "crate.txt", "nothing\n");
    for (const Case& c : cases)
    {
        EXPECT_FALSE(readAs("goblin.cdf", c.text)) << c.text;
        EXPECT_EQ(failure, c.reason) << c.text;
    }
    // A good block last after a good line: the read succeeds.
    EXPECT_TRUE(readAs("goblin.cdf", "MODEL goblin.tqm\nDISTANCE 20\nMESH_RANGES head 10\nANIMATION_DATA\nEND\n"))
        << failure;
}

// One complete level, so that text appended to it starts where an ANIMATION_DATA block may stand.
const std::string lodHead = "MESH cube.tqm cube\nDISTANCE 30\n";
// Left open on purpose: it has no place and no END, so each test can append the clause it is
// about. Closed as it stands, it fails for want of DUMMY_MESH or POSITION.
const std::string pointLight = "GENERIC_LIGHT\nTYPE POINT\nSCOPE LOCAL_LIGHT\nCOLOUR 1 0.5 0\nDIRECTION 0 0 -1\n"
                               "ATTENUATIONS 0 1 0\nRANGE 8\n";

TEST_F(EntityFileTest, AnimationDataBlocksFeedTheAutomaticAnimation)
{
    // The inner END closes the cycle and the next one the block; each section but UV_TRANSLATE
    // needs its own. Words after ANIMATION_DATA are tolerated, and the light takes two times with
    // three intensities, so the two lists need not be equally long.
    const std::string text = lodHead + "ANIMATION_DATA\n"
                                       "UV_TRANSLATE water.tga 0.5 0 MAX_LOD 1\n"
                                       "CYCLE_TEXTURE 2\n"
                                       "flame 0 3 FRAMES 2 MAX_LOD 0\nflame 0 1 FRAMES 1 MAX_LOD 0\n"
                                       "spark 1 2 FRAMES 1 MAX_LOD 0\nspark 1 3 FRAMES 1 MAX_LOD 0\n"
                                       "ember 0 0 FRAMES 1 MAX_LOD 0\n"
                                       "END\n"
                                       "END\n"
                                       "ANIMATION_DATA second block\n"
                                       "COLOUR_PULSE 1\n"
                                       "fire.tga FROM 255 0 0 TO 0 0 255 EVERY 2.0 MAX_LOD 1\n"
                                       "END\n" +
                             pointLight + "POSITION 0 0 2\nTIMES 1 2\nINTENSITIES 0 1 0\nEND\nEND\n";
    ASSERT_TRUE(readAs("torch.lod", text)) << failure;
    EXPECT_EQ(autoEntries<W4dUVTranslateData>(entity()).size(), 1u);
    // A header of 2 with five entries gives five entries.
    const auto cycles = autoEntries<W4dCycleMultiTextureData>(entity());
    // One CYCLE_TEXTURE section makes one animation entry, however many textures it names: flame,
    // spark and ember share it.
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0]->nEntries(), 5u);
    const auto pulses = autoEntries<W4dMultiColourPulseData>(entity());
    ASSERT_EQ(pulses.size(), 1u);
    ASSERT_EQ(pulses[0]->entries().size(), 1u);
    const W4dColourPulseData& pulse = *pulses[0]->entries()[0];
    const auto rgba = [](const RenColour& c) { return std::vector<float>{c.r(), c.g(), c.b(), c.alpha()}; };
    // The file's 0 to 255 becomes 0 to 1, and alpha is 1 although the file gives three values.
    // Exact comparison works because 0 and 255 land exactly on 0 and 1.
    EXPECT_EQ(rgba(pulse.firstColour()), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(rgba(pulse.secondColour()), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_DOUBLE_EQ(pulse.period(), 2.0);
    EXPECT_EQ(autoEntries<W4dLightData>(entity()).size(), 1u);
    // Both blocks went into the one animation.
    EXPECT_EQ((*entity().animations())->size(), 1u);
    // One entry each for the moving texture, the cycle, the pulse and the light.
    EXPECT_EQ(W4dEntityFileReader::autoAnimation(&entity()).nEntries(), 4u);
}

TEST_F(EntityFileTest, FailingAnimationDataGivesItsReason)
{
    struct Case
    {
        std::string block;
        const char* reason;
    };
    // Errors in a line are reported at that line, missing clauses at the light's END, where the
    // first one missing in the order TYPE, SCOPE, COLOUR is named. A later TYPE line replaces an
    // earlier one: DIRECTIONAL after POINT is a known type, unlike SPOT, but is refused as
    // unsupported.
    const Case cases[] = {
        {"UV_TRANSLATE water.tga 0.5 0 MAX_LOD\n", "6 data items expected"},
        {"UV_TRANSLATE water.tga 0.5 0 LOD 1\n", "5th item must be MAX_LOD"},
        {"CYCLE_TEXTURE\n", "2 data items expected"},
        {"CYCLE_TEXTURE 1\nflame 0 3 FRAMES 2 MAX_LOD\nEND\n", "7 data items expected"},
        {"CYCLE_TEXTURE 1\nflame 0 3 HOLD 2 MAX_LOD 0\nEND\n", "4th item must be FRAMES"},
        {"CYCLE_TEXTURE 1\nflame 0 3 FRAMES 2 LOD 0\nEND\n", "6th item must be MAX_LOD"},
        {"COLOUR_PULSE 1\nfire.tga FROM 255 0 0 TO 0 0 255 EVERY 2.0\nEND\n", "Line should have 13 items"},
        {"COLOUR_PULSE 1\nfire.tga AT 255 0 0 TO 0 0 255 EVERY 2.0 MAX_LOD 1\nEND\n", "2nd item must be FROM"},
        {"COLOUR_PULSE 1\nfire.tga FROM 255 0 0 UP 0 0 255 EVERY 2.0 MAX_LOD 1\nEND\n", "6th item must be TO"},
        {"COLOUR_PULSE 1\nfire.tga FROM 255 0 0 TO 0 0 255 EACH 2.0 MAX_LOD 1\nEND\n", "10th item must be EVERY"},
        {"COLOUR_PULSE 1\nfire.tga FROM 255 0 0 TO 0 0 255 EVERY 2.0 LOD 1\nEND\n", "12th item must be MAX_LOD"},
        {"GENERIC_LIGHT\nTYPE\nEND\n", "2 items required on this line"},
        {"GENERIC_LIGHT\nCOLOUR 1 1\nEND\n", "4 items required on this line"},
        {"GENERIC_LIGHT\nTYPE SPOT\nEND\n", "illegal type specified"},
        {"GENERIC_LIGHT\nSCOPE ROOM_LIGHT\nEND\n", "illegal light scope specified"},
        {"GENERIC_LIGHT\nDUMMY_MESH head\nEND\n", "Only a composite can have light dummyMesh"},
        {"GENERIC_LIGHT\nTIMES\nEND\n", "At least 1 time is required"},
        {"GENERIC_LIGHT\nINTENSITIES\nEND\n", "At least 1 intensity is required"},
        {"GENERIC_LIGHT\nGLOW 1\nEND\n", "Unrecognised keyword"},
        {"GENERIC_LIGHT\nEND\n", "TYPE clause missing"},
        {"GENERIC_LIGHT\nTYPE POINT\nEND\n", "SCOPE clause missing"},
        {"GENERIC_LIGHT\nTYPE POINT\nSCOPE GLOBAL_LIGHT\nEND\n", "COLOUR clause missing"},
        {pointLight + "END\n", "DUMMY_MESH or POSITION clause missing"},
        {pointLight + "POSITION 0 0 1\nTYPE DIRECTIONAL\nEND\n", "Only POINT lights currently supported"},
        {pointLight + "POSITION 0 0 1\nTIMES 1 2\nEND\n", "TIMES and INTENSITIES must be defined together"},
        {"SPARKLE 1\n", "Unrecognised keyword"},
    };
    for (const Case& c : cases)
    {
        // The sections in the table carry their own END; the one added here closes the
        // ANIMATION_DATA block.
        EXPECT_FALSE(readAs("torch.lod", lodHead + "ANIMATION_DATA\n" + c.block + "END\n")) << c.block;
        EXPECT_EQ(failure, c.reason) << c.block;
    }
    // A light block or a cycle left open at the end of the file.
    EXPECT_FALSE(readAs("torch.lod", lodHead + "ANIMATION_DATA\n" + pointLight));
    EXPECT_EQ(failure, "END expected");
    EXPECT_FALSE(readAs("torch.lod", lodHead + "ANIMATION_DATA\nCYCLE_TEXTURE 1\nflame 0 3 FRAMES 2 MAX_LOD 0\n"));
    EXPECT_EQ(failure, "END expected");
}

TEST_F(EntityFileTest, ACompositeLightHangsOnItsLinkAndFailingBlocksFailTheComposite)
{
    // DUMMY_MESH gives the light its place, so POSITION is not needed. The same clause in a .lod
    // file is refused, since only a composite has links to hang a light on.
    const std::string light = "ANIMATION_DATA\nGENERIC_LIGHT\nTYPE POINT\nSCOPE DOMAIN_COMPOSITE\nCOLOUR 1 1 1\n"
                              "DIRECTION 0 0 -1\nATTENUATIONS 0 1 0\nRANGE 5\nDUMMY_MESH head\nEND\nEND\n";
    EXPECT_TRUE(readAs("goblin.cdf", "MODEL goblin.tqm\nDISTANCE 20\n" + light)) << failure;
    EXPECT_EQ(autoEntries<W4dLightData>(entity()).size(), 1u);
    // A failing block before good lines fails the composite.
    EXPECT_FALSE(readAs("goblin.cdf", "MODEL goblin.tqm\nDISTANCE 20\nANIMATION_DATA\nUV_TRANSLATE x\nEND\n"
                                      "MESH_RANGES head 10\n"));
    // UV_TRANSLATE has two items where six are wanted. The good MESH_RANGES line after the block
    // must neither clear the failure nor replace its reason.
    EXPECT_EQ(failure, "6 data items expected");
}

TEST_F(EntityFileTest, AutomaticAnimationIsMadeOnce)
{
    W4dEntity model;
    W4dEntityAnimation& first = W4dEntityFileReader::autoAnimation(&model);
    EXPECT_TRUE(first.autoPlay());
    // Addresses are compared: a second call must return the existing animation, which is what lets
    // several blocks in one file add to the same one.
    EXPECT_EQ(&W4dEntityFileReader::autoAnimation(&model), &first);
    EXPECT_EQ((*model.animations())->size(), 1u);
}
} // namespace
