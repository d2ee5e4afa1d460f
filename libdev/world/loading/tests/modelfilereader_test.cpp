// Entity description files: the frame of the file, the single-mesh section and the finishing steps.
#include "world/loading/modelfilereader.hpp"

#include "world/loading/tests/edfreads.hpp"

#include "render/boundingvolume.hpp"
#include "render/importconventions.hpp"
#include "render/meshimportscale.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "world/childiterator.hpp"
#include "world/entity.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/manager.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/physicalobject.hpp"
#include "world/spacedata.hpp"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace
{
using w4dloadingtest::ModelFileDeviceTest;
using w4dloadingtest::ModelFileTest;

// Two mesh and distance pairs with rising distances, the shortest valid two-level model. It ends
// in a newline, so tests can put lines before it or append a block after it without joining two
// lines.
const char* const twoLevels = "mesh cube.tqm cube\ndistance 0\nmesh cube.tqm cube\ndistance 50\n";
} // namespace

TEST_F(ModelFileTest, DemoBoxIsATwoLevelModelNamedAfterItsFile)
{
    // ASSERT rather than EXPECT, because the lines below use the entity that a good read leaves.
    // The streamed error puts the reader's own message into the test log.
    ASSERT_TRUE(readFile(SysPathName((testsupport::demoDir() / "models/box.edf").string()))) << error;
    EXPECT_EQ(entity().name().text(), "box.edf");
    const W4dMeshObject* pObject = meshObject();
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->nLevels(), 2u);
    EXPECT_FLOAT_EQ(pObject->lodTable()->distance(0), 50.0f);
    EXPECT_FLOAT_EQ(pObject->lodTable()->distance(1), 200.0f);
    // No "obstacles" line: the box.nav beside it gives the space data.
    EXPECT_TRUE(entity().entityImpl().hasSpaceData());
}

// Mixes upper and lower case in three keywords. The name line wins over the file name, which a
// model without such a line gets, as box.edf does above.
TEST_F(ModelFileTest, KeywordsIgnoreCaseAndANameLineNamesTheEntity)
{
    ASSERT_TRUE(read("NAME crate\nMESH cube.tqm cube\nDistance 0\n")) << error;
    EXPECT_EQ(entity().name().text(), "crate");
    ASSERT_NE(meshObject(), nullptr);
    EXPECT_EQ(meshObject()->nLevels(), 1u);
    // The counterpart of the box model: with no obstacles line in this text, the entity ends up
    // without space data.
    EXPECT_FALSE(entity().entityImpl().hasSpaceData());
}

// Each row is a whole file that must make the read return false and leave a given piece of text in
// error.
TEST_F(ModelFileTest, FailingFilesGiveTheirMessage)
{
    struct Case
    {
        const char* text;
        // Looked for as a substring, so a row may leave out the parts that vary, such as a path.
        // An empty string is found in any text, so such a row checks just that the read fails.
        const char* message;
    };
    // Two equal distances are refused as well as falling ones, so levels must rise strictly. The
    // malformed axis rows, apart from the one with "extra", keep the seven tokens of a valid line,
    // if need be with fillers such as x and y. That way they reach the check of the words
    // themselves and not one on the number of items.
    const Case cases[] = {
        {"", "Empty .edf file"},
        {"// only a comment\n/* and\n another */\n", "Empty .edf file"},
        {"mesh cube.tqm cube\ndistance 0\nmesh cube.tqm cube\ndistance 50\nmodel cube.tqm\ndistance 0\n",
         "Only 1 model or mesh section allowed"},
        {"mesh cube.tqm cube\ndistance 0\nwobble walk\n", "Unrecognised keyword"},
        {"import_scale 0\nmesh cube.tqm cube\ndistance 0\n", "import_scale value must be greater than zero"},
        {"import_scale -2\n", "import_scale value must be greater than zero"},
        {"attributes\n{\n solid false\n}\nmesh cube.tqm cube\ndistance 0\n",
         "attributes section must come after model/mesh section"},
        {"attributes now\n", "attributes section incorrect. No additional tokens expected after 'attributes'"},
        {"include meshes\n{\n}\n", "include meshes section must come after model/mesh section"},
        {"exclude\n", "exclude meshes section incorrect. 'meshes' token expected after 'exclude'"},
        {"frobnicate\n", "Unrecognised keyword"},
        {"mesh cube.tqm cube\ndistance 0\nmesh cube.tqm cube\ndistance 0\n", "Distance values must increase"},
        {"mesh cube.tqm cube\ndistance -1\n", "Negative distances not allowed"},
        {"mesh cube.tqm cube\n", "'distance' keyword expected"},
        {"mesh cube.tqm cube\nname x\n", "'distance' keyword expected"},
        {"mesh cube.tqm cube\ndistance\n", "2 items expected"},
        {"mesh cube.tqm\n", "3 items expected"},
        {"mesh cube.tqm sphere\ndistance 0\n", "File does not exist or mesh not found in file"},
        {"mesh absent.tqm cube\ndistance 0\n", "File does not exist or mesh not found in file"},
        {"obstacles absent.nav\n", "Obstacle file not found: "},
        {"axis conventions forwards +y up +z rightHanded extra\n", ""},
        {"axis conventions up +z rightHanded left-Handed forwards\n",
         "Axis specifier expected: +x -x +y -y +z  or  -z"},
        {"axis convention forwards +y up +z rightHanded\n", "2nd item must be 'conventions'"},
        {"axis conventions up +z up -z rightHanded\n", "'forwards' direction not specified"},
        {"axis conventions forwards +y rightHanded x y\n", "'up' direction not specified"},
        {"axis conventions forwards +y up +z x\n", "handedness not specified"},
    };
    // EXPECT inside the loop lets the remaining rows run after one has failed, and the streamed
    // text tells which row it was.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(read(c.text)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
    }
}

TEST_F(ModelFileTest, MeshSectionBuildsOneLevelPerPair)
{
    ASSERT_TRUE(read(twoLevels)) << error;
    ASSERT_NE(meshObject(), nullptr);
    EXPECT_EQ(meshObject()->nLevels(), 2u);
    // Level indices start at 0, so distance(1) is the 50 of the second pair.
    EXPECT_FLOAT_EQ(meshObject()->lodTable()->distance(1), 50.0f);
    // Without a name line the model is called after the file it was read from.
    EXPECT_EQ(entity().name().text(), "test.edf");
}

TEST_F(ModelFileTest, ImportScaleIsUnsetAfterTheFileThatSetIt)
{
    // One shared instance serves the whole program, so a scale left set by one file would also
    // change the next model read. That is why the state is checked after each read.
    RenMeshImportScale& scale = RenMeshImportScale::instance();
    ASSERT_TRUE(read(std::string("import_scale 2\n") + twoLevels)) << error;
    EXPECT_FALSE(scale.isSet());
    ASSERT_TRUE(read(twoLevels)) << error;
    EXPECT_FALSE(scale.isSet());
    // A scale set outside a file that never names one is left alone; exactly 1 unsets it.
    scale.set(3.0);
    // The outer 3.0 must survive, which means the reader may clear the scale only if the file
    // itself had an import_scale line.
    ASSERT_TRUE(read(twoLevels)) << error;
    EXPECT_TRUE(scale.isSet());
    // Here the file does name a scale, so the outer 3.0 is gone afterwards; it is not put back.
    ASSERT_TRUE(read(std::string("import_scale 1\n") + twoLevels)) << error;
    EXPECT_FALSE(scale.isSet());
    // A failing read that set it unsets it too.
    EXPECT_FALSE(read("import_scale 2\nfrobnicate\n"));
    // The scale was already unset before this read, and the file sets 2 before its bad keyword. A
    // scale still set here would mean that the failure path skipped the clean-up.
    EXPECT_FALSE(scale.isSet());
}

TEST_F(ModelFileTest, AxisConventionsAreGivenBackAfterTheRead)
{
    // Held by value, so the comparison below is against the state before the read even if the
    // current conventions change.
    const MexAxisConventions before = renImportConventionsCurrent();
    // The parts of the line may come in a different order, and handedness is accepted with a
    // hyphen too.
    ASSERT_TRUE(read(std::string("axis conventions left-Handed up +y forwards -x\n") + twoLevels)) << error;
    EXPECT_EQ(renImportConventionsCurrent().forwards(), before.forwards());
    EXPECT_EQ(renImportConventionsCurrent().up(), before.up());
    EXPECT_FALSE(renImportConventionsOverridden());

    // Calls the line's parser directly with a scope owned by the test. After a full read the
    // conventions are already given back, so their parsed values could not be seen there.
    W4dModelFileReader reader;
    RenImportConventionsScope scope;
    testsupport::writeFile(testsupport::workDir() / "axis.txt", "axis conventions forwards -x up +y leftHanded\nnext\n");
    UtlLineTokeniser tokeniser(SysPathName("axis.txt"));
    ASSERT_TRUE(reader.readAxisConventions(tokeniser, scope));
    // An axis is coded as its number counted from 1, with the sign as its direction: -x gives -1
    // and +y gives 2.
    EXPECT_EQ(renImportConventionsCurrent().forwards(), -1);
    EXPECT_EQ(renImportConventionsCurrent().up(), 2);
    EXPECT_EQ(renImportConventionsCurrent().leftHanded(), 1);
    // The parser moves the tokeniser past its own line, so the caller finds the following line
    // ready and must not advance again.
    EXPECT_EQ(tokeniser.tokens()[0], "next");
}

TEST_F(ModelFileTest, ResolutionSetsChooseWhichBlockIsRead)
{
    // The set names are listed first, then each has a block of its own. The two blocks differ in
    // the name they give, so the entity's name tells which one was read. The mesh section after
    // them is shared.
    const std::string file = "resolution_sets\n{\n low\n high\n}\n"
                             "low\n{\n name small\n}\n"
                             "high\n{\n name big\n}\n" +
                             std::string(twoLevels);
    // The requested set is matched without regard to case: "High" picks the block high.
    ASSERT_TRUE(read(file, "High")) << error;
    EXPECT_TRUE(hasSets);
    EXPECT_EQ(entity().name().text(), "big");
    // An unknown set is no error. The read falls back to low, the first one listed, and does the
    // same when no set is asked for.
    ASSERT_TRUE(read(file, "middling")) << error;
    EXPECT_EQ(entity().name().text(), "small");
    ASSERT_TRUE(read(file)) << error;
    EXPECT_EQ(entity().name().text(), "small");
    // Asking for a set in a file that declares none still succeeds, and hasSets tells the caller
    // that there was no choice.
    ASSERT_TRUE(read(twoLevels, "high")) << error;
    EXPECT_FALSE(hasSets);
}

TEST_F(ModelFileTest, ObstaclesLineReadsTheNamedFile)
{
    // The copy gets a name and extension unlike the model's, so the space data must come from the
    // obstacles line and not from a file found beside the model. This form of copy_file throws if
    // the target exists, so crate.obs must not be there yet.
    std::filesystem::copy_file(testsupport::demoDir() / "models/box.nav", testsupport::workDir() / "crate.obs");
    ASSERT_TRUE(read(std::string("obstacles crate.obs\n") + twoLevels)) << error;
    EXPECT_TRUE(entity().entityImpl().hasSpaceData());
}

// Uses the device fixture because the bounding volume checks need a mesh with a real size.
TEST_F(ModelFileDeviceTest, AttributeBlockSetsSolidityAndBoundingVolume)
{
    // A std::string, since two plain character pointers cannot be joined with +.
    const std::string mesh = twoLevels;
    ASSERT_TRUE(read(mesh + "Attributes\n{\n SOLID false\n}\n")) << error;
    EXPECT_FALSE(entity().physicalObject()->isSolid());
    // When a keyword is repeated in a block, the later line wins.
    ASSERT_TRUE(read(mesh + "attributes\n{\n solid false\n solid true\n}\n")) << error;
    EXPECT_TRUE(entity().physicalObject()->isSolid());

    // Without a number the computed sphere stays.
    ASSERT_TRUE(read(mesh + "attributes\n{\n boundingvolume sphere\n}\n")) << error;
    // The radius is copied as a number to serve as the base for the percentage check after the
    // next read.
    const float full = entity().physicalObject()->boundingVolume().sphere().radius();
    ASSERT_GT(full, 0.0f);
    // A percentage scales the computed radius: 50% of full gives full * 0.5.
    ASSERT_TRUE(read(mesh + "attributes\n{\n boundingvolume sphere 50%\n}\n")) << error;
    EXPECT_FLOAT_EQ(entity().physicalObject()->boundingVolume().sphere().radius(), full * 0.5f);
    // A number without a percent sign is an absolute size, so the sausage's radius is 2 whatever
    // the mesh measures.
    ASSERT_TRUE(read(mesh + "attributes\n{\n boundingvolume box sausage 2\n}\n")) << error;
    const RenBoundingVolume& volume = entity().physicalObject()->boundingVolume();
    ASSERT_TRUE(volume.hasSausage());
    EXPECT_FLOAT_EQ(volume.sausage().radius(), 2.0f);
    // Sphere and box may stand together on one line; the check here is that the read accepts them.
    ASSERT_TRUE(read(mesh + "attributes\n{\n boundingvolume sphere box\n}\n")) << error;
}

// A bad value inside a well-formed block is reported through error, yet the read still returns
// true. Callers therefore can't take a true result to mean that error is empty.
TEST_F(ModelFileTest, ErrorsInsideAttributeLinesAreReportedAndTheBlockGoesOn)
{
    struct Case
    {
        // Spliced between the opening bracket and the solid line, so each entry must end in a
        // newline.
        const char* lines;
        const char* message;
    };
    // A sausage needs a box or sphere beside it. Mixing default with a shape gives a different
    // message depending on which comes first. In the last row the whole nested block has to be
    // passed over, or its closing bracket would end the outer one.
    const Case cases[] = {
        {" solid maybe\n", "solid keyword must be followed by either true, false or default"},
        {" boundingvolume\n", "Wrong number of tokens following boundingvolume keyword"},
        {" boundingvolume sausage\n", "boundingvolume keyword must specify either default or at least one of box/sphere"},
        {" boundingvolume default sphere\n", "boundingvolume keyword must not specify sphere and default"},
        {" boundingvolume box default\n", "boundingvolume keyword must not specify default and box/sphere/sausage"},
        {" boundingvolume cone\n", "boundingvolume keyword must be followed by default, box, sphere or sausage"},
        {" meshes\n", "mesh/meshes must be followed by the name of at least one mesh"},
        {" meshes lid\n {\n solid true\n }\n", "invalid mesh name specified in mesh/meshes section"},
    };
    for (const Case& c : cases)
    {
        // The solid line after the failing one still applies.
        EXPECT_TRUE(read(std::string(twoLevels) + "attributes\n{\n" + c.lines + " solid false\n}\n")) << c.lines;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.lines << " gave " << error;
        EXPECT_FALSE(entity().physicalObject()->isSolid()) << c.lines;
    }
}

// Unlike a bad value, a fault in the block's structure fails the whole read: a missing or crowded
// bracket, an early end of file or an unknown keyword. So does a listed mesh that the model lacks.
TEST_F(ModelFileTest, BrokenBlocksFailTheRead)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"attributes\n", "unexpected end of .edf file whilst in attributes section"},
        {"attributes\n{\n solid false\n", "unexpected end of .edf file whilst in attributes section"},
        {"attributes\nsolid false\n", "expecting open bracket after attributes section declared"},
        {"attributes\n{ solid\n", "expecting only open bracket after attributes section declared, too many tokens"},
        {"attributes\n{\n} x\n", "expecting only close bracket at end of attributes section, too many tokens"},
        {"attributes\n{\n colour red\n}\n", "unrecognised keyword in attributes section"},
        {"exclude meshes\n{\n lid\n}\n", "Entity: test.edf was asked to include/exclude mesh lid but this mesh was not found."},
        {"include meshes\n", "unexpected end of .edf file whilst in include/exclude meshes section"},
        {"include meshes\n{\n} }\n", "expecting only close bracket at end of include/exclude meshes section, too many tokens"},
    };
    for (const Case& c : cases)
    {
        // The name line fixes the entity name that the message about the missing mesh quotes.
        EXPECT_FALSE(read(std::string("name test.edf\n") + twoLevels + c.text)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
    }
    // An empty list leaves a single-mesh model as it was.
    ASSERT_TRUE(read(std::string(twoLevels) + "exclude meshes\n{\n}\nname after\n")) << error;
    EXPECT_NE(entity().physicalObject(), nullptr);
    // The name line comes after the block, so this shows that reading resumed behind its closing
    // bracket.
    EXPECT_EQ(entity().name().text(), "after");
}

TEST_F(ModelFileTest, ShadowLineReadsTheShadowsOwnFile)
{
    testsupport::writeFile(testsupport::workDir() / "shadow.edf", "name ignored\nmesh cube.tqm cube\ndistance 10\n");
    // The shadow line stands before the mesh section, so the shadow is read before the model has a
    // mesh.
    ASSERT_TRUE(read(std::string("shadow shadow.edf fixed height 0.5\n") + twoLevels)) << error;
    // The shadow hangs under the model as its child, which is how the test reaches it.
    W4dEntity* pShadow = W4dChildIterator(entity()).current();
    ASSERT_NE(pShadow, nullptr);
    // The name comes from the kind of shadow on the line and replaces the one in the shadow's
    // file.
    EXPECT_EQ(pShadow->name().text(), "SHADOW_FIXED");
    ASSERT_NE(pShadow->physicalObject(), nullptr);
    EXPECT_FALSE(pShadow->physicalObject()->isSolid());

    struct Case
    {
        const char* line;
        const char* message;
    };
    // shadow.edf written above is still there, so the first three rows fail on their wording and
    // not on an absent file.
    const Case cases[] = {
        {"shadow shadow.edf round height 1\n", "3rd item must be 'fixed', 'projected' or 'terrain_projected'"},
        {"shadow shadow.edf fixed 1\n", "5 items expected"},
        {"shadow shadow.edf fixed depth 1\n", "4th item must be 'height'"},
        {"shadow absent.edf projected height 1\n", "File does not found: "},
        // A file that names itself as its shadow ends instead of recursing.
        {"shadow test.edf terrain_projected height 1\n", "shadow files nested too deeply"},
    };
    for (const Case& c : cases)
    {
        // The line is the whole file, with no mesh section, so the message is what proves that the
        // shadow line caused the failure.
        EXPECT_FALSE(read(c.line)) << c.line;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " gave " << error;
        // A failed shadow must leave no half-read child on the model.
        EXPECT_TRUE(W4dChildIterator(entity()).isFinished()) << c.line;
    }
}
